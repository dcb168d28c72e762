/*
 * Converts the device's safe area from pixels into anchor fractions of the screen, through one
 * shared helper. SafeArea finds its panel on waking, then applies the area once from a routine, so
 * later changes of the area do not reach it. SafeAreaFitter polls each frame, can leave either
 * axis at full screen extent, and remembers the last area it applied to avoid needless writes.
 */
#include "widgets/safe_area.h"

#include "platform/content/fields.h"
#include "platform/device/application.h"
#include "platform/device/screen.h"
#include "platform/log/log.h"
#include "platform/object/scene_object.h"
#include "platform/routines/routine.h"

namespace Nimbrel::Common::Modules::UI {

bool SetAnchorsFromArea(platform::RectTransform& rect, const platform::UiRectF& area) {
    float w = static_cast<float>(platform::Screen::Width());
    float h = static_cast<float>(platform::Screen::Height());
    // Before the screen is known there is nothing to fit to (and nothing to divide by).
    if (w <= 0 || h <= 0) return false;
    // On a 1000 x 2000 screen an area at (0, 100) sized 1000 x 1800 gives anchors from (0, 0.05)
    // to (1, 0.95).
    rect.SetAnchorMin({area.x / w, area.y / h});
    rect.SetAnchorMax({(area.x + area.width) / w, (area.y + area.height) / h});
    return true;
}

void SafeArea::OnWake() {
    panel = platform::Ref<platform::RectTransform>(
        dynamic_cast<platform::RectTransform*>(&GetTransform()));
    if (panel.IsAlive()) return;
    platform::Log::Error(
        "SafeArea cannot be applied: no RectTransform was found on " + ObjectName(), &Owner());
    // Removes the whole object, not just this component.
    platform::Object::Destroy(&Owner());
}

void SafeArea::OnFirstFrame() {
    if (panel.IsAlive()) StartRoutine(ApplyAtEndOfFrame());
}

platform::Routine SafeArea::ApplyAtEndOfFrame() {
    // The area is read after the wait, and the panel is resolved again because it may have been
    // destroyed meanwhile.
    co_yield platform::WaitForEndOfFrame{};
    safeAreaRect = platform::Screen::SafeArea();
    if (platform::RectTransform* p = panel.Get()) SetAnchorsFromArea(*p, safeAreaRect);
}

}  // namespace Nimbrel::Common::Modules::UI

PLATFORM_ENUM(TargetPlatforms, "TargetPlatforms", {TargetPlatforms::All, "All"},
              {TargetPlatforms::Android, "Android"}, {TargetPlatforms::IOS, "IOS"})

void SafeAreaFitter::OnFrame() {
    // Looked up again whenever the Ref is dead, so a preset rectangle is kept while it lives.
    if (!rectTransform.IsAlive())
        rectTransform = platform::Ref<platform::RectTransform>(
            dynamic_cast<platform::RectTransform*>(&GetTransform()));
    platform::RectTransform* rect = rectTransform.Get();
    if (!rect) {
        // The flag limits the error to one per fitter; without it the log would get one every
        // frame.
        if (!_reportedMissingRect)
            platform::Log::Error("SafeAreaFitter on " + ObjectName() +
                                     " has no RectTransform to fit; it does nothing",
                                 &Owner());
        _reportedMissingRect = true;
        return;
    }
    // Off the device (desktop and headless runs) the fitter acts as it does on Android.
    if (platforms == TargetPlatforms::IOS) return;
    platform::UiRectF area = platform::Screen::SafeArea();
    // An axis that is not fitted takes the full screen extent, which becomes anchors 0 and 1 on
    // that axis.
    if (!fitHorizontaly) {
        area.x = 0;
        area.width = static_cast<float>(platform::Screen::Width());
    }
    if (!fitVerticaly) {
        area.y = 0;
        area.height = static_cast<float>(platform::Screen::Height());
    }
    auto same = [](const platform::UiRectF& a, const platform::UiRectF& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    };
    // Both must match to skip: if the rectangle itself differs from the area, the anchors are
    // written again even though the area has not changed.
    if (same(area, lastSafeArea) && same(rect->Rect(), area)) return;
    lastSafeArea = area;
    Nimbrel::Common::Modules::UI::SetAnchorsFromArea(*rect, area);
}

PLATFORM_FIELDS(SafeAreaFitter, f) {
    f.Field("platforms", &SafeAreaFitter::platforms);
    f.Field("fitHorizontaly", &SafeAreaFitter::fitHorizontaly);
    f.Field("fitVerticaly", &SafeAreaFitter::fitVerticaly);
}
