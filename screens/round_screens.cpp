/*
 * Starts up the round's screens as coroutines: each Init awaits the base screen, then the managers
 * it needs, and only then uses them. The win screen works out its reward from the stored level,
 * shows it and pays it. The win and fail screens both wait for one tap that returns to the lobby.
 */
#include "screens/round_screens.h"

#include <algorithm>

#include "app/m_sound.h"
#include "core/container.h"
#include "game/m_game.h"
#include "platform/async/task_rx.h"
#include "platform/text/format.h"

using namespace platform;
using Catalog = Nimbrel::Common::ManagersCore::Managers;

namespace Vantor::Quillet::Gui {

void GameScreen::OnWake() {
    GuiController::OnWake();
    if (RectTransform* f = tutorialFinger.Get()) tutorialFingerGO = Ref<SceneObject>(&f->Owner());
}

Task<> GameScreen::Init() {
    co_await GuiController::Init();
    co_await BindOwner(this);
    _game = co_await Catalog::ResolveAsync<Scripts::Managers::MGame>();
    _config = co_await Catalog::ResolveAsync<AppManagers::MConfig>();
}

int WinScreen::Reward(const std::vector<int>& levelRewards, int level) {
    // Must come first: for an empty table last would be -1, and std::clamp requires a lower bound
    // that is not above the upper one.
    if (levelRewards.empty()) return 0;
    const int last = static_cast<int>(levelRewards.size()) - 1;
    return levelRewards[static_cast<std::size_t>(std::clamp(level, 0, last))];
}

Task<> WinScreen::Init() {
    co_await GuiController::Init();
    co_await BindOwner(this);
    _data = co_await Catalog::ResolveAsync<AppManagers::MData>();
    _config = co_await Catalog::ResolveAsync<AppManagers::MConfig>();
    _game = co_await Catalog::ResolveAsync<Scripts::Managers::MGame>();
    _gui = co_await FirstValue(
        Nimbrel::Common::Modules::Modules::All().ResolveAsync<Vantor::Gui::CGUI>());
    if (!_data || !_config || !_game) co_return;
    // Take(1) lets only the first tap through, so a double tap cannot open the lobby twice.
    if (SpecialButton* b = continueBtn.Get())
        b->OnClickAsObservable()
            .Take(1)
            .Subscribe([this](Unit) {
                if (_game) _game->OpenLobby(false, true).Forget();
            })
            .AddTo(ButtonBindings);
    // Stands in for the table when the config has no Core, which makes the reward 0.
    static const std::vector<int> kNone;
    const int reward =
        Reward(_config->Core() ? _config->Core()->levelRewards : kNone, _data->Level.Value());
    if (Text* t = rewardText.Get()) t->SetText(Format("+{0}", reward));
    // Paid as the screen starts, not on the tap, so leaving without pressing the button loses
    // nothing.
    _data->PayLevelReward(reward);
    AppManagers::Sound::PlaySound(Configs::SoundTypes::LevelCompleted);
}

Task<> FailScreen::Init() {
    co_await GuiController::Init();
    co_await BindOwner(this);
    _game = co_await Catalog::ResolveAsync<Scripts::Managers::MGame>();
    if (!_game) co_return;
    if (SpecialButton* b = continueBtn.Get())
        b->OnClickAsObservable()
            .Take(1)
            .Subscribe([this](Unit) {
                if (_game) _game->OpenLobby(false, false).Forget();
            })
            .AddTo(ButtonBindings);
    AppManagers::Sound::PlaySound(Configs::SoundTypes::LevelFailed);
}

}  // namespace Vantor::Quillet::Gui
