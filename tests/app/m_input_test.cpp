/*
 * Drives MInput with simulated fingers and checks the swipes, touch positions and joystick values
 * it publishes. A test makes the manager from a prefab, switches IsEnabled on, and then moves a
 * finger with a frame step after each change, because input is polled once per frame. The round
 * manager's events flip the same switch, and without a round manager the input does not register.
 * Touches that begin on a GUI element are held back.
 */
#include "app/m_input.h"

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "platform/input/input.h"
#include "platform/rx/subject.h"
#include "platform/ui/event_system.h"
#include "platform/ui_test_util.h"
#include "round_stand_ins.h"

using namespace platform;
using namespace Vantor::Quillet::AppManagers;
using AppTests::AppFixture;

namespace {
using Vantor::Quillet::Scripts::Managers::MGame;

struct MInputTest : AppFixture {
    // The round manager that input waits for.
    MGame* game = h.Make("MGame").AddComponent<MGame>();
    InputSystem& in() { return *Input::System(); }
    // An input manager with a joystick graphic (a group holding a base and a knob).
    MInput* Make(const std::string& fields, const std::string& path = "Managers/Input") {
        Put(path, R"({"root": {"name": "MInput", "components": [
            {"type": "Vantor.Quillet.AppManagers.MInput", "fields": {)" +
                      fields + R"(}}],
            "children": [{"name": "Joystick", "components": [{"type": "Platform.UI.CanvasGroup", "id": "group"}],
                "children": [
                    {"name": "Area", "id": "area", "transform": {"type": "Platform.UI.RectTransform", "id": "areaRect"}},
                    {"name": "Stick", "id": "stick", "transform": {"type": "Platform.UI.RectTransform", "id": "stickRect"}}]}]}})");
        SceneObject& o = Spawn(path);
        // Group and Child look below the object made last, so Make must run before them. Child 0
        // is the base and child 1 the knob.
        root_ = &o;
        return o.GetComponent<MInput>();
    }
    CanvasGroup* Group() {
        return root_->GetTransform().GetChild(0).Owner().GetComponent<CanvasGroup>();
    }
    Transform& Child(int i) { return root_->GetTransform().GetChild(0).GetChild(i); }
    // Each phase gets its own frame; without the steps between them, the press, move and release
    // would fall into a single poll.
    void Swipe(glm::vec2 from, glm::vec2 to) {
        in().FingerDown(0, from);
        h.Step();
        in().FingerMove(0, to);
        h.Step();
        in().FingerUp(0, to);
        h.Step();
    }

private:
    SceneObject* root_ = nullptr;
};
// A fragment of the prefab's field list. Further fields are appended with a leading comma.
const char* kJoystick = R"("_useJoyStick": true, "_joystickGroup": {"ref": "group"},
    "_stickArea": {"ref": "areaRect"}, "_stick": {"ref": "stickRect"})";
}  // namespace

TEST_F(MInputTest, SwipesFollowTheEndDirectionWithinTheSideThreshold) {
    MInput* m = Make("");
    m->IsEnabled = true;
    std::string heard;
    m->OnSwipeUp.Subscribe([&](Unit) { heard += "U"; });
    m->OnSwipeDown.Subscribe([&](Unit) { heard += "D"; });
    m->OnSwipeLeft.Subscribe([&](Unit) { heard += "L"; });
    m->OnSwipeRight.Subscribe([&](Unit) { heard += "R"; });
    struct Case {
        glm::vec2 offset;
        const char* expected;
    };
    // The main direction wins when the sideways part is small: (100, 10) is a swipe to the right,
    // while the even diagonal (100, 100) and a touch without movement raise nothing. A positive y
    // is up.
    for (Case c : {Case{{100, 10}, "R"}, Case{{100, 100}, ""}, Case{{0, 0}, ""},
                   Case{{-50, 5}, "L"}, Case{{20, 200}, "U"}, Case{{-20, -200}, "D"}}) {
        heard.clear();
        Swipe({500, 500}, glm::vec2(500, 500) + c.offset);
        EXPECT_EQ(heard, c.expected) << c.offset.x << "," << c.offset.y;
    }
    // The last swipe ended at 500 - 20 and 500 - 200.
    EXPECT_EQ(m->OnInputEnd.Value(), glm::vec3(480, 300, 0));
}

TEST_F(MInputTest, PollsOnlyWhileEnabledAndPublishesEveryStartAlsoAtTheSamePixel) {
    MInput* m = Make("");
    int starts = 0;
    m->OnInputStart.Subscribe([&](glm::vec3) { ++starts; });
    EXPECT_EQ(starts, 1);  // the current value, at once
    // Input starts switched off, so this swipe leaves the start position at zero and the counter
    // at 1.
    Swipe({10, 10}, {10, 10});
    EXPECT_EQ(m->OnInputStart.Value(), glm::vec3(0.0f));  // not enabled: nothing polled
    m->IsEnabled = true;
    // Both swipes start at the same pixel. The counter still rises from 1 to 3, so an equal
    // position is published again and not dropped as unchanged.
    Swipe({10, 10}, {30, 10});
    Swipe({10, 10}, {40, 10});
    EXPECT_EQ(starts, 3);
    EXPECT_EQ(m->OnInputHold.Value(), glm::vec3(40, 10, 0));
    m->IsEnabled = false;
    Swipe({70, 70}, {90, 90});
    EXPECT_EQ(m->OnInputStart.Value(), glm::vec3(10, 10, 0));
}

TEST_F(MInputTest, AStaticJoystickClampsTheKnobToItsRadius) {
    MInput* m = Make(std::string(kJoystick) + R"(, "_isStatic": true)");
    m->IsEnabled = true;
    in().FingerDown(0, {100, 100});
    h.Step();
    EXPECT_FLOAT_EQ(Group()->Alpha(), 1.0f);  // shown on input
    // The finger is 300 px from the base, but the knob stops at 150, and the published value stays
    // at full length 1.
    in().FingerMove(0, {400, 100});
    h.Step();
    EXPECT_EQ(m->OnJoystickHold.Value(), glm::vec3(1, 0, 0));
    EXPECT_EQ(Child(0).Position(), glm::vec3(100, 100, 0));  // base where the touch began
    EXPECT_EQ(Child(1).Position(), glm::vec3(250, 100, 0));  // knob 150 px right of it
    // Starts at -1, which this drag to the right cannot produce, so the check fails if no end is
    // published.
    glm::vec3 end{-1};
    m->OnJoystickEnd.Subscribe([&](glm::vec3 v) { end = v; });
    in().FingerUp(0, {400, 100});
    h.Step();
    EXPECT_EQ(end, glm::vec3(1, 0, 0));
    EXPECT_EQ(Child(1).Position(), Child(0).Position());  // knob back on the base
    EXPECT_FLOAT_EQ(Group()->Alpha(), 0.0f);
}

TEST_F(MInputTest, AFloatingBaseFollowsTheFingerPastTheRadius) {
    MInput* m = Make(kJoystick);
    m->IsEnabled = true;
    in().FingerDown(0, {100, 100});
    h.Step();
    in().FingerMove(0, {400, 100});
    h.Step();
    // The base is pulled along until the finger is 150 px away again: 400 - 150 = 250. Moving the
    // finger to 250 therefore puts it on the centre and gives zero, although it is still right of
    // where the touch began.
    EXPECT_EQ(Child(0).Position(), glm::vec3(250, 100, 0));
    in().FingerMove(0, {250, 100});  // back onto the re-centred base
    h.Step();
    EXPECT_EQ(m->OnJoystickHold.Value(), glm::vec3(0, 0, 0));
}

TEST_F(MInputTest, SwitchingOffShowsTheGraphicOnlyWhenAlwaysShown) {
    for (auto [display, onAlpha, offAlpha] :
         {std::tuple{"Always", 1.0f, 1.0f}, {"Hide", 0.0f, 0.0f}, {"ShowOnInput", 0.5f, 0.0f}}) {
        SCOPED_TRACE(display);
        MInput* m = Make(std::string(kJoystick) + R"(, "_display": ")" + display + "\"",
                         std::string("Managers/Input") + display);
        // Half transparent is a value that no mode sets, so it reveals whether switching on
        // touched the graphic. ShowOnInput leaves it at 0.5, as no finger is down yet, and hides
        // it when switched off.
        Group()->SetAlpha(0.5f);
        m->IsEnabled = true;
        EXPECT_FLOAT_EQ(Group()->Alpha(), onAlpha);
        m->IsEnabled = false;
        EXPECT_FLOAT_EQ(Group()->Alpha(), offAlpha);
        Object::Destroy(&m->Owner());  // one input manager at a time
        // The frame step follows the Destroy so that the old manager is gone before the next pass
        // makes another.
        h.Step();
    }
}

TEST_F(MInputTest, TheRoundManagersEventsSwitchInput) {
    MInput* m = Make("");
    // Input ends with the round whether it was won or lost.
    for (bool won : {true, false}) {
        game->OnRoundStarted.Execute();
        EXPECT_TRUE(m->IsEnabled.Value());
        game->OnRoundFinished.Execute(won);
        EXPECT_FALSE(m->IsEnabled.Value());
    }
}

TEST(MInputWithoutGame, WaitsForTheRoundManagerAndGivesUpAfterTheTimeOut) {
    // Uses a plain harness, because the fixture would create the round manager whose absence is
    // tested.
    platform::testing::Harness h;
    auto* m = h.Make("MInput").AddComponent<MInput>();
    h.StepSeconds(10);
    EXPECT_EQ(Nimbrel::Common::ManagersCore::Managers::Resolve<MInput>(), nullptr);
    EXPECT_TRUE(h.log().Texts(LogType::Error).empty());
    // After 10 s the manager is still waiting silently; after 31 s in total it has given up with
    // an error.
    h.StepSeconds(21);
    auto errors = h.log().Texts(LogType::Error);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), "<b>[MInput]:</b> MGame unavailable");
    EXPECT_EQ(Nimbrel::Common::ManagersCore::Managers::Resolve<MInput>(), nullptr);
    m->IsEnabled = true;  // nothing follows the switch: input never polls
}

TEST_F(MInputTest, ATouchOnTheGuiRaisesNothing) {
    MInput* m = Make("");
    m->IsEnabled = true;
    auto& canvas = uitest::MakeCanvas(h);
    // The image covers the corner from (0, 0) to (100, 100), so both the press at (50, 50) and the
    // move to (60, 50) lie on it.
    uitest::MakeImage(canvas.Owner(), "Button", {0, 0}, {100, 100});
    int starts = 0, holds = 0;
    m->OnInputStart.Subscribe([&](glm::vec3) { ++starts; });
    m->OnInputHold.Subscribe([&](glm::vec3) { ++holds; });
    in().FingerDown(0, {50, 50});
    h.Step();
    in().FingerMove(0, {60, 50});
    h.Step();
    EXPECT_EQ(starts, 1);  // only the replay of the current value
    EXPECT_EQ(holds, 1);
    in().FingerUp(0, {60, 50});
    // After the release, a touch outside the image must come through again, so the block lasts no
    // longer than the touch that caused it.
    h.Step(2);
    in().FingerDown(0, {500, 500});
    h.Step();
    EXPECT_EQ(m->OnInputStart.Value(), glm::vec3(500, 500, 0));
}
