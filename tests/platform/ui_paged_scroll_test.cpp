#include <gtest/gtest.h>

#include "platform/ui/event_system.h"
#include "platform/ui/paged_scroll_view.h"
#include "ui_test_util.h"

using namespace platform;
using namespace uitest;

namespace {

struct Paging : ::testing::Test {
    platform::testing::Harness h;
    PagedScrollView* view = nullptr;
    RectTransform* content = nullptr;
    std::vector<int> changes;
    void SetUp() override {
        auto& canvas = MakeCanvas(h);
        // A 400 x 300 viewport at (100, 100) that takes pointer hits, with three pages.
        auto& vp = MakeImage(canvas.Owner(), "Viewport", {100, 100}, {400, 300});
        content = &MakeRect(vp.Owner(), "Content", {0, 0}, {0, 0});
        for (int i = 0; i < 3; ++i)
            MakeRect(content->Owner(), "Page" + std::to_string(i), {0, 0}, {1, 1});
        view = vp.Owner().AddComponent<PagedScrollView>();
        view->SetContent(content);
        view->UpdateLayout();
        view->OnPageChanged().AddListener([this](int p) { changes.push_back(p); });
    }
    // Presses at (300, 250), inside the viewport, holds for a frame, moves in equal steps and
    // releases where the last step ended. The frame count sets the speed: -40 over 20 frames is 2
    // px a frame, over 1 frame it is 40.
    void Swipe(float dx, int frames) {
        auto& es = EventSystem::Current();
        es.InjectPointerDown(0, {300, 250});
        h.Step();
        for (int i = 1; i <= frames; ++i) {
            es.InjectPointerMove(0, {300 + dx * i / frames, 250});
            h.Step();
        }
        es.InjectPointerUp(0, {300 + dx, 250});
        h.Step();
    }
    void Settle() { h.Step(120); }
};

TEST_F(Paging, LayoutPlacesPagesSideBySide) {
    EXPECT_EQ(view->PageCount(), 3);
    auto* page2 = RectOf(content->Owner().Child(2));
    EXPECT_EQ(page2->SizeDelta(), glm::vec2(400, 300));
    // Two pages of 400 to the right of the viewport's left edge at 100: 100 + 2 * 400 = 900.
    EXPECT_EQ(glm::vec2(page2->WorldCorners()[0]), glm::vec2(900, 100));
    EXPECT_EQ(content->AnchoredPosition().x, 0);
}

TEST_F(Paging, SwipesTurnOnePageAndShortSlowOnesSnapBack) {
    Swipe(-200, 20);  // half a page, slowly
    // Read before settling: the page number changes on release, while the content is still on its
    // way.
    EXPECT_EQ(view->CurrentPage(), 1);
    Settle();
    EXPECT_FALSE(view->IsSettling());
    EXPECT_EQ(content->AnchoredPosition().x, -400);
    Swipe(-40, 20);  // a tenth of a page over a third of a second: stays
    Settle();
    EXPECT_EQ(view->CurrentPage(), 1);
    EXPECT_EQ(content->AnchoredPosition().x, -400);
    Swipe(-40, 1);  // the same distance flicked: turns
    Settle();
    EXPECT_EQ(view->CurrentPage(), 2);
    Swipe(-300, 10);  // past the last page: stays on it
    Settle();
    EXPECT_EQ(view->CurrentPage(), 2);
    EXPECT_EQ(changes, (std::vector<int>{1, 2}));
}

TEST_F(Paging, GoToPageClampsAndHorizontalOffIgnoresDrags) {
    view->GoToPage(7);
    EXPECT_EQ(view->CurrentPage(), 2);
    Settle();
    EXPECT_EQ(content->AnchoredPosition().x, -800);
    view->GoToPage(0, true);
    // No frame has run since the call, so passing true has to move the content at once.
    EXPECT_EQ(content->AnchoredPosition().x, 0);
    EXPECT_EQ(changes, (std::vector<int>{2, 0}));
    view->SetHorizontal(false);
    Swipe(-300, 10);
    Settle();
    EXPECT_EQ(view->CurrentPage(), 0);
    // Pages removed: the current page is kept within the ones left.
    view->GoToPage(2, true);
    content->Owner().Child(2).SetActive(false);
    content->Owner().Child(1).SetActive(false);
    view->UpdateLayout();
    EXPECT_EQ(view->CurrentPage(), 0);
    // Inactive pages take no width: one page of 400 is left.
    EXPECT_EQ(content->SizeDelta().x, 400);
}

// A view laid out while its screen waits inactive (a pooled dialog) still has all its pages, and
// only the page in view is drawn and hit; a page sliding in shows while it overlaps the view.
TEST_F(Paging, PagesAreLaidOutWhileInactiveAndOnlyThoseInViewShow) {
    view->Owner().SetActive(false);
    view->UpdateLayout();
    EXPECT_EQ(view->PageCount(), 3);
    view->Owner().SetActive(true);
    auto shown = [&] {
        std::vector<bool> out;
        for (int i = 0; i < 3; ++i) {
            auto* g = content->Owner().Child(i).GetComponent<CanvasGroup>();
            out.push_back(!g || (g->Alpha() == 1.0f && g->BlocksRaycasts()));
        }
        return out;
    };
    EXPECT_EQ(glm::vec2(RectOf(content->Owner().Child(1))->WorldCorners()[0]), glm::vec2(500, 100));
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
    auto& es = EventSystem::Current();
    es.InjectPointerDown(0, {300, 250});
    h.Step();
    es.InjectPointerMove(0, {200, 250});
    h.Step();
    EXPECT_EQ(shown(), (std::vector<bool>{true, true, false})) << "mid-swipe";
    es.InjectPointerMove(0, {100, 250});
    h.Step();
    es.InjectPointerUp(0, {100, 250});
    Settle();
    EXPECT_EQ(view->CurrentPage(), 1);
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
    view->GoToPage(2, true);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
}

}  // namespace
