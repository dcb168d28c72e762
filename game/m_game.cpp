#include "game/m_game.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "app/m_sound.h"
#include "app/service_shells.h"
#include "core/container.h"
#include "ecs/entity.h"
#include "game/app_parameters.h"
#include "game/components.h"
#include "game/gui_by_name.h"
#include "game/m_world.h"
#include "platform/async/awaitables.h"
#include "platform/async/task_rx.h"

namespace Vantor::Quillet::Scripts::Managers {

using Nimbrel::Common::ManagersCore::Managers;
using Vantor::Gui::DisplayMode;
using Vantor::Gui::IGuiManager;
namespace Names = GuiByName;

namespace {

// Frames a new level has to join the systems: its platforms join a frame or two after the load
// and the player and the enemies spawned on them a frame or two after that. What has not joined
// by then never will (a template whose entity stays disabled, say), and the round must not wait
// behind the opaque fader for good.
constexpr int kJoinFrames = 60;

// The enabled data components of `root`'s subtree that have not joined yet.
void NotJoined(const platform::SceneObject& root, const Zonder::Core::EntitiesContainer& registry,
               std::vector<Zonder::Core::EntityComponent<>*>& out) {
    for (auto* c : root.GetComponentsInChildren<Zonder::Core::EntityComponent<>>())
        if (c->Enabled() && !registry.IsRegistered(*c)) out.push_back(c);
}

}  // namespace

// The handles are filled one after another, so until this completes some may still be empty; the
// methods below test them before use.
platform::Task<> MGame::ManagerInitialization() {
    _mWorld = co_await Managers::ResolveAsync<MWorld>();
    _data = co_await Managers::ResolveAsync<AppManagers::MData>();
    _rateUs = co_await Managers::ResolveAsync<AppManagers::MRateUs>();
    _gui = co_await platform::FirstValue(
        Nimbrel::Common::Modules::Modules::All().ResolveAsync<Vantor::Gui::CGUI>());
    _config = co_await Managers::ResolveAsync<AppManagers::MConfig>();
}

// Drops the win and lose bindings and cancels a pending result, so that neither acts on a disabled
// manager.
void MGame::OnManagerDisable() {
    _roundDisposables.Clear();
    CancelEnding();
}

IGuiManager* MGame::Gui() const { return _gui ? _gui->GuiManager.Value().Get() : nullptr; }

// True covers the screen and false uncovers it. Nothing here awaits the fade, so a caller that
// needs it finished must add its own delay.
void MGame::Fade(bool in, float seconds) {
    if (!_gui) return;
    (in ? _gui->DoFadeIn : _gui->DoFadeOut).Execute({seconds, nullptr});
}

void MGame::CloseOthers() {
    if (IGuiManager* gui = Gui())
        Names::CloseAllExcept(*gui, {Names::CheatsScreen, Names::TopPanel});
}

void MGame::ShowLobby() {
    IGuiManager* gui = Gui();
    if (!gui) return;
    // The rate-us check is handed over as the screen's init callback, so it is not run when there
    // is no GUI manager.
    Names::Show(*gui, Names::LobbyScreen, DisplayMode::Screen,
                [this](Vantor::Gui::GuiControllerBase&) { RateUsCheck(); });
}

void MGame::RateUsCheck() {
    if (AppManagers::MRateUs* rateUs = _rateUs.Get()) rateUs->RateUsCheck.Execute();
}

int MGame::StoredLevel() const {
    const AppManagers::MData* data = _data.Get();
    return data ? data->Level.Value() : 0;
}

void MGame::CancelEnding() {
    // The member is emptied before Cancel runs, so code resumed by the cancellation sees no
    // pending ending and a second call does nothing.
    if (auto ending = std::exchange(_ending, nullptr)) ending->Cancel();
}

namespace {
// The current level's platform of order 0, if it has one.
Components::CPlatform* FirstPlatform(MWorld& world) {
    if (DataContainers::LevelData* root = world.CurrentLevel.Value().Get())
        for (auto* p : root->Owner().GetComponentsInChildren<Components::CPlatform>())
            if (p->order == 0) return p;
    return nullptr;
}
}  // namespace

platform::Task<> MGame::LevelJoined(MWorld& world) {
    // The new level's platforms join the systems on a later frame; the spawn system then makes
    // the player and the enemies, which join on a frame after that. The round systems expect
    // all of them when the round starts.
    platform::Ref<DataContainers::LevelData> level = world.CurrentLevel.Value();
    platform::Ref<Components::CPlatform> first;
    if (DataContainers::LevelData* root = level.Get())
        for (auto* p : root->Owner().GetComponentsInChildren<Components::CPlatform>())
            if (p->order == 0) first = p;
    if (!first)
        throw std::runtime_error(
            platform::Format("[MGame] Level \"{0}\" has no platform of order 0",
                             level.IsAlive() ? level->Owner().Name() : std::string("(none)")));
    platform::Ref<Zonder::Core::EntitiesContainer> registry(
        Zonder::Core::EntitiesContainer::Instance());
    if (!registry) throw std::logic_error("[MGame] No entities container to join");

    platform::CancellationSource bound;
    platform::Engine* engine = platform::Engine::Current();
    const std::uint64_t run = engine ? engine->RunId() : 0;
    const platform::TimerId timer =
        engine ? engine->ScheduleFrames(kJoinFrames, [bound] { bound.Cancel(); }) : 0;
    platform::CancellationToken token = bound.Token();
    std::vector<platform::Ref<Zonder::Core::EntityComponent<>>> waited;
    bool waitedAny = false;
    bool timedOut = false;
    try {
        waited.emplace_back(static_cast<Zonder::Core::EntityComponent<>*>(first.Get()));
        if (!registry->IsRegistered(*first)) {
            waitedAny = true;
            co_await platform::FirstValue(registry->WhenRegistered(*first), token);
        }
        if (!Player.Value().IsAlive()) {
            waitedAny = true;
            co_await platform::FirstValue(
                Player.Where(
                    [](const platform::Ref<Components::CPlayer>& p) { return p.IsAlive(); }),
                token);
        }
        std::vector<Zonder::Core::EntityComponent<>*> pending;
        if (Components::CPlayer* player = Player.Value().Get())
            NotJoined(player->Owner(), *registry, pending);
        if (Components::CPlatform* p = first.Get())
            for (std::size_t i = 0; i < p->Enemies.Count(); ++i)
                if (Components::CEnemy* enemy = p->Enemies[i].Get())
                    NotJoined(enemy->Owner(), *registry, pending);
        for (auto* c : pending) waited.emplace_back(c);
        for (const auto& c : waited)
            if (c && !registry->IsRegistered(*c)) {
                waitedAny = true;
                co_await platform::FirstValue(registry->WhenRegistered(*c), token);
            }
    } catch (const platform::CancellationError&) {
        timedOut = true;
    }
    if (engine && engine == platform::Engine::Current() && engine->RunId() == run)
        engine->Cancel(timer);
    // A join is heard inside the entity's late-frame step, before every listener has been handed
    // the entity: the round starts on the next frame, as it would on a level already joined.
    if (waitedAny && !timedOut) co_await platform::NextFrame();
    if (!first) throw std::runtime_error("[MGame] The level went before its round started");
    if (!timedOut) co_return;
    std::string names;
    for (const auto& ref : waited)
        if (const Zonder::Core::EntityComponent<>* c = ref.Get();
            c && registry && !registry->IsRegistered(*c))
            names += (names.empty() ? "" : ", ") + c->ToString();
    if (names.empty()) names = "no player was spawned";
    LogError(platform::Format("[MGame] The level did not join the systems in {0} frames: {1}",
                              std::to_string(kJoinFrames), names));
    throw std::runtime_error("[MGame] The level did not join the systems");
}

platform::Task<> MGame::LaunchRound() {
    _roundDisposables.Clear();
    MWorld* world = _mWorld.Get();
    // A lobby whose level failed to load has none: the play loads it, as without levels in the
    // lobby, rather than start a round with nothing in it.
    const bool shownInLobby =
        AppCore::AppParameters::LoadLevelInMenu && world && world->CurrentLevel.Value().IsAlive();
    if (!shownInLobby) {
        CloseOthers();
        Fade(true, 1.0f);
        try {
            if (!world)
                throw std::logic_error("[MGame] Cannot launch a round: MWorld is not available");
            co_await world->LoadLevel();
            co_await LevelJoined(*world);
        } catch (const std::exception& e) {
            // Back to where the player came from rather than an opaque fader over nothing.
            LogError(platform::Format("[MGame] The round could not start: {0}", e.what()));
            Fade(false, 1.0f);
            ShowLobby();
            throw;
        }
        Fade(false, 1.0f);
    } else if (FirstPlatform(*world)) {
        // The level shown in the lobby may have been made a frame or two ago: a play pressed
        // that soon must still find its enemies joined (at once when they already are).
        co_await LevelJoined(*world);
    }
    if (IGuiManager* gui = Gui()) Names::Show(*gui, Names::GameScreen, DisplayMode::Screen);
    BindWin();
    BindLose();
    OnRoundStarted.Execute();
    if ((world = _mWorld.Get())) world->LevelLoaded.SetValue(false);
    LevelAnalyticsHelper::Track::LevelStart(StoredLevel());
}

void MGame::BindWin() {
    WinConditionReached.First()
        .Subscribe([this](platform::Unit) { EndRound(true); })
        .AddTo(_roundDisposables);
}

void MGame::BindLose() {
    LoseConditionReached.First()
        .Subscribe([this](platform::Unit) { EndRound(false); })
        .AddTo(_roundDisposables);
}

platform::Task<> MGame::EndRound(bool victory) {
    // Makes the first result final: a loss reported during the delay after a win is no longer
    // heard.
    _roundDisposables.Clear();
    AppManagers::Vibrations::PlayVibration(victory ? Configs::VibrationsTypes::RoundWin
                                                   : Configs::VibrationsTypes::RoundLose);
    CancelEnding();
    auto ending = std::make_shared<platform::CancellationSource>();
    _ending = ending;
    try {
        co_await FinishGameplay(victory, ending->Token());
    } catch (const platform::CancellationError&) {
        // The lobby was opened meanwhile; no result screen over it.
        co_return;
    }
    // By now the member may hold a newer ending, which must stay cancellable.
    if (_ending == ending) _ending.reset();
    OnRoundFinished.Execute(victory);
    if (IGuiManager* gui = Gui())
        Names::Show(*gui, victory ? Names::WinScreen : Names::FailScreen, DisplayMode::Screen);
    // The stored level is raised later, in OpenLobby, so this still names the level just played.
    if (victory)
        LevelAnalyticsHelper::Track::LevelCompleted(StoredLevel());
    else
        LevelAnalyticsHelper::Track::LevelFailed(StoredLevel());
}

platform::Task<> MGame::FinishGameplay(bool victory, platform::CancellationToken token) {
    AppManagers::MConfig* config = _config.Get();
    Configs::CoreConfig* core = config ? config->Core() : nullptr;
    if (!core)
        throw std::logic_error(
            "[MGame] Cannot end the round: the core configuration is not "
            "available");
    co_await platform::Delay(victory ? core->WinScreenDelay() : core->LooseScreenDelay(),
                             platform::TimeKind::Scaled, token);
}

platform::Task<> MGame::OpenLobby(bool restart, bool victory) {
    _roundDisposables.Clear();
    CancelEnding();
    CloseOthers();
    Fade(true, 1.0f);
    if (victory && !restart) {
        AppManagers::MData* data = _data.Get();
        if (!data) throw std::logic_error("[MGame] Cannot raise the level: MData is not available");
        data->Level.SetValue(data->Level.Value() + 1);
    }
    co_await platform::Delay(1.0);
    if (AppCore::AppParameters::LoadLevelInMenu) {
        try {
            MWorld* world = _mWorld.Get();
            if (!world)
                throw std::logic_error("[MGame] Cannot load the level: MWorld is not available");
            co_await world->LoadLevel();
        } catch (const std::exception& e) {
            LogError(platform::Format("[MGame] The level could not be loaded: {0}", e.what()));
            Fade(false, 1.0f);
            ShowLobby();
            throw;
        }
    }
    Fade(false, 1.0f);
    ShowLobby();
}

}  // namespace Vantor::Quillet::Scripts::Managers
