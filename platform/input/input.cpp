/*
 * Collects finger, pointer and key events and turns them into one state per frame. HandleSdlEvent
 * translates SDL events into the Finger, Pointer and Key calls, which queue them under a mutex.
 * The hook in the engine's input phase runs BeginFrame, which drains the queue and updates
 * touches, keys and pointer, so an event shows at the next BeginFrame at the earliest. The static
 * Input functions forward to the current engine's InputSystem.
 */
#include "platform/input/input.h"

#include <SDL.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace platform {

InputSystem::InputSystem(Engine& engine) : engine_(engine) {
    hook_ = engine_.AddHook(Phase::Input, kOrder, [this] { BeginFrame(); });
}

// The hook captured `this`, so it has to go before the object does.
InputSystem::~InputSystem() { engine_.RemoveHook(hook_); }

void InputSystem::Push(Event e) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(e);
}

void InputSystem::FingerDown(int f, glm::vec2 p) { Push({Event::Down, f, p}); }
void InputSystem::FingerMove(int f, glm::vec2 p) { Push({Event::Move, f, p}); }
void InputSystem::FingerUp(int f, glm::vec2 p) { Push({Event::Up, f, p}); }
void InputSystem::FingerCancel(int f) { Push({Event::Cancel, f, {}}); }
void InputSystem::PointerMove(glm::vec2 p) { Push({Event::Pointer, 0, p}); }
void InputSystem::KeyDown(KeyCode k) { Push({Event::KeyDown, 0, {}, k}); }
void InputSystem::KeyUp(KeyCode k) { Push({Event::KeyUp, 0, {}, k}); }

// The reference points into touches_, so it must not be kept past the next BeginFrame.
const Touch& InputSystem::GetTouch(int index) const {
    if (index < 0 || index >= TouchCount())
        throw std::out_of_range("Input.GetTouch: index " + std::to_string(index) +
                                " is outside the " + std::to_string(TouchCount()) +
                                " touches of this frame");
    return touches_[static_cast<std::size_t>(index)];
}

Touch* InputSystem::Find(int finger) {
    for (auto& t : touches_)
        if (t.fingerId == finger) return &t;
    return nullptr;
}

void InputSystem::BeginFrame() {
    // A finished touch stays in the list for the rest of its last frame, so callers can see how it
    // ended, and leaves at the start of the next.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    // Phase and delta describe a single frame, so touches that go on start it stationary. held_ is
    // not cleared below, since a key stays held across frames.
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = glm::vec2(0.0f);
    }
    down_.clear();
    up_.clear();

    std::vector<Event> events;
    // Deferred events are older than queued ones, so they go first. The swap also empties
    // deferred_, which the loop below may fill again.
    events.swap(deferred_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        events.insert(events.end(), queue_.begin(), queue_.end());
        queue_.clear();
    }
    // A finger whose touch already began or ended this frame keeps its later events for the
    // next frame, in order, so no phase is ever skipped.
    std::set<int> deferring;
    auto defer = [&](const Event& e) {
        deferring.insert(e.finger);
        deferred_.push_back(e);
    };
    // Down, Up and Down of one finger in a single batch take three frames: Began, then Ended, then
    // Began again once the old touch has been removed.
    for (const Event& e : events) {
        switch (e.kind) {
            case Event::KeyDown:
                // Repeated downs of a held key fail to insert and so do not count as new presses.
                // A key tapped between two frames lands in both down_ and up_.
                if (held_.insert(e.key).second) down_.insert(e.key);
                continue;
            case Event::KeyUp:
                if (held_.erase(e.key)) up_.insert(e.key);
                continue;
            case Event::Pointer:
                pointer_ = e.pos;
                continue;
            default:
                break;
        }
        if (deferring.count(e.finger)) {
            deferred_.push_back(e);
            continue;
        }
        Touch* t = Find(e.finger);
        bool over = t && (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled);
        switch (e.kind) {
            case Event::Down:
                if (over) {
                    defer(e);
                } else if (t) {  // a repeated down reads as a move
                    t->deltaPosition += e.pos - t->position;
                    t->position = e.pos;
                    if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
                    pointer_ = e.pos;
                } else if (!multi_touch_ && !touches_.empty()) {
                    // With multi-touch off, a new finger must wait for an empty list. If the
                    // earlier touch ended in this frame, the Down is deferred until that touch has
                    // been removed.
                    bool allOver = std::all_of(touches_.begin(), touches_.end(), [](auto& x) {
                        return x.phase == TouchPhase::Ended || x.phase == TouchPhase::Canceled;
                    });
                    if (allOver) defer(e);  // else a second finger, ignored
                } else {
                    touches_.push_back({e.finger, e.pos, glm::vec2(0.0f), TouchPhase::Began});
                    pointer_ = e.pos;
                }
                break;
            case Event::Move:
                // An ignored second finger has no touch, so its moves are dropped here and its Up
                // or Cancel below.
                if (!t) break;
                if (over) {
                    defer(e);
                    break;
                }
                if (e.pos != t->position) {
                    // Deltas add up within the frame: moves from 10 to 13 to 18 give 8. A touch
                    // that began in this frame keeps its Began phase.
                    t->deltaPosition += e.pos - t->position;
                    t->position = e.pos;
                    if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
                }
                pointer_ = e.pos;
                break;
            case Event::Up:
            case Event::Cancel:
                if (!t) break;
                // An Up in the same frame as its Down waits, so that callers get a frame in which
                // the touch is Began.
                if (over || t->phase == TouchPhase::Began) {
                    defer(e);
                    break;
                }
                // Cancel carries no position, so the touch keeps its last known one.
                if (e.kind == Event::Up) {
                    t->deltaPosition += e.pos - t->position;
                    t->position = e.pos;
                    pointer_ = e.pos;
                }
                t->phase = e.kind == Event::Up ? TouchPhase::Ended : TouchPhase::Canceled;
                break;
            default:
                break;
        }
    }
}

namespace {
// Android's back key acts as Escape and the keypad's Enter as Return. None stands for keys without
// a mapping, which the caller skips.
KeyCode FromSdl(SDL_Keycode k) {
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::Escape;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_UP:
            return KeyCode::Up;
        case SDLK_DOWN:
            return KeyCode::Down;
        case SDLK_LEFT:
            return KeyCode::Left;
        case SDLK_RIGHT:
            return KeyCode::Right;
        default:
            return KeyCode::None;
    }
}
// Touch fingers get ids above the mouse's finger 0.
constexpr int kTouchFingerBase = 1;
}  // namespace

// Converts to pixels with the origin at the bottom left. Mouse positions come in window units:
// with a window of 400x300 and a size of 800x600, (100, 50) becomes (200, 500). Touch positions
// come as fractions, so (0.25, 0.25) becomes (200, 450). A window side of 0 gives a scale of 1
// instead of a division by zero.
void InputSystem::HandleSdlEvent(const SDL_Event& e, glm::ivec2 size, glm::ivec2 windowSize) {
    float sx =
        windowSize.x > 0 ? static_cast<float>(size.x) / static_cast<float>(windowSize.x) : 1.0f;
    float sy =
        windowSize.y > 0 ? static_cast<float>(size.y) / static_cast<float>(windowSize.y) : 1.0f;
    auto mouse = [&](int x, int y) {
        return glm::vec2(static_cast<float>(x) * sx,
                         static_cast<float>(size.y) - static_cast<float>(y) * sy);
    };
    auto finger = [&](float x, float y) {
        return glm::vec2(x * static_cast<float>(size.x), (1.0f - y) * static_cast<float>(size.y));
    };
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // Mouse events that SDL makes up from touches would count the finger twice.
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                FingerDown(0, mouse(e.button.x, e.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                FingerUp(0, mouse(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            // With the left button held the mouse acts as finger 0; otherwise it moves the pointer
            // and makes no touch.
            if (e.motion.state & SDL_BUTTON_LMASK)
                FingerMove(0, mouse(e.motion.x, e.motion.y));
            else
                PointerMove(mouse(e.motion.x, e.motion.y));
            break;
        case SDL_FINGERDOWN:
            FingerDown(kTouchFingerBase + static_cast<int>(e.tfinger.fingerId),
                       finger(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            FingerMove(kTouchFingerBase + static_cast<int>(e.tfinger.fingerId),
                       finger(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            FingerUp(kTouchFingerBase + static_cast<int>(e.tfinger.fingerId),
                     finger(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_KEYDOWN:
            if (KeyCode k = FromSdl(e.key.keysym.sym); k != KeyCode::None) KeyDown(k);
            break;
        case SDL_KEYUP:
            if (KeyCode k = FromSdl(e.key.keysym.sym); k != KeyCode::None) KeyUp(k);
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------------------------

InputSystem* Input::System() {
    Engine* e = Engine::Current();
    return e ? &e->GetService<InputSystem>() : nullptr;
}

int Input::TouchCount() {
    auto* s = System();
    return s ? s->TouchCount() : 0;
}

Touch Input::GetTouch(int index) {
    auto* s = System();
    // There is no neutral touch to answer with, so this throws the same type as a bad index;
    // TouchCount answers 0 in that case.
    if (!s) throw std::out_of_range("Input.GetTouch: no engine is running");
    return s->GetTouch(index);
}

glm::vec2 Input::PointerPosition() {
    auto* s = System();
    return s ? s->PointerPosition() : glm::vec2(0.0f);
}

glm::vec3 Input::MousePosition() { return glm::vec3(PointerPosition(), 0.0f); }

bool Input::GetKeyDown(KeyCode k) {
    auto* s = System();
    return s && s->GetKeyDown(k);
}

bool Input::GetKey(KeyCode k) {
    auto* s = System();
    return s && s->GetKey(k);
}

bool Input::GetKeyUp(KeyCode k) {
    auto* s = System();
    return s && s->GetKeyUp(k);
}

bool Input::MultiTouchEnabled() {
    auto* s = System();
    return !s || s->MultiTouchEnabled();
}

void Input::SetMultiTouchEnabled(bool on) {
    // Without a running engine the setting is dropped, not kept for a later one.
    if (auto* s = System()) s->SetMultiTouchEnabled(on);
}

}  // namespace platform
