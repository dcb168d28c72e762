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

}  // namespace
}  // namespace E2E
