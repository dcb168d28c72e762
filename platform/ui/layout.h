/*
 * Declares the two sides of the layout pass, elements that report sizes and controllers that apply
 * them, and the components that implement them. A layout group is on both sides: it stores one set
 * of totals per axis, hands them out through the element getters, and places its children in the
 * SetLayout calls. Groups can therefore nest, an outer group reading an inner one as it would a
 * plain child. The getters return stored numbers without computing, so an axis must be calculated
 * before its sizes are read. Axis numbers are shared throughout: 0 is horizontal or x, 1 is
 * vertical or y.
 */
#pragma once
// Auto layout: elements report min / preferred / flexible sizes bottom-up, controllers (layout
// groups, content size fitters) set sizes and positions top-down, horizontally first. Layout
// groups place only active children, in sibling order, anchoring each at the top-left corner and
// moving it through its anchored position.

#include <glm/glm.hpp>
#include <vector>

#include "platform/object/component.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_anchor.h"
#include "platform/ui/ui_behaviour.h"

namespace platform {

// An implementer overrides just the sizes it has a view on, and the rest stay at -1. The getters
// are const, so a type whose sizes depend on other objects works them out in the calculate calls
// and returns the stored result here.
class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    // Empty rather than pure, because an element with fixed sizes has nothing to calculate.
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    // Negative: no opinion.
    virtual float MinWidth() const { return -1; }
    virtual float PreferredWidth() const { return -1; }
    virtual float FlexibleWidth() const { return -1; }
    virtual float MinHeight() const { return -1; }
    virtual float PreferredHeight() const { return -1; }
    virtual float FlexibleHeight() const { return -1; }
    virtual int LayoutPriority() const { return 0; }
};

// Each axis is a call of its own so that widths can be final before heights are worked out, which
// matters for content whose height depends on its width.
class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};
// Controllers of their own rect (run before the groups on the same object).
class ILayoutSelfController : public ILayoutController {};
// Controllers of their children.
class ILayoutGroup : public ILayoutController {};

class LayoutUtility {
public:
    // 0 horizontal, 1 vertical. Among live layout elements of the rect the highest priority wins,
    // the largest value among equals; unset values count as 0.
    static float GetMinSize(const RectTransform& rect, int axis);
    static float GetPreferredSize(const RectTransform& rect, int axis);
    static float GetFlexibleSize(const RectTransform& rect, int axis);
    // A live layout element that ignores layout keeps the object out of its parent's group.
    static bool IgnoresLayout(const SceneObject& obj);
};

// Sizes set by hand for one object. The getters return the fields as they are, and the calculate
// calls keep their empty inherited bodies.
class LayoutElement : public UIBehaviour, public ILayoutElement {
    PLATFORM_TYPE(LayoutElement, UIBehaviour, "Platform.UI.LayoutElement")
public:
    LayoutElement() = default;

    bool IgnoreLayout() const { return ignore_; }
    void SetIgnoreLayout(bool v);
    float MinWidth() const override { return min_.x; }
    float MinHeight() const override { return min_.y; }
    float PreferredWidth() const override { return preferred_.x; }
    float PreferredHeight() const override { return preferred_.y; }
    float FlexibleWidth() const override { return flexible_.x; }
    float FlexibleHeight() const override { return flexible_.y; }
    int LayoutPriority() const override { return priority_; }
    void SetMinWidth(float v) { Set(min_.x, v); }
    void SetMinHeight(float v) { Set(min_.y, v); }
    void SetPreferredWidth(float v) { Set(preferred_.x, v); }
    void SetPreferredHeight(float v) { Set(preferred_.y, v); }
    void SetFlexibleWidth(float v) { Set(flexible_.x, v); }
    void SetFlexibleHeight(float v) { Set(flexible_.y, v); }
    void SetLayoutPriority(int p);

    // Only live elements count in LayoutUtility, so switching this component on or off can change
    // the sizes that others read for the rect.
    void OnEnabled() override;
    void OnDisabled() override;

private:
    // Takes the field by reference so that the six size setters, each naming one component of a
    // vec2, share one path.
    void Set(float& field, float v);
    void Dirty();
    bool ignore_ = false;
    // -1 is the unset value of ILayoutElement, so a newly added component states no size until a
    // setter is called. Setting 0 is different: it asks for a size of zero.
    glm::vec2 min_{-1, -1};
    glm::vec2 preferred_{-1, -1};
    glm::vec2 flexible_{-1, -1};
    // One above the interface default, which the layout groups here keep. If a group on the same
    // rect reports a preferred width of 300 at priority 0 and this element has 120 at priority 1,
    // the answer is 120.
    int priority_ = 1;
};

// Whole-number insets from the four edges. Horizontal() and Vertical() give the space that padding
// takes on an axis: left 10 and right 15 take 25. Nothing is clamped, so a negative inset lowers
// the sum.
struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int Horizontal() const { return left + right; }
    int Vertical() const { return top + bottom; }
    // Memberwise equality lets a padding value go through LayoutGroup::Set, which compares before
    // it stores.
    friend bool operator==(const RectOffset&, const RectOffset&) = default;
};

// Base of the concrete groups. It stays abstract, because SetLayoutHorizontal and
// SetLayoutVertical are still pure here, and a subclass must supply the placement for both axes.
class LayoutGroup : public UIBehaviour, public ILayoutElement, public ILayoutGroup {
    PLATFORM_TYPE(LayoutGroup, UIBehaviour, "Platform.UI.LayoutGroup")
public:
    const RectOffset& Padding() const { return padding_; }
    void SetPadding(RectOffset p);
    TextAnchor ChildAlignment() const { return alignment_; }
    void SetChildAlignment(TextAnchor a);

    // Only the horizontal calculation is overridden at this level. The vertical one keeps the
    // empty body of ILayoutElement, so a subclass that leaves it out would go on reporting its old
    // heights.
    void CalculateLayoutInputHorizontal() override;
    float MinWidth() const override { return total_min_.x; }
    float PreferredWidth() const override { return total_preferred_.x; }
    float FlexibleWidth() const override { return total_flexible_.x; }
    float MinHeight() const override { return total_min_.y; }
    float PreferredHeight() const override { return total_preferred_.y; }
    float FlexibleHeight() const override { return total_flexible_.y; }

    // Active children that take part, in sibling order (read fresh on every call).
    std::vector<RectTransform*> RectChildren() const;
    RectTransform& Rect();

    void OnWake() override;
    void OnEnabled() override;
    void OnDisabled() override;

protected:
    LayoutGroup() = default;

    void SetLayoutInputForAxis(float min, float preferred, float flexible, int axis);
    float GetStartOffset(int axis, float requiredSpaceWithoutPadding);
    float GetAlignmentOnAxis(int axis) const;
    // The axis indexes the vec2 directly, so 0 and 1 are the only valid arguments.
    float TotalMin(int axis) const { return total_min_[axis]; }
    float TotalPreferred(int axis) const { return total_preferred_[axis]; }
    float TotalFlexible(int axis) const { return total_flexible_[axis]; }
    void SetChildAlongAxis(RectTransform& rect, int axis, float pos);
    void SetChildAlongAxis(RectTransform& rect, int axis, float pos, float size);
    void MarkDirty();
    // Stores a value and marks the layout dirty only on a real change, so writing the same value
    // again asks for no new layout. A float NaN never equals itself and marks dirty on each call.
    // Both arguments must have the same type, since T is deduced from each.
    template <class T>
    void Set(T& field, const T& v) {
        if (field == v) return;
        field = v;
        MarkDirty();
    }

private:
    RectOffset padding_;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    // The totals start at 0, not at the -1 of ILayoutElement, so a group that has not been
    // calculated yet reports a size of zero rather than no opinion.
    glm::vec2 total_min_{0, 0};
    glm::vec2 total_preferred_{0, 0};
    glm::vec2 total_flexible_{0, 0};
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
    PLATFORM_TYPE(HorizontalOrVerticalLayoutGroup, LayoutGroup,
                  "Platform.UI.HorizontalOrVerticalLayoutGroup")
public:
    float Spacing() const { return spacing_; }
    void SetSpacing(float s) { Set(spacing_, s); }
    bool ChildControlWidth() const { return control_.x; }
    bool ChildControlHeight() const { return control_.y; }
    void SetChildControlWidth(bool v) { Set(control_.x, v); }
    void SetChildControlHeight(bool v) { Set(control_.y, v); }
    bool ChildForceExpandWidth() const { return expand_.x; }
    bool ChildForceExpandHeight() const { return expand_.y; }
    void SetChildForceExpandWidth(bool v) { Set(expand_.x, v); }
    void SetChildForceExpandHeight(bool v) { Set(expand_.y, v); }

protected:
    HorizontalOrVerticalLayoutGroup() = default;
    // The axis picks width or height and isVertical the direction of the stack. The two are
    // independent, which lets one body serve both kinds of group on both axes.
    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);

private:
    void GetChildSizes(RectTransform& child, int axis, float& min, float& preferred,
                       float& flexible) const;
    float spacing_ = 0;
    // One flag per axis, x for width and y for height, so code that is handed an axis number can
    // index them just as it does the totals.
    glm::bvec2 control_{false, false};
    glm::bvec2 expand_{false, false};
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    PLATFORM_TYPE(HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup,
                  "Platform.UI.HorizontalLayoutGroup")
public:
    HorizontalLayoutGroup() = default;
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    PLATFORM_TYPE(VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup,
                  "Platform.UI.VerticalLayoutGroup")
public:
    VerticalLayoutGroup() = default;
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
};

// One cell size and one spacing pair hold for the whole grid, so the per-axis control and expand
// flags of the stacked groups have no counterpart here.
class GridLayoutGroup : public LayoutGroup {
    PLATFORM_TYPE(GridLayoutGroup, LayoutGroup, "Platform.UI.GridLayoutGroup")
public:
    // The numbers hold two sides at once: value % 2 is 1 for right and value / 2 is 1 for lower.
    // LowerRight is 3, which gives 1 and 1; LowerLeft is 2, which gives 0 and 1.
    enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

    GridLayoutGroup() = default;

    glm::vec2 CellSize() const { return cell_size_; }
    void SetCellSize(glm::vec2 v) { Set(cell_size_, v); }
    glm::vec2 Spacing() const { return spacing_; }
    void SetSpacing(glm::vec2 v) { Set(spacing_, v); }
    Corner StartCorner() const { return start_corner_; }
    void SetStartCorner(Corner c) { Set(start_corner_, c); }
    Axis StartAxis() const { return start_axis_; }
    void SetStartAxis(Axis a) { Set(start_axis_, a); }
    Constraint GetConstraint() const { return constraint_; }
    void SetConstraint(Constraint c) { Set(constraint_, c); }
    // At least 1.
    int ConstraintCount() const { return constraint_count_; }
    // The count is raised to 1 before the comparison in Set, so passing 0 or -5 while 1 is stored
    // changes nothing and does not mark the layout dirty.
    void SetConstraintCount(int n) { Set(constraint_count_, n < 1 ? 1 : n); }

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

private:
    void SetCellsAlongAxis(int axis);
    glm::vec2 cell_size_{100, 100};
    glm::vec2 spacing_{0, 0};
    Corner start_corner_ = Corner::UpperLeft;
    Axis start_axis_ = Axis::Horizontal;
    Constraint constraint_ = Constraint::Flexible;
    int constraint_count_ = 2;
};

// Sizes its own rect to its layout's min or preferred size.
class ContentSizeFitter : public UIBehaviour, public ILayoutSelfController {
    PLATFORM_TYPE(ContentSizeFitter, UIBehaviour, "Platform.UI.ContentSizeFitter")
public:
    enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

    ContentSizeFitter() = default;

    FitMode HorizontalFit() const { return fit_[0]; }
    FitMode VerticalFit() const { return fit_[1]; }
    void SetHorizontalFit(FitMode m);
    void SetVerticalFit(FitMode m);

    // The fitter is a controller but no layout element: it reports no sizes of its own to
    // LayoutUtility.
    void SetLayoutHorizontal() override { Fit(0); }
    void SetLayoutVertical() override { Fit(1); }

    void OnEnabled() override;
    void OnDisabled() override;

private:
    void Fit(int axis);
    // Indexed by axis, so the number passed to Fit also selects the mode.
    FitMode fit_[2] = {FitMode::Unconstrained, FitMode::Unconstrained};
};

}  // namespace platform
