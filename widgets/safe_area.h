#pragma once
// Keeps GUI panels inside the screen's safe area by turning the area into the anchors of a
// full-screen rectangle: SafeArea once at the end of its first frame, SafeAreaFitter every frame.

#include "platform/object/component.h"
#include "platform/ui/rect_transform.h"

namespace Nimbrel::Common::Modules::UI {

class SafeArea : public platform::Behaviour {
    PLATFORM_TYPE(SafeArea, platform::Behaviour, "Nimbrel.Common.Modules.UI.SafeArea")
public:
    SafeArea() = default;

    platform::Ref<platform::RectTransform> panel;
    platform::UiRectF safeAreaRect;

    void OnWake() override;
    void OnFirstFrame() override;

private:
    platform::Routine ApplyAtEndOfFrame();
};

// Anchors of `rect` from a screen-pixel area; offsets stay. A zero screen size changes nothing.
bool SetAnchorsFromArea(platform::RectTransform& rect, const platform::UiRectF& area);

}  // namespace Nimbrel::Common::Modules::UI

enum class TargetPlatforms { All = 0, Android = 1, IOS = 2 };

class SafeAreaFitter : public platform::Behaviour {
    PLATFORM_TYPE(SafeAreaFitter, platform::Behaviour, "SafeAreaFitter")
public:
    SafeAreaFitter() = default;

    platform::Ref<platform::RectTransform> rectTransform;
    platform::UiRectF lastSafeArea;
    TargetPlatforms platforms = TargetPlatforms::All;
    bool fitHorizontaly = true;
    bool fitVerticaly = true;

    void OnFrame() override;

private:
    bool _reportedMissingRect = false;
};
