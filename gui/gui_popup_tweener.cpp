/*
 * Runs the staggered pop-up as a coroutine that hides the active elements at scale zero, then
 * starts one scale tween after another. Tweens overlap when the delay is shorter than the
 * animation: with 0.6 s and 0.3 s, three elements start at 0, 0.3 and 0.6 s and the last ends at
 * about 1.2 s.
 */
#include "gui/gui_popup_tweener.h"

#include "core/stream_extensions.h"
#include "platform/object/scene_object.h"
#include "platform/tween/tween.h"
#include "platform/types/time_span.h"

using namespace platform;

namespace Vantor::Gui {

void GuiPopupTweener::CancelTween() {
    for (auto& e : elements)
        if (Transform* t = e.Get()) Tweens::Kill(t->Owner(), true);
}

void GuiPopupTweener::StartOpenTween() { OpenSequence().Forget(); }

Task<> GuiPopupTweener::OpenSequence() {
    CancelTween();
    for (auto& e : elements)
        if (Transform* t = e.Get())
            if (t->Owner().ActiveInHierarchy()) t->SetLocalScale(glm::vec3(0.0f));
    // A copy: the list may change while the sequence waits.
    const auto list = elements;
    const float time = animationTime, delay = delayBetweenElements, start = startScale;
    const AnimationCurve curve = animationCurve;
    for (auto& e : list) {
        Transform* t = e.Get();
        // Tested again on each turn, since an element may have been destroyed or hidden during the
        // waits.
        if (!t || !t->Owner().ActiveInHierarchy()) continue;
        t->SetLocalScale(glm::vec3(start));
        TweenOptions options;
        if (curve.Length() > 0) options.curve = curve;
        options.target = Ref<Object>(&t->Owner());
        Ref<Transform> ref(t);
        options.onComplete = [ref] {
            // Lands on exactly full size, even if the authored curve ends elsewhere.
            if (Transform* x = ref.Get()) x->SetLocalScale(glm::vec3(1.0f));
        };
        Tweens::Scale(*t, 1.0f, time, options);
        co_await Nimbrel::Common::Extensions::TimeSpanExtension::GetAwaiter(
            TimeSpan::FromSeconds(delay));
    }
}

}  // namespace Vantor::Gui
