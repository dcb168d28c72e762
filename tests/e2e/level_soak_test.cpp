// The shipped game, headless on the virtual clock, loading its level again and again: whatever a
// level subscribes to on the way in must be let go of when that level is destroyed.

#include <gtest/gtest.h>

#include "core/container.h"
#include "core/managers.h"
#include "game/m_world.h"
#include "gui/cgui.h"
#include "gui/gui_manager.h"
#include "platform/content/resources.h"
#include "platform/content/scenes.h"
#include "platform/rx/rx.h"
#include "platform/testing/harness.h"

using namespace platform;
using Vantor::Quillet::Scripts::Managers::MWorld;

TEST(LevelSoak, LoadingTheLevelAgainAndAgainLeavesNoSubscriptionBehind) {
    platform::testing::Harness h;
    if (!Resources::Load("Levels/1")) GTEST_SKIP() << "no shipped level templates yet";
    Scenes::Load("Loading");
    MWorld* world = nullptr;
    for (int i = 0; i < 60 * 20 && !(world && world->LevelLoaded.Value()); ++i) {
        h.Step();
        world = Nimbrel::Common::ManagersCore::Managers::Resolve<MWorld>();
    }
    ASSERT_NE(world, nullptr);
    ASSERT_TRUE(world->LevelLoaded.Value());
    Ref<MWorld> alive(world);

    auto reload = [&] {
        Task<> load = world->LoadLevel();
        for (int i = 0; i < 60 * 5 && !load.IsCompleted(); ++i) h.Step();
        ASSERT_TRUE(load.IsCompletedSuccessfully());
        h.StepSeconds(1.0);
        ASSERT_TRUE(alive.IsAlive());
        ASSERT_TRUE(world->LevelLoaded.Value());
    };
    // The first reload may still add what lives for the whole run (a lazily made service).
    reload();
    reload();
    const std::int64_t settled = LiveSubscriptionCount();
    for (int i = 0; i < 5; ++i) reload();
    EXPECT_EQ(LiveSubscriptionCount(), settled);
    EXPECT_TRUE(h.log().Texts(LogType::Error).empty())
        << ::testing::PrintToString(h.log().Texts(LogType::Error));
}
