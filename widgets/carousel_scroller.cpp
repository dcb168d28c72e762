/*
 * Drags, wheel events, scroll bar changes and ScrollTo write the content's position, and
 * OnLateFrame then compares it with the previous state to spring it back, coast, refresh the bar,
 * raise the value event and check for swaps. The base class holds this shared state and leaves
 * each direction-dependent decision to virtual methods, which CarouselAxisScroller answers from a
 * ScrollAxis record. Bounds are cached in the view's space, so UpdateBounds has to run before
 * CalculateOffset or the bar code reads them. The concrete scrollers choose an axis record and
 * anchor the content when they wake. The registrations at the end expose the configurable members
 * by name.
 */
#include "widgets/carousel_scroller.h"

#include <algorithm>
#include <cmath>

#include "core/scene_object_extensions.h"
#include "gui/gui_pool.h"
#include "platform/content/fields.h"
#include "platform/loop/time.h"
#include "platform/object/scene_object.h"
#include "platform/tween/smooth_damp.h"
#include "platform/ui/canvas.h"

namespace Vantor::Gui::Carousels {

namespace {
// Zero counts as positive; RubberDelta multiplies the sign by 0 in that case, so the result is
// still 0.
float Sign(float x) { return x >= 0 ? 1.0f : -1.0f; }
}  // namespace

// Falls back to the scroller's own rectangle when no view is assigned or the assigned one has
// died, and caches that choice. The result is null if the own transform is not a RectTransform, so
// callers check it.
platform::RectTransform* CarouselScroller::ViewRect() {
    if (!_viewRect.IsAlive())
        _viewRect = platform::Ref<platform::RectTransform>(
            dynamic_cast<platform::RectTransform*>(&GetTransform()));
    return _viewRect.Get();
}

bool CarouselScroller::IsActiveScroller() const { return IsActive() && _content.IsAlive(); }

// Grows almost linearly at first and approaches viewSize without reaching it, keeping the sign of
// the input. With a stretch of 100 in a view of 400: 100 * 0.55 / 400 + 1 = 1.1375, and (1 - 1 /
// 1.1375) * 400 is about 48.
float CarouselScroller::RubberDelta(float overStretching, float viewSize) {
    // An empty view would otherwise cause a division by zero.
    if (viewSize == 0) return 0;
    return (1.0f - 1.0f / (std::abs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize *
           Sign(overStretching);
}

void CarouselScroller::SharedSetUp() {
    platform::RectTransform* c = _content.Get();
    if (!c || _maintainTransform) return;
    c->SetPivot({0.5f, 0.5f});
    c->SetAnchorMin({0.5f, 0.5f});
    c->SetAnchorMax({0.5f, 0.5f});
    c->SetAnchoredPosition({0, 0});
}

void CarouselScroller::AnchorContentAt(glm::vec2 point) {
    platform::RectTransform* c = _content.Get();
    if (!c) return;
    c->SetPivot(point);
    c->SetAnchorMin(point);
    c->SetAnchorMax(point);
    c->SetAnchoredPosition({0, 0});
}

void CarouselScroller::OnWake() { SharedSetUp(); }

void CarouselScroller::OnFirstFrame() {
    // The padding is copied once, for the swap test in TrySwap; later changes to the layout group
    // do not reach _contentPadding.
    if (platform::RectTransform* c = _content.Get())
        if (auto* group = c->Owner().GetComponent<platform::LayoutGroup>())
            _contentPadding = group->Padding();
}

void CarouselScroller::OnEnabled() {}

// Clearing the flag makes EnsureLayoutHasRebuilt force a layout pass after the next enabling,
// unless Rebuild has run by then.
void CarouselScroller::OnDisabled() { _hasRebuiltLayout = false; }

void CarouselScroller::Rebuild(platform::CanvasUpdate executing) {
    // Content corners are only meaningful once layout has finished, so the other stages are
    // ignored. Recording the previous state afterwards keeps OnLateFrame from taking the layout's
    // own changes for scrolling.
    if (executing != platform::CanvasUpdate::PostLayout) return;
    UpdateBounds();
    UpdateScrollbars({0, 0});
    UpdatePrevData();
    _hasRebuiltLayout = true;
}

void CarouselScroller::EnsureLayoutHasRebuilt() {
    // Forcing an update while the registry is already rebuilding layout would re-enter it, so that
    // case is left to the rebuild in progress.
    if (!_hasRebuiltLayout && !platform::CanvasUpdateRegistry::IsRebuildingLayout())
        platform::Canvas::ForceUpdateCanvases();
}

// Refreshes both cached boxes. The content's world corners are converted to the view's space, so
// the boxes compare directly even if the content is scaled or nested.
void CarouselScroller::UpdateBounds() {
    platform::RectTransform* view = ViewRect();
    if (!view) return;
    platform::UiRectF r = view->Rect();
    _viewBounds.center = glm::vec3(r.Center(), 0);
    _viewBounds.extents = glm::vec3(r.Size() * 0.5f, 0);
    platform::RectTransform* c = _content.Get();
    if (!c) {
        // Without content the box collapses to zero size, and UpdateScrollbars then shows a full
        // bar.
        _contentBounds = Bounds{};
        return;
    }
    c->GetWorldCorners(m_Corners);
    glm::vec3 mn(std::numeric_limits<float>::max()), mx(std::numeric_limits<float>::lowest());
    for (const glm::vec3& corner : m_Corners) {
        glm::vec3 p = view->InverseTransformPoint(corner);
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
    }
    Bounds b;
    b.center = (mn + mx) * 0.5f;
    b.extents = (mx - mn) * 0.5f;
    // A short content behaves as if it filled the view from its pivot side.
    glm::vec3 excess = _viewBounds.Size() - b.Size();
    glm::vec2 pivot = c->Pivot();
    for (int axis = 0; axis < 2; ++axis)
        if (excess[axis] > 0) {
            // With a view of -200..200 and content of -200..-100 with pivot 0, the excess is 300
            // and the centre moves from -150 by 300 * 0.5 to 0. The box becomes -200..200, equal
            // to the view, so CalculateOffset finds no gap and the content stays at its pivot
            // side.
            b.center[axis] -= excess[axis] * (pivot[axis] - 0.5f);
            b.extents[axis] = _viewBounds.extents[axis];
        }
    _contentBounds = b;
}

void CarouselScroller::SetSwapHandlers(SwapHandler swapForward, SwapHandler swapBackward) {
    _swapForwardHandler = std::move(swapForward);
    _swapBackwardHandler = std::move(swapBackward);
}

// Without content an earlier saved position is kept, but the drag flag is still replaced.
void CarouselScroller::SavePosition(bool resetSavedPositionOnDrag) {
    if (platform::RectTransform* c = _content.Get()) _savedPosition = c->AnchoredPosition();
    _resetSavedPositionOnDrag = resetSavedPositionOnDrag;
}

// Writes the position directly, so neither the cross-axis correction nor a bounds refresh happens
// here; OnLateFrame picks up the move.
void CarouselScroller::RestorePosition(bool clearAfter) {
    platform::RectTransform* c = _content.Get();
    if (!_savedPosition || !c) return;
    c->SetAnchoredPosition(*_savedPosition);
    if (clearAfter) _savedPosition.reset();
}

void CarouselScroller::Clear() {
    platform::RectTransform* c = _content.Get();
    if (!c) return;
    ::SceneObjectExtensions::GetChildren(c, nullptr, [](platform::SceneObject& child) {
        if (auto* pooled = child.GetComponent<Vantor::Gui::GuiPool::PoolComponent>()) {
            pooled->Unspawn();
            return;
        }
        // Detaching first takes the child out of the content's child count at once, whenever the
        // destruction itself takes effect; OnLateFrame and ScrollRoutine rely on that count.
        child.GetTransform().SetParent(nullptr);
        platform::Object::Destroy(&child);
    });
}

// The common path for drag, wheel and inertia moves. The axis variant first pins the cross axis,
// moves below about 0.00001 units are dropped, and the bounds are refreshed so that later offset
// calculations see the new place.
void CarouselScroller::SetContentAnchoredPosition(glm::vec2 position) {
    platform::RectTransform* c = _content.Get();
    if (!c) return;
    CorrectAnchoredPosition(position);
    glm::vec2 d = position - c->AnchoredPosition();
    if (glm::dot(d, d) < 1e-10f) return;
    c->SetAnchoredPosition(position);
    UpdateBounds();
}

void CarouselScroller::OnInitializePotentialDrag(platform::PointerEventData&) {
    // Pressing on a coasting carousel stops it, even if no drag follows.
    _velocity = {0, 0};
}

void CarouselScroller::OnBeginDrag(platform::PointerEventData& data) {
    if (data.button != platform::InputButton::Left || Locked || !IsActiveScroller()) return;
    platform::RectTransform* view = ViewRect();
    if (!view) return;
    UpdateBounds();
    glm::vec2 local;
    platform::RectTransform::ScreenPointToLocalPointInRectangle(*view, data.position,
                                                                data.pressEventCamera, local);
    // OnDrag computes each position from this pair of starting points rather than adding up small
    // steps, so rounding errors do not accumulate.
    _pointerStartLocalCursor = local;
    _contentStartPosition = _content->AnchoredPosition();
    _dragging = true;
}

void CarouselScroller::OnDrag(platform::PointerEventData& data) {
    // This comes before the button and lock checks, so a drag that moves nothing still discards
    // the saved position.
    if (_resetSavedPositionOnDrag && _savedPosition) _savedPosition.reset();
    if (data.button != platform::InputButton::Left || Locked || !IsActiveScroller()) return;
    platform::RectTransform* view = ViewRect();
    glm::vec2 local;
    if (!view || !platform::RectTransform::ScreenPointToLocalPointInRectangle(
                     *view, data.position, data.pressEventCamera, local))
        return;
    // Remembered so that a swap during the drag can restart the drag from the current cursor.
    _dragCursor = local;
    UpdateBounds();
    glm::vec2 position = _contentStartPosition + (local - _pointerStartLocalCursor);
    glm::vec2 offset = CalculateOffset(position - _content->AnchoredPosition());
    // The offset first brings the content exactly to its bound, and elastic movement then gives
    // back a damped part of the overshoot. Dragged 100 past the edge of a view of 400, the offset
    // is -100, RubberDelta gives about -48, and the content ends about 48 past the edge. Clamped
    // movement stops at the edge.
    position += offset;
    if (_movement == MovementType::Elastic) {
        glm::vec3 size = _viewBounds.Size();
        if (offset.x != 0) position.x -= RubberDelta(offset.x, size.x);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, size.y);
    }
    SetContentAnchoredPosition(position);
}

// The velocity is left alone, so OnLateFrame carries on with the speed gathered during the drag.
void CarouselScroller::OnEndDrag(platform::PointerEventData& data) {
    if (data.button != platform::InputButton::Left) return;
    _dragCursor.reset();
    _dragging = false;
}

void CarouselScroller::OnScroll(platform::PointerEventData& data) {
    if (Locked || !IsActiveScroller()) return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    glm::vec2 delta = GetScrollDelta(data);
    glm::vec2 position = _content->AnchoredPosition();
    // The vertical wheel value is negated, so a positive one lowers the content's y. Only clamped
    // movement is corrected at once; elastic movement may overshoot here and is pulled back by
    // OnLateFrame.
    position += glm::vec2(delta.x * _scrollSensitivity, -delta.y * _scrollSensitivity);
    if (_movement == MovementType::Clamped)
        position += CalculateOffset(position - _content->AnchoredPosition());
    SetContentAnchoredPosition(position);
    UpdateBounds();
}

void CarouselScroller::OnLateFrame() {
    // The first late frame is skipped entirely, before any layout is forced or positions are
    // compared.
    if (firstTime) {
        firstTime = false;
        return;
    }
    platform::RectTransform* c = _content.Get();
    if (!c || c->ChildCount() == 0) return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    float dt = static_cast<float>(platform::Time::UnscaledDeltaTime());
    // A frame without time moves nothing and says nothing about speed.
    if (dt <= 0) return;
    // Zero while the content covers the view, otherwise the distance needed to close the gap; it
    // always comes out zero for unrestricted movement.
    glm::vec2 offset = CalculateOffset({0, 0});
    if (!_dragging && (!IsZero(offset) || !IsZero(_velocity))) {
        glm::vec2 position = c->AnchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            if (_movement == MovementType::Elastic && offset[axis] != 0) {
                float speed = _velocity[axis];
                // The spring aims at the in-bounds position and takes its speed from _velocity, so
                // coasting past an edge flows smoothly into the return.
                position[axis] = platform::SmoothDamp(position[axis], position[axis] + offset[axis],
                                                      speed, _elasticity, dt);
                _velocity[axis] = speed;
            } else if (_inertia.Condition) {
                // Value is the share of speed left after one second, whatever the frame rate: at
                // 0.135, a speed of 1000 falls to 135. Below 1 unit per second the axis stops,
                // since the decay alone would never reach zero.
                _velocity[axis] *= std::pow(_inertia.Value, dt);
                if (std::abs(_velocity[axis]) < 1) _velocity[axis] = 0;
                position[axis] += _velocity[axis] * dt;
            } else {
                _velocity[axis] = 0;
            }
        }
        if (!IsZero(_velocity)) {
            if (_movement == MovementType::Clamped) {
                // Taken again for the moved position, so clamped content halts at the edge, and
                // this newer offset is the one the scroll bar receives.
                offset = CalculateOffset(position - c->AnchoredPosition());
                position += offset;
            }
            SetContentAnchoredPosition(position);
        }
    }
    if (_dragging && _inertia.Condition) {
        // Blends the measured speed in gradually so one uneven frame does not decide the release
        // speed. At dt = 0.02 the velocity moves 20% of the way; from 0.1 seconds on it takes the
        // new speed whole.
        glm::vec2 speed = (c->AnchoredPosition() - _prevPosition) / dt;
        _velocity += std::clamp(dt * 10.0f, 0.0f, 1.0f) * (speed - _velocity);
    }
    // The squared threshold of 0.1 is a distance of about 0.32 units. Smaller moves add up against
    // _prevPosition, because it is updated only once the threshold or a bounds change is met.
    glm::vec2 moved = c->AnchoredPosition() - _prevPosition;
    if (_viewBounds != _prevViewBounds || _contentBounds.Size() != _prevContentBounds.Size() ||
        glm::dot(moved, moved) > 0.1f) {
        UpdateScrollbars(offset);
        // Listeners hear the position before a swap shifts the content. The previous state is
        // recorded last, so the swap's shift is not mistaken for movement in the next frame.
        _valueChangedEvent.Invoke(normalizedPosition());
        TrySwap();
        UpdatePrevData();
    }
}

bool CarouselScroller::TrySwap() {
    platform::RectTransform* view = ViewRect();
    platform::RectTransform* c = _content.Get();
    if (!view || !c) return false;
    glm::vec2 s = view->Rect().Size();
    // Expresses the view's edges relative to the content's anchor, the frame AnchoredPosition
    // uses. For a width of 400, an anchor at 0.5 gives -200..200 and an anchor at 0 gives 0..400.
    glm::vec2 scrollRectMin(-s.x * c->AnchorMin().x, -s.y * c->AnchorMin().y);
    glm::vec2 scrollRectMax((1 - c->AnchorMax().x) * s.x, (1 - c->AnchorMax().y) * s.y);
    std::optional<glm::vec2> swapped = TrySwap(scrollRectMin, scrollRectMax);
    if (!swapped) return false;
    OnCarouselItemSwap(*swapped);
    return true;
}

void CarouselScroller::OnCarouselItemSwap(glm::vec2 contentDelta) {
    platform::RectTransform* c = _content.Get();
    if (!c) return;
    c->SetAnchoredPosition(c->AnchoredPosition() + contentDelta);
    // Restarts the drag from the shifted place. Say the drag began at cursor 10 with content at 0;
    // at cursor 60 the content is at 50, and a swap moves it by -120 to -70. With the new start,
    // cursor 65 gives -65; with the old one it would jump back to 55.
    _contentStartPosition = c->AnchoredPosition();
    if (_dragging && _dragCursor) _pointerStartLocalCursor = *_dragCursor;
    UpdatePrevData();
}

void CarouselScroller::UpdatePrevData() {
    if (platform::RectTransform* c = _content.Get())
        _prevPosition = c->AnchoredPosition();
    else
        _prevPosition = {0, 0};
    _prevViewBounds = _viewBounds;
    _prevContentBounds = _contentBounds;
}

// Gives 0 when the min edges meet and 1 when the max edges meet. Content of 1000 with its min at
// -500, in a view of 400 with its min at -200, gives 300 / 600 = 0.5. Values leave 0..1 while the
// content is overstretched.
float CarouselScroller::NormalizedAlong(int axis) {
    UpdateBounds();
    float contentSize = _contentBounds.Size()[axis];
    float viewSize = _viewBounds.Size()[axis];
    float viewMin = _viewBounds.Min()[axis];
    float contentMin = _contentBounds.Min()[axis];
    // Nothing is hidden here, and the division below would be by zero.
    if (contentSize <= viewSize) return viewMin > contentMin ? 1.0f : 0.0f;
    return (viewMin - contentMin) / (contentSize - viewSize);
}

float CarouselScroller::horizontalNormalizedPosition() { return NormalizedAlong(0); }
float CarouselScroller::verticalNormalizedPosition() { return NormalizedAlong(1); }

// The inverse of NormalizedAlong: for 0.5 with a view min of -200 and 600 hidden, the content's
// min edge goes to -500. It writes the local position, so CorrectAnchoredPosition is not consulted
// and either axis can be moved.
void CarouselScroller::SetNormalizedPosition(float value, int axis) {
    platform::RectTransform* c = _content.Get();
    if (!c) return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    float hidden = _contentBounds.Size()[axis] - _viewBounds.Size()[axis];
    float minPosition = _viewBounds.Min()[axis] - value * hidden;
    glm::vec3 local = c->LocalPosition();
    float next = local[axis] + minPosition - _contentBounds.Min()[axis];
    if (std::abs(local[axis] - next) <= 0.01f) return;
    local[axis] = next;
    c->SetLocalPosition(local);
    // Remaining speed would carry the content away from the requested place.
    _velocity[axis] = 0;
    UpdateBounds();
}

// On an inactive owner nothing happens and the callback is not called. A new request replaces a
// pending one, whose callback is dropped.
void CarouselScroller::ScrollTo(platform::RectTransform& rect, std::function<void()> cb) {
    if (!Owner().ActiveSelf()) return;
    _scrollCallback = std::move(cb);
    if (_scrollCoroutine) StopRoutine(_scrollCoroutine);
    _scrollCoroutine = StartRoutine(ScrollRoutine(platform::Ref<platform::RectTransform>(&rect)));
}

platform::Routine CarouselScroller::ScrollRoutine(platform::Ref<platform::RectTransform> rect) {
    co_yield platform::WaitForEndOfFrame{};
    // If the target died during the wait, scrolling is skipped but the callback still runs, so a
    // waiting caller is released.
    if (platform::RectTransform* r = rect.Get()) {
        ScrollContentToRect(*r);
        // A swap moves one item; more swaps than items (plus one) would be a loop, and a swap
        // that undoes the one before it would be another.
        platform::RectTransform* c = _content.Get();
        int bound = (c ? c->ChildCount() : 0) + 1;
        glm::vec2 last{0, 0};
        bool any = false;
        for (int i = 0; i < bound; ++i) {
            glm::vec2 before = c ? c->AnchoredPosition() : glm::vec2(0);
            if (!TrySwap()) break;
            glm::vec2 delta = (c ? c->AnchoredPosition() : glm::vec2(0)) - before;
            // A shift that cancels the previous one means two swaps are undoing each other. The
            // flag is needed because last starts at zero, which would make a first shift of zero
            // look like such a pair.
            if (any && IsZero(delta + last)) break;
            last = delta;
            any = true;
        }
    }
    _scrollCoroutine = platform::RoutineHandle{};
    // The handle and callback are cleared before the call, so a callback may start another
    // ScrollTo without its new state being overwritten.
    std::function<void()> cb = std::move(_scrollCallback);
    _scrollCallback = nullptr;
    if (cb) cb();
}

// --- one axis

void CarouselAxisScroller::Bind(platform::Scrollbar* bar) {
    Unbind();
    if (!bar) return;
    platform::Ref<CarouselAxisScroller> self(this);
    const int axis = _axis.index;
    _barListener = bar->OnValueChanged().AddListener([self, axis](float v) {
        if (auto* s = self.Get()) s->SetNormalizedPosition(v, axis);
    });
    _boundBar = platform::Ref<platform::Scrollbar>(bar);
}

void CarouselAxisScroller::Unbind() {
    if (platform::Scrollbar* b = _boundBar.Get()) b->OnValueChanged().RemoveListener(_barListener);
    _boundBar.Reset();
}

void CarouselAxisScroller::AssignScrollbar(platform::Ref<platform::Scrollbar>& field,
                                           platform::Scrollbar* bar) {
    // Read before the field changes. An inactive, unbound scroller only stores the bar, and
    // OnEnabled binds it later.
    bool bound = _boundBar.IsAlive();
    field = platform::Ref<platform::Scrollbar>(bar);
    if (bound || IsActiveAndEnabled()) Bind(bar);
}

void CarouselAxisScroller::OnEnabled() {
    CarouselScroller::OnEnabled();
    Bind(AxisScrollbar());
    // Requests the layout pass that reaches Rebuild, which gives the bounds and the bar their
    // first values for this enabling.
    platform::CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(*this);
}

void CarouselAxisScroller::OnDisabled() {
    Unbind();
    platform::CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(*this);
    CarouselScroller::OnDisabled();
}

void CarouselAxisScroller::ScrollContentToRect(platform::RectTransform& rect) {
    platform::RectTransform* c = _content.Get();
    if (!c) return;
    const int a = _axis.index;
    glm::vec2 p = c->AnchoredPosition();
    // Places the item's leading edge on the content's anchor. Horizontally, an item of width 100
    // with pivot 0.5 at x = 250 has its left edge at 200, and (0.5 - 0) * 100 - 250 = -200.
    // Vertically, the same size at y = -250 gives (0.5 - 1) * 100 + 250 = 200. No bounds are
    // applied here.
    p[a] = (rect.Pivot()[a] - _axis.leadingEdge) * rect.SizeDelta()[a] - rect.AnchoredPosition()[a];
    c->SetAnchoredPosition(p);
}

glm::vec2 CarouselAxisScroller::GetScrollDelta(const platform::PointerEventData& data) {
    const int a = _axis.index;
    glm::vec2 w = data.scrollDelta;
    glm::vec2 delta{0, 0};
    // The other axis of the wheel counts only when strictly larger.
    delta[a] = std::abs(w[1 - a]) > std::abs(w[a]) ? w[1 - a] : w[a];
    return delta;
}

void CarouselAxisScroller::CorrectAnchoredPosition(glm::vec2& position) {
    // Putting back the current cross-axis value cancels sideways movement from a diagonal drag.
    if (platform::RectTransform* c = _content.Get())
        position[1 - _axis.index] = c->AnchoredPosition()[1 - _axis.index];
}

// Returns the correction that brings the content back into bounds after a planned move by delta,
// using the cached boxes. With a view of -200..200 and content of -500..500, a delta of 350 puts
// the content's min at -150, leaving a gap of 50, so the offset is -50.
glm::vec2 CarouselAxisScroller::CalculateOffset(glm::vec2 delta) {
    if (_movement == MovementType::Unrestricted) return {0, 0};
    const int a = _axis.index;
    float mn = _contentBounds.Min()[a] + delta[a];
    float mx = _contentBounds.Max()[a] + delta[a];
    float viewMin = _viewBounds.Min()[a], viewMax = _viewBounds.Max()[a];
    const bool gapAtMin = viewMin < mn, gapAtMax = mx < viewMax;
    glm::vec2 offset{0, 0};
    // A gap at the leading edge is closed first.
    if (_axis.leadingEdge == 0) {
        if (gapAtMin)
            offset[a] = viewMin - mn;
        else if (gapAtMax)
            offset[a] = viewMax - mx;
    } else {
        if (gapAtMax)
            offset[a] = viewMax - mx;
        else if (gapAtMin)
            offset[a] = viewMin - mn;
    }
    return offset;
}

std::optional<glm::vec2> CarouselAxisScroller::TrySwap(glm::vec2 scrollRectMin,
                                                       glm::vec2 scrollRectMax) {
    platform::RectTransform* c = _content.Get();
    platform::RectTransform* view = ViewRect();
    if (!c || !view) return std::nullopt;
    const int a = _axis.index;
    float length = c->Rect().Size()[a];
    // Content that does not exceed the view has no hidden items to recycle.
    if (!(length > view->Rect().Size()[a])) return std::nullopt;
    float at = c->AnchoredPosition()[a];
    float pivot = c->Pivot()[a];
    const SwapHandler& atMax = _axis.forwardAtMax ? _swapForwardHandler : _swapBackwardHandler;
    const SwapHandler& atMin = _axis.forwardAtMax ? _swapBackwardHandler : _swapForwardHandler;
    auto swap = [a](const SwapHandler& handler, float sign) -> std::optional<glm::vec2> {
        // A missing handler and one that returns nothing both mean no swap, and the content stays
        // put.
        if (!handler) return std::nullopt;
        auto r = handler();
        if (!r) return std::nullopt;
        glm::vec2 moved{0, 0};
        moved[a] = sign * (*r)[a];
        return moved;
    };
    // With a view of -200..200, content of 1000 at -320, pivot 0.5 and padding 10, the padded max
    // edge is -320 - 10 + 500 = 170, inside the view, so a swap is asked for. If the handler
    // reports 120, the content shifts by +120 to make up for the item taken from the other end.
    // When both edges qualify, only this one is asked.
    if (scrollRectMax[a] > at - _contentPadding.*_axis.maxEdgePadding + length * (1 - pivot))
        return swap(atMax, 1);
    if (scrollRectMin[a] < at + _contentPadding.*_axis.minEdgePadding - length * pivot)
        return swap(atMin, -1);
    return std::nullopt;
}

void CarouselAxisScroller::UpdateScrollbars(glm::vec2 offset) {
    platform::Scrollbar* bar = AxisScrollbar();
    if (!bar) return;
    const int a = _axis.index;
    float content = _contentBounds.Size()[a];
    // The handle shows the visible share: a view of 400 over content of 1000 gives 0.4, and an
    // overstretch of 100 shrinks it to 0.3.
    bar->SetSize(content > 0 ? std::clamp((_viewBounds.Size()[a] - std::abs(offset[a])) / content,
                                          0.0f, 1.0f)
                             : 1.0f);
    // A notifying setter would reach the listener from Bind, and SetNormalizedPosition would then
    // cancel the velocity in mid-scroll.
    bar->SetValueWithoutNotify(NormalizedAlong(a));
}

// --- horizontal

namespace {
// Moving toward the right edge asks the forward handler. In the vertical record forward lies at
// the min edge, the bottom, because y grows upward while the content reads downward.
constexpr ScrollAxis kHorizontal{0, 0.0f, &platform::RectOffset::right, &platform::RectOffset::left,
                                 true};
// The top edge is measured in by the bottom padding and the bottom edge by the top one.
constexpr ScrollAxis kVertical{1, 1.0f, &platform::RectOffset::bottom, &platform::RectOffset::top,
                               false};
}  // namespace

CarouselHorizontalScroller::CarouselHorizontalScroller() : CarouselAxisScroller(kHorizontal) {}

void CarouselHorizontalScroller::OnWake() {
    if (_looped) {
        SharedSetUp();
        return;
    }
    platform::RectTransform* c = _content.Get();
    if (!c) return;
    c->SetPivot({0, 0.5f});
    // When centring is wanted, the anchors keep their configured values, and the width is adjusted
    // later only if the content has a LayoutElement.
    if (!_alignToCenter) {
        c->SetAnchorMin({0, 0.5f});
        c->SetAnchorMax({0, 0.5f});
    } else if (c->Owner().GetComponent<platform::LayoutElement>()) {
        StartRoutine(AlignToCenter());
    }
    c->SetAnchoredPosition({0, 0});
}

platform::Routine CarouselHorizontalScroller::AlignToCenter() {
    // The scroller's own width is read after this frame's layout. Using it as the content's
    // minimum width makes short content span the scroller, and the forced rebuild applies that at
    // once.
    co_yield platform::WaitForEndOfFrame{};
    platform::RectTransform* c = _content.Get();
    platform::RectTransform* own = ::SceneObjectExtensions::UiRect(Owner());
    if (!c || !own) co_return;
    if (auto* e = c->Owner().GetComponent<platform::LayoutElement>())
        e->SetMinWidth(own->Rect().width);
    platform::LayoutRebuilder::ForceRebuildLayoutImmediate(*own);
}

// --- vertical and chat

CarouselVerticalScroller::CarouselVerticalScroller() : CarouselAxisScroller(kVertical) {}

void CarouselVerticalScroller::OnWake() {
    if (_looped) {
        SharedSetUp();
        return;
    }
    AnchorContentAt({0.5f, 1});
}

void CarouselChatScroller::OnWake() {
    if (_looped) {
        // Looped chats take the vertical scroller's looped branch and are centred too; only the
        // plain case hangs from the bottom.
        CarouselVerticalScroller::OnWake();
        return;
    }
    // With pivot y = 0, UpdateBounds extends short content upward from its bottom edge, so a few
    // messages rest at the bottom without being pulled to the top.
    AnchorContentAt({0.5f, 0});
}

}  // namespace Vantor::Gui::Carousels

PLATFORM_ENUM(Vantor::Gui::Carousels::MovementType, "Vantor.Gui.Carousel.MovementType",
              {Vantor::Gui::Carousels::MovementType::Unrestricted, "Unrestricted"},
              {Vantor::Gui::Carousels::MovementType::Elastic, "Elastic"},
              {Vantor::Gui::Carousels::MovementType::Clamped, "Clamped"})

PLATFORM_RECORD(Vantor::Gui::Carousels::ConditionalFloat, "Vantor.Gui.Carousel.ConditionalFloat",
                f) {
    f.Field("Condition", &Vantor::Gui::Carousels::ConditionalFloat::Condition);
    // For inertia, OnLateFrame applies this value only while Condition is true.
    f.Field("Value", &Vantor::Gui::Carousels::ConditionalFloat::Value);
}

PLATFORM_FIELDS(Vantor::Gui::Carousels::CarouselScroller, f) {
    using T = Vantor::Gui::Carousels::CarouselScroller;
    f.Field("_content", &T::_content);
    f.Field("_movement", &T::_movement);
    f.Field("_elasticity", &T::_elasticity);
    f.Field("_inertia", &T::_inertia);
    f.Field("_scrollSensitivity", &T::_scrollSensitivity);
    f.Field("_maintainTransform", &T::_maintainTransform);
    // The class offers no setter for this flag, and OnWake reads it to choose the anchoring, so it
    // must be filled in before waking.
    f.Field("_looped", &T::_looped);
    f.Field("_viewRect", &T::_viewRect);
}

PLATFORM_FIELDS(Vantor::Gui::Carousels::CarouselHorizontalScroller, f) {
    using T = Vantor::Gui::Carousels::CarouselHorizontalScroller;
    // Filling the field this way does not go through AssignScrollbar; the listener is attached
    // when OnEnabled binds AxisScrollbar().
    f.Field("_horizontalScrollbar", &T::_horizontalScrollbar);
    f.Field("_alignToCenter", &T::_alignToCenter);
}

PLATFORM_FIELDS(Vantor::Gui::Carousels::CarouselVerticalScroller, f) {
    f.Field("_verticalScrollbar",
            &Vantor::Gui::Carousels::CarouselVerticalScroller::_verticalScrollbar);
}
