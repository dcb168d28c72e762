// Whole rounds on the shipped scenes, played through the screens with injected touches: a first
// start won and resumed, a loss, a restart from the top panel, the lobby during a round's ending.

#include "game_run.h"
#include "screens/lobby_screen.h"
#include "screens/round_screens.h"
#include "screens/top_panel.h"

namespace E2E {
namespace {

using Vantor::Quillet::TopPanel;
using Vantor::Quillet::Gui::LobbyScreen;
using Vantor::Quillet::Gui::WinScreen;

struct RoundTest : GameRun {
    int started = 0, finished = 0, wins = 0;
    platform::CompositeDisposable subs;
    ~RoundTest() override { subs.Dispose(); }
    // Counts the round manager's events from now on.
    void CountRounds() {
        auto& g = Game();
        g.OnRoundStarted.Subscribe([this] { ++started; }).AddTo(subs);
        g.OnRoundFinished.Subscribe([this](bool) { ++finished; }).AddTo(subs);
        g.WinConditionReached.Subscribe([this] { ++wins; }).AddTo(subs);
    }
    int LivePlayers() {
        return static_cast<int>(
            h.engine().FindObjectsOfType<Vantor::Quillet::Scripts::Components::CPlayer>().size());
    }
    void Play() {
        ASSERT_TRUE(player.TapButton("LobbyScreen", "playBtn")) << player.Problem();
        ASSERT_TRUE(player.WaitForScreen("GameScreen")) << player.Problem();
    }
    std::string LevelText() {
        auto* panel = dynamic_cast<TopPanel*>(AutoPlayer::FindScreen("TopPanel"));
        return panel && panel->_levelNumText ? panel->_levelNumText->GetText() : "(no top panel)";
    }
    // The number on the strip's current cell.
    std::string CurrentCell() {
        auto* lobby = dynamic_cast<LobbyScreen*>(AutoPlayer::FindScreen("LobbyScreen"));
        if (!lobby) return "(no lobby)";
        for (auto& cell : lobby->levelToggles)
            if (cell && cell->states.size() > 1 && cell->states[1] && cell->states[1]->ActiveSelf())
                return cell->levelNum.empty() ? "?" : cell->levelNum.front()->GetText();
        return "(none current)";
    }
};

TEST_F(RoundTest, FirstStartWinsLevelOneAndTheNextStartResumesAtLevelTwo) {
    ASSERT_TRUE(std::filesystem::is_empty(h.DataFolder()));
    StartGame();
    EXPECT_EQ(LevelText(), "LEVEL 1");
    EXPECT_EQ(CurrentCell(), "1");
    EXPECT_EQ(Data().Money.Value(), 0);

    ASSERT_TRUE(player.TapButton("LobbyScreen", "playBtn")) << player.Problem();
    ASSERT_TRUE(player.WaitForScreen("GameScreen")) << player.Problem();
    EXPECT_EQ(LiveLevels(), 1);
    ASSERT_TRUE(player.PlayToWin()) << player.Problem() << Errors();
    // Every enemy of every platform went down, so the player walked them all.
    auto* level =
        h.engine().FindFirstObjectOfType<Vantor::Quillet::Scripts::DataContainers::LevelData>();
    ASSERT_NE(level, nullptr);
    for (auto* p :
         level->Owner()
             .GetComponentsInChildren<Vantor::Quillet::Scripts::Components::CPlatform>()) {
        EXPECT_TRUE(p->Cleared.Value()) << "platform of order " << p->order;
        EXPECT_EQ(p->Enemies.Count(), 0u);
    }
    auto enemies =
        level->Owner().GetComponentsInChildren<Vantor::Quillet::Scripts::Components::CEnemy>(true);
    ASSERT_FALSE(enemies.empty());
    for (auto* e : enemies) EXPECT_LE(e->Health, 0) << e->Owner().Name();
    EXPECT_GE(player.SpheresTapped(), static_cast<int>(enemies.size()));

    // The win screen pays the first entry of the reward table as soon as it shows.
    auto* win = dynamic_cast<WinScreen*>(AutoPlayer::FindScreen("WinScreen"));
    ASSERT_NE(win, nullptr);
    player.Step(2);
    EXPECT_EQ(Data().Money.Value(), 50);
    EXPECT_EQ(win->rewardText->GetText(), "+50");
    EXPECT_EQ(Data().Level.Value(), 0) << "the level rises on the way back to the lobby";

    ASSERT_TRUE(player.TapButton("WinScreen", "continueBtn")) << player.Problem();
    ASSERT_TRUE(player.WaitForScreen("LobbyScreen")) << player.Problem();
    EXPECT_EQ(LevelText(), "LEVEL 2");
    EXPECT_EQ(CurrentCell(), "2");
    EXPECT_EQ(LiveLevels(), 1);
    player.Step();
    EXPECT_EQ(StoredInt("Level"), 1);
    EXPECT_EQ(StoredInt("Money"), 50);
    ExpectNoErrors();

    EXPECT_EQ(RestartInto("RoundTest.DISABLED_ResumesWhereTheLastRunStopped"), 0);
}

// Run by the test above in a new process on its data folder.
TEST_F(RoundTest, DISABLED_ResumesWhereTheLastRunStopped) {
    if (!UseResumeDir())
        GTEST_SKIP() << "run by FirstStartWinsLevelOneAndTheNextStartResumesAtLevelTwo";
    StartGame();
    EXPECT_EQ(Data().Level.Value(), 1);
    EXPECT_EQ(Data().Money.Value(), 50);
    EXPECT_EQ(LevelText(), "LEVEL 2");
    EXPECT_EQ(CurrentCell(), "2");
    ExpectNoErrors();
}

TEST_F(RoundTest, AnEnemyReachingTheStandingPlayerLosesAndTheLobbyKeepsTheLevel) {
    StartGame();
    CountRounds();
    Play();
    ASSERT_TRUE(player.WaitToLose()) << player.Problem() << Errors();
    auto* p = Game().Player.Value().Get();
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->IsWalking.Value()) << "a loss only comes while the player stands";
    EXPECT_FALSE(p->IsWinning.Value());
    EXPECT_EQ(started, 1);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(AutoPlayer::IsShown("WinScreen"));

    ASSERT_TRUE(player.TapButton("FailScreen", "continueBtn")) << player.Problem();
    ASSERT_TRUE(player.WaitForScreen("LobbyScreen")) << player.Problem();
    EXPECT_EQ(Data().Level.Value(), 0);
    EXPECT_EQ(LevelText(), "LEVEL 1");
    EXPECT_EQ(CurrentCell(), "1");
    EXPECT_EQ(Data().Money.Value(), 0) << "a lost round pays nothing";
    EXPECT_EQ(LiveLevels(), 1);
    player.Step();
    EXPECT_EQ(StoredInt("Level"), 0);
    ExpectNoErrors();
}

// The lobby comes back with a new level whose enemies join a few frames later; a play pressed
// at once must still start a round that can be won.
TEST_F(RoundTest, PlayPressedAsSoonAsTheLobbyIsBackStartsAWinnableRound) {
    StartGame();
    Play();
    ASSERT_TRUE(player.WaitToLose()) << player.Problem() << Errors();
    ASSERT_TRUE(player.TapButton("FailScreen", "continueBtn")) << player.Problem();
    ASSERT_TRUE(player.WaitForScreen("LobbyScreen")) << player.Problem();
    Play();
    ASSERT_TRUE(player.PlayToWin()) << player.Problem() << Errors();
}

TEST_F(RoundTest, RestartFromTheTopPanelStartsExactlyOneNewRound) {
    StartGame();
    CountRounds();
    EXPECT_FALSE(player.TapButton("TopPanel", "_restartButton", 5)) << "no restart in the lobby";
    Play();
    ASSERT_TRUE(player.PressNextSphere()) << player.Problem();
    ASSERT_TRUE(player.TapButton("TopPanel", "_restartButton")) << player.Problem();
    // The restart acts once: a second tap while the lobby comes back finds no button to tap.
    EXPECT_FALSE(player.TapButton("TopPanel", "_restartButton", 5));
    ASSERT_TRUE(player.WaitForScreen("LobbyScreen")) << player.Problem();
    player.WaitSeconds(1.2);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(finished, 0) << "a restart ends no round";
    EXPECT_EQ(Data().Level.Value(), 0) << "a restart keeps the level";
    EXPECT_EQ(LiveLevels(), 1) << "the level was rebuilt, not added to";
    EXPECT_EQ(LivePlayers(), 1);

    Play();
    player.Step(30);
    EXPECT_EQ(started, 2);
    EXPECT_EQ(LiveLevels(), 1);
    EXPECT_EQ(LivePlayers(), 1);
    // The new round is whole: it plays to its win like a first one.
    ASSERT_TRUE(player.PlayToWin()) << player.Problem() << Errors();
    EXPECT_EQ(wins, 1);
    player.Step(2);
    EXPECT_EQ(finished, 1);
    ExpectNoErrors();
}

TEST_F(RoundTest, TheLobbyDuringARoundsEndingShowsNoResultScreen) {
    StartGame();
    CountRounds();
    Play();
    // Press until the last enemy falls: the round is won, its result screen still waits.
    for (int i = 0; i < quillet::autoplay::kRoundFrames && wins == 0; ++i)
        if (!player.PressNextSphere()) player.Step();
    ASSERT_GT(wins, 0) << Errors();
    ASSERT_TRUE(AutoPlayer::IsShown("GameScreen"));
    EXPECT_FALSE(player.TapButton("TopPanel", "_restartButton", 5))
        << "the restart is locked once the round is decided";
    // The developer panel's level buttons return to the lobby this way at any time.
    auto lobby = Game().OpenLobby(false, false);
    ASSERT_TRUE(player.WaitForScreen("LobbyScreen")) << player.Problem();
    player.WaitSeconds(3);
    EXPECT_TRUE(lobby.IsCompleted());
    EXPECT_TRUE(AutoPlayer::IsShown("LobbyScreen"));
    EXPECT_FALSE(AutoPlayer::IsShown("WinScreen"));
    EXPECT_EQ(finished, 0) << "the pending end was dropped with the round";
    EXPECT_EQ(Data().Money.Value(), 0);
    EXPECT_EQ(Data().Level.Value(), 0);
    EXPECT_EQ(LiveLevels(), 1);
    Play();
    EXPECT_EQ(started, 2);
    ExpectNoErrors();
}

}  // namespace
}  // namespace E2E
