/*
 * Checks how finger, key and SDL events become the touch and key state that game code polls.
 * Events are queued when they arrive and applied in the Input phase of the next Step, so each test
 * feeds events, steps one frame and then reads the result. Reads go through both the service and
 * the static Input front, which show the same state.
 */
#include "platform/input/input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/testing/harness.h"

using namespace platform;
using platform::testing::Harness;

namespace {

struct InputTest : ::testing::Test {
    Harness h;
    // Declared after h because members are initialised in order and the service comes from h's
    // engine.
    InputSystem& in = h.engine().GetService<InputSystem>();
};

TEST_F(InputTest, OneFingerRunsThroughItsPhases) {
    in.FingerDown(0, {100, 200});
    EXPECT_EQ(in.TouchCount(), 0) << "events wait for the Input phase";
    h.Step();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(100, 200));
    h.Step();
    // A finger that is down but had no event this frame is reported as Stationary.
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
    in.FingerMove(0, {110, 190});
    h.Step();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
    // The change since the last frame: 110 - 100 = 10 and 190 - 200 = -10.
    EXPECT_EQ(in.GetTouch(0).deltaPosition, glm::vec2(10, -10));
    in.FingerUp(0, {120, 180});
    h.Step();
    // An ended touch stays readable for one frame and is gone in the next.
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(in.GetTouch(0).position, glm::vec2(120, 180));
    h.Step();
    EXPECT_EQ(in.TouchCount(), 0);
    EXPECT_EQ(Input::MousePosition(), glm::vec3(120, 180, 0)) << "the pointer stays";
    EXPECT_THROW(Input::GetTouch(0), std::out_of_range);
}

TEST_F(InputTest, TapBetweenTwoFramesShowsBeganThenEnded) {
    // All three events fall before one step. The move is folded into the Began frame, giving (6,
    // 6), and the release is held back a frame so that a poll sees both phases.
    in.FingerDown(3, {5, 5});
    in.FingerMove(3, {6, 6});
    in.FingerUp(3, {7, 7});
    h.Step();
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(in.GetTouch(0).position, glm::vec2(6, 6));
    EXPECT_EQ(in.GetTouch(0).fingerId, 3);
    h.Step();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(in.GetTouch(0).position, glm::vec2(7, 7));
    h.Step();
    EXPECT_EQ(in.TouchCount(), 0);
}

TEST_F(InputTest, MultiTouchSwitchAndCancel) {
    in.FingerDown(1, {1, 1});
    in.FingerDown(2, {2, 2});
    h.Step();
    EXPECT_EQ(in.TouchCount(), 2);
    in.FingerCancel(2);
    h.Step();
    // The argument is an index into the current touches, not a finger id: finger 2 sits at index
    // 1.
    EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Canceled);

    // Finger 1 is still down and keeps its touch when the switch is turned off.
    Input::SetMultiTouchEnabled(false);
    EXPECT_FALSE(Input::MultiTouchEnabled());
    in.FingerDown(5, {5, 5});  // a second finger while finger 1 is down: not seen
    h.Step();
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).fingerId, 1);
    // Later events of the finger that was not seen are dropped as well.
    in.FingerMove(5, {6, 6});
    in.FingerUp(5, {6, 6});
    h.Step();
    EXPECT_EQ(in.TouchCount(), 1);
}

TEST_F(InputTest, KeysWentDownThisFrameOnly) {
    in.KeyDown(KeyCode::Escape);
    in.KeyDown(KeyCode::Escape);  // key repeat
    h.Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    h.Step();
    // The down flag lasts one frame, while GetKey stays true until the release.
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    in.KeyUp(KeyCode::Escape);
    h.Step();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
}

TEST_F(InputTest, SdlMouseIsFingerZeroWithYFlipped) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 10;
    e.button.y = 30;
    // A window of 540 x 960 points drawn at 1080 x 1920 pixels.
    in.HandleSdlEvent(e, {1080, 1920}, {540, 960});
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_RETURN;
    in.HandleSdlEvent(k, {1080, 1920}, {540, 960});
    h.Step();
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).fingerId, 0);
    // Points are scaled by 2 to pixels, so (10, 30) becomes (20, 60), and y is then counted from
    // the bottom: 1920 - 60 = 1860.
    EXPECT_EQ(in.GetTouch(0).position, glm::vec2(20, 1920 - 60));
    EXPECT_TRUE(in.GetKeyDown(KeyCode::Return));
    e.button.which = SDL_TOUCH_MOUSEID;  // made up from a touch: ignored
    e.type = SDL_MOUSEBUTTONUP;
    in.HandleSdlEvent(e, {1080, 1920}, {540, 960});
    h.Step();
    // Had the release been taken, the touch would be Ended; Stationary shows that finger 0 is
    // still down.
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
}

}  // namespace
