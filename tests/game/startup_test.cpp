// Start-up's failure paths: the loading screen and the start-up driver are each one sequence that
// an exception ends, and the exception surfaces in the engine log when it happens, not when the
// object that ran the sequence goes at the end of the process.

#include <gtest/gtest.h>

#include "game/app_core.h"
#include "game/app_loader.h"
#include "round_flow_fixture.h"

using namespace platform;
using GameTests::RoundFlowFixture;
using Vantor::Quillet::Scripts::AppCore::AppCore;
using Vantor::Quillet::Scripts::AppCore::AppLoader;

namespace {

bool Logged(const LogCapture& log, LogType type, const std::string& part) {
    for (const std::string& text : log.Texts(type))
        if (text.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace

struct StartUpFailure : RoundFlowFixture {};

// A level that cannot be loaded at start-up ends the sequence: the flag stays false, no GUI
// opens, the fader is never touched, and the error is in the log while the driver still lives.
TEST_F(StartUpFailure, ALevelThatDoesNotLoadEndsStartUpAndIsLoggedAtOnce) {
    WriteLevels(1);
    Put("Levels/1", R"({"root": {"name": "No level data"}})");
    Start();
    const int fades = fadeIns + fadeOuts;
    auto& core = h.Make("AppCore");
    core.AddComponent<AppCore>();
    h.Step(10);
    ASSERT_TRUE(Ref<SceneObject>(&core).IsAlive());
    EXPECT_TRUE(Logged(h.log(), LogType::Exception, "has no LevelData at its root"))
        << ::testing::PrintToString(h.log().Texts());
    EXPECT_FALSE(AppCore::AppInitialized().Value());
    h.StepSeconds(2);
    EXPECT_TRUE(Stack().empty());
    EXPECT_EQ(fadeIns + fadeOuts, fades);
}

// The loading screen's sequence ends on a main scene that does not load; the screen stays and the
// error is in the log.
TEST_F(StartUpFailure, AMainSceneThatDoesNotLoadLeavesTheLoadingScreenAndIsLogged) {
    auto& screen = h.Make("Loader");
    screen.AddComponent<CanvasGroup>();
    screen.AddComponent<AppLoader>();
    h.Step(5);
    EXPECT_TRUE(Logged(h.log(), LogType::Exception, "there is no scene of that name"))
        << ::testing::PrintToString(h.log().Texts());
    h.StepSeconds(2);
    EXPECT_TRUE(Ref<SceneObject>(&screen).IsAlive());
}
