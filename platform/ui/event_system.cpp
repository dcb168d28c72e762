/*
 * Turns touches and injected pointer events into handler calls on scene objects. Each dispatch
 * runs the frame's touches and then the queue; the press, moves and release of a pointer share one
 * PointerEventData, which lives from the press to the release. A raycast through the gathered
 * canvases picks the topmost object, and that hit drives hover, press, click and drag. Handlers
 * may destroy objects along the way, so the stored targets are Refs that can be checked for life.
 */
#include "platform/ui/event_system.h"

#include <algorithm>

#include "platform/input/input.h"
#include "platform/loop/engine.h"
#include "platform/loop/per_run.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_state.h"

namespace platform {

// A Behaviour must be active and enabled to receive events; any other component needs just an
// active owner.
bool ExecuteEvents::ShouldSend(const Component& c) {
    if (auto* b = dynamic_cast<const Behaviour*>(&c)) return b->IsActiveAndEnabled();
    return c.OwnerPtr() && c.Owner().ActiveInHierarchy();
}

void ExecuteEvents::Guard(const Component* c, const std::function<void()>& fn) {
    Engine::Guard(c, fn);
}

namespace ui_detail {
void DispatchUiEvents() { EventSystem::Current().Dispatch(); }
}  // namespace ui_detail

namespace {
struct EventSystemSlot {
    EventSystem system;
};

// Inside the convex quad given by its corners in order.
bool InsideQuad(const std::array<glm::vec3, 4>& c, glm::vec2 p) {
    // The point is inside when it lies on the same side of all four edges, whichever way the
    // corners wind. For corners (0,0), (0,10), (10,10), (10,0), the point (5,5) gives -50 on each
    // edge; (15,5) gives -150 on the first and +50 on the third, so it is rejected.
    float sign = 0;
    for (int i = 0; i < 4; ++i) {
        glm::vec2 a(c[i]), b(c[(i + 1) % 4]);
        float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        // A zero means the point is on that edge's line, which rules nothing out, so border points
        // count as hits.
        if (cross == 0) continue;
        if (sign == 0)
            sign = cross;
        else if ((cross > 0) != (sign > 0))
            return false;
    }
    return sign != 0;
}

bool HasLiveRaycaster(const Canvas* canvas) {
    if (!canvas) return false;
    auto* r = canvas->Owner().GetComponent<GraphicRaycaster>();
    return r && r->IsActiveAndEnabled();
}
}  // namespace

EventSystem& EventSystem::Current() {
    // UiState's constructor is what hooks Dispatch into the frame, so it is asked for before the
    // event system is handed out.
    ui_detail::State();
    return RunService<EventSystemSlot>().system;
}

std::vector<RaycastResult> EventSystem::RaycastAll(glm::vec2 screenPosition) const {
    std::vector<RaycastResult> hits;
    const auto& batches = ui_detail::GatherCanvases(nullptr);
    // Batches and their graphics are stored back to front, so both loops run backwards and the
    // first hit is the topmost one.
    for (auto b = batches.rbegin(); b != batches.rend(); ++b) {
        for (int i = static_cast<int>(b->graphics.size()) - 1; i >= 0; --i) {
            auto& g = b->graphics[i];
            if (!g.blocksRaycasts || !g.graphic->RaycastTarget()) continue;
            if (!HasLiveRaycaster(g.graphic->GetCanvas())) continue;
            if (!InsideQuad(RectOf(*g.graphic)->WorldCorners(), screenPosition)) continue;
            RaycastResult r;
            r.gameObject = Ref<SceneObject>(&g.graphic->Owner());
            r.sortingOrder = b->canvas->SortingOrder();
            r.depth = i;
            r.screenPosition = screenPosition;
            hits.push_back(r);
        }
    }
    return hits;
}

// An id of -1 asks about any pointer. Injected pointers are tested at once, before Dispatch has
// processed their press, since injection updates known_ directly.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    for (auto& [id, pos] : known_) {
        if (pointerId != -1 && id != pointerId) continue;
        if (!RaycastAll(pos).empty()) return true;
    }
    // This frame's touches, the one that just lifted included.
    if (Engine::Current())
        for (const Touch& t : Input::System()->Touches()) {
            if (pointerId != -1 && t.fingerId != pointerId) continue;
            if (!RaycastAll(t.position).empty()) return true;
        }
    return false;
}

const PointerEventData* EventSystem::PointerData(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : it->second.get();
}

void EventSystem::InjectPointerDown(int pointerId, glm::vec2 position, InputButton button) {
    known_[pointerId] = position;
    queue_.push_back({Queued::Down, pointerId, position, {0, 0}, button});
}
void EventSystem::InjectPointerMove(int pointerId, glm::vec2 position) {
    if (known_.count(pointerId)) known_[pointerId] = position;
    queue_.push_back({Queued::Move, pointerId, position, {0, 0}, InputButton::Left});
}
void EventSystem::InjectPointerUp(int pointerId, glm::vec2 position) {
    known_.erase(pointerId);
    queue_.push_back({Queued::Up, pointerId, position, {0, 0}, InputButton::Left});
}
void EventSystem::InjectScroll(glm::vec2 position, glm::vec2 scrollDelta) {
    queue_.push_back({Queued::Scroll, 0, position, scrollDelta, InputButton::Left});
}

void EventSystem::Dispatch() {
    // This frame's touches first (the input phase made them), then whatever was injected.
    std::vector<Queued> run;
    if (Engine::Current())
        for (const Touch& t : Input::System()->Touches()) {
            switch (t.phase) {
                case TouchPhase::Began:
                    run.push_back(
                        {Queued::Down, t.fingerId, t.position, {0, 0}, InputButton::Left});
                    break;
                case TouchPhase::Moved:
                    run.push_back(
                        {Queued::Move, t.fingerId, t.position, {0, 0}, InputButton::Left});
                    break;
                case TouchPhase::Ended:
                case TouchPhase::Canceled:
                    run.push_back({Queued::Up, t.fingerId, t.position, {0, 0}, InputButton::Left});
                    break;
                case TouchPhase::Stationary:
                    break;
            }
        }
    run.insert(run.end(), queue_.begin(), queue_.end());
    // Handlers run after the queue is copied and emptied, so an event injected from a handler
    // waits for the next dispatch instead of extending this one.
    queue_.clear();
    for (auto& q : run) {
        switch (q.kind) {
            case Queued::Down:
                ProcessDown(q);
                break;
            case Queued::Move:
                ProcessMove(q);
                break;
            case Queued::Up:
                ProcessUp(q);
                break;
            case Queued::Scroll:
                ProcessScroll(q);
                break;
        }
    }
}

SceneObject* EventSystem::Hit(PointerEventData& data) {
    auto hits = RaycastAll(data.position);
    data.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
    return data.pointerCurrentRaycast.gameObject.Get();
}

void EventSystem::ProcessDown(const Queued& q) {
    // A second press of a pointer that is down ends the first one cleanly.
    if (pointers_.count(q.pointerId))
        ProcessUp({Queued::Up, q.pointerId, pointers_[q.pointerId]->position, {}, {}});
    auto& slot = pointers_[q.pointerId];
    slot = std::make_unique<PointerEventData>();
    PointerEventData& data = *slot;
    data.pointerId = q.pointerId;
    data.button = q.button;
    data.position = q.position;
    data.delta = {0, 0};
    SceneObject* over = Hit(data);

    data.eligibleForClick = true;
    data.dragging = false;
    // Set before any handler of this press is called, so one that clears it makes the drag begin
    // on the first movement.
    data.useDragThreshold = true;
    data.pressPosition = data.position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;
    HandlePointerExitAndEnter(data, over);

    SceneObject* pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
        over, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    // Lets an object that handles only clicks become the press target; ProcessUp sends the click
    // when pointerPress equals the click handler under the release.
    if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    double now = Engine::Current() ? Engine::Current()->TimeValues().unscaledTime : 0.0;
    if (pressed && Ref<SceneObject>(pressed) == data.lastPress && now - data.clickTime < 0.3)
        ++data.clickCount;
    else
        data.clickCount = 1;
    data.clickTime = now;
    data.pointerPress = Ref<SceneObject>(pressed);
    data.rawPointerPress = Ref<SceneObject>(over);
    // The drag target is fixed at press time and kept until release, wherever the pointer goes.
    data.pointerDrag = Ref<SceneObject>(ExecuteEvents::GetEventHandler<IDragHandler>(over));
    if (SceneObject* drag = data.pointerDrag.Get())
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(
            drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
}

void EventSystem::ProcessMove(const Queued& q) {
    auto it = pointers_.find(q.pointerId);
    if (it == pointers_.end()) return;  // moves of pointers that are not down hover nothing
    PointerEventData& data = *it->second;
    data.delta = q.position - data.position;
    data.position = q.position;
    SceneObject* over = Hit(data);
    HandlePointerExitAndEnter(data, over);
    ProcessDrag(data);
}

void EventSystem::ProcessDrag(PointerEventData& data) {
    if (!data.IsPointerMoving() || !data.pointerDrag.IsAlive()) return;
    if (!data.dragging) {
        glm::vec2 d = data.pressPosition - data.position;
        float t = static_cast<float>(drag_threshold_);
        // Compares squared lengths, which avoids a root. With a threshold of 10, a move of (6, 8)
        // gives 100 >= 100 and begins the drag, while (6, 7) gives 85 and does not. Distance
        // counts from the press position, so slow movement adds up.
        if (!data.useDragThreshold || d.x * d.x + d.y * d.y >= t * t) {
            ExecuteEvents::Execute<IBeginDragHandler>(
                data.pointerDrag.Get(), [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
            data.dragging = true;
        }
    }
    if (!data.dragging) return;
    // An object that is both press and drag target skips this and keeps its press, so releasing
    // over it can still click.
    if (data.pointerPress.IsSet() && !(data.pointerPress == data.pointerDrag)) {
        // A drag takes the pointer away from whatever it pressed: that press ends without a click.
        ExecuteEvents::Execute<IPointerUpHandler>(
            data.pointerPress.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        data.eligibleForClick = false;
        data.pointerPress.Reset();
        data.rawPointerPress.Reset();
    }
    if (SceneObject* drag = data.pointerDrag.Get())
        ExecuteEvents::Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(data); });
}

void EventSystem::ProcessUp(const Queued& q) {
    auto it = pointers_.find(q.pointerId);
    if (it == pointers_.end()) return;
    // Taken out of the map before any handler runs: PointerData already answers null during the
    // release, and the data stays alive here until the last callback returns.
    std::unique_ptr<PointerEventData> owned = std::move(it->second);
    pointers_.erase(it);
    PointerEventData& data = *owned;
    // A release at a new position counts as a last move. It can update hover and even begin a
    // drag, which takes the click away from a press target other than the drag target.
    if (q.position != data.position) {
        data.delta = q.position - data.position;
        data.position = q.position;
        SceneObject* over = Hit(data);
        HandlePointerExitAndEnter(data, over);
        ProcessDrag(data);
    } else {
        data.delta = {0, 0};
        Hit(data);
    }
    SceneObject* over = data.pointerCurrentRaycast.gameObject.Get();

    ExecuteEvents::Execute<IPointerUpHandler>(data.pointerPress.Get(),
                                              [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    // A click needs press and release to resolve to the same click handler. Pressing one button
    // and releasing over another gives the first its up and neither a click.
    SceneObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    if (data.eligibleForClick && data.pointerPress.IsAlive() &&
        data.pointerPress == Ref<SceneObject>(clickHandler))
        ExecuteEvents::Execute<IPointerClickHandler>(
            data.pointerPress.Get(), [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    data.eligibleForClick = false;
    data.lastPress = data.pointerPress;
    data.pointerPress.Reset();
    data.rawPointerPress.Reset();
    // Sent only if the drag really began; a press that stayed under the threshold gets no
    // end-drag.
    if (data.dragging && data.pointerDrag.IsAlive())
        ExecuteEvents::Execute<IEndDragHandler>(data.pointerDrag.Get(),
                                                [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    data.dragging = false;
    data.pointerDrag.Reset();
    // A finger that lifts leaves everything it was over.
    HandlePointerExitAndEnter(data, nullptr);
}

void EventSystem::ProcessScroll(const Queued& q) {
    // Scrolling uses throwaway data, so it needs no pressed pointer and leaves hover and press
    // state alone.
    PointerEventData data;
    data.pointerId = q.pointerId;
    data.position = q.position;
    data.scrollDelta = q.scroll;
    SceneObject* over = Hit(data);
    ExecuteEvents::ExecuteHierarchy<IScrollHandler>(over,
                                                    [&](IScrollHandler& h) { h.OnScroll(data); });
}

void EventSystem::HandlePointerExitAndEnter(PointerEventData& data, SceneObject* newEnter) {
    auto exitAll = [&] {
        std::vector<Ref<SceneObject>> hovered;
        hovered.swap(data.hovered);
        for (auto& h : hovered)
            ExecuteEvents::Execute<IPointerExitHandler>(
                h.Get(), [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
    };
    // With the old target destroyed its parents can no longer be walked, so the recorded hovered
    // list says who must get an exit.
    if (!newEnter || !data.pointerEnter.IsAlive()) {
        exitAll();
        if (!newEnter) {
            data.pointerEnter.Reset();
            return;
        }
    }
    if (data.pointerEnter.IsAlive() && data.pointerEnter.Get() == newEnter) return;

    // Exit up to (not including) the first ancestor both share; enter from the new object up to it.
    SceneObject* common = nullptr;
    // For a move from an icon to a label inside the same button, the common ancestor is the
    // button: the icon exits, the label enters, and the button and its parents hear nothing. With
    // no shared ancestor both loops run to the root.
    if (SceneObject* old = data.pointerEnter.Get())
        for (SceneObject* a = old; a && !common; a = a->Parent())
            for (SceneObject* b = newEnter; b; b = b->Parent())
                if (a == b) {
                    common = a;
                    break;
                }
    if (SceneObject* old = data.pointerEnter.Get()) {
        for (SceneObject* t = old; t && t != common; t = t->Parent()) {
            ExecuteEvents::Execute<IPointerExitHandler>(
                t, [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
            Ref<SceneObject> r(t);
            std::erase(data.hovered, r);
        }
    }
    // Changed between the two loops: exit handlers still see the old target, enter handlers the
    // new one.
    data.pointerEnter = Ref<SceneObject>(newEnter);
    for (SceneObject* t = newEnter; t && t != common; t = t->Parent()) {
        ExecuteEvents::Execute<IPointerEnterHandler>(
            t, [&](IPointerEnterHandler& x) { x.OnPointerEnter(data); });
        data.hovered.emplace_back(t);
    }
}

}  // namespace platform
