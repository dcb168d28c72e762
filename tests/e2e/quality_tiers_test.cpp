// A first launch rates the device and keeps the tier it picks; whichever tier that is, the game
// starts and plays a round with no error, also with no graphics device (as ctest runs this binary).
// The harness rates every machine alike, so each tier is asked for here by its rating.

#include "game_run.h"
#include "platform/device/benchmark.h"

namespace E2E {
namespace {

struct Tier {
    float score;  // the shipped bounds are 60, 150 and 400
    int stored;   // Low, Medium, High, Ultra
};

struct QualityTiers : GameRun, ::testing::WithParamInterface<Tier> {};

TEST_P(QualityTiers, AFirstLaunchOnEveryTierPlaysARoundWithNoError) {
    platform::DeviceBenchmark::SetScoreOverride(GetParam().score);
    StartGame();
    if (HasFatalFailure()) return;
    EXPECT_EQ(StoredInt("qualitySettings"), GetParam().stored);
    ASSERT_TRUE(player.TapButton("LobbyScreen", "playBtn")) << player.Problem();
    ASSERT_TRUE(player.WaitForScreen("GameScreen")) << player.Problem();
    ASSERT_TRUE(player.PlayToWin()) << player.Problem() << Errors();
    ASSERT_TRUE(player.TapButton("WinScreen", "continueBtn")) << player.Problem();
    ASSERT_TRUE(player.WaitForLobby()) << player.Problem();
    EXPECT_EQ(Data().Level.Value(), 1);
    ExpectNoErrors();
}

INSTANTIATE_TEST_SUITE_P(Ratings, QualityTiers,
                         ::testing::Values(Tier{30, 0}, Tier{100, 1}, Tier{300, 2}, Tier{1000, 3}),
                         [](const ::testing::TestParamInfo<Tier>& i) {
                             return "Score" + std::to_string(static_cast<int>(i.param.score));
                         });

}  // namespace
}  // namespace E2E
