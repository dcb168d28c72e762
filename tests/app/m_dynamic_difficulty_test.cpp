/*
 * Checks how finished rounds move the win and loss streaks that MDynamicDifficulty keeps in the
 * player data. Start builds the managers in order and gives the thresholds through a configuration
 * asset; Play then reports results through the round manager's event and records the counters
 * after each one.
 */
#include "app/m_dynamic_difficulty.h"

#include <gtest/gtest.h>

#include "app/m_data.h"
#include "app_fixture.h"
#include "round_stand_ins.h"

using namespace platform;
using namespace Vantor::Quillet::AppManagers;
using AppTests::AppFixture;
using M = Nimbrel::Common::ManagersCore::Managers;
using Vantor::Quillet::Scripts::Managers::MGame;

namespace {
struct MDynamicDifficultyTest : AppFixture {
    MGame* game = nullptr;
    MDynamicDifficulty* Start(int startAfter, int wins, int loses) {
        WriteConfigs(0, {1});
        WriteConfigManager();
        Put("Configs/Difficulty",
            R"({"type": "Vantor.Quillet.Configs.DynamicDifficultyConfig",
            "fields": {"matchesCoundStartAfter": )" +
                std::to_string(startAfter) + R"(, "winsInARowToIncreaseDifficulty": )" +
                std::to_string(wins) + R"(, "losesInARowToDecreaseDifficulty": )" +
                std::to_string(loses) + "}}");
        Put("Managers/Difficulty", R"({"root": {"name": "MDynamicDifficulty", "components": [
            {"type": "Vantor.Quillet.AppManagers.MDynamicDifficulty",
             "fields": {"_difConfig": {"asset": "Configs/Difficulty"}}}]}})");
        // Configuration, data and round manager exist before the difficulty manager is spawned,
        // since it is checked for registration at once, without a frame step.
        MakeConfig();
        MakeData();
        game = h.Make("MGame").AddComponent<MGame>();
        auto* d = Spawn("Managers/Difficulty").GetComponent<MDynamicDifficulty>();
        EXPECT_EQ(M::Resolve<MDynamicDifficulty>(), d);
        return d;
    }
    // (rounds, wins in a row, losses in a row) after each result.
    std::vector<std::array<int, 3>> Play(const std::string& results) {
        std::vector<std::array<int, 3>> out;
        MData& d = *M::Resolve<MData>();
        for (char r : results) {
            game->OnRoundFinished.Execute(r == 'W');
            out.push_back(
                {d.RoundsPlayed().Value(), d.WinsInARow().Value(), d.LosesInARow().Value()});
        }
        return out;
    }
};
using Counters = std::vector<std::array<int, 3>>;
}  // namespace

TEST_F(MDynamicDifficultyTest, CountersFollowTheResults) {
    // With thresholds of 2 wins and 3 losses, the second win clears the streak and the third
    // starts again at 1. A result of the other kind also ends a streak: the first loss turns (1,
    // 0) into (0, 1).
    Start(0, 2, 3);
    EXPECT_EQ(Play("WWWLLLLW"), (Counters{{1, 1, 0},
                                          {2, 0, 0},  // reset at the win threshold
                                          {3, 1, 0},
                                          {4, 0, 1},
                                          {5, 0, 2},
                                          {6, 0, 0},  // reset at the loss threshold
                                          {7, 0, 1},
                                          {8, 1, 0}}));
    EXPECT_EQ(Preferences::GetInt("RoundsPlayed"), 8);
}

TEST_F(MDynamicDifficultyTest, StreaksStartAfterTheConfiguredRounds) {
    // The first three rounds raise the round count alone; the fourth starts the streak at 1. The
    // threshold of 5 is out of reach, so no reset disturbs the picture.
    Start(3, 5, 5);
    EXPECT_EQ(Play("WWWWL"), (Counters{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 1, 0}, {5, 0, 1}}));
}

TEST_F(MDynamicDifficultyTest, AMissingConfigAbortsTheRegistration) {
    // Neither data nor a round manager exists here, yet the error is about the missing
    // configuration, so that is checked without waiting for them.
    auto* d = h.Make("MDynamicDifficulty").AddComponent<MDynamicDifficulty>();
    EXPECT_EQ(M::Resolve<MDynamicDifficulty>(), nullptr);
    EXPECT_EQ(Errors(), (std::vector<std::string>{
                            "<b>[MDynamicDifficulty]:</b> [DynamicDifficultyManager]: Difficulty "
                            "config is not stated"}));
    (void)d;
}
