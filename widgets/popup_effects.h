#pragma once
// Scale pop-ins for authored GUI templates: a window's elements popping in with growing
// durations, and a transient label that pops in, holds, pops out and deactivates itself.

#include <vector>

#include "platform/loop/engine.h"
#include "platform/object/component.h"
#include "platform/object/delegate.h"
#include "platform/object/transform.h"

namespace Nimbrel::Common::Modules::UI {

class UIWindowPopupFx : public platform::Behaviour {
    PLATFORM_TYPE(UIWindowPopupFx, platform::Behaviour, "Nimbrel.Common.Modules.UI.UIWindowPopupFx")
public:
    UIWindowPopupFx() = default;

    float animationTime = 0.5f;
    float delayBetweenElements = 0.2f;
    float startScale = 0.3f;
    std::vector<platform::Ref<platform::Transform>> elements;
    // Raised once per animated element when its tween ends.
    platform::Multicast<void()> EffectEnded;

    void StartFx();
    // Ends every element's tween at once, at its final scale.
    void CancelFx();

private:
    float _time = 0;
};

class LabelPopupFx : public platform::Behaviour {
    PLATFORM_TYPE(LabelPopupFx, platform::Behaviour, "Nimbrel.Common.Modules.UI.LabelPopupFx")
public:
    LabelPopupFx() = default;

    float animationTime = 0.5f;
    float showDuration = 1.0f;
    float startScale = 0.3f;

    void OnEnabled() override;
    void OnDestroyed() override;

private:
    // Ends every run at once (the object is going).
    void CancelRun();
    void PopOut(platform::TimerId hold);
    // The pending holds of the runs under way, one per enabling.
    std::vector<platform::TimerId> _holds;
};

}  // namespace Nimbrel::Common::Modules::UI
