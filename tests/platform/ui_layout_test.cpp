/*
 * Puts layout groups, size fitters and canvas elements on a content rect and checks the positions,
 * sizes and rebuild calls that come out. The fixture makes a content rect of 300 x 200; a test
 * adds a group and children, lets a step or a forced rebuild run the layout, then reads the rects
 * back. Later parts of a test change settings on the same tree, so they depend on the state left
 * before them.
 */
#include <gtest/gtest.h>

#include "platform/ui/canvas_update.h"
#include "platform/ui/layout.h"
#include "ui_test_util.h"

using namespace platform;
using namespace uitest;

namespace {

struct Layout : ::testing::Test {
    platform::testing::Harness h;
    Canvas* canvas = nullptr;
    RectTransform* content = nullptr;
    void SetUp() override {
        canvas = &MakeCanvas(h);
        // Content 300 x 200, pivot at the top-left.
        content = &MakeRect(canvas->Owner(), "Content", {0, 0}, {300, 200});
        content->SetPivot({0, 1});
    }
    // Pivots are centred on purpose, so a group that ignored the pivot when placing children would
    // fail the checks.
    RectTransform& Item(const std::string& name, glm::vec2 size) {
        auto& r = MakeRect(content->Owner(), name, {0, 0}, size);
        r.SetPivot({0.5f, 0.5f});
        return r;
    }
};

// Position of a child's top-left corner inside the content, y downwards.
glm::vec2 TopLeft(const RectTransform& r) {
    // Holds only for children anchored at the content's top-left, as the groups leave them. A 50 x
    // 20 child with a centred pivot at (35, -15) gives x = 35 - 25 = 10 and y = -(-15 + 10) = 5.
    glm::vec2 ap = r.AnchoredPosition();
    return {ap.x - r.SizeDelta().x * r.Pivot().x, -(ap.y + r.SizeDelta().y * (1 - r.Pivot().y))};
}

TEST_F(Layout, HorizontalSkipsInactiveChildrenAndAnchorsTopLeft) {
    auto* g = content->Owner().AddComponent<HorizontalLayoutGroup>();
    g->SetPadding({10, 0, 5, 0});
    g->SetSpacing(4);
    auto& a = Item("A", {50, 20});
    auto& hidden = Item("Hidden", {70, 20});
    hidden.Owner().SetActive(false);
    auto& b = Item("B", {30, 40});
    h.Step();
    EXPECT_EQ(a.AnchorMin(), glm::vec2(0, 1));
    EXPECT_EQ(a.AnchorMax(), glm::vec2(0, 1));
    EXPECT_EQ(TopLeft(a), glm::vec2(10, 5));
    // Left padding 10 + A's width 50 + spacing 4; the inactive child takes neither width nor a
    // gap.
    EXPECT_EQ(TopLeft(b), glm::vec2(64, 5));
    EXPECT_FLOAT_EQ(g->PreferredWidth(), 10 + 50 + 4 + 30);
    EXPECT_FLOAT_EQ(g->PreferredHeight(), 5 + 40);
    // Activating a child re-lays out on the next canvas update, without being told.
    hidden.Owner().SetActive(true);
    h.Step();
    EXPECT_EQ(TopLeft(hidden), glm::vec2(64, 5));
    // The activated child moves B on by its width and one more gap: 64 + 70 + 4 = 138.
    EXPECT_EQ(TopLeft(b), glm::vec2(138, 5));
    // Ignored by layout: left where it is.
    b.Owner().AddComponent<LayoutElement>()->SetIgnoreLayout(true);
    b.SetAnchoredPosition({999, 999});
    h.Step();
    EXPECT_EQ(b.AnchoredPosition(), glm::vec2(999, 999));
}

TEST_F(Layout, VerticalAlignmentAndControlledSizes) {
    auto* g = content->Owner().AddComponent<VerticalLayoutGroup>();
    g->SetSpacing(10);
    g->SetChildAlignment(TextAnchor::UpperCenter);
    // The group now sets the heights, so the items' own height of 1 is replaced by what their
    // layout elements ask for.
    g->SetChildControlHeight(true);
    auto& a = Item("A", {100, 1});
    auto* e = a.Owner().AddComponent<LayoutElement>();
    e->SetMinHeight(20);
    e->SetPreferredHeight(30);
    auto& b = Item("B", {60, 1});
    b.Owner().AddComponent<LayoutElement>()->SetPreferredHeight(50);
    h.Step();
    EXPECT_EQ(a.SizeDelta().y, 30);
    EXPECT_EQ(b.SizeDelta().y, 50);
    EXPECT_EQ(TopLeft(a), glm::vec2(100, 0));  // centred across: (300 - 100) / 2
    // Centred at (300 - 60) / 2 = 120, and below A's 30 plus the spacing of 10.
    EXPECT_EQ(TopLeft(b), glm::vec2(120, 40));
    // Shrinking below preferred lerps between the min (20 + 10 + 0) and preferred (90) totals.
    content->SetSizeDelta({300, 70});
    h.Step();
    // A height of 70 lies two thirds of the way from 30 to 90, so A gets about 26.7 and B about
    // 33.3. With the gap of 10 they fill the 70 exactly.
    EXPECT_NEAR(a.SizeDelta().y, 20 + 10 * (70.0f - 30) / (90 - 30), 1e-4);
    EXPECT_NEAR(b.SizeDelta().y, 50 * (70.0f - 30) / (90 - 30), 1e-4);
}

TEST_F(Layout, GridConstraintsCornersAndFitter) {
    auto* g = content->Owner().AddComponent<GridLayoutGroup>();
    g->SetCellSize({40, 30});
    g->SetSpacing({5, 6});
    g->SetPadding({1, 0, 2, 0});
    g->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
    g->SetConstraintCount(3);
    std::vector<RectTransform*> items;
    for (int i = 0; i < 5; ++i) items.push_back(&Item("I" + std::to_string(i), {1, 1}));
    // Takes no cell, so items 0, 2 and 3 make up the first row and item 4 wraps to the second.
    items[1]->Owner().SetActive(false);
    auto* fitter = content->Owner().AddComponent<ContentSizeFitter>();
    fitter->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    h.Step();
    struct Case {
        int item;
        glm::vec2 topLeft;
    };
    // Columns are 40 + 5 apart from left padding 1: 1, 46, 91. The second row starts at 2 + 30 + 6
    // = 38.
    for (Case c : {Case{0, {1, 2}}, Case{2, {46, 2}}, Case{3, {91, 2}}, Case{4, {1, 38}}}) {
        EXPECT_EQ(items[c.item]->SizeDelta(), glm::vec2(40, 30));
        EXPECT_EQ(TopLeft(*items[c.item]), c.topLeft) << c.item;
    }
    EXPECT_FLOAT_EQ(content->SizeDelta().y, 2 + 30 + 6 + 30);

    g->SetStartCorner(GridLayoutGroup::Corner::UpperRight);
    g->SetConstraint(GridLayoutGroup::Constraint::FixedRowCount);
    g->SetConstraintCount(1);
    h.Step();
    // The first item takes the rightmost of four cells, 1 + 3 * 45 = 136. The block itself stays
    // at the left padding rather than at the content's right edge.
    EXPECT_EQ(TopLeft(*items[0]), glm::vec2(136, 2));  // one row of four, filled from the right
    EXPECT_EQ(TopLeft(*items[4]), glm::vec2(1, 2));
    EXPECT_FLOAT_EQ(content->SizeDelta().y, 32);

    // Flexible: as many columns as fit the width.
    g->SetStartCorner(GridLayoutGroup::Corner::UpperLeft);
    g->SetConstraint(GridLayoutGroup::Constraint::Flexible);
    content->SetSizeDelta({100, 200});
    // Otherwise the fitter would replace the height of 200 set just above.
    fitter->SetVerticalFit(ContentSizeFitter::FitMode::Unconstrained);
    h.Step();
    // Two columns need 85 of the 99 left after padding and three would need 130, so item 3, the
    // third active one, starts the second row.
    EXPECT_EQ(TopLeft(*items[3]), glm::vec2(1, 38));  // two columns of 40 + 5 in 100
}

// The row's width comes from its own fitter and its height from the parent group, so both levels
// must agree within one rebuild.
TEST_F(Layout, NestedFittersAndImmediateRebuild) {
    auto* v = content->Owner().AddComponent<VerticalLayoutGroup>();
    v->SetChildControlHeight(true);
    auto& row = Item("Row", {0, 0});
    row.SetPivot({0, 1});
    row.Owner().AddComponent<HorizontalLayoutGroup>()->SetSpacing(2);
    auto* fit = row.Owner().AddComponent<ContentSizeFitter>();
    fit->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    auto& cell = MakeRect(row.Owner(), "Cell", {0, 0}, {10, 20});
    MakeRect(row.Owner(), "Cell2", {0, 0}, {10, 25});
    auto& after = Item("After", {5, 5});
    EXPECT_FALSE(CanvasUpdateRegistry::IsRebuildingLayout());
    LayoutRebuilder::ForceRebuildLayoutImmediate(*content);
    // Width is 10 + 2 + 10; height is that of the taller cell, 25, which also sets where After
    // begins.
    EXPECT_EQ(row.SizeDelta(), glm::vec2(22, 25));
    EXPECT_EQ(TopLeft(after), glm::vec2(0, 25));
    // A size change outside a pass is picked up by the next canvas update.
    cell.SetSizeDelta({30, 20});
    h.Step();
    // Only the first cell grew, by 20, so the row goes from 22 to 42.
    EXPECT_EQ(row.SizeDelta(), glm::vec2(42, 25));
}

// Records the phases it is called with; registered once, called once.
class Element : public Behaviour, public ICanvasElement {
public:
    std::vector<std::string> calls;
    void Rebuild(CanvasUpdate u) override {
        calls.push_back("rebuild " + std::to_string(static_cast<int>(u)));
        // Asks for the flag in the layout phase only, so the log holds a single "in" or "out"
        // right after that phase.
        if (u == CanvasUpdate::Layout)
            calls.push_back(CanvasUpdateRegistry::IsRebuildingLayout() ? "in" : "out");
    }
    void LayoutComplete() override { calls.push_back("layout complete"); }
    void GraphicUpdateComplete() override { calls.push_back("graphic complete"); }
};

TEST_F(Layout, OneShotElementRegistration) {
    auto* e = content->Owner().AddComponent<Element>();
    EXPECT_TRUE(CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(*e));
    // A second registration while the first is pending is refused and must not lead to a second
    // round of calls.
    EXPECT_FALSE(CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(*e));
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(*e);
    // Two steps, but each phase is logged once: a registration is used up by the update that
    // serves it. Layout phases 0 to 2 finish before graphic phases 3 and 4 start.
    h.Step(2);
    EXPECT_EQ(e->calls, (std::vector<std::string>{"rebuild 0", "rebuild 1", "in", "rebuild 2",
                                                  "layout complete", "rebuild 3", "rebuild 4",
                                                  "graphic complete"}));
    e->calls.clear();
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(*e);
    // Unregistered before it is destroyed, so the next step has no pending rebuild for it.
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(*e);
    Object::Destroy(e);
    h.Step();
}

}  // namespace
