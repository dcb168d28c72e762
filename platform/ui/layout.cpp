/*
 * Measures layout elements and places the children of horizontal, vertical and grid groups, or
 * fits a rect to its own content. For each axis a group first calculates its totals, padding
 * included, and then reads them back to set its children. The horizontal pass must come before the
 * vertical one, because a grid may derive its row count from the final width. Changed settings do
 * not lay out at once: they mark the rect, and for elements the parent too, for a later rebuild.
 */
#include "platform/ui/layout.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "platform/ui/canvas_update.h"
#include "platform/ui/ui_state.h"

namespace platform {

namespace {
// A component that is not a Behaviour has no enabled state and counts as live.
bool LiveBehaviour(const Component* c) {
    auto* b = dynamic_cast<const Behaviour*>(c);
    return !b || b->IsActiveAndEnabled();
}

// The highest priority wins, and among equals the larger value. A negative value means not given
// and is skipped, so a lower priority can still decide. With 40 at priority 0 and 20 at priority 1
// the result is 20; if the second gave -1 it would be 40.
float LayoutProperty(const RectTransform& rect,
                     const std::function<float(const ILayoutElement&)>& get, float fallback) {
    float best = fallback;
    int bestPriority = std::numeric_limits<int>::min();
    for (auto& c : rect.Owner().Components()) {
        auto* e = dynamic_cast<const ILayoutElement*>(c.get());
        if (!e || !LiveBehaviour(c.get())) continue;
        float v = get(*e);
        if (v < 0) continue;
        int p = e->LayoutPriority();
        if (p > bestPriority) {
            best = v;
            bestPriority = p;
        } else if (p == bestPriority && v > best) {
            best = v;
        }
    }
    return best;
}

void MarkRect(Component& c) {
    if (auto* r = RectOf(c)) LayoutRebuilder::MarkLayoutForRebuild(*r);
}
// The parent is marked as well because a group there sizes and places this rect from the values
// that changed.
void MarkParentOf(Component& c) {
    if (!c.OwnerPtr()) return;
    if (auto* r = RectOf(c)) {
        if (auto* p = r->ParentRectTransform()) LayoutRebuilder::MarkLayoutForRebuild(*p);
        LayoutRebuilder::MarkLayoutForRebuild(*r);
    }
}
}  // namespace

// --- utility

float LayoutUtility::GetMinSize(const RectTransform& rect, int axis) {
    return axis == 0 ? LayoutProperty(
                           rect, [](const ILayoutElement& e) { return e.MinWidth(); }, 0)
                     : LayoutProperty(
                           rect, [](const ILayoutElement& e) { return e.MinHeight(); }, 0);
}

float LayoutUtility::GetPreferredSize(const RectTransform& rect, int axis) {
    float p = axis == 0 ? LayoutProperty(
                              rect, [](const ILayoutElement& e) { return e.PreferredWidth(); }, 0)
                        : LayoutProperty(
                              rect, [](const ILayoutElement& e) { return e.PreferredHeight(); }, 0);
    // Preferred never falls below minimum: a minimum of 50 with a preferred 30 gives 50.
    return std::max(GetMinSize(rect, axis), p);
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rect, int axis) {
    return axis == 0 ? LayoutProperty(
                           rect, [](const ILayoutElement& e) { return e.FlexibleWidth(); }, 0)
                     : LayoutProperty(
                           rect, [](const ILayoutElement& e) { return e.FlexibleHeight(); }, 0);
}

// The flag counts only on a live element; disabling that element puts the object back under its
// parent's layout.
bool LayoutUtility::IgnoresLayout(const SceneObject& obj) {
    for (auto* e : obj.GetComponents<LayoutElement>())
        if (e->IsActiveAndEnabled() && e->IgnoreLayout()) return true;
    return false;
}

// --- layout element

void LayoutElement::Set(float& field, float v) {
    // Setting the same value again must not trigger a rebuild.
    if (field == v) return;
    field = v;
    Dirty();
}
void LayoutElement::SetIgnoreLayout(bool v) {
    if (ignore_ == v) return;
    ignore_ = v;
    Dirty();
}
void LayoutElement::SetLayoutPriority(int p) {
    if (priority_ == p) return;
    priority_ = p;
    Dirty();
}
void LayoutElement::Dirty() {
    // A disabled element has no say in the layout, so its changes wait for OnEnabled to mark the
    // rect.
    if (IsActiveAndEnabled()) MarkParentOf(*this);
}
void LayoutElement::OnEnabled() { MarkParentOf(*this); }
// Bypasses the enabled check in Dirty, so the mark is made whatever the state reads during the
// switch.
void LayoutElement::OnDisabled() { MarkParentOf(*this); }

// --- groups

RectTransform& LayoutGroup::Rect() { return Owner().UseTransform<RectTransform>(); }

void LayoutGroup::SetPadding(RectOffset p) { Set(padding_, p); }
void LayoutGroup::SetChildAlignment(TextAnchor a) { Set(alignment_, a); }

void LayoutGroup::MarkDirty() {
    if (IsActiveAndEnabled()) MarkRect(*this);
}

// The calculating and the placing passes both use this filter, so they agree on which children
// count. The list follows child order and is built anew on each call; its pointers are not owned.
std::vector<RectTransform*> LayoutGroup::RectChildren() const {
    std::vector<RectTransform*> out;
    if (!OwnerPtr()) return out;
    for (auto& child : Owner().Children()) {
        if (!child->ActiveInHierarchy()) continue;
        auto* r = RectOf(*child);
        if (!r || LayoutUtility::IgnoresLayout(*child)) continue;
        out.push_back(r);
    }
    return out;
}

void LayoutGroup::CalculateLayoutInputHorizontal() {}

void LayoutGroup::SetLayoutInputForAxis(float min, float preferred, float flexible, int axis) {
    total_min_[axis] = min;
    total_preferred_[axis] = preferred;
    total_flexible_[axis] = flexible;
}

// Reads the anchor's value as row * 3 + column. Value 5 gives column 2 and row 1, so 1.0 across
// (right) and 0.5 down (middle).
float LayoutGroup::GetAlignmentOnAxis(int axis) const {
    int a = static_cast<int>(alignment_);
    return axis == 0 ? (a % 3) * 0.5f : (a / 3) * 0.5f;
}

float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) {
    float required =
        requiredSpaceWithoutPadding + (axis == 0 ? padding_.Horizontal() : padding_.Vertical());
    float available = Rect().Rect().Size()[axis];
    // With 200 available, padding of 10 on both sides and 100 required, the surplus is 80, so
    // centred content starts at 10 + 40 = 50. The surplus is negative when the content is too big,
    // and centred content then spills over both edges.
    float surplus = available - required;
    return (axis == 0 ? padding_.left : padding_.top) + surplus * GetAlignmentOnAxis(axis);
}

// Moves the child only; its size delta on this axis is kept.
void LayoutGroup::SetChildAlongAxis(RectTransform& rect, int axis, float pos) {
    SetChildAlongAxis(rect, axis, pos, rect.SizeDelta()[axis]);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& rect, int axis, float pos, float size) {
    // Anchored at the parent's top-left corner; y grows downwards from there.
    rect.SetAnchorMin({0, 1});
    rect.SetAnchorMax({0, 1});
    // Only this axis is changed in the size and position, so the result of the other axis's pass
    // survives.
    glm::vec2 sd = rect.SizeDelta();
    sd[axis] = size;
    rect.SetSizeDelta(sd);
    glm::vec2 ap = rect.AnchoredPosition();
    // The anchored position places the pivot, while pos is the distance to the child's left or top
    // edge. For pos 20, size 30 and a centred pivot, x becomes 35 and y becomes -35.
    ap[axis] = axis == 0 ? pos + size * rect.Pivot().x : -pos - size * (1 - rect.Pivot().y);
    rect.SetAnchoredPosition(ap);
}

void LayoutGroup::OnWake() { Rect(); }
void LayoutGroup::OnEnabled() {
    // Joins the shared list of layout controllers; OnDisabled only marks the rects and leaves the
    // list as it is.
    ui_detail::AddUnique(ui_detail::State().layoutControllers, static_cast<Behaviour*>(this));
    MarkParentOf(*this);
}
void LayoutGroup::OnDisabled() { MarkParentOf(*this); }

// A controlled child is measured through its layout elements. An uncontrolled one counts with its
// current size delta as both minimum and preferred, so it never shrinks or grows.
void HorizontalOrVerticalLayoutGroup::GetChildSizes(RectTransform& child, int axis, float& min,
                                                    float& preferred, float& flexible) const {
    bool control = control_[axis];
    if (control) {
        min = LayoutUtility::GetMinSize(child, axis);
        preferred = LayoutUtility::GetPreferredSize(child, axis);
        flexible = LayoutUtility::GetFlexibleSize(child, axis);
    } else {
        min = child.SizeDelta()[axis];
        preferred = min;
        flexible = 0;
    }
    // Expanding gives even a child without a flexible size one share of the surplus space.
    if (expand_[axis]) flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    float combinedPadding = axis == 0 ? Padding().Horizontal() : Padding().Vertical();
    float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0;
    // True when the axis runs across the stacking direction: width in a vertical group, height in
    // a horizontal one.
    bool alongOther = isVertical ^ (axis == 1);
    auto children = RectChildren();
    for (auto* child : children) {
        float min, preferred, flexible;
        GetChildSizes(*child, axis, min, preferred, flexible);
        // Across the stack the largest child decides; along it the sizes add up. Children of 50
        // and 70 with spacing 5 and padding 20 make 20 + 55 + 75 = 150, less the trailing gap,
        // 145.
        if (alongOther) {
            totalMin = std::max(min + combinedPadding, totalMin);
            totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            totalMin += min + spacing_;
            totalPreferred += preferred + spacing_;
            totalFlexible += flexible;
        }
    }
    // Each child added a gap but the last has none after it. Without children no gap was added, so
    // none is taken off.
    if (!alongOther && !children.empty()) {
        totalMin -= spacing_;
        totalPreferred -= spacing_;
    }
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

// Along the stack this relies on the totals that CalcAlongAxis stored for the same axis; across
// it, each child is measured afresh.
void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    float size = Rect().Rect().Size()[axis];
    bool control = control_[axis];
    float alignmentOnAxis = GetAlignmentOnAxis(axis);
    bool alongOther = isVertical ^ (axis == 1);
    auto children = RectChildren();
    if (alongOther) {
        float innerSize = size - (axis == 0 ? Padding().Horizontal() : Padding().Vertical());
        for (auto* child : children) {
            float min, preferred, flexible;
            GetChildSizes(*child, axis, min, preferred, flexible);
            // A child fills the inner size up to its preferred size, or all of it when flexible,
            // but never drops below its minimum. With inner size 180, minimum 40 and preferred 100
            // it gets 100, or 180 if flexible. The inner max keeps the upper bound from falling
            // below the lower one, which std::clamp requires.
            float required =
                std::clamp(innerSize, min, std::max(min, flexible > 0 ? size : preferred));
            float start = GetStartOffset(axis, required);
            if (control) {
                SetChildAlongAxis(*child, axis, start, required);
            } else {
                // The uncontrolled child keeps its size and is aligned in its cell: 100 wide in a
                // cell of 180, centred, it moves by 40.
                float offsetInCell = (required - child->SizeDelta()[axis]) * alignmentOnAxis;
                SetChildAlongAxis(*child, axis, start + offsetInCell);
            }
        }
        return;
    }
    float pos = axis == 0 ? Padding().left : Padding().top;
    float itemFlexibleMultiplier = 0;
    float surplus = size - TotalPreferred(axis);
    if (surplus > 0) {
        // Without flexible children the whole block is shifted by the alignment; the padding is
        // taken off because GetStartOffset adds it again. Otherwise the surplus is divided per
        // flexible unit: 90 over shares of 1 and 2 gives 30 and 60.
        if (TotalFlexible(axis) == 0)
            pos = GetStartOffset(axis, TotalPreferred(axis) - (axis == 0 ? Padding().Horizontal()
                                                                         : Padding().Vertical()));
        else
            itemFlexibleMultiplier = surplus / TotalFlexible(axis);
    }
    // How far the children grow from minimum to preferred. Totals of 100 and 200 in a size of 150
    // give 0.5, so a child of 40 to 80 gets 60. Equal totals would divide by zero and stay at 0.
    // Below the total minimum the clamp holds 0, so children overflow instead of shrinking
    // further.
    float minMaxLerp = 0;
    if (TotalMin(axis) != TotalPreferred(axis))
        minMaxLerp = std::clamp((size - TotalMin(axis)) / (TotalPreferred(axis) - TotalMin(axis)),
                                0.0f, 1.0f);
    for (auto* child : children) {
        float min, preferred, flexible;
        GetChildSizes(*child, axis, min, preferred, flexible);
        float childSize = min + (preferred - min) * minMaxLerp + flexible * itemFlexibleMultiplier;
        if (control) {
            SetChildAlongAxis(*child, axis, pos, childSize);
        } else {
            float offsetInCell = (childSize - child->SizeDelta()[axis]) * alignmentOnAxis;
            SetChildAlongAxis(*child, axis, pos + offsetInCell);
        }
        pos += childSize + spacing_;
    }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() { CalcAlongAxis(0, false); }
void HorizontalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, false); }
void HorizontalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, false); }
void HorizontalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, false); }

void VerticalLayoutGroup::CalculateLayoutInputHorizontal() { CalcAlongAxis(0, true); }
void VerticalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, true); }
void VerticalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, true); }
void VerticalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, true); }

// --- grid

namespace {
// The small allowance keeps rounding noise from adding a cell: 3.0004 counts as 3, while 7 / 3
// still becomes 3.
int CeilCount(float v) { return static_cast<int>(std::ceil(v - 0.001f)); }
}  // namespace

// Without a constraint one column is the least and a roughly square grid is preferred: 10 children
// give 4 columns. With a fixed row count the columns follow from the children, and the count must
// not be zero, as it divides.
void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    const int n = static_cast<int>(RectChildren().size());
    int minColumns = 0, preferredColumns = 0;
    if (constraint_ == Constraint::FixedColumnCount) {
        minColumns = preferredColumns = constraint_count_;
    } else if (constraint_ == Constraint::FixedRowCount) {
        minColumns = preferredColumns = CeilCount(n / static_cast<float>(constraint_count_));
    } else {
        minColumns = 1;
        preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
    }
    float pad = static_cast<float>(Padding().Horizontal());
    // There is one gap fewer than columns: padding 10 and 3 cells of 100 with spacing 5 make 10 +
    // 315 - 5 = 320. The flexible size of -1 lies in the range LayoutProperty skips.
    SetLayoutInputForAxis(pad + (cell_size_.x + spacing_.x) * minColumns - spacing_.x,
                          pad + (cell_size_.x + spacing_.x) * preferredColumns - spacing_.x, -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    const int n = static_cast<int>(RectChildren().size());
    int minRows = 0;
    if (constraint_ == Constraint::FixedColumnCount) {
        minRows = CeilCount(n / static_cast<float>(constraint_count_));
    } else if (constraint_ == Constraint::FixedRowCount) {
        minRows = constraint_count_;
    } else {
        // Needs the width already set by the horizontal pass. At width 320, padding 10, cells of
        // 100 and spacing 5, 315 / 105 gives 3 columns, so 10 children need 4 rows. The 0.001
        // keeps an exact fit from losing a column.
        float width = Rect().Rect().width;
        int cellCountX = std::max(
            1, static_cast<int>(std::floor((width - Padding().Horizontal() + spacing_.x + 0.001f) /
                                           (cell_size_.x + spacing_.x))));
        minRows = static_cast<int>(std::ceil(n / static_cast<float>(cellCountX)));
    }
    float minSpace = Padding().Vertical() + (cell_size_.y + spacing_.y) * minRows - spacing_.y;
    SetLayoutInputForAxis(minSpace, minSpace, -1, 1);
}

void GridLayoutGroup::SetLayoutHorizontal() { SetCellsAlongAxis(0); }
void GridLayoutGroup::SetLayoutVertical() { SetCellsAlongAxis(1); }

void GridLayoutGroup::SetCellsAlongAxis(int axis) {
    auto children = RectChildren();
    const int n = static_cast<int>(children.size());
    if (axis == 0) {
        // Sizes first; positions are set in the vertical pass, once both sizes are known.
        for (auto* c : children) {
            c->SetAnchorMin({0, 1});
            c->SetAnchorMax({0, 1});
            c->SetSizeDelta(cell_size_);
        }
        return;
    }
    // The clamps below use n as their upper bound and 1 as the lower, so n must be at least 1.
    if (n == 0) return;
    glm::vec2 size = Rect().Rect().Size();
    auto fit = [&](float space, int pad, float cell, float spacing) {
        // Cells that take up no space fit without limit; the huge count is later clamped to the
        // number of children.
        if (cell + spacing <= 0) return std::numeric_limits<int>::max();
        return std::max(
            1, static_cast<int>(std::floor((space - pad + spacing + 0.001f) / (cell + spacing))));
    };
    int cellCountX = 1, cellCountY = 1;
    if (constraint_ == Constraint::FixedColumnCount) {
        cellCountX = constraint_count_;
        // Integer division rounded up: 10 children in 4 columns take 3 rows.
        if (n > cellCountX) cellCountY = n / cellCountX + (n % cellCountX > 0 ? 1 : 0);
    } else if (constraint_ == Constraint::FixedRowCount) {
        cellCountY = constraint_count_;
        if (n > cellCountY) cellCountX = n / cellCountY + (n % cellCountY > 0 ? 1 : 0);
    } else {
        cellCountX = fit(size.x, Padding().Horizontal(), cell_size_.x, spacing_.x);
        cellCountY = fit(size.y, Padding().Vertical(), cell_size_.y, spacing_.y);
    }
    // The corner's value holds right in its remainder by 2 and bottom in its half: 3 is the lower
    // right corner.
    int cornerX = static_cast<int>(start_corner_) % 2;
    int cornerY = static_cast<int>(start_corner_) / 2;
    int cellsPerMainAxis, actualX, actualY;
    // The actual counts cover occupied cells rather than available ones, so alignment works on the
    // real block: 2 children with room for 5 columns are aligned as 2 columns.
    if (start_axis_ == Axis::Horizontal) {
        cellsPerMainAxis = cellCountX;
        actualX = std::clamp(cellCountX, 1, n);
        actualY = std::clamp(cellCountY, 1,
                             static_cast<int>(std::ceil(n / static_cast<float>(cellsPerMainAxis))));
    } else {
        cellsPerMainAxis = cellCountY;
        actualY = std::clamp(cellCountY, 1, n);
        actualX = std::clamp(cellCountX, 1,
                             static_cast<int>(std::ceil(n / static_cast<float>(cellsPerMainAxis))));
    }
    glm::vec2 required(actualX * cell_size_.x + (actualX - 1) * spacing_.x,
                       actualY * cell_size_.y + (actualY - 1) * spacing_.y);
    glm::vec2 start(GetStartOffset(0, required.x), GetStartOffset(1, required.y));
    for (int i = 0; i < n; ++i) {
        int px, py;
        // The main axis fills up first. With 3 cells per line, child 4 lands in column 1, row 1,
        // and child 5 in column 2, row 1; a vertical start axis swaps column and row.
        if (start_axis_ == Axis::Horizontal) {
            px = i % cellsPerMainAxis;
            py = i / cellsPerMainAxis;
        } else {
            px = i / cellsPerMainAxis;
            py = i % cellsPerMainAxis;
        }
        // Mirrors the index for a start at the right or bottom: in 3 columns, column 0 becomes 2.
        if (cornerX == 1) px = actualX - 1 - px;
        if (cornerY == 1) py = actualY - 1 - py;
        SetChildAlongAxis(*children[i], 0, start.x + (cell_size_.x + spacing_.x) * px,
                          cell_size_.x);
        SetChildAlongAxis(*children[i], 1, start.y + (cell_size_.y + spacing_.y) * py,
                          cell_size_.y);
    }
}

// --- fitter

void ContentSizeFitter::SetHorizontalFit(FitMode m) {
    if (fit_[0] == m) return;
    fit_[0] = m;
    if (IsActiveAndEnabled()) MarkRect(*this);
}
void ContentSizeFitter::SetVerticalFit(FitMode m) {
    if (fit_[1] == m) return;
    fit_[1] = m;
    if (IsActiveAndEnabled()) MarkRect(*this);
}
void ContentSizeFitter::OnEnabled() {
    ui_detail::AddUnique(ui_detail::State().layoutControllers, static_cast<Behaviour*>(this));
    // Marks its own rect, since the fitter resizes the object it sits on.
    MarkRect(*this);
}
void ContentSizeFitter::OnDisabled() { MarkRect(*this); }

// Measures the layout elements on its own object, so a group there must have calculated this axis
// before the fit runs. An unconstrained axis keeps its size.
void ContentSizeFitter::Fit(int axis) {
    if (fit_[axis] == FitMode::Unconstrained) return;
    auto* rect = RectOf(*this);
    if (!rect) return;
    float size = fit_[axis] == FitMode::MinSize ? LayoutUtility::GetMinSize(*rect, axis)
                                                : LayoutUtility::GetPreferredSize(*rect, axis);
    rect->SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), size);
}

}  // namespace platform
