/*
 * Checks how MCamera fits its view to the screen, registers itself and moves its camera over time.
 * The fitting formula is tested without a scene; the other tests make the manager in a scene and
 * look at the result through the manager registry, the logged errors and the camera's transform.
 */
#include "app/m_camera.h"

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "platform/device/screen.h"

using namespace platform;
using namespace Vantor::Quillet::AppManagers;
using AppTests::AppFixture;
using M = Nimbrel::Common::ManagersCore::Managers;

TEST(MCameraFit, TheReferenceWidthStaysVisibleOnAnyAspect) {
    struct Case {
        float size, w, h, expected;
    };
    // Sizes scale by the screen's height over width, relative to 1920 over 1080: 10 * (2340 /
    // 1080) / (1920 / 1080) = 12.1875, while 720x1280 has the same ratio and keeps 10. The square
    // screen shrinks the size: 5 * 1080 / 1920 = 2.8125.
    for (Case c :
         {Case{10, 1080, 2340, 12.1875f}, Case{10, 1080, 1920, 10}, Case{10, 720, 1280, 10},
          Case{5, 1440, 1440, 2.8125f}, Case{10, 1080, 2400, 12.5f}}) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
        EXPECT_FLOAT_EQ(MCamera::ReferenceOrthographicSize(c.size, c.w, c.h), c.expected);
    }
}

namespace {
struct MCameraTest : AppFixture {
    MCamera* Start(bool apply) {
        Put("Managers/Camera", R"({"root": {"name": "MCamera", "components": [
            {"type": "Vantor.Quillet.AppManagers.MCamera",
             "fields": {"_mainCamera": {"ref": "cam"}, "_applyReferenceOrthographicSize": )" +
                                   std::string(apply ? "true" : "false") + R"(}}],
            "children": [{"name": "Main Camera", "components": [
                {"type": "Platform.Camera", "id": "cam", "fields": {"orthographicSize": 10}}]}]}})");
        return Spawn("Managers/Camera").GetComponent<MCamera>();
    }
};
}  // namespace

TEST_F(MCameraTest, FitsTheAuthoredSizeToTheScreenWhenAsked) {
    for (bool apply : {false, true}) {
        platform::testing::Harness run;
        Resources::SetRoot(root);
        // The screen size must be in place before the spawn, as the fitted size is read with no
        // frame in between.
        Screen::Set({1080, 2340}, 400);
        MCamera* c = Start(apply);
        ASSERT_EQ(M::Resolve<MCamera>(), c);
        EXPECT_FLOAT_EQ(c->MainCamera()->OrthographicSize(), apply ? 12.1875f : 10.0f);
        EXPECT_EQ(c->CamT(), &c->MainCamera()->GetTransform());
    }
}

TEST_F(MCameraTest, AMissingCameraAbortsTheRegistration) {
    h.Make("MCamera").AddComponent<MCamera>();
    EXPECT_EQ(M::Resolve<MCamera>(), nullptr);
    EXPECT_EQ(
        Errors(),
        (std::vector<std::string>{"<b>[MCamera]:</b> [CameraManager]: Main camera is not stated"}));
}

TEST_F(MCameraTest, MovesAndTurnsOverTheirDuration) {
    MCamera* c = Start(false);
    Transform& t = *c->CamT();
    t.SetPosition({0, 0, 0});
    c->MoveTo({10, 0, 0}, 0.5f);
    h.StepSeconds(0.25);
    EXPECT_NEAR(t.Position().x, 5.0f, 0.4f);
    h.StepSeconds(0.5);
    EXPECT_FLOAT_EQ(t.Position().x, 10.0f);

    // The camera stands at x = 10 here, so a target point of (1, 0, 0) would turn it towards -x;
    // the expected +x shows that the argument is a direction.
    auto turn = c->LookTo({1, 0, 0}, 0.5f);
    h.StepSeconds(0.6);
    EXPECT_FALSE(turn.IsRunning());
    EXPECT_NEAR(t.Forward().x, 1.0f, 1e-4f);
    EXPECT_NEAR(t.Forward().z, 0.0f, 1e-4f);
}
