#pragma once
// Controls: the selectable base (pointer state, interactability through canvas groups, colour
// states on a target graphic), buttons, toggles and scroll bars.

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/object/component.h"
#include "platform/object/delegate.h"
#include "platform/rx/observable.h"
#include "platform/rx/observer.h"
#include "platform/rx/subject.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_behaviour.h"

namespace platform {

// A listener list of a control. Invoking calls the listeners as they stood when it began.
template <class... A>
class UiEvent {
public:
    using Listener = Delegate<void(A...)>;
    // Answers the listener's handle for RemoveListener.
    Listener AddListener(std::function<void(A...)> fn) {
        Listener d = Listener::From(std::move(fn));
        list_ += d;
        return d;
    }
    void AddListener(const Listener& d) { list_ += d; }
    void RemoveListener(const Listener& d) { list_ -= d; }
    void RemoveAllListeners() { list_.Clear(); }
    std::size_t ListenerCount() const { return list_.Count(); }
    void Invoke(A... a) const { list_.Invoke(a...); }

private:
    Multicast<void(A...)> list_;
};

// Colours multiplied over the target graphic in each state.
struct ColorBlock {
    glm::vec4 normalColor{1, 1, 1, 1};
    glm::vec4 highlightedColor{245.0f / 255, 245.0f / 255, 245.0f / 255, 1};
    glm::vec4 pressedColor{200.0f / 255, 200.0f / 255, 200.0f / 255, 1};
    glm::vec4 disabledColor{200.0f / 255, 200.0f / 255, 200.0f / 255, 128.0f / 255};
    float colorMultiplier = 1;
};

class Selectable : public UIBehaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
    PLATFORM_TYPE(Selectable, UIBehaviour, "Platform.UI.Selectable")
public:
    enum class SelectionState { Normal, Highlighted, Pressed, Disabled };
    enum class Transition { None, ColorTint };

    Selectable() = default;

    bool Interactable() const { return interactable_; }
    void SetInteractable(bool v);
    // Interactable itself and allowed by every canvas group above it.
    bool IsInteractable() const;

    Graphic* TargetGraphic() const { return target_graphic_.Get(); }
    void SetTargetGraphic(Graphic* g) { target_graphic_ = Ref<Graphic>(g); }
    const ColorBlock& Colors() const { return colors_; }
    void SetColors(const ColorBlock& c) { colors_ = c; }
    Transition GetTransition() const { return transition_; }
    void SetTransition(Transition t) { transition_ = t; }

    SelectionState CurrentSelectionState() const;
    bool IsPointerInside() const { return pointer_inside_; }
    bool IsPointerDown() const { return pointer_down_; }

    // Pointer handlers: the event system calls them on live components whether or not they are
    // interactable; subclasses extend them.
    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;

    void OnWake() override;
    void OnEnabled() override;
    void OnDisabled() override;

    // Lays the state colour over the target graphic.
    void RefreshVisualState();

private:
    bool interactable_ = true;
    Ref<Graphic> target_graphic_;
    ColorBlock colors_;
    Transition transition_ = Transition::ColorTint;
    bool pointer_inside_ = false;
    bool pointer_down_ = false;
};

// An authored listener: a parameterless method, registered by name on the target's class.
struct PersistentCall {
    Ref<Object> target;
    std::string method;
};

class Button : public Selectable, public IPointerClickHandler {
    PLATFORM_TYPE(Button, Selectable, "Platform.UI.Button")
public:
    Button() = default;

    UiEvent<>& OnClick() { return on_click_; }
    // Authored listeners, called before the listeners added in code. A target that is gone or
    // lacks the method is reported and skipped.
    std::vector<PersistentCall>& PersistentCalls() { return persistent_calls_; }
    // Every click that reaches the listeners.
    Observable<Unit> OnClickAsObservable();

    // Raises the click (when active and interactable) for a left-button click.
    void OnPointerClick(PointerEventData& data) override;

private:
    void Press();
    std::vector<PersistentCall> persistent_calls_;
    UiEvent<> on_click_;
    std::shared_ptr<Subject<Unit>> clicks_;
};

class Toggle : public Selectable, public IPointerClickHandler {
    PLATFORM_TYPE(Toggle, Selectable, "Platform.UI.Toggle")
public:
    Toggle() = default;

    bool IsOn() const { return is_on_; }
    // Raises the change event only when the value changes.
    void SetIsOn(bool v) { Set(v, true); }
    void SetIsOnWithoutNotify(bool v) { Set(v, false); }
    UiEvent<bool>& OnValueChanged() { return on_value_changed_; }
    // Each change of the value (not the current one).
    Observable<bool> OnValueChangedAsObservable();

    // Shown while on: its alpha follows the value, or, when its object has a canvas group, the
    // group's alpha (so that what lies on the check graphic shows and hides with it).
    Graphic* CheckGraphic() const { return graphic_.Get(); }
    void SetCheckGraphic(Graphic* g);

    void OnPointerClick(PointerEventData& data) override;
    void OnEnabled() override;

private:
    void Set(bool v, bool notify);
    void ShowValue();
    bool is_on_ = true;
    Ref<Graphic> graphic_;
    UiEvent<bool> on_value_changed_;
    std::shared_ptr<Subject<bool>> changes_;
};

class Scrollbar : public Selectable,
                  public IInitializePotentialDragHandler,
                  public IBeginDragHandler,
                  public IDragHandler {
    PLATFORM_TYPE(Scrollbar, Selectable, "Platform.UI.Scrollbar")
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Scrollbar() = default;

    float Value() const { return value_; }
    // Clamped to [0, 1] (and to the steps, when set); raises the change only when it changes.
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float Size() const { return size_; }
    void SetSize(float s);
    int NumberOfSteps() const { return steps_; }
    void SetNumberOfSteps(int n);
    Direction GetDirection() const { return direction_; }
    void SetDirection(Direction d);
    UiEvent<float>& OnValueChanged() { return on_value_changed_; }

    // The handle moves inside its parent's rect.
    RectTransform* HandleRect() const { return handle_.Get(); }
    void SetHandleRect(RectTransform* r);

    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;

private:
    void Set(float v, bool notify);
    void UpdateVisuals();
    bool Reversed() const {
        return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
    }
    int AxisIndex() const {
        return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1;
    }

    Ref<RectTransform> handle_;
    Direction direction_ = Direction::LeftToRight;
    float value_ = 0;
    float size_ = 0.2f;
    int steps_ = 0;
    glm::vec2 drag_offset_{0, 0};
    UiEvent<float> on_value_changed_;
};

}  // namespace platform
