/*
 * Checks rectangle, anchor and canvas scale arithmetic against numbers worked out by hand. The
 * fixture provides a 200 x 100 parent with a centred pivot, and its tests hang children under it
 * and compare rects, local positions and world corners. The canvas tests build their own scene
 * because they change the screen size and need root canvases. The last test follows a template
 * through instantiation and two changes of parent. Throughout, y grows upwards and corners run
 * clockwise from the lower left.
 */
#include <gtest/gtest.h>

#include "platform/testing/harness.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

using namespace platform;

namespace {

// Compares within a thousandth, as anchors and scales go through float arithmetic. A failure is
// reported at these lines, not at the caller.
void ExpectVec(glm::vec2 a, glm::vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
}

struct RectFixture : ::testing::Test {
    platform::testing::Harness h;
    SceneObject* parentObj = nullptr;
    RectTransform* parent = nullptr;
    void SetUp() override {
        parentObj = &h.Make("Parent");
        parent = &UseRect(*parentObj);
        parent->SetSizeDelta({200, 100});  // centred pivot: rect (-100, -50, 200, 100)
    }
    // Each call adds one more object with the same name. Siblings do not disturb each other, since
    // the parent has no layout group.
    RectTransform& Child() {
        auto& c = parentObj->CreateChild("Child");
        return UseRect(c);
    }
};

TEST_F(RectFixture, LocalRectFromAnchorsPivotAndSizeDelta) {
    struct Case {
        glm::vec2 amin, amax, pivot, sizeDelta, anchored;
        UiRectF rect;
        glm::vec2 localPos;
    };
    // The rect is relative to the pivot, the local position to the parent's pivot. Third case: the
    // top-left anchor lies at (-100, 50), plus (5, -7) gives (-95, 43), and a pivot at the top
    // makes the rect reach from 0 down to -10. Fourth case: width 200 + 0, height 50, and (-100,
    // -50) plus (10, 0) gives (-90, -50).
    const Case cases[] = {
        // Point anchor in the middle: size is the size delta, the pivot sits at the anchor.
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {40, 20}, {0, 0}, {-20, -10, 40, 20}, {0, 0}},
        // Stretched: parent size plus size delta.
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -10}, {0, 0}, {-90, -45, 180, 90}, {0, 0}},
        // Top-left point anchor, top-left pivot: the layout groups' placement.
        {{0, 1}, {0, 1}, {0, 1}, {30, 10}, {5, -7}, {0, -10, 30, 10}, {-95, 43}},
        // Stretch horizontally only, pivot lower-left.
        {{0, 0}, {1, 0}, {0, 0}, {0, 50}, {10, 0}, {0, 0, 200, 50}, {-90, -50}},
    };
    for (const auto& c : cases) {
        auto& r = Child();
        r.SetAnchorMin(c.amin);
        r.SetAnchorMax(c.amax);
        r.SetPivot(c.pivot);
        r.SetSizeDelta(c.sizeDelta);
        r.SetAnchoredPosition(c.anchored);
        EXPECT_EQ(r.Rect(), c.rect);
        ExpectVec(glm::vec2(r.LocalPosition()), c.localPos);
        ExpectVec(r.AnchoredPosition(), c.anchored);
    }
}

TEST_F(RectFixture, OffsetsAreCornersRelativeToAnchors) {
    auto& r = Child();
    r.SetAnchorMin({0, 0});
    r.SetAnchorMax({1, 1});
    // Positive values move the lower-left corner inwards; for the upper-right corner inwards is
    // negative.
    r.SetOffsetMin({10, 5});
    r.SetOffsetMax({-20, -15});
    ExpectVec(r.OffsetMin(), {10, 5});
    ExpectVec(r.OffsetMax(), {-20, -15});
    // 200 - 10 - 20 = 170 wide and 100 - 5 - 15 = 80 high.
    EXPECT_EQ(r.Rect().Size(), glm::vec2(170, 80));
    // Zero offsets fill the parent exactly (a GUI placed under the root).
    r.SetOffsetMin({0, 0});
    r.SetOffsetMax({0, 0});
    auto c = r.WorldCorners();
    auto p = parent->WorldCorners();
    for (int i = 0; i < 4; ++i) ExpectVec(glm::vec2(c[i]), glm::vec2(p[i]));
}

TEST_F(RectFixture, WorldCornersOrderAndScale) {
    parent->SetLocalPosition({500, 300, 0});
    parent->SetLocalScale({2, 2, 1});
    auto& r = Child();
    r.SetSizeDelta({10, 20});
    r.SetAnchoredPosition({5, 0});
    // In parent units the child spans x 0 to 10 and y -10 to 10. Doubled and moved by (500, 300)
    // that is 500 to 520 and 280 to 320.
    auto c = r.WorldCorners();
    ExpectVec(glm::vec2(c[0]), {500, 280});  // lower-left
    ExpectVec(glm::vec2(c[1]), {500, 320});  // upper-left
    ExpectVec(glm::vec2(c[2]), {520, 320});  // upper-right
    ExpectVec(glm::vec2(c[3]), {520, 280});  // lower-right
}

TEST_F(RectFixture, AnchoredPositionSurvivesParentResizeAndPivotChange) {
    auto& r = Child();
    r.SetAnchorMin({1, 1});
    r.SetAnchorMax({1, 1});
    r.SetAnchoredPosition({-10, -10});
    // The parent's top-right corner moves from (100, 50) to (200, 150). The anchored position
    // stays as set, so the local position follows to (190, 140).
    parent->SetSizeDelta({400, 300});
    ExpectVec(r.AnchoredPosition(), {-10, -10});
    ExpectVec(glm::vec2(r.LocalPosition()), {190, 140});
    // A new pivot keeps the anchored position, so it is the rectangle that shifts around it.
    r.SetPivot({0, 0});
    ExpectVec(r.AnchoredPosition(), {-10, -10});
    // A stretched child's own children follow its new size.
    auto& s = Child();
    s.SetAnchorMin({0, 0});
    s.SetAnchorMax({1, 1});
    s.SetSizeDelta({0, 0});
    auto& inner = UseRect(s.Owner().CreateChild("Inner"));
    inner.SetAnchorMin({1, 0});
    inner.SetAnchorMax({1, 0});
    inner.SetAnchoredPosition({-1, 1});
    parent->SetSizeDelta({100, 100});
    // Resizing the parent alone has to reach the grandchild through the stretched child. In a 100
    // x 100 rect the bottom-right corner is (50, -50), and (-1, 1) from there is (49, -49).
    ExpectVec(glm::vec2(inner.Position()), glm::vec2(parent->Position()) + glm::vec2(49, -49));
}

TEST_F(RectFixture, ScreenPointToLocalPointInRectangle) {
    // Puts the parent's pivot at (540, 960), so a local point is the screen point minus that.
    parent->SetLocalPosition({540, 960, 0});
    struct Case {
        glm::vec2 screen, local;
        bool inside;
    };
    // The second and third points lie exactly on corners and count as inside. The last is outside,
    // yet still converts to a local point.
    const Case cases[] = {{{540, 960}, {0, 0}, true},
                          {{640, 1010}, {100, 50}, true},
                          {{440, 910}, {-100, -50}, true},
                          {{700, 960}, {160, 0}, false}};
    for (const auto& c : cases) {
        glm::vec2 local;
        // The return value tells whether the plane was hit, not whether the point is inside the
        // rectangle; that is the separate check below.
        ASSERT_TRUE(
            RectTransform::ScreenPointToLocalPointInRectangle(*parent, c.screen, nullptr, local));
        ExpectVec(local, c.local);
        EXPECT_EQ(RectTransform::RectangleContainsScreenPoint(*parent, c.screen), c.inside);
    }
    // Seen edge-on, the plane cannot be hit.
    parent->SetLocalEulerAngles({0, 90, 0});
    glm::vec2 local;
    EXPECT_FALSE(
        RectTransform::ScreenPointToLocalPointInRectangle(*parent, {540, 960}, nullptr, local));
    // Without a camera, world x and y are taken as pixels and z is dropped.
    ExpectVec(RectTransform::WorldToScreenPoint(nullptr, {3, 4, 9}), {3, 4});
}

TEST(UiRectF, OverlapIsStrict) {
    UiRectF a{0, 0, 10, 10};
    EXPECT_TRUE(a.Overlaps({5, 5, 10, 10}));
    EXPECT_FALSE(a.Overlaps({10, 0, 5, 5}));  // shares an edge only
    EXPECT_FALSE(a.Overlaps({0, 10, 5, 5}));
}

TEST(Canvas, RootOverlayFillsScreenAtScale) {
    platform::testing::Harness h;
    struct Case {
        glm::ivec2 screen;
        float scale;
    };
    // Both screens have the same shape, so at 720 / 1080 the canvas still measures 1080 x 1920
    // units: 720 and 1280 divided by two thirds.
    for (Case c : {Case{{1080, 1920}, 1.0f}, Case{{720, 1280}, 720.0f / 1080.0f}}) {
        UiScreen::Set(c.screen);
        auto& obj = h.Make("Canvas");
        obj.AddComponent<Canvas>();
        auto* scaler = obj.AddComponent<CanvasScaler>();
        scaler->SetScaleFactor(c.screen.x / 1080.0f);
        // Applies scale and size at once, without stepping a frame.
        Canvas::ForceUpdateCanvases();
        auto& r = *RectOf(obj);
        EXPECT_NEAR(r.Rect().width, 1080, 1e-2);
        EXPECT_NEAR(r.Rect().height, 1920, 1e-2);
        auto corners = r.WorldCorners();
        ExpectVec(glm::vec2(corners[0]), {0, 0});
        // Corners are in pixels although the rect is in canvas units, as the scale sits on the
        // canvas's transform.
        ExpectVec(glm::vec2(corners[2]), glm::vec2(c.screen));
        EXPECT_NEAR(obj.GetComponent<Canvas>()->ScaleFactor(), c.scale, 1e-4);
        // Removed before the next pass, so that each screen size is tested with a single canvas.
        Object::DestroyImmediate(&obj);
    }
}

// A dialog with its own canvas is parked under a plain object between showings (a pool): there it
// is a root canvas and fills the screen, and once it is nested again its own layout is back.
TEST(Canvas, NestedCanvasParkedAtTheRootGetsItsLayoutBack) {
    platform::testing::Harness h;
    UiScreen::Set({540, 960});
    auto& rootObj = h.Make("Root");
    rootObj.AddComponent<Canvas>();
    // 540 x 960 pixels at half scale make a root canvas of 1080 x 1920 units.
    rootObj.AddComponent<CanvasScaler>()->SetScaleFactor(0.5f);
    // A plain object without a canvas, which is what turns the dialog into a root canvas while it
    // is parked here.
    auto& pool = h.Make("Pool");
    auto& dialog = rootObj.CreateChild("Dialog");
    auto& dr = UseRect(dialog);
    dr.SetAnchorMin({0, 0});
    dr.SetAnchorMax({1, 1});
    dr.SetSizeDelta({0, 0});
    dialog.AddComponent<Canvas>();
    auto& button = UseRect(dialog.CreateChild("Button"));
    button.SetAnchorMin({0.5f, 0});
    button.SetAnchorMax({0.5f, 0});
    button.SetSizeDelta({200, 100});
    button.SetAnchoredPosition({0, 150});
    Canvas::ForceUpdateCanvases();
    auto expectInPlace = [&](const char* when) {
        // Adds the phase to failure messages, as the same checks run after each showing.
        SCOPED_TRACE(when);
        ExpectVec(dr.AnchorMin(), {0, 0});
        ExpectVec(dr.AnchorMax(), {1, 1});
        auto corners = dr.WorldCorners();
        ExpectVec(glm::vec2(corners[0]), {0, 0});
        ExpectVec(glm::vec2(corners[2]), {540, 960});
        // 200 x 100 reference pixels, 150 above the bottom, centred: at half scale.
        auto b = button.WorldCorners();
        // The button's middle is at (540, 150) units, so it spans 440 to 640 and 100 to 200; half
        // of that is 220 to 320 and 50 to 100.
        ExpectVec(glm::vec2(b[0]), {220, 50});
        ExpectVec(glm::vec2(b[2]), {320, 100});
    };
    expectInPlace("first showing");
    for (bool keepWorld : {false, true}) {
        dialog.SetParent(&pool, false);
        dialog.SetActive(false);
        // Updating while parked matters: this is when the dialog is treated as a root canvas, and
        // its authored anchors must survive that.
        Canvas::ForceUpdateCanvases();
        EXPECT_TRUE(dialog.GetComponent<Canvas>()->IsRootCanvas());
        dialog.SetActive(true);
        dialog.SetParent(&rootObj, keepWorld);
        // Keeping the world pose carries the parked placement along, so the dialog is centred on
        // its parent by hand before the check.
        if (keepWorld) dr.SetLocalPosition(glm::vec3(0.0f));
        Canvas::ForceUpdateCanvases();
        expectInPlace(keepWorld ? "shown again, world pose kept" : "shown again");
    }
}

TEST(Canvas, ScalerModes) {
    // Needs no scene or canvas: ComputeScale works from the scaler's settings and the screen size
    // passed in.
    CanvasScaler s;
    s.SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    s.SetReferenceResolution({1080, 1920});
    EXPECT_NEAR(s.ComputeScale({540, 960}, 160), 0.5f, 1e-5);
    // At 1 the height alone decides: 960 / 1920 = 0.5, whereas the width would have given 1.
    s.SetMatchWidthOrHeight(1);
    EXPECT_NEAR(s.ComputeScale({1080, 960}, 160), 0.5f, 1e-5);
    // Expand: the whole reference fits any shape of screen; shrink: it covers the screen.
    s.SetReferenceResolution({1080, 1920});
    s.SetScreenMatchMode(CanvasScaler::ScreenMatchMode::Expand);
    // Expand takes the smaller ratio: 800 / 1080 is about 0.74 and 600 / 1920 is 0.3125. Shrink,
    // further down, takes the larger one for the same screen.
    EXPECT_NEAR(s.ComputeScale({800, 600}, 160), 600.0f / 1920.0f, 1e-5);
    EXPECT_NEAR(s.ComputeScale({540, 960}, 160), 0.5f, 1e-5);
    EXPECT_NEAR(s.ComputeScale({540, 2400}, 160), 0.5f, 1e-5);
    s.SetScreenMatchMode(CanvasScaler::ScreenMatchMode::Shrink);
    EXPECT_NEAR(s.ComputeScale({800, 600}, 160), 800.0f / 1080.0f, 1e-5);
    s.SetScreenMatchMode(CanvasScaler::ScreenMatchMode::MatchWidthOrHeight);
    s.SetReferenceResolution({0, 0});  // bad data falls back to 1, never 0 or NaN
    EXPECT_EQ(s.ComputeScale({1080, 1920}, 160), 1.0f);
    s.SetUiScaleMode(CanvasScaler::ScaleMode::ConstantPixelSize);
    // A zero factor would collapse the canvas, so it reads as 1 in this mode too.
    s.SetScaleFactor(0);
    EXPECT_EQ(s.ComputeScale({1080, 1920}, 160), 1.0f);
}

}  // namespace

namespace {

TEST(RectReparent, SubtreeKeepsItsAnchoringAcrossParentsAndInstantiation) {
    platform::testing::Harness h;
    // A template GUI: a full-stretch root with a child pinned 10 px inside its top-right corner.
    auto tmpl = SceneObject::CreateTemplate("Gui");
    auto& root = UseRect(*tmpl);
    root.SetAnchorMin({0, 0});
    root.SetAnchorMax({1, 1});
    root.SetSizeDelta({0, 0});
    auto& pin = UseRect(tmpl->CreateChild("Pin"));
    pin.SetAnchorMin({1, 1});
    pin.SetAnchorMax({1, 1});
    pin.SetSizeDelta({20, 20});
    pin.SetAnchoredPosition({-10, -10});

    auto& screen = h.Make("Screen");
    auto& sr = UseRect(screen);
    sr.SetSizeDelta({1080, 1920});
    // Moves the centre to (540, 960), which puts the lower-left corner at the world origin.
    sr.SetLocalPosition({540, 960, 0});

    SceneObject& gui = SceneObject::Instantiate(*tmpl, &sr);
    auto* p = RectOf(*gui.Find("Pin"));
    EXPECT_EQ(p->AnchoredPosition(), glm::vec2(-10, -10));
    // The stretched root fills the screen, so its top-right corner is (1080, 1920), and 10 px
    // inside that is (1070, 1910).
    ExpectVec(glm::vec2(p->Position()), {1070, 1910});

    // Moved under a smaller parent without keeping the world pose: same anchoring there.
    auto& box = h.Make("Box");
    auto& br = UseRect(box);
    br.SetSizeDelta({100, 100});
    gui.SetParent(&box, false);
    // The box is centred on the origin with its corner at (50, 50), so the same -10 offset lands
    // on (40, 40).
    ExpectVec(glm::vec2(p->Position()), {40, 40});
    ExpectVec(RectOf(gui)->AnchoredPosition(), {0, 0});
    // Keeping the world pose keeps the root where it was; the pin still hugs its corner.
    gui.SetParent(&screen, true);
    ExpectVec(p->AnchoredPosition(), {-10, -10});
}

}  // namespace
