/*
 * Turns pointer events into the state, look and notifications of buttons, toggles and scroll bars.
 * Pointer handlers set the inside and down flags, CurrentSelectionState derives a state from them
 * and from interactability, and RefreshVisualState turns it into a tint or a canvas group alpha.
 * Enabling adds a selectable to the list in ui_detail::State(), disabling removes it, and
 * RefreshSelectables refreshes what is on that list. Toggle and Scrollbar store a value and update
 * its graphics before they notify, so listeners see a finished change.
 */
#include "platform/ui/selectable.h"

#include <algorithm>
#include <cmath>

#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_state.h"

namespace platform {

namespace ui_detail {
void RefreshSelectables() {
    auto& s = State();
    std::erase_if(s.selectables, [](const Ref<Selectable>& r) { return !r.IsAlive(); });
    // Works on a copy, so a change to the shared list on the way cannot invalidate the loop. An
    // entry that dies meanwhile gives null and is skipped.
    std::vector<Ref<Selectable>> list = s.selectables;
    for (auto& r : list)
        if (Selectable* sel = r.Get()) sel->RefreshVisualState();
}
}  // namespace ui_detail

// --- selectable

void Selectable::SetInteractable(bool v) {
    if (interactable_ == v) return;
    interactable_ = v;
    RefreshVisualState();
}

bool Selectable::IsInteractable() const {
    // OwnerPtr() is tested before Owner() is used; without an owner the answer is false.
    return interactable_ && OwnerPtr() && CanvasGroup::InteractableFor(Owner());
}

Selectable::SelectionState Selectable::CurrentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    // A press shows only while the pointer is inside: slide off and the state is Normal, slide
    // back with the button held and it is Pressed again.
    if (pointer_down_ && pointer_inside_) return SelectionState::Pressed;
    if (pointer_inside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::RefreshVisualState() {
    Graphic* g = target_graphic_.Get();
    if (!g || transition_ != Transition::ColorTint) return;
    glm::vec4 c = colors_.normalColor;
    if (IsActiveAndEnabled()) {
        switch (CurrentSelectionState()) {
            case SelectionState::Normal:
                c = colors_.normalColor;
                break;
            case SelectionState::Highlighted:
                c = colors_.highlightedColor;
                break;
            case SelectionState::Pressed:
                c = colors_.pressedColor;
                break;
            case SelectionState::Disabled:
                c = colors_.disabledColor;
                break;
        }
    }
    // The multiplier scales alpha too: the default disabled alpha of 128/255 times 2 is about
    // 1.004, which the clamp below brings back to 1 for a group.
    c *= colors_.colorMultiplier;
    // With a canvas group on its object, the state's alpha fades the whole selectable (its label
    // and icons too), so that a disabled button looks disabled all over.
    if (auto* group = Owner().GetComponent<CanvasGroup>()) {
        group->SetAlpha(std::clamp(c.a, 0.0f, 1.0f));
        // The group carries the alpha now; left in the tint, it would fade the graphic twice.
        c.a = 1.0f;
    }
    g->SetTint(c);
}

void Selectable::OnPointerDown(PointerEventData& data) {
    if (data.button != InputButton::Left) return;
    pointer_down_ = true;
    RefreshVisualState();
}
void Selectable::OnPointerUp(PointerEventData& data) {
    if (data.button != InputButton::Left) return;
    pointer_down_ = false;
    RefreshVisualState();
}
void Selectable::OnPointerEnter(PointerEventData&) {
    pointer_inside_ = true;
    RefreshVisualState();
}
void Selectable::OnPointerExit(PointerEventData&) {
    pointer_inside_ = false;
    RefreshVisualState();
}

void Selectable::OnWake() {
    Owner().UseTransform<RectTransform>();
    // Like an authored button, a fresh one tints the graphic on its own object.
    if (!target_graphic_.IsSet())
        if (auto* g = GetComponent<Graphic>()) target_graphic_ = Ref<Graphic>(g);
}

void Selectable::OnEnabled() {
    ui_detail::AddUnique(ui_detail::State().selectables, this);
    RefreshVisualState();
}

void Selectable::OnDisabled() {
    // Cleared so that a press or hover does not survive into the next enable.
    pointer_down_ = false;
    pointer_inside_ = false;
    ui_detail::RemoveFrom(ui_detail::State().selectables, this);
    RefreshVisualState();
}

// --- button

Observable<Unit> Button::OnClickAsObservable() {
    if (!clicks_) clicks_ = std::make_shared<Subject<Unit>>();
    return clicks_->AsObservable();
}

void Button::OnPointerClick(PointerEventData& data) {
    if (data.button != InputButton::Left) return;
    Press();
}

void Button::Press() {
    if (!IsActive() || !IsInteractable()) return;
    // Iterates a copy, so a listener may edit PersistentCalls() without breaking the loop. A bad
    // entry is skipped and the later listeners still run.
    for (const auto& call : std::vector<PersistentCall>(persistent_calls_)) {
        Object* target = call.target.Get();
        const TypeInfo::Method* m = target ? target->GetType().FindMethod(call.method) : nullptr;
        if (!m) {
            Log::Error(
                "Button '" + ObjectName() + "': the click listener " +
                    (target ? target->GetType().FullName() + "." + call.method + " does not exist"
                            : "target of \"" + call.method + "\" is missing"),
                this);
            continue;
        }
        Engine::Guard(target, [&] { (*m)(*target); });
    }
    on_click_.Invoke();
    if (clicks_) clicks_->OnNext(Unit{});
}

// --- toggle

Observable<bool> Toggle::OnValueChangedAsObservable() {
    if (!changes_) changes_ = std::make_shared<Subject<bool>>();
    return changes_->AsObservable();
}

void Toggle::SetCheckGraphic(Graphic* g) {
    graphic_ = Ref<Graphic>(g);
    ShowValue();
}

void Toggle::ShowValue() {
    Graphic* g = graphic_.Get();
    if (!g) return;
    const float alpha = is_on_ ? 1.0f : 0.0f;
    // A check mark with a label on it fades as a whole through its canvas group.
    auto* group = g->Owner().GetComponent<CanvasGroup>();
    if (group) group->SetAlpha(alpha);
    glm::vec4 c = g->Color();
    c.a = group ? 1.0f : alpha;
    g->SetColor(c);
}

void Toggle::Set(bool v, bool notify) {
    if (is_on_ == v) return;
    is_on_ = v;
    ShowValue();
    if (!notify) return;
    on_value_changed_.Invoke(is_on_);
    if (changes_) changes_->OnNext(is_on_);
}

void Toggle::OnPointerClick(PointerEventData& data) {
    if (data.button != InputButton::Left) return;
    if (!IsActive() || !IsInteractable()) return;
    SetIsOn(!is_on_);
}

void Toggle::OnEnabled() {
    // The base call puts the toggle on the shared list. ShowValue follows because authored fields
    // write is_on_ and graphic_ directly, without Set.
    Selectable::OnEnabled();
    ShowValue();
}

// --- scroll bar

void Scrollbar::Set(float v, bool notify) {
    // Clamping would let NaN through. Infinities become 0 as well, not the nearer end.
    if (!std::isfinite(v)) v = 0;
    v = std::clamp(v, 0.0f, 1.0f);
    // With 5 steps there are 4 intervals: 0.6 * 4 = 2.4 rounds to 2, giving 0.5. Counts of 0 and 1
    // leave the value continuous.
    if (steps_ > 1) v = std::round(v * (steps_ - 1)) / (steps_ - 1);
    if (v == value_) return;
    value_ = v;
    UpdateVisuals();
    if (notify) on_value_changed_.Invoke(value_);
}

void Scrollbar::SetSize(float s) {
    if (!std::isfinite(s)) s = 0;
    s = std::clamp(s, 0.0f, 1.0f);
    if (s == size_) return;
    size_ = s;
    UpdateVisuals();
}

void Scrollbar::SetNumberOfSteps(int n) {
    steps_ = std::max(0, n);
    Set(value_, true);
    UpdateVisuals();
}

void Scrollbar::SetDirection(Direction d) {
    direction_ = d;
    UpdateVisuals();
}

void Scrollbar::SetHandleRect(RectTransform* r) {
    handle_ = Ref<RectTransform>(r);
    UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
    RectTransform* h = handle_.Get();
    if (!h) return;
    int axis = AxisIndex();
    // The handle covers size_ of its parent and travels over the rest. Value 0.25 and size 0.2
    // give anchors 0.2 to 0.4, or 0.6 to 0.8 when reversed.
    float movement = value_ * (1 - size_);
    glm::vec2 mn(0, 0), mx(1, 1);
    if (Reversed()) {
        mn[axis] = 1 - movement - size_;
        mx[axis] = 1 - movement;
    } else {
        mn[axis] = movement;
        mx[axis] = movement + size_;
    }
    h->SetAnchorMin(mn);
    h->SetAnchorMax(mx);
}

void Scrollbar::OnInitializePotentialDrag(PointerEventData& data) { data.useDragThreshold = false; }

void Scrollbar::OnBeginDrag(PointerEventData& data) {
    // Zeroed before the early return: a drag that starts off the handle centres it on the pointer,
    // while one on the handle keeps the grabbed spot.
    drag_offset_ = {0, 0};
    RectTransform* h = handle_.Get();
    if (data.button != InputButton::Left || !IsActive() || !IsInteractable() || !h) return;
    glm::vec2 local;
    if (RectTransform::RectangleContainsScreenPoint(*h, data.position) &&
        RectTransform::ScreenPointToLocalPointInRectangle(*h, data.position, nullptr, local))
        drag_offset_ = local - h->Rect().Center();
}

void Scrollbar::OnDrag(PointerEventData& data) {
    RectTransform* h = handle_.Get();
    if (data.button != InputButton::Left || !IsActive() || !IsInteractable() || !h) return;
    RectTransform* container = h->ParentRectTransform();
    glm::vec2 local;
    if (!container || !RectTransform::ScreenPointToLocalPointInRectangle(*container, data.position,
                                                                         nullptr, local))
        return;
    UiRectF cr = container->Rect();
    // Finds the corner of the handle's anchored span inside the container. In a container 100
    // wide, with size 0.2 and no size delta, a pointer 50 from the left gives 50 - 10 = 40, and 40
    // / 80 is a value of 0.5.
    glm::vec2 handleCorner =
        local - drag_offset_ - cr.Min() - (h->Rect().Size() - h->SizeDelta()) * 0.5f;
    int axis = AxisIndex();
    float remaining = cr.Size()[axis] * (1 - size_);
    // A handle of size 1 has no room to move, and the division below would have a zero divisor.
    if (remaining <= 0) return;
    float v = handleCorner[axis] / remaining;
    Set(Reversed() ? 1 - v : v, true);
}

}  // namespace platform
