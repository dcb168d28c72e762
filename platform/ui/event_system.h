#pragma once
// Pointer events for the canvas UI. Pointers (touches; the mouse acts as one) are hit-tested
// against the graphics of the canvases that carry a pointer-event receiver, topmost first: higher
// sorting order first, then later in drawing order. Handlers are interfaces that components
// implement; an event goes to every live (active and enabled) component of the receiving object.
//
// Per pointer: press -> pointer down (bubbling up to the first object that handles it) and the
// potential drag on the drag handler; moving past the drag threshold -> begin drag, then drag in
// the same dispatch; each further move -> drag; release -> pointer up, click when released over
// the object that took the press, then end drag. Enter and exit follow the pointer while it is
// down and end at its release.

#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <vector>

#include "platform/object/scene_object.h"

namespace platform {

class Camera;

enum class InputButton { Left = 0, Right = 1, Middle = 2 };

struct RaycastResult {
    Ref<SceneObject> gameObject;
    int sortingOrder = 0;
    // Place in drawing order inside its canvas's batch.
    int depth = 0;
    glm::vec2 screenPosition{0, 0};
    bool IsValid() const { return gameObject.IsAlive(); }
};

class PointerEventData {
public:
    int pointerId = 0;
    InputButton button = InputButton::Left;
    glm::vec2 position{0, 0};
    glm::vec2 delta{0, 0};
    glm::vec2 pressPosition{0, 0};
    glm::vec2 scrollDelta{0, 0};
    // Overlay canvases need no camera: always null here.
    const Camera* pressEventCamera = nullptr;
    const Camera* enterEventCamera = nullptr;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    Ref<SceneObject> pointerEnter;
    Ref<SceneObject> pointerPress;
    Ref<SceneObject> rawPointerPress;
    Ref<SceneObject> lastPress;
    Ref<SceneObject> pointerDrag;
    std::vector<Ref<SceneObject>> hovered;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    double clickTime = 0;
    bool used = false;

    bool IsPointerMoving() const { return delta.x * delta.x + delta.y * delta.y > 0.0f; }
    bool IsScrolling() const {
        return scrollDelta.x * scrollDelta.x + scrollDelta.y * scrollDelta.y > 0.0f;
    }
    void Use() { used = true; }
};

struct IEventSystemHandler {
    virtual ~IEventSystemHandler() = default;
};
struct IPointerDownHandler : virtual IEventSystemHandler {
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
struct IPointerUpHandler : virtual IEventSystemHandler {
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
struct IPointerClickHandler : virtual IEventSystemHandler {
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
struct IPointerEnterHandler : virtual IEventSystemHandler {
    virtual void OnPointerEnter(PointerEventData& data) = 0;
};
struct IPointerExitHandler : virtual IEventSystemHandler {
    virtual void OnPointerExit(PointerEventData& data) = 0;
};
struct IInitializePotentialDragHandler : virtual IEventSystemHandler {
    virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};
struct IBeginDragHandler : virtual IEventSystemHandler {
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
struct IDragHandler : virtual IEventSystemHandler {
    virtual void OnDrag(PointerEventData& data) = 0;
};
struct IEndDragHandler : virtual IEventSystemHandler {
    virtual void OnEndDrag(PointerEventData& data) = 0;
};
struct IScrollHandler : virtual IEventSystemHandler {
    virtual void OnScroll(PointerEventData& data) = 0;
};

// A component that answers every pointer event with an overridable no-op: a base for
// components that want several of them.
class EventTrigger : public Behaviour,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IScrollHandler {
    PLATFORM_TYPE(EventTrigger, Behaviour, "Platform.UI.EventTrigger")
public:
    EventTrigger() = default;
    void OnPointerDown(PointerEventData&) override {}
    void OnPointerUp(PointerEventData&) override {}
    void OnPointerClick(PointerEventData&) override {}
    void OnPointerEnter(PointerEventData&) override {}
    void OnPointerExit(PointerEventData&) override {}
    void OnInitializePotentialDrag(PointerEventData&) override {}
    void OnBeginDrag(PointerEventData&) override {}
    void OnDrag(PointerEventData&) override {}
    void OnEndDrag(PointerEventData&) override {}
    void OnScroll(PointerEventData&) override {}
};

class ExecuteEvents {
public:
    // Calls `fn` on every live component of `target` implementing H; answers whether any did.
    template <class H, class F>
    static bool Execute(SceneObject* target, F&& fn) {
        if (!target) return false;
        std::vector<Ref<Component>> comps;
        for (auto& c : target->Components())
            if (dynamic_cast<H*>(c.get()) && ShouldSend(*c)) comps.emplace_back(c.get());
        bool any = false;
        for (auto& r : comps) {
            Component* c = r.Get();
            if (!c || !ShouldSend(*c)) continue;
            any = true;
            H* h = dynamic_cast<H*>(c);
            Guard(c, [&] { fn(*h); });
        }
        return any;
    }
    // The first object from `start` upwards with a live H.
    template <class H>
    static SceneObject* GetEventHandler(SceneObject* start) {
        for (SceneObject* o = start; o; o = o->Parent())
            for (auto& c : o->Components())
                if (dynamic_cast<H*>(c.get()) && ShouldSend(*c)) return o;
        return nullptr;
    }
    // Sends to the first object from `start` upwards that handles it; answers that object.
    template <class H, class F>
    static SceneObject* ExecuteHierarchy(SceneObject* start, F&& fn) {
        SceneObject* target = GetEventHandler<H>(start);
        if (target) Execute<H>(target, fn);
        return target;
    }

private:
    static bool ShouldSend(const Component& c);
    static void Guard(const Component* c, const std::function<void()>& fn);
};

class EventSystem {
public:
    // The event system of this run.
    static EventSystem& Current();

    // Touches of the input system reach the event system by themselves. For tests and scripts,
    // each call below queues an event that the Frame phase (order 200) dispatches after the
    // frame's touches, in order. A pointer's position is known at once (IsPointerOverGameObject).
    void InjectPointerDown(int pointerId, glm::vec2 position,
                           InputButton button = InputButton::Left);
    void InjectPointerMove(int pointerId, glm::vec2 position);
    void InjectPointerUp(int pointerId, glm::vec2 position);
    void InjectScroll(glm::vec2 position, glm::vec2 scrollDelta);

    // Whether the pointer (a touch's finger id) is down over a UI graphic that receives pointer
    // events; -1 asks about any pointer that is down.
    bool IsPointerOverGameObject(int pointerId = -1) const;
    // Every hit at a screen point, topmost first.
    std::vector<RaycastResult> RaycastAll(glm::vec2 screenPosition) const;

    // How far (pixels) a press must move to become a drag.
    int PixelDragThreshold() const { return drag_threshold_; }
    void SetPixelDragThreshold(int px) { drag_threshold_ = px < 0 ? 0 : px; }

    // The data of a pointer that is down, or null.
    const PointerEventData* PointerData(int pointerId) const;

    // Runs the queued events now (the Frame phase calls this).
    void Dispatch();

private:
    struct Queued {
        enum Kind { Down, Move, Up, Scroll } kind;
        int pointerId;
        glm::vec2 position;
        glm::vec2 scroll;
        InputButton button;
    };
    void ProcessDown(const Queued& q);
    void ProcessMove(const Queued& q);
    void ProcessUp(const Queued& q);
    void ProcessScroll(const Queued& q);
    void ProcessDrag(PointerEventData& data);
    void HandlePointerExitAndEnter(PointerEventData& data, SceneObject* newEnter);
    SceneObject* Hit(PointerEventData& data);

    std::vector<Queued> queue_;
    std::map<int, std::unique_ptr<PointerEventData>> pointers_;
    // Latest known position of each pointer that is down (or queued down).
    std::map<int, glm::vec2> known_;
    int drag_threshold_ = 10;
};

}  // namespace platform
