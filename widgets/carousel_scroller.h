#pragma once
// A recycling scroll view: moves a content rectangle inside the view on drags and wheel events,
// keeps it in bounds elastically or strictly, coasts with inertia, drives a scroll bar, and asks
// swap handlers (a data carousel) to move items from one end of the content to the other as the
// far edge comes into view, shifting the content by what they report so nothing jumps.

#include <functional>
#include <glm/glm.hpp>
#include <optional>

#include "platform/object/delegate.h"
#include "platform/routines/routine.h"
#include "platform/ui/canvas_update.h"
#include "platform/ui/event_system.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_behaviour.h"

// The registered names keep "Vantor.Gui.Carousel."; in C++ the namespace is Carousels, since the
// data carousel class template Vantor::Gui::Carousel<TData> takes the name.
namespace Vantor::Gui::Carousels {

enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

struct ConditionalFloat {
    bool Condition = true;
    float Value = 0.135f;
};

// An axis-aligned box in the view's space.
struct Bounds {
    glm::vec3 center{0, 0, 0};
    glm::vec3 extents{0, 0, 0};
    glm::vec3 Min() const { return center - extents; }
    glm::vec3 Max() const { return center + extents; }
    glm::vec3 Size() const { return extents * 2.0f; }
    bool operator==(const Bounds&) const = default;
};

using ScrollValueEvent = platform::Multicast<void(glm::vec2)>;
using SwapHandler = std::function<std::optional<glm::vec2>()>;

class CarouselScroller : public platform::UIBehaviour,
                         public platform::IInitializePotentialDragHandler,
                         public platform::IBeginDragHandler,
                         public platform::IDragHandler,
                         public platform::IEndDragHandler,
                         public platform::IScrollHandler,
                         public platform::ICanvasElement {
    PLATFORM_TYPE(CarouselScroller, platform::UIBehaviour, "Vantor.Gui.Carousel.CarouselScroller")
public:
    platform::RectTransform* Content() const { return _content.Get(); }
    MovementType Movement() const { return _movement; }
    void Movement(MovementType m) { _movement = m; }
    float Elasticity() const { return _elasticity; }
    void Elasticity(float e) { _elasticity = e; }
    bool Inertia() const { return _inertia.Condition; }
    void Inertia(bool on) { _inertia.Condition = on; }
    float DecelerationRate() const { return _inertia.Value; }
    void DecelerationRate(float r) { _inertia.Value = r; }
    float ScrollSensitivity() const { return _scrollSensitivity; }
    void ScrollSensitivity(float s) { _scrollSensitivity = s; }
    bool Looped() const { return _looped; }
    bool Locked = false;
    ScrollValueEvent& ValueChangedEvent() { return _valueChangedEvent; }
    platform::RectTransform* ViewRect();
    glm::vec2 Velocity() const { return _velocity; }
    void Velocity(glm::vec2 v) { _velocity = v; }

    glm::vec2 normalizedPosition() {
        return {horizontalNormalizedPosition(), verticalNormalizedPosition()};
    }
    void normalizedPosition(glm::vec2 v) {
        SetNormalizedPosition(v.x, 0);
        SetNormalizedPosition(v.y, 1);
    }
    float horizontalNormalizedPosition();
    void horizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }
    float verticalNormalizedPosition();
    void verticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }

    void SetSwapHandlers(SwapHandler swapForward, SwapHandler swapBackward);
    void SavePosition(bool resetSavedPositionOnDrag);
    void RestorePosition(bool clearAfter);
    // Brings an item rectangle into place at the end of the frame, after layout, then calls `cb`.
    void ScrollTo(platform::RectTransform& rect, std::function<void()> cb = {});
    void Clear();
    virtual void StopMovement() { _velocity = {0, 0}; }
    void OnCarouselItemSwap(glm::vec2 contentDelta);
    void UpdatePrevData();
    // Runs the swap check once; true when a handler moved an item.
    bool TrySwap();

    // Layout notifications.
    void Rebuild(platform::CanvasUpdate executing) override;
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}

    void OnInitializePotentialDrag(platform::PointerEventData& data) override;
    void OnBeginDrag(platform::PointerEventData& data) override;
    void OnDrag(platform::PointerEventData& data) override;
    void OnEndDrag(platform::PointerEventData& data) override;
    void OnScroll(platform::PointerEventData& data) override;

    void OnWake() override;
    void OnFirstFrame() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnLateFrame() override;

    // The rubber band's resistance past the bounds.
    static float RubberDelta(float overStretching, float viewSize);
    // Pure parts of the swap decision, for the variants and their tests.
    const platform::RectOffset& ContentPadding() const { return _contentPadding; }

protected:
    CarouselScroller() = default;

    virtual void ScrollContentToRect(platform::RectTransform& rect) = 0;
    virtual glm::vec2 GetScrollDelta(const platform::PointerEventData& data) {
        return data.scrollDelta;
    }
    virtual void SetContentAnchoredPosition(glm::vec2 position);
    virtual void CorrectAnchoredPosition(glm::vec2&) {}
    virtual std::optional<glm::vec2> TrySwap(glm::vec2 scrollRectMin, glm::vec2 scrollRectMax) = 0;
    virtual void UpdateScrollbars(glm::vec2 offset) { (void)offset; }
    virtual glm::vec2 CalculateOffset(glm::vec2 delta) = 0;
    // The creation set-up shared by looped carousels: centred pivot and anchors.
    void SharedSetUp();
    // The non-looped set-up: pivot and both anchors at `point`, anchored position zero.
    void AnchorContentAt(glm::vec2 point);
    void SetNormalizedPosition(float value, int axis);
    void UpdateBounds();
    void EnsureLayoutHasRebuilt();
    bool IsActiveScroller() const;
    float NormalizedAlong(int axis);
    static bool IsZero(glm::vec2 v) { return v.x * v.x + v.y * v.y < 1e-10f; }

    friend struct platform::TypeAccess;
    platform::Ref<platform::RectTransform> _content;
    platform::RectOffset _contentPadding;
    MovementType _movement = MovementType::Elastic;
    float _elasticity = 0.1f;
    ConditionalFloat _inertia;
    float _scrollSensitivity = 1;
    bool _maintainTransform = false;
    bool _looped = false;
    ScrollValueEvent _valueChangedEvent;
    glm::vec2 _pointerStartLocalCursor{0, 0};
    glm::vec2 _contentStartPosition{0, 0};
    platform::Ref<platform::RectTransform> _viewRect;
    std::optional<glm::vec2> _savedPosition;
    bool _resetSavedPositionOnDrag = false;
    Bounds _contentBounds, _viewBounds;
    glm::vec2 _velocity{0, 0};
    bool _dragging = false;
    glm::vec2 _prevPosition{0, 0};
    Bounds _prevContentBounds, _prevViewBounds;
    bool _hasRebuiltLayout = false;
    std::optional<glm::vec2> _dragCursor;
    SwapHandler _swapForwardHandler, _swapBackwardHandler;
    platform::RoutineHandle _scrollCoroutine;
    std::function<void()> _scrollCallback;
    bool firstTime = true;
    glm::vec3 m_Corners[4] = {};

private:
    platform::Routine ScrollRoutine(platform::Ref<platform::RectTransform> rect);
};

// What sets the two scroll directions apart; the variants share everything else.
struct ScrollAxis {
    int index;  // 0 scrolls along x, 1 along y
    // The content's leading edge as a pivot value along the axis (0 left, 1 top): it is tested
    // first for a gap, and a scrolled-to item's leading edge lands on it.
    float leadingEdge;
    // The paddings that move the content's max and min edges inwards in the swap test.
    int platform::RectOffset::*maxEdgePadding;
    int platform::RectOffset::*minEdgePadding;
    // The max-edge test asks the forward handler (else the backward one).
    bool forwardAtMax;
};

// A scroller along one axis: the cross axis stays put, bounds, swaps and the scroll bar follow
// the axis.
class CarouselAxisScroller : public CarouselScroller {
public:
    void OnEnabled() override;
    void OnDisabled() override;

protected:
    explicit CarouselAxisScroller(const ScrollAxis& axis) : _axis(axis) {}

    // The variant's own scroll bar field.
    virtual platform::Scrollbar* AxisScrollbar() const = 0;
    // Sets the variant's field and moves the bar binding to the new bar.
    void AssignScrollbar(platform::Ref<platform::Scrollbar>& field, platform::Scrollbar* bar);

    void ScrollContentToRect(platform::RectTransform& rect) override;
    glm::vec2 GetScrollDelta(const platform::PointerEventData& data) override;
    void CorrectAnchoredPosition(glm::vec2& position) override;
    std::optional<glm::vec2> TrySwap(glm::vec2 scrollRectMin, glm::vec2 scrollRectMax) override;
    void UpdateScrollbars(glm::vec2 offset) override;
    glm::vec2 CalculateOffset(glm::vec2 delta) override;

private:
    void Bind(platform::Scrollbar* bar);
    void Unbind();
    ScrollAxis _axis;
    platform::Ref<platform::Scrollbar> _boundBar;
    platform::UiEvent<float>::Listener _barListener;
};

// Scrolls along x; content anchored at its left edge, centred vertically.
class CarouselHorizontalScroller : public CarouselAxisScroller {
    PLATFORM_TYPE(CarouselHorizontalScroller, CarouselScroller,
                  "Vantor.Gui.Carousel.CarouselHorizontalScroller")
public:
    CarouselHorizontalScroller();

    platform::Scrollbar* HorizontalScrollbar() const { return _horizontalScrollbar.Get(); }
    void HorizontalScrollbar(platform::Scrollbar* bar) {
        AssignScrollbar(_horizontalScrollbar, bar);
    }

    void OnWake() override;

protected:
    platform::Scrollbar* AxisScrollbar() const override { return HorizontalScrollbar(); }

private:
    friend struct platform::TypeAccess;
    platform::Routine AlignToCenter();
    platform::Ref<platform::Scrollbar> _horizontalScrollbar;
    bool _alignToCenter = false;
};

// Scrolls along y; content anchored at its top edge, centred horizontally.
class CarouselVerticalScroller : public CarouselAxisScroller {
    PLATFORM_TYPE(CarouselVerticalScroller, CarouselScroller,
                  "Vantor.Gui.Carousel.CarouselVerticalScroller")
public:
    CarouselVerticalScroller();

    platform::Scrollbar* VerticalScrollbar() const { return _verticalScrollbar.Get(); }
    void VerticalScrollbar(platform::Scrollbar* bar) { AssignScrollbar(_verticalScrollbar, bar); }

    void OnWake() override;

protected:
    platform::Scrollbar* AxisScrollbar() const override { return VerticalScrollbar(); }

private:
    friend struct platform::TypeAccess;
    platform::Ref<platform::Scrollbar> _verticalScrollbar;
};

// A vertical scroller anchored at its bottom edge, for chats.
class CarouselChatScroller : public CarouselVerticalScroller {
    PLATFORM_TYPE(CarouselChatScroller, CarouselVerticalScroller,
                  "Vantor.Gui.Carousel.CarouselChatScroller")
public:
    CarouselChatScroller() = default;
    void OnWake() override;
};

}  // namespace Vantor::Gui::Carousels
