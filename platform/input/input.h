#pragma once
// Touches, keys and the pointer, as this frame sees them. Platform events (SDL, or injected by
// tests and scripts) queue up between frames and become this frame's state in the Input phase
// (hook 0): touches that ended or were cancelled last frame are gone, the others read Stationary
// until an event moves them. A touch that begins and ends between two frames still shows Began
// for one frame and Ended in the next. Positions are screen pixels, origin bottom-left, y up.
// On the desktop the left mouse button is finger 0.

#include <glm/glm.hpp>
#include <mutex>
#include <set>
#include <vector>

#include "platform/loop/engine.h"

union SDL_Event;

namespace platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};
    // Movement since the previous frame.
    glm::vec2 deltaPosition{0.0f};
    TouchPhase phase = TouchPhase::Began;
};

enum class KeyCode { None, Escape, Space, Return, Backspace, Tab, Up, Down, Left, Right };

class InputSystem {
public:
    static constexpr int kOrder = 0;

    explicit InputSystem(Engine& engine);
    ~InputSystem();
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    // --- feeding (any time; takes effect in the next Input phase)
    void FingerDown(int fingerId, glm::vec2 position);
    void FingerMove(int fingerId, glm::vec2 position);
    void FingerUp(int fingerId, glm::vec2 position);
    void FingerCancel(int fingerId);
    void PointerMove(glm::vec2 position);
    void KeyDown(KeyCode key);
    void KeyUp(KeyCode key);
    // Mouse buttons and motion, touch fingers and keys from SDL, for a drawable of `size` pixels
    // whose window is `windowSize` points (mouse events come in points, y down).
    void HandleSdlEvent(const SDL_Event& e, glm::ivec2 size, glm::ivec2 windowSize);

    // --- this frame
    int TouchCount() const { return static_cast<int>(touches_.size()); }
    // Throws std::out_of_range for an index outside [0, TouchCount()).
    const Touch& GetTouch(int index) const;
    const std::vector<Touch>& Touches() const { return touches_; }
    // Where the last touch or pointer event was; it stays there after the touch ended.
    glm::vec2 PointerPosition() const { return pointer_; }
    bool GetKeyDown(KeyCode k) const { return down_.count(k) > 0; }
    bool GetKey(KeyCode k) const { return held_.count(k) > 0; }
    bool GetKeyUp(KeyCode k) const { return up_.count(k) > 0; }
    // Off: only the first finger down is seen until it lifts.
    bool MultiTouchEnabled() const { return multi_touch_; }
    void SetMultiTouchEnabled(bool on) { multi_touch_ = on; }

    // The Input-phase step: applies the queued events.
    void BeginFrame();

private:
    struct Event {
        enum Kind { Down, Move, Up, Cancel, Pointer, KeyDown, KeyUp } kind;
        int finger = 0;
        glm::vec2 pos{0.0f};
        KeyCode key = KeyCode::None;
    };
    void Push(Event e);
    Touch* Find(int finger);

    Engine& engine_;
    HookId hook_ = 0;
    std::mutex mutex_;
    std::vector<Event> queue_;
    std::vector<Touch> touches_;
    // Touches that began this frame, whose end waits for the next one.
    std::vector<Event> deferred_;
    glm::vec2 pointer_{0.0f};
    std::set<KeyCode> down_, held_, up_;
    bool multi_touch_ = true;
};

// The current engine's input (made on first use); the calls read as nothing without an engine.
class Input {
public:
    static InputSystem* System();
    static int TouchCount();
    static Touch GetTouch(int index);
    static glm::vec2 PointerPosition();
    // The pointer as a screen point with z = 0.
    static glm::vec3 MousePosition();
    static bool GetKeyDown(KeyCode k);
    static bool GetKey(KeyCode k);
    static bool GetKeyUp(KeyCode k);
    static bool MultiTouchEnabled();
    static void SetMultiTouchEnabled(bool on);
};

}  // namespace platform
