#pragma once
// A horizontal scroll view that snaps to whole pages. Its own rect is the viewport; the pages
// are the active children of the content rect, each sized to the viewport and laid side by side.
// A drag moves the content; on release it settles on the next or previous page when the drag
// went far enough (or flicked fast enough), else back on the page it started from. Pages that lie
// wholly beside the viewport are hidden, since nothing clips the UI.

#include "platform/object/component.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_behaviour.h"

namespace platform {

class PagedScrollView : public UIBehaviour,
                        public IInitializePotentialDragHandler,
                        public IBeginDragHandler,
                        public IDragHandler,
                        public IEndDragHandler {
    PLATFORM_TYPE(PagedScrollView, UIBehaviour, "Platform.UI.PagedScrollView")
public:
    PagedScrollView() = default;

    RectTransform* Content() const { return content_.Get(); }
    void SetContent(RectTransform* r) { content_ = Ref<RectTransform>(r); }
    // While off, drags do nothing (a single page cannot be swiped).
    bool Horizontal() const { return horizontal_; }
    void SetHorizontal(bool v) { horizontal_ = v; }
    // Fraction of the page width a drag must cover to turn the page.
    float PageTurnFraction() const { return turn_fraction_; }
    void SetPageTurnFraction(float f) { turn_fraction_ = f; }
    // Speed (pixels per second) past which a shorter swipe still turns the page.
    float FlickSpeed() const { return flick_speed_; }
    void SetFlickSpeed(float v) { flick_speed_ = v; }
    // Settling: the fraction of the remaining distance covered per 1/60 s.
    float SnapSharpness() const { return snap_sharpness_; }
    void SetSnapSharpness(float v) { snap_sharpness_ = v; }

    int PageCount() const;
    // The page shown, or being settled on.
    int CurrentPage() const { return current_page_; }
    // Raised with the new page whenever the current page changes.
    UiEvent<int>& OnPageChanged() { return on_page_changed_; }
    // Settles on the page (clamped to the pages there are); `immediate` jumps there.
    void GoToPage(int page, bool immediate = false);
    // Sizes and places the pages and the content for the viewport and the current page.
    void UpdateLayout();
    // Pages wholly beside the viewport are neither drawn nor hit (through a canvas group each).
    void ShowPagesInView();
    bool IsSettling() const { return settling_; }
    bool IsDragging() const { return dragging_; }

    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;

    void OnWake() override;
    void OnEnabled() override;
    void OnLateFrame() override;

private:
    float PageWidth() const;
    float TargetX(int page) const { return -page * PageWidth(); }
    bool LocalPointer(glm::vec2 screen, const PointerEventData& data, glm::vec2& out) const;
    void SetPage(int page);

    Ref<RectTransform> content_;
    bool horizontal_ = true;
    float turn_fraction_ = 0.2f;
    float flick_speed_ = 1500.0f;
    float snap_sharpness_ = 0.2f;
    int current_page_ = 0;
    bool settling_ = false;
    bool dragging_ = false;
    glm::vec2 drag_start_pointer_{0, 0};
    float drag_start_x_ = 0;
    double drag_start_time_ = 0;
    UiEvent<int> on_page_changed_;
};

}  // namespace platform
