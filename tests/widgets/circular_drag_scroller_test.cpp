/*
 * Drives a circular scroller with hand-built pointer events and fixed harness frames, then checks
 * its velocity, its value on the circle and the events it raises. Velocity and value are read
 * after the next h.Step(), while clicks and swipe steps are checked straight after the pointer
 * call that raises them. A full gesture runs press, drag, end of drag, release. The expected
 * numbers are worked out from the fields and the screen set in the fixture, so changing either
 * means reworking them.
 */
#include "widgets/circular_drag_scroller.h"

#include <gtest/gtest.h>

#include "platform/content/fields.h"
#include "platform/device/screen.h"
#include "platform/testing/harness.h"

using namespace platform;
using Vantor::Gui::CustomHorizontalScroller;

namespace {

struct ScrollerTest : ::testing::Test {
    platform::testing::Harness h;
    CustomHorizontalScroller* s = nullptr;
    std::vector<float> steps;
    int clicks = 0;
    // Length of one harness frame. The expected values multiply by it, so it has to match the time
    // h.Step() advances.
    const float dt = 1.0f / 60;

    // Authored as a template would: every threshold set.
    explicit ScrollerTest(const char* fields = R"({"_clickThreshold": 100, "_clickTime": 0.3,
        "_smallScrollTime": 0.5, "_sensitivity": 1, "_inertia": 0.8, "_highVelocityThreshold": 2,
        "_dragForce": 1, "_decelerationRate": 0.5})") {
        Screen::Set({1080, 1920}, 480);
        h.Step();
        s = h.Make("Cards").AddComponent<CustomHorizontalScroller>();
        std::vector<std::string> errors;
        ReadContext cx;
        cx.errors = &errors;
        ReadObjectFields(*s, Json::parse(fields), cx);
        // Fields left out of the JSON are no error, which lets a derived fixture pass a shorter
        // set.
        EXPECT_TRUE(errors.empty());
        s->Click += Delegate<void(glm::vec3)>::From([this](glm::vec3) { ++clicks; });
        s->ScrollToNext += Delegate<void(float)>::From([this](float d) { steps.push_back(d); });
    }
    PointerEventData At(glm::vec2 p, glm::vec2 delta = {0, 0}) {
        PointerEventData e;
        e.position = p;
        e.delta = delta;
        return e;
    }
};

TEST_F(ScrollerTest, DraggingFollowsTheFingerAndTheValueWrapsBothWays) {
    s->NormalizedValue = 0.02f;
    auto down = At({500, 500});
    s->OnPointerDown(down);
    // d = 360 * 1920 / (480 * 1080) = 4/3 per frame; a drag to the right lowers the value.
    auto drag = At({860, 500}, {360, 0});
    s->OnDrag(drag);
    h.Step();
    EXPECT_NEAR(s->Velocity(), -4.0f / 3, 1e-5);
    EXPECT_NEAR(s->NormalizedValue, 0.02f - dt * 4.0f / 3 + 1.0f, 1e-5);
    // Undoes the first drag and goes as far beyond it: d is -8/3, so 0.9978 + 0.0444 = 1.0422,
    // which wraps to 0.0422.
    auto back = At({140, 500}, {-720, 0});
    s->OnDrag(back);
    h.Step();
    EXPECT_NEAR(s->NormalizedValue, 0.02f + dt * 4.0f / 3, 1e-5);
    // No drag event this frame: the value holds.
    float held = s->NormalizedValue;
    h.Step();
    EXPECT_FLOAT_EQ(s->NormalizedValue, held);
    // Just below 0 is just below 1, which float rounds to 1: that is 0 on the circle.
    s->NormalizedValue = -1e-9f;
    h.Step();
    EXPECT_GE(s->NormalizedValue, 0.0f);
    EXPECT_LT(s->NormalizedValue, 1.0f);
}

TEST_F(ScrollerTest, TheMagnetPullsTheShortWayOnlyWhileSlowAndDampsHarder) {
    // The raw distance 0.9 - 0.1 = 0.8 is over half the circle, so the short way is 0.8 - 1 =
    // -0.2, down through 0.
    s->NormalizedValue = 0.1f;
    s->SetMagnetPosition(0.9f);
    h.Step();
    // pull = -0.2 * 0.5, added once; velocity started at 0.
    EXPECT_NEAR(s->Velocity(), -0.1f, 1e-6);
    float v = s->Velocity();
    float value = s->NormalizedValue;
    h.Step();
    // The distance is taken from the value before the step. While the magnet pulls, the damping
    // time is 0.8 * 0.125 = 0.1 s, so one frame removes a sixth of the velocity instead of 1/48.
    float a = 0.9f - value;
    if (std::abs(a) >= 0.5f) a -= a >= 0 ? 1.0f : -1.0f;
    EXPECT_NEAR(s->Velocity(), v - v * dt / (0.8f * 0.125f) + a * 0.5f, 1e-5);
    // Fast: no pull, the plain damping.
    auto down = At({0, 0});
    s->OnPointerDown(down);
    // Velocity comes from the delta, not from the position, which stays at 0 here: 1000 * 1920 /
    // (480 * 1080) is about 3.7, above the threshold of 2.
    auto drag = At({0, 0}, {-1000, 0});
    s->OnDrag(drag);
    h.Step();
    auto up = At({-1000, 0});
    s->OnEndDrag(up);
    s->OnPointerUp(up);
    s->SetMagnetPosition(0.5f);
    float fast = s->Velocity();
    ASSERT_GE(std::abs(fast), 2.0f);
    h.Step();
    EXPECT_NEAR(s->Velocity(), fast - fast * dt / 0.8f, 1e-5);
}

TEST_F(ScrollerTest, TapsClickAndShortSlowSwipesStepWithTheMagnetOn) {
    auto down = At({100, 100});
    s->OnPointerDown(down);
    h.Step(3);
    // Held for 0.05 s and moved by about 6.4, inside both click limits of 0.3 s and 100.
    auto up = At({105, 104});
    s->OnPointerUp(up);
    EXPECT_EQ(clicks, 1);
    // A long press without movement: nothing.
    s->OnPointerDown(down);
    // 0.6 s is past the click time of 0.3 and the small scroll time of 0.5, so neither the release
    // nor the end of the drag raises anything.
    h.StepSeconds(0.6);
    s->OnPointerUp(down);
    s->OnEndDrag(down);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(steps.empty());
    // A short slow swipe: a step with the sign of the velocity (0 counts as +1).
    s->OnPointerDown(down);
    h.Step();
    s->OnEndDrag(down);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0], 1.0f);
    EXPECT_FALSE(s->HighVelocity());
}

struct ZeroInertiaTest : ScrollerTest {
    ZeroInertiaTest()
        : ScrollerTest(R"({"_sensitivity": 1, "_inertia": 0, "_smallScrollTime": 0,
              "_highVelocityThreshold": 100})") {}
};

TEST_F(ZeroInertiaTest, ANonPositiveDampingTimeStopsAtOnceAndAMissingDensityFallsBack) {
    auto down = At({0, 0});
    s->OnPointerDown(down);
    auto drag = At({0, 0}, {300, 0});
    s->OnDrag(drag);
    h.Step();
    auto up = At({300, 0});
    s->OnEndDrag(up);
    s->OnPointerUp(up);
    h.Step();
    // Dividing by an inertia of 0 would give an infinite or NaN velocity that spreads into the
    // value.
    EXPECT_EQ(s->Velocity(), 0.0f);
    EXPECT_TRUE(std::isfinite(s->NormalizedValue));
    // A screen without a density uses the fallback one.
    Screen::Set({1080, 1920}, 0);
    s->OnPointerDown(down);
    s->OnDrag(drag);
    float before = s->NormalizedValue;
    h.Step();
    // The expectation adds no wrap, so the value has to stay within the circle during this frame.
    float d = 300.0f * 1920 / (CustomHorizontalScroller::kFallbackDpi * 1080);
    EXPECT_NEAR(s->NormalizedValue, before - dt * d, 1e-5);
}

}  // namespace
