#include <gtest/gtest.h>

#include <filesystem>

#include "game/components.h"
#include "platform/async/task_rx.h"
#include "round_flow_fixture.h"

using namespace platform;
using GameTests::RoundFlowFixture;
using Vantor::Quillet::AppCore::AppParameters;
using Vantor::Quillet::Scripts::Components::CPlatform;
using Vantor::Quillet::Scripts::Components::CPlayer;

namespace {

struct Events {
    int started = 0;
    // One entry per finished round, true for a win, so the size also shows a round that ended
    // twice.
    std::vector<bool> finished;
};

}  // namespace

struct RoundFlow : RoundFlowFixture {
    Events ev;
    int rateChecks = 0;

    void StartInLobby() {
        WriteLevels(2);
        Start();
        game->OnRoundStarted.Subscribe([this](Unit) { ++ev.started; }).AddTo(game);
        game->OnRoundFinished.Subscribe([this](bool v) { ev.finished.push_back(v); }).AddTo(game);
        rateUs->RateUsCheck.Subscribe([this](Unit) { ++rateChecks; }).AddTo(game);
        gui->TryGetOrCreate<GameTests::TopPanel>(Vantor::Gui::DisplayMode::Persistent);
        gui->TryGetOrCreate<GameTests::CheatsScreen>(Vantor::Gui::DisplayMode::Persistent);
        gui->Show<GameTests::LobbyScreen>(Vantor::Gui::DisplayMode::Screen);
        // With levels loaded in the lobby, start-up loads the first one behind the lobby.
        if (AppParameters::LoadLevelInMenu) {
            Task<> load = world->LoadLevel();
            h.Step(2);
            EXPECT_TRUE(load.IsCompleted());
        }
        h.Step();
    }
};

TEST_F(RoundFlow, WithTheLevelLoadedInTheLobbyARoundStartsInTheFrameOfThePlay) {
    StartInLobby();
    ASSERT_TRUE(world->LevelLoaded.Value());
    int fadesBefore = fadeIns + fadeOuts;
    std::vector<bool> loaded;
    platform::CompositeDisposable subs;  // goes before `loaded` does
    world->LevelLoaded.Subscribe([&](bool v) { loaded.push_back(v); }).AddTo(subs);

    Task<> launch = game->LaunchRound();
    EXPECT_TRUE(launch.IsCompleted());
    EXPECT_EQ(ev.started, 1);
    EXPECT_EQ(loaded, (std::vector<bool>{true, false}));
    EXPECT_EQ(fadeIns + fadeOuts, fadesBefore);
    EXPECT_TRUE(Open("GameScreen"));
    EXPECT_TRUE(Open("TopPanel"));
    EXPECT_TRUE(Open("CheatsScreen"));
}

TEST_F(RoundFlow, ARoundEndsOnceAsTheFirstConditionRaised) {
    StartInLobby();
    struct Case {
        bool winFirst;
        const char* screen;
        const char* notScreen;
        double delay;
    };
    // Core configuration defaults: 0.75 s after a win, 0.25 s after a loss.
    for (const Case& c : {Case{true, "WinScreen", "FailScreen", 0.75},
                          Case{false, "FailScreen", "WinScreen", 0.25}}) {
        SCOPED_TRACE(c.screen);
        ev = {};
        // The second case launches straight from the win screen of the first, so its checks also
        // show that the old result screen has gone.
        Task<> launch = game->LaunchRound();
        (c.winFirst ? game->WinConditionReached : game->LoseConditionReached).Execute();
        h.Step();
        (c.winFirst ? game->LoseConditionReached : game->WinConditionReached).Execute();
        // Looks 0.1 s to either side of the delay: after a win there is no result at about 0.65 s,
        // but there is one by about 0.85 s.
        h.StepSeconds(c.delay - 0.1);
        EXPECT_TRUE(ev.finished.empty());
        h.StepSeconds(0.2);
        EXPECT_EQ(ev.finished, (std::vector<bool>{c.winFirst}));
        EXPECT_TRUE(Open(c.screen));
        EXPECT_FALSE(Open(c.notScreen));
        EXPECT_FALSE(Open("GameScreen"));
        // Longer than either delay, so a second end caused by the later condition would show up
        // here.
        h.StepSeconds(2);
        EXPECT_EQ(ev.finished.size(), 1u);
    }
}

TEST_F(RoundFlow, OpenLobbyRaisesTheLevelOnlyAfterAWinThatIsNoRestart) {
    StartInLobby();
    struct Case {
        bool restart, victory;
        int delta;
    };
    for (const Case& c :
         {Case{false, true, 1}, Case{true, true, 0}, Case{true, false, 0}, Case{false, false, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.restart << c.victory);
        Task<> launch = game->LaunchRound();
        // Sampled in each case because the level carries over: the first case raises it from 0 to
        // 1, and the others start from 1.
        const int before = data->Level.Value();
        const int checks = rateChecks;
        Task<> lobby = game->OpenLobby(c.restart, c.victory);
        // Checked before a step, so the level change and the closing of the game screen must
        // happen within the call; the lobby gets 1.5 s to open.
        EXPECT_EQ(data->Level.Value(), before + c.delta);
        EXPECT_FALSE(Open("GameScreen"));
        EXPECT_TRUE(Open("TopPanel"));
        EXPECT_TRUE(Open("CheatsScreen"));
        h.StepSeconds(1.5);
        ASSERT_TRUE(lobby.IsCompleted());
        // Rethrows a failure of the task, which IsCompleted() alone would not show.
        lobby.Result();
        EXPECT_TRUE(Open("LobbyScreen"));
        EXPECT_EQ(rateChecks, checks + 1);
        // The next level was built behind the fader.
        EXPECT_TRUE(world->LevelLoaded.Value());
    }
    EXPECT_TRUE(ev.finished.empty());  // neither a restart nor a return ends a round
}

TEST_F(RoundFlow, OpeningTheLobbyDuringAPendingEndOfRoundShowsNoResultOverIt) {
    StartInLobby();
    Task<> launch = game->LaunchRound();
    game->WinConditionReached.Execute();
    // Still inside the 0.75 s delay after a win. The 3 s stepped below run well past its end, so a
    // result that was still pending would appear by then.
    h.StepSeconds(0.3);
    Task<> lobby = game->OpenLobby(true, false);
    h.StepSeconds(3);
    EXPECT_TRUE(lobby.IsCompleted());
    EXPECT_TRUE(Open("LobbyScreen"));
    EXPECT_FALSE(Open("WinScreen"));
    EXPECT_TRUE(ev.finished.empty());
    EXPECT_EQ(data->Level.Value(), 0);

    // The next round ends normally.
    launch = game->LaunchRound();
    game->LoseConditionReached.Execute();
    h.StepSeconds(0.5);
    EXPECT_EQ(ev.finished, (std::vector<bool>{false}));
    EXPECT_TRUE(Open("FailScreen"));
}

namespace {

// The level template with a platform of order 0, as the spawn system expects it.
const char* kPlatformLevel = R"({"root": {"name": "Level 1",
    "components": [{"type": "Vantor.Quillet._Scripts._DataContainers.LevelData"}],
    "children": [{"name": "Platform", "components": [
        {"type": "Vantor.Quillet._Scripts._Components.CPlatform", "fields": {"order": 0}}]}]}})";

}  // namespace

TEST_F(RoundFlow, LoadingTheLevelAtThePlayWaitsUntilItsPlayerHasJoined) {
    AppParameters::LoadLevelInMenu = false;
    StartInLobby();
    Put("Levels/1", kPlatformLevel);
    // Stands in for the spawn system: once the platform has joined, a player appears on a later
    // frame and joins in turn.
    auto* registry = Zonder::Core::EntitiesContainer::Instance();
    Ref<CPlayer> player;
    int startedWithPlayerJoined = -1;
    platform::CompositeDisposable subs;  // goes before what its callbacks capture does
    registry->EntityRegistrationUpdated
        .Subscribe([&](Zonder::Core::Entity* e) {
            if (!e->EComponent<CPlatform>() || player.IsAlive()) return;
            SceneObject& p = e->Owner().CreateChild("Player");
            player = p.AddComponent<CPlayer>();
            game->Player.SetValue(player);
        })
        .AddTo(subs);
    game->OnRoundStarted
        .Subscribe([&](Unit) {
            startedWithPlayerJoined = player.IsAlive() && player->GetEntity() &&
                                      !player->GetEntity()->NeedToUpdateRegistration;
        })
        .AddTo(subs);
    const int fades = fadeIns;

    Task<> launch = game->LaunchRound();
    EXPECT_FALSE(Open("LobbyScreen"));
    EXPECT_TRUE(Open("TopPanel"));
    EXPECT_EQ(fadeIns, fades + 1);
    for (int i = 0; i < 10 && !launch.IsCompleted(); ++i) h.Step();
    ASSERT_TRUE(launch.IsCompleted());
    launch.Result();
    EXPECT_EQ(ev.started, 1);
    EXPECT_EQ(startedWithPlayerJoined, 1);
    EXPECT_TRUE(Open("GameScreen"));
    EXPECT_FALSE(world->LevelLoaded.Value());
}

TEST_F(RoundFlow, AFailedLoadAtThePlayReturnsToTheLobby) {
    AppParameters::LoadLevelInMenu = false;
    StartInLobby();
    Put("Levels/1", R"({"root": {"name": "No platforms",
        "components": [{"type": "Vantor.Quillet._Scripts._DataContainers.LevelData"}]}})");
    Task<> launch = game->LaunchRound();
    // Taken after the launch call, so the one fade-out expected below belongs to the return to the
    // lobby.
    const int outs = fadeOuts;
    h.Step(4);
    ASSERT_TRUE(launch.IsCompleted());
    // The lobby is shown again, yet the error is not swallowed: the caller still gets it from the
    // task.
    EXPECT_THROW(launch.Result(), std::runtime_error);
    EXPECT_EQ(ev.started, 0);
    EXPECT_EQ(fadeOuts, outs + 1);
    EXPECT_TRUE(Open("LobbyScreen"));
    EXPECT_TRUE(h.log().ContainsSubstring("has no platform of order 0"));
}

// With levels loaded in the lobby, a return to the lobby whose load failed leaves no level: the
// play then loads one, or returns to the lobby with the error, and never starts an empty round.
TEST_F(RoundFlow, APlayAfterAFailedLobbyLoadLoadsTheLevelFirst) {
    StartInLobby();
    // The next level's template is missing when the won round returns to the lobby.
    std::filesystem::remove(root / "Levels/2.json");
    Task<> lobby = game->OpenLobby(false, true);
    h.StepSeconds(1.5);
    ASSERT_TRUE(lobby.IsCompleted());
    EXPECT_THROW(lobby.Result(), std::runtime_error);
    EXPECT_TRUE(Open("LobbyScreen"));
    EXPECT_FALSE(world->CurrentLevel.Value().IsAlive());

    // Still no template: the play goes back to the lobby with the error.
    Task<> launch = game->LaunchRound();
    h.Step(4);
    ASSERT_TRUE(launch.IsCompleted());
    EXPECT_THROW(launch.Result(), std::runtime_error);
    EXPECT_EQ(ev.started, 0);
    EXPECT_FALSE(Open("GameScreen"));
    EXPECT_TRUE(Open("LobbyScreen"));
    EXPECT_TRUE(h.log().ContainsSubstring("The round could not start"));

    // The template is back: the play loads it behind the fader and the round starts on it.
    Put("Levels/2", kPlatformLevel);
    auto* registry = Zonder::Core::EntitiesContainer::Instance();
    Ref<CPlayer> player;
    platform::CompositeDisposable subs;  // goes before `player` does
    registry->EntityRegistrationUpdated
        .Subscribe([&](Zonder::Core::Entity* e) {
            if (!e->EComponent<CPlatform>() || player.IsAlive()) return;
            player = e->Owner().CreateChild("Player").AddComponent<CPlayer>();
            game->Player.SetValue(player);
        })
        .AddTo(subs);
    const int fades = fadeIns;
    launch = game->LaunchRound();
    EXPECT_EQ(fadeIns, fades + 1);
    for (int i = 0; i < 10 && !launch.IsCompleted(); ++i) h.Step();
    ASSERT_TRUE(launch.IsCompleted());
    launch.Result();
    EXPECT_EQ(ev.started, 1);
    EXPECT_TRUE(world->CurrentLevel.Value().IsAlive());
    EXPECT_TRUE(Open("GameScreen"));
}

TEST_F(RoundFlow, APlayerThatNeverJoinsEndsTheWaitAndReturnsToTheLobby) {
    AppParameters::LoadLevelInMenu = false;
    StartInLobby();
    Put("Levels/1", kPlatformLevel);
    // Stands in for the spawn system with a player whose entity stays disabled, so it never
    // joins the systems.
    auto* registry = Zonder::Core::EntitiesContainer::Instance();
    registry->EntityRegistrationUpdated
        .Subscribe([&](Zonder::Core::Entity* e) {
            if (!e->EComponent<CPlatform>() || game->Player.Value().IsAlive()) return;
            SceneObject& p = e->Owner().CreateChild("Stuck player");
            p.AddComponent<Zonder::Core::Entity>()->SetEnabled(false);
            game->Player.SetValue(Ref<CPlayer>(p.AddComponent<CPlayer>()));
        })
        .AddTo(game);

    Task<> launch = game->LaunchRound();
    int frames = 0;
    for (; frames < 200 && !launch.IsCompleted(); ++frames) h.Step();
    ASSERT_TRUE(launch.IsCompleted()) << "the wait is bounded";
    EXPECT_GT(frames, 30) << "the bound leaves the level time to join";
    EXPECT_THROW(launch.Result(), std::runtime_error);
    EXPECT_EQ(ev.started, 0);
    EXPECT_TRUE(Open("LobbyScreen"));
    EXPECT_FALSE(Open("GameScreen"));
    EXPECT_TRUE(h.log().ContainsSubstring("did not join the systems in 60 frames: Stuck player"))
        << ::testing::PrintToString(h.log().Texts(platform::LogType::Error));
}

namespace {
// This file's classes, registered before main runs (main registers the libraries').
[[maybe_unused]] const bool kLocalTypesRegistered =
    (platform::RegisterType<GameTests::TopPanel>(),
     platform::RegisterType<GameTests::LobbyScreen>(),
     platform::RegisterType<GameTests::GameScreen>(),
     platform::RegisterType<GameTests::WinScreen>(),
     platform::RegisterType<GameTests::FailScreen>(),
     platform::RegisterType<GameTests::CheatsScreen>(), true);
}  // namespace
