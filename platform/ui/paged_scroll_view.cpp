/*
 * Scrolls whole pages sideways by moving the content's anchored x; page i fills the viewport at x
 * = -i * width. The drag handlers run in the order begin, drag, end, and the end hands the chosen
 * page to GoToPage, which either jumps or sets settling_ so that OnLateFrame eases the content
 * there. Every change of x must be followed by ShowPagesInView, since page visibility is worked
 * out from world positions. UpdateLayout is left to the caller, who needs it again after pages or
 * the viewport's size change.
 */
#include "platform/ui/paged_scroll_view.h"

#include <algorithm>
#include <cmath>

#include "platform/loop/engine.h"
#include "platform/ui/canvas.h"

namespace platform {

namespace {
// A page switched off by itself is no page; one under an inactive view (a pooled screen that is
// laid out before it shows) still is.
std::vector<RectTransform*> Pages(const RectTransform& content) {
    std::vector<RectTransform*> out;
    for (auto& child : content.Owner().Children())
        if (child->ActiveSelf())
            if (auto* r = RectOf(*child)) out.push_back(r);
    return out;
}
double Now() { return Engine::Current() ? Engine::Current()->TimeValues().unscaledTime : 0.0; }
}  // namespace

int PagedScrollView::PageCount() const {
    RectTransform* c = content_.Get();
    return c ? static_cast<int>(Pages(*c).size()) : 0;
}

float PagedScrollView::PageWidth() const {
    auto* own = RectOf(*this);
    return own ? own->Rect().width : 0.0f;
}

void PagedScrollView::UpdateLayout() {
    RectTransform* c = content_.Get();
    auto* own = RectOf(*this);
    if (!c || !own) return;
    const glm::vec2 view = own->Rect().Size();
    auto pages = Pages(*c);
    // The content hangs from the viewport's left edge, its pages side by side from there.
    c->SetAnchorMin({0, 0.5f});
    c->SetAnchorMax({0, 0.5f});
    c->SetPivot({0, 0.5f});
    // Both anchors share one point, so the size delta is the full size: three pages in a view 800
    // wide give a content 2400 wide, with page 2 at x = 1600.
    c->SetSizeDelta({view.x * static_cast<float>(pages.size()), view.y});
    for (std::size_t i = 0; i < pages.size(); ++i) {
        pages[i]->SetAnchorMin({0, 0.5f});
        pages[i]->SetAnchorMax({0, 0.5f});
        pages[i]->SetPivot({0, 0.5f});
        pages[i]->SetSizeDelta(view);
        pages[i]->SetAnchoredPosition({view.x * static_cast<float>(i), 0});
    }
    int last = std::max(0, static_cast<int>(pages.size()) - 1);
    // SetPage rather than GoToPage, because the content is placed just below. With no pages, last
    // is 0.
    if (current_page_ > last) SetPage(last);
    settling_ = false;
    c->SetAnchoredPosition({TargetX(current_page_), 0});
    ShowPagesInView();
}

void PagedScrollView::ShowPagesInView() {
    RectTransform* c = content_.Get();
    auto* own = RectOf(*this);
    if (!c || !own) return;
    // There are no masks: a page wholly beside the viewport would show past its edges.
    auto span = [](const RectTransform& r) {
        // Taking the extremes of all four corners keeps the span right for a rotated or mirrored
        // rect.
        auto corners = r.WorldCorners();
        float lo = corners[0].x, hi = corners[0].x;
        for (auto& p : corners) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
        return glm::vec2(lo, hi);
    };
    const glm::vec2 view = span(*own);
    for (RectTransform* page : Pages(*c)) {
        const glm::vec2 s = span(*page);
        // The comparisons are strict, so neighbours that merely touch the viewport's edge, as they
        // do at rest, count as out of view.
        const bool inView = s.y > view.x && s.x < view.y;
        auto* group = page->Owner().GetComponent<CanvasGroup>();
        if (!group) {
            // A group is added the first time a page has to be hidden. Pages are hidden this way
            // and not deactivated, because Pages() skips inactive children and the page indexes
            // would shift.
            if (inView) continue;
            group = page->Owner().AddComponent<CanvasGroup>();
        }
        group->SetAlpha(inView ? 1.0f : 0.0f);
        group->SetBlocksRaycasts(inView);
        group->SetInteractable(inView);
    }
}

void PagedScrollView::SetPage(int page) {
    // Stores the page before raising the event, so a listener reading CurrentPage() gets the new
    // value; the content has not moved yet.
    if (page == current_page_) return;
    current_page_ = page;
    on_page_changed_.Invoke(page);
}

void PagedScrollView::GoToPage(int page, bool immediate) {
    int count = PageCount();
    // The inner max keeps the upper bound from falling below the lower one when there are no
    // pages, which std::clamp does not allow.
    page = std::clamp(page, 0, std::max(0, count - 1));
    SetPage(page);
    RectTransform* c = content_.Get();
    if (!c) return;
    if (immediate) {
        settling_ = false;
        c->SetAnchoredPosition({TargetX(page), c->AnchoredPosition().y});
        ShowPagesInView();
    } else {
        // Set even when the page is unchanged: this is what brings the content back after a drag
        // too short to turn the page.
        settling_ = true;
    }
}

bool PagedScrollView::LocalPointer(glm::vec2 screen, const PointerEventData& data,
                                   glm::vec2& out) const {
    // Measured in the viewport's space, which stays still while the content moves under the
    // pointer.
    auto* own = RectOf(*this);
    return own && RectTransform::ScreenPointToLocalPointInRectangle(*own, screen,
                                                                    data.pressEventCamera, out);
}

void PagedScrollView::OnInitializePotentialDrag(PointerEventData&) { settling_ = false; }

void PagedScrollView::OnBeginDrag(PointerEventData& data) {
    RectTransform* c = content_.Get();
    if (data.button != InputButton::Left || !horizontal_ || !c || !IsActiveAndEnabled()) return;
    // From the press, so that the distance before the drag threshold counts too.
    if (!LocalPointer(data.pressPosition, data, drag_start_pointer_)) return;
    drag_start_x_ = c->AnchoredPosition().x;
    drag_start_time_ = Now();
    dragging_ = true;
    settling_ = false;
}

void PagedScrollView::OnDrag(PointerEventData& data) {
    RectTransform* c = content_.Get();
    if (!dragging_ || data.button != InputButton::Left || !horizontal_ || !c) return;
    glm::vec2 p;
    if (!LocalPointer(data.position, data, p)) return;
    // Past the first and last pages the content follows at half the finger's distance.
    float x = drag_start_x_ + (p.x - drag_start_pointer_.x);
    // With three pages 800 wide, x runs from -1600 to 0; a pull to 100 shows as 50, and one to
    // -1700 as -1650.
    float lo = TargetX(std::max(0, PageCount() - 1)), hi = 0;
    if (x > hi) x = hi + (x - hi) * 0.5f;
    if (x < lo) x = lo + (x - lo) * 0.5f;
    c->SetAnchoredPosition({x, c->AnchoredPosition().y});
    ShowPagesInView();
}

void PagedScrollView::OnEndDrag(PointerEventData& data) {
    if (!dragging_ || data.button != InputButton::Left) return;
    dragging_ = false;
    RectTransform* c = content_.Get();
    float width = PageWidth();
    if (!c || width <= 0) return;
    float moved = c->AnchoredPosition().x - drag_start_x_;
    // The 1 ms floor avoids a division by zero when press and release share a timestamp.
    double seconds = std::max(1e-3, Now() - drag_start_time_);
    float speed = static_cast<float>(std::fabs(moved) / seconds);
    int page = current_page_;
    // At width 800 and fraction 0.2 a drag of 160 turns the page; one of 100 does so only if
    // quick, as in 0.05 s (2000 per second against the default 1500). Moving left, a negative
    // distance, leads to the next page.
    if (std::fabs(moved) >= turn_fraction_ * width ||
        (speed >= flick_speed_ && std::fabs(moved) > 0))
        page += moved < 0 ? 1 : -1;
    GoToPage(page);
}

void PagedScrollView::OnWake() { Owner().UseTransform<RectTransform>(); }

void PagedScrollView::OnEnabled() {
    // A drag left unfinished by disabling would keep dragging_ set, and OnLateFrame would not
    // settle.
    dragging_ = false;
    ShowPagesInView();
}

void PagedScrollView::OnLateFrame() {
    RectTransform* c = content_.Get();
    if (!settling_ || dragging_ || !c) return;
    float target = TargetX(current_page_);
    float x = c->AnchoredPosition().x;
    double dt = Engine::Current() ? Engine::Current()->TimeValues().unscaledDeltaTime : 1.0 / 60.0;
    // Frame-rate independent exponential approach.
    float keep =
        static_cast<float>(std::pow(1.0 - std::clamp(snap_sharpness_, 0.0f, 1.0f), dt * 60.0));
    // At sharpness 0.2 a 60 Hz frame keeps 0.8 of the distance and a 30 Hz frame 0.64, which is
    // two steps of 0.8.
    x = target + (x - target) * keep;
    // The approach never quite arrives by itself, so the last half unit is closed in one step.
    if (std::fabs(x - target) < 0.5f) {
        x = target;
        settling_ = false;
    }
    c->SetAnchoredPosition({x, c->AnchoredPosition().y});
    ShowPagesInView();
}

}  // namespace platform
