/*
 * Runs the developer panel: its buttons change the saved level, money and quality tier, or wipe
 * the data and quit. Init first decides whether this build may show the panel and closes it if
 * not, and only then resolves the managers that the button actions use. The level and money go
 * through the shared player data, so whatever listens to them there follows.
 */
#include "screens/dev_panel.h"

#include "core/container.h"
#include "game/m_game.h"
#include "platform/async/awaitables.h"
#include "platform/async/task_rx.h"
#include "platform/device/application.h"
#include "platform/log/log.h"
#include "platform/ui/canvas.h"

using namespace platform;
using Catalog = Nimbrel::Common::ManagersCore::Managers;
using Vantor::GameGraphics::Quality;

namespace Vantor::Quillet::Gui {

bool DevPanel::IsAvailable(const AppManagers::MConfig* config) {
    // A missing configuration, or one without a developer part, leaves only development builds
    // with the panel.
    return Application::IsDevelopmentBuild() ||
           (config && config->Dev() && config->Dev()->enableDevPanel);
}

Quality DevPanel::NextQuality(Quality current) {
    constexpr int kTiers = 4;
    // The remainder wraps the last tier: 3 becomes 4 % 4 = 0, while 1 becomes 2.
    return static_cast<Quality>((static_cast<int>(current) + 1) % kTiers);
}

void DevPanel::StepLevel(int delta) {
    if (!_data || !_game) return;
    // Never below the first level: nothing else in the game reads a negative level.
    _data->Level.SetValue(std::max(0, _data->Level.Value() + delta));
    // The lobby is reopened even when the level did not move, as with a step back from level 0.
    _game->OpenLobby(false, false).Forget();
}

Task<> DevPanel::Init() {
    co_await GuiController::Init();
    co_await BindOwner(this);
    // A shipped build without the developer flag never shows the panel. It leaves a frame after
    // the showing, once it is on the stack it must leave.
    Ref<AppManagers::MConfig> config = co_await Catalog::ResolveAsync<AppManagers::MConfig>();
    if (!IsAvailable(config.Get())) {
        co_await NextFrame();
        Log::Warning("[DevPanel]: the developer panel is off in this build");
        CloseImmediate();
        co_return;
    }
    _game = co_await Catalog::ResolveAsync<Scripts::Managers::MGame>();
    _data = co_await Catalog::ResolveAsync<AppManagers::MData>();
    _qm = co_await FirstValue(
        Nimbrel::Common::Modules::Modules::All().ResolveAsync<GameGraphics::CQM>());
    co_await NextFrame();
    // The panel's own canvas exists only in a dialog display mode.
    if (Canvas* canvas = OwnCanvas())
        canvas->SetAdditionalShaderChannels(kShaderChannelTexCoord1 | kShaderChannelTexCoord2 |
                                            kShaderChannelTexCoord3);

    // Takes any of the panel's buttons; one that is not assigned is skipped, so a layout may leave
    // some out.
    auto bind = [this](const Ref<Button>& button, std::function<void()> action) {
        if (Button* b = button.Get())
            b->OnClickAsObservable()
                .Subscribe([action = std::move(action)](Unit) { action(); })
                .AddTo(ButtonBindings);
    };
    bind(closeButton, [this] { Close(); });
    bind(previousLevelButton, [this] { StepLevel(-1); });
    bind(nextLevelButton, [this] { StepLevel(1); });
    bind(addMoneyButton, [this] {
        if (_data) _data->Money.SetValue(_data->Money.Value() + kMoneyStep);
    });
    bind(resetButton, [this] {
        if (_data) _data->ResetData();
        // Quits even if there was no data to reset.
        Application::Quit();
    });
    // Looks the manager up on each call, since it may not be set yet when the panel opens. Until
    // then the label keeps its text and the quality button does nothing.
    auto manager = [this]() -> GameGraphics::IQualityManager* {
        return _qm && _qm->QualityManager.HasValue() ? _qm->QualityManager.Value().Get() : nullptr;
    };
    if (Text* t = qualityText.Get())
        if (auto* qm = manager()) t->SetText(GameGraphics::QualityName(qm->GetQuality()));
    // The lookup is captured by value because the click comes after Init has ended.
    bind(qualityButton, [this, manager] {
        GameGraphics::IQualityManager* qm = manager();
        if (!qm) return;
        const Quality next = NextQuality(qm->GetQuality());
        qm->SetQuality(next);
        if (Text* t = qualityText.Get()) t->SetText(GameGraphics::QualityName(next));
    });
}

}  // namespace Vantor::Quillet::Gui
