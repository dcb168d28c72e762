#pragma once
// Pops a list of elements up one after another, each growing from a small scale to full size.

#include <vector>

#include "platform/async/task.h"
#include "platform/content/curve.h"
#include "platform/object/component.h"
#include "platform/object/transform.h"

namespace Vantor::Gui {

class GuiPopupTweener : public platform::Behaviour {
    PLATFORM_TYPE(GuiPopupTweener, platform::Behaviour, "Vantor.Gui.GuiPopupTweener")
public:
    GuiPopupTweener() = default;

    // Authored.
    float animationTime = 0.6f;
    float delayBetweenElements = 0.3f;
    float startScale = 0.3f;
    std::vector<platform::Ref<platform::Transform>> elements;
    platform::AnimationCurve animationCurve;

    // Not awaited by the caller.
    void StartOpenTween();
    void CancelTween();

private:
    platform::Task<> OpenSequence();
};

}  // namespace Vantor::Gui
