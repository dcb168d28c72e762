/*
 * Builds small canvas trees in a test harness and checks two readings of them: the back-to-front
 * draw list from BuildUiDrawList, and the hits that EventSystem finds at a point. Both follow
 * sorting order first and hierarchy order second, but they read opposite ways: the topmost canvas
 * is last in the draw list and first among the hits. The draw tests compare instance ids, so order
 * and absence are checked together. The hit tests compare object names, or ask whether a pointer
 * is over the UI right after input is injected.
 */
#include <gtest/gtest.h>

#include "platform/ui/draw_list.h"
#include "platform/ui/event_system.h"
#include "ui_test_util.h"

using namespace platform;
using namespace uitest;

namespace {

// Reduces one canvas batch to its graphic ids, so a single comparison catches a wrong order, a
// missing item and an extra one.
std::vector<std::uint64_t> Ids(const UiDrawCanvas& c) {
    std::vector<std::uint64_t> out;
    for (auto& i : c.items) out.push_back(i.graphicId);
    return out;
}

TEST(UiDrawList, CanvasesBackToFrontGraphicsInHierarchyOrder) {
    platform::testing::Harness h;
    auto& top = MakeCanvas(h, "Top", 10);
    auto& bottom = MakeCanvas(h, "Bottom", 0);
    auto& a = MakeImage(top.Owner(), "A", {0, 0}, {100, 100});
    // B is a child of A, which pins the depth-first order: B must come straight after A and before
    // A's sibling C.
    auto& b = MakeImage(a.Owner(), "B", {10, 10}, {10, 10});
    auto& c = MakeImage(top.Owner(), "C", {200, 0}, {50, 50});
    auto& d = MakeImage(bottom.Owner(), "D", {0, 0}, {10, 10});
    // A nested canvas that overrides sorting draws as its own batch; one that does not, inside
    // its parent's batch at its place.
    auto& nested = MakeRect(top.Owner(), "Nested", {0, 0}, {10, 10});
    auto* nc = nested.Owner().AddComponent<Canvas>();
    nc->SetOverrideSorting(true);
    // Order 5 lies between Bottom's 0 and Top's 10, so this batch must land in the middle although
    // its object sits under Top.
    nc->SetSortingOrder(5);
    auto& e = *nested.Owner().AddComponent<Image>();
    auto& plain = MakeRect(top.Owner(), "Plain", {0, 0}, {10, 10});
    // Without override sorting this canvas gets no batch: F is expected last in Top's items, and
    // the canvas count stays at three.
    plain.Owner().AddComponent<Canvas>();
    auto& f = MakeImage(plain.Owner(), "F", {0, 0}, {10, 10});
    // Disabled graphics, inactive objects and disabled canvases draw nothing.
    MakeImage(top.Owner(), "Off", {0, 0}, {1, 1}).SetEnabled(false);
    MakeImage(top.Owner(), "Hidden", {0, 0}, {1, 1}).Owner().SetActive(false);
    auto& gone = MakeRect(top.Owner(), "Gone", {0, 0}, {1, 1});
    // G itself is enabled and active; it must vanish only because the canvas above it is disabled.
    gone.Owner().AddComponent<Canvas>()->SetEnabled(false);
    MakeImage(gone.Owner(), "G", {0, 0}, {1, 1});

    auto list = BuildUiDrawList();
    // An ASSERT, because the lines below index three canvases and would read past the end of a
    // shorter list.
    ASSERT_EQ(list.canvases.size(), 3u);
    EXPECT_EQ(list.canvases[0].canvasId, bottom.InstanceId());
    EXPECT_EQ(list.canvases[1].canvasId, nc->InstanceId());
    EXPECT_EQ(list.canvases[2].canvasId, top.InstanceId());
    EXPECT_EQ(Ids(list.canvases[0]), (std::vector<std::uint64_t>{d.InstanceId()}));
    EXPECT_EQ(Ids(list.canvases[1]), (std::vector<std::uint64_t>{e.InstanceId()}));
    EXPECT_EQ(Ids(list.canvases[2]), (std::vector<std::uint64_t>{a.InstanceId(), b.InstanceId(),
                                                                 c.InstanceId(), f.InstanceId()}));
    EXPECT_EQ(list.screenSize, glm::ivec2(1080, 1920));
    // Item 1 is B: placed at (10, 10) inside A at the origin and 10 wide and high, so it spans 10
    // to 20 on both axes. Corner 1 pairs the smallest x with the largest y.
    const auto& item = list.canvases[2].items[1];
    EXPECT_EQ(item.min, glm::vec2(10, 10));
    EXPECT_EQ(item.max, glm::vec2(20, 20));
    EXPECT_EQ(item.corners[1], glm::vec2(10, 20));
}

// Follows one scaled canvas into its draw items. Group alphas multiply down the tree, sizes and
// font size are multiplied by the canvas scale, and a graphic whose alpha ends at zero is left
// out.
TEST(UiDrawList, ItemsCarryColourGroupAlphaSpriteTextAndMaterial) {
    platform::testing::Harness h;
    UiScreen::Set({540, 960});
    auto& canvas = MakeCanvas(h);
    // Set again after MakeCanvas, so the test works at this size whatever size the helper leaves
    // behind.
    UiScreen::Set({540, 960});
    canvas.Owner().AddComponent<CanvasScaler>()->SetScaleFactor(0.5f);
    // No harness step runs in this test, so the canvas update is run by hand before anything is
    // measured.
    Canvas::ForceUpdateCanvases();

    auto& panel = MakeRect(canvas.Owner(), "Panel", {0, 0}, {1080, 1920});
    panel.Owner().AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    auto& inner = MakeRect(panel.Owner(), "Inner", {0, 0}, {100, 100});
    // Second group on the path to the image: its colour alpha 0.8 becomes 0.8 * 0.5 * 0.5 = 0.2.
    inner.Owner().AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    auto& img = *inner.Owner().AddComponent<Image>();
    img.SetColor({1, 0, 0, 0.8f});
    img.SetSprite(Sprite::FromFile("ui/coin.png", {64, 64}));
    auto& solid = MakeImage(panel.Owner(), "Solid", {0, 0}, {10, 10});
    // A solid sprite reaches the draw item as plain colour: the item has no sprite, and its green
    // carries the panel's alpha of 0.5.
    solid.SetSprite(Sprite::Solid({0, 1, 0, 1}));
    auto& text =
        *MakeRect(panel.Owner(), "Label", {100, 200}, {300, 50}).Owner().AddComponent<Text>();
    // The bold tags go, but "<3" is no tag and has to survive as text.
    text.SetText("<b>Hi</b> <3");
    text.SetFontSize(40);
    text.SetAlignment(TextAnchor::MiddleCenter);
    // A group that ignores its parents starts the product afresh.
    auto& own = MakeRect(panel.Owner(), "Own", {0, 0}, {10, 10});
    own.Owner().AddComponent<CanvasGroup>()->SetIgnoreParentGroups(true);
    auto& ownImg = *own.Owner().AddComponent<Image>();
    auto& invisible = MakeImage(panel.Owner(), "Invisible", {0, 0}, {10, 10});
    // Zero alpha drops the item altogether, which is why five graphics give four items.
    invisible.SetColor({1, 1, 1, 0});

    auto list = BuildUiDrawList();
    ASSERT_EQ(list.canvases.size(), 1u);
    const auto& items = list.canvases[0].items;
    ASSERT_EQ(items.size(), 4u);
    EXPECT_FLOAT_EQ(items[0].color.a, 0.8f * 0.25f);
    ASSERT_TRUE(items[0].sprite);
    EXPECT_EQ(items[0].sprite->texturePath, "ui/coin.png");
    EXPECT_EQ(items[0].max, glm::vec2(50, 50));  // canvas scale 0.5
    EXPECT_EQ(items[1].sprite, nullptr);
    EXPECT_EQ(items[1].color, glm::vec4(0, 1, 0, 0.5f));
    EXPECT_EQ(items[2].kind, UiDrawItem::Kind::Text);
    EXPECT_EQ(items[2].text, "Hi <3");
    // Font size 40 times the canvas scale 0.5.
    EXPECT_FLOAT_EQ(items[2].fontSize, 20.0f);
    EXPECT_EQ(items[2].alignment, TextAnchor::MiddleCenter);
    EXPECT_EQ(items[3].graphicId, ownImg.InstanceId());
    // Own sits under the panel's 0.5 group, yet stays at 1 because its group ignores the parents.
    EXPECT_FLOAT_EQ(items[3].color.a, 1.0f);
    EXPECT_EQ(items[3].material, nullptr);
}

// Canvases are found without walking the scenes, so the rules a walk gave for free are checked
// here: equal orders in hierarchy order (scenes in loading order), groups above a root canvas,
// a disabled canvas hiding the override canvases below it, and enabling, disabling and
// destroying between frames.
TEST(UiDrawList, CanvasesFollowTheHierarchyAndTheirEnablingAcrossFrames) {
    platform::testing::Harness h;
    // Builds a new list on each call, so an expectation sees changes made just before it, even
    // with no step in between.
    auto canvasIds = [] {
        std::vector<std::uint64_t> out;
        for (auto& c : BuildUiDrawList().canvases) out.push_back(c.canvasId);
        return out;
    };
    // Made in an order unlike the hierarchy's, all at order 0.
    auto& holder = h.Make("Holder");
    // This group sits on an object without a canvas, above the root canvas First. Its 0.5 must
    // still reach Img.
    holder.AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    auto& later = MakeCanvas(h, "Later");
    auto& first = *MakeRect(holder, "First", {0, 0}, {10, 10}).Owner().AddComponent<Canvas>();
    auto& img = MakeImage(first.Owner(), "Img", {0, 0}, {10, 10});
    auto& inner = MakeRect(later.Owner(), "Inner", {0, 0}, {10, 10});
    auto& mid = *MakeRect(inner.Owner(), "Mid", {0, 0}, {10, 10}).Owner().AddComponent<Canvas>();
    // Mid overrides sorting but keeps the same order as Later, so only its deeper place in the
    // tree puts it after Later.
    mid.SetOverrideSorting(true);
    // Holder was made first, so without this move First would be expected ahead of Later and Mid.
    later.Owner().SetSiblingIndex(0);  // now before Holder
    EXPECT_EQ(canvasIds(), (std::vector<std::uint64_t>{later.InstanceId(), mid.InstanceId(),
                                                       first.InstanceId()}));
    auto list = BuildUiDrawList();
    ASSERT_EQ(list.canvases[2].items.size(), 1u);
    EXPECT_EQ(list.canvases[2].items[0].graphicId, img.InstanceId());
    EXPECT_FLOAT_EQ(list.canvases[2].items[0].color.a, 0.5f);

    // A canvas of a scene loaded later goes after those of the first scene at the same order.
    Canvas* other = nullptr;
    // The callback fills the scene and hands its canvas out through the captured pointer. The
    // first scene stays loaded: its three canvases are still expected afterwards.
    h.engine().LoadScene(
        "Other",
        [&](Scene& s) {
            auto& o = s.CreateObject("OtherCanvas");
            other = o.AddComponent<Canvas>();
        },
        false);
    // Stops the test before the pointer is used if the callback has not run by now.
    ASSERT_NE(other, nullptr);
    h.Step();
    EXPECT_EQ(canvasIds(), (std::vector<std::uint64_t>{later.InstanceId(), mid.InstanceId(),
                                                       first.InstanceId(), other->InstanceId()}));

    // Disabling the canvas above hides the override canvas below it, too.
    later.SetEnabled(false);
    EXPECT_EQ(canvasIds(), (std::vector<std::uint64_t>{first.InstanceId(), other->InstanceId()}));
    later.SetEnabled(true);
    // Deactivating a plain ancestor hides the canvas below it just as disabling the canvas would.
    holder.SetActive(false);
    EXPECT_EQ(canvasIds(), (std::vector<std::uint64_t>{later.InstanceId(), mid.InstanceId(),
                                                       other->InstanceId()}));
    holder.SetActive(true);
    // Destroys Later's object and with it Mid below. Neither reference may be used from here on,
    // so the last check reads only First and Other.
    Object::Destroy(&later.Owner());
    h.Step();
    EXPECT_EQ(canvasIds(), (std::vector<std::uint64_t>{first.InstanceId(), other->InstanceId()}));
}

// Known tags are stripped with or without a value, as in "<color=#ff0000>". The "<b" in "a<b"
// starts like a known tag but has no closing bracket, so it stays.
TEST(UiText, RichTextStripsOnlyKnownTags) {
    EXPECT_EQ(Text::StripRichText("<color=#ff0000>Red</color> <size=20>big</size> a<b"),
              "Red big a<b");
    EXPECT_EQ(Text::StripRichText("<i>x</i><unknown>"), "x<unknown>");
    Text t;
    t.SetText("<b>x</b>");
    // With rich text off the tags count as ordinary characters and are shown.
    t.SetSupportRichText(false);
    EXPECT_EQ(t.DisplayText(), "<b>x</b>");
}

// Changes one setting at a time and watches which object becomes the topmost hit at the same
// point, so each expectation builds on the state left by the lines above it.
TEST(UiHitTest, SortingOrderThenChildOrderHonouringGroupsAndTargets) {
    platform::testing::Harness h;
    auto& low = MakeCanvas(h, "Low", 0);
    auto& high = MakeCanvas(h, "High", 5);
    auto& under = MakeImage(low.Owner(), "Under", {0, 0}, {100, 100});
    auto& first = MakeImage(high.Owner(), "First", {0, 0}, {100, 100});
    auto& second = MakeImage(high.Owner(), "Second", {50, 50}, {100, 100});
    auto& es = EventSystem::Current();

    // Names the topmost hit, which is the first in the result, or gives "none" when the point hits
    // nothing.
    auto top = [&](glm::vec2 p) {
        auto hits = es.RaycastAll(p);
        return hits.empty() ? std::string("none") : hits.front().gameObject->Name();
    };
    // The point (75, 75) lies inside all three images: Under and First span 0 to 100, Second spans
    // 50 to 150.
    EXPECT_EQ(top({75, 75}), "Second");  // later sibling above
    EXPECT_EQ(top({25, 25}), "First");
    // All overlapping graphics are returned, across both canvases, not just the topmost one.
    EXPECT_EQ(es.RaycastAll({75, 75}).size(), 3u);
    EXPECT_EQ(top({500, 500}), "none");

    second.SetRaycastTarget(false);
    EXPECT_EQ(top({75, 75}), "First");
    auto* group = first.Owner().AddComponent<CanvasGroup>();
    // With First no longer blocking and Second no target, the hit falls through to the lower
    // canvas.
    group->SetBlocksRaycasts(false);
    EXPECT_EQ(top({75, 75}), "Under");
    group->SetBlocksRaycasts(true);
    group->SetAlpha(0);  // invisible but still hit, like the fader while it blocks
    EXPECT_EQ(top({75, 75}), "First");

    // Raising the low canvas's order puts it on top; without a receiver it takes no hits.
    low.SetSortingOrder(10);
    EXPECT_EQ(top({75, 75}), "Under");
    // Under still has the highest order, 10, but a canvas whose raycaster is disabled reports no
    // hits.
    low.Owner().GetComponent<GraphicRaycaster>()->SetEnabled(false);
    EXPECT_EQ(top({75, 75}), "First");
    (void)under;

    // A nested override canvas needs its own receiver.
    auto& dialog = MakeRect(high.Owner(), "Dialog", {0, 0}, {100, 100});
    auto* dc = dialog.Owner().AddComponent<Canvas>();
    dc->SetOverrideSorting(true);
    // Order 7 beats High's 5, so Dialog wins at (10, 10) once it has a raycaster. Until then
    // High's raycaster does not answer for it, and First is hit.
    dc->SetSortingOrder(7);
    dialog.Owner().AddComponent<Image>();
    EXPECT_EQ(top({10, 10}), "First");
    dialog.Owner().AddComponent<GraphicRaycaster>();
    EXPECT_EQ(top({10, 10}), "Dialog");
}

TEST(UiHitTest, PointerOverUi) {
    platform::testing::Harness h;
    auto& canvas = MakeCanvas(h);
    MakeImage(canvas.Owner(), "Button", {0, 0}, {100, 100});
    auto& es = EventSystem::Current();
    EXPECT_FALSE(es.IsPointerOverGameObject(0));
    // Injected positions count at once: the checks below run before any step has dispatched the
    // events.
    es.InjectPointerDown(0, {50, 50});
    es.InjectPointerDown(1, {500, 500});
    EXPECT_TRUE(es.IsPointerOverGameObject(0));
    EXPECT_FALSE(es.IsPointerOverGameObject(1));
    // Without an id the answer is true here although pointer 1 is off the UI; pointer 0 over the
    // button is enough.
    EXPECT_TRUE(es.IsPointerOverGameObject());
    h.Step();
    es.InjectPointerMove(0, {300, 300});
    EXPECT_FALSE(es.IsPointerOverGameObject(0));
    es.InjectPointerUp(0, {300, 300});
    es.InjectPointerUp(1, {500, 500});
    EXPECT_FALSE(es.IsPointerOverGameObject());
    // Dispatches the two releases before the harness goes out of scope.
    h.Step();
}

}  // namespace
