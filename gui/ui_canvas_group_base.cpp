#include "gui/ui_canvas_group_base.h"

#include <algorithm>
#include <cmath>

#include "core/vantor_log.h"
#include "platform/loop/time.h"
#include "platform/object/scene_object.h"
#include "platform/ui/rect_transform.h"

using namespace platform;

namespace Vantor::UI {

float UICanvasGroupBase::Alpha() const { return m_CanvasGroup ? m_CanvasGroup->Alpha() : 0.0f; }
void UICanvasGroupBase::SetAlpha(float a) {
    if (platform::CanvasGroup* g = m_CanvasGroup.Get()) g->SetAlpha(a);
}

RectTransform* UICanvasGroupBase::CachedRect() {
    if (!rect_ && OwnerPtr()) rect_ = Ref<RectTransform>(RectOf(Owner()));
    return rect_.Get();
}

// The comparison is strict, so a GUI resting exactly at m_HideAlpha counts as hidden: with 0.2, a
// partial hide sets 0.2, and 0.2 > 0.2 is false.
bool UICanvasGroupBase::Visible() const { return Owner().ActiveSelf() && Alpha() > m_HideAlpha; }

// Judged by alpha alone: a fade still waiting out its delay at alpha 1 is not in transition, but a
// group resting between the two limits is.
bool UICanvasGroupBase::InTransition() const {
    return Owner().ActiveSelf() && Alpha() > m_HideAlpha && Alpha() < 1.0f;
}

void UICanvasGroupBase::SetVisible(bool visible, bool affectBlocking, bool hideCompletely) {
    SetAlpha(visible ? 1.0f : (hideCompletely ? 0.0f : m_HideAlpha));
    if (affectBlocking)
        if (platform::CanvasGroup* g = m_CanvasGroup.Get()) g->SetBlocksRaycasts(visible);
}

RoutineHandle UICanvasGroupBase::CrossFadeAlpha(float to, float speed, float delay,
                                                std::function<void()> finished) {
    return CrossFadeAlpha(to, speed, delay, TransitionType::MoveTowards, std::move(finished));
}

RoutineHandle UICanvasGroupBase::CrossFadeAlpha(float to, float speed, float delay,
                                                TransitionType transitionType,
                                                std::function<void()> finished) {
    // One animation routine per GUI: a new fade ends whatever else runs on this component.
    StopAllRoutines();
    // A fade that was stopped early never reaches its finished call, so callers cannot count on
    // the callback.
    return StartRoutine(CrossFade(to, speed, delay, transitionType, std::move(finished)));
}

Routine UICanvasGroupBase::CrossFade(float to, float speed, float delay, TransitionType type,
                                     std::function<void()> finished) {
    co_yield WaitForSeconds{delay};
    for (;;) {
        float alpha = Alpha();
        // Lerp covers only a fraction of the gap each frame, so this tolerance is what ends it: at
        // step 0.1 a fade from 0 to 1 needs 44 frames to get within 0.01.
        if (std::fabs(alpha - to) <= 0.01f) {
            SetAlpha(to);
            // Called after the target is written, so the callback sees the final alpha.
            if (finished) finished();
            co_return;
        }
        // For MoveTowards, speed is alpha per second: speed 2 and a 0.05 s frame give a step of
        // 0.1. For Lerp the step is the share of the remaining gap.
        const float step = static_cast<float>(Time::DeltaTime()) * speed;
        switch (type) {
            case TransitionType::MoveTowards:
                // Landing on the target when it is within one step prevents overshooting and
                // swinging around it.
                if (std::fabs(to - alpha) <= step)
                    alpha = to;
                else
                    alpha += (to > alpha ? step : -step);
                SetAlpha(alpha);
                break;
            case TransitionType::Lerp:
                // The clamp caps a long frame at the whole gap, so the alpha cannot pass the
                // target.
                SetAlpha(alpha + (to - alpha) * std::clamp(step, 0.0f, 1.0f));
                break;
            default:
                Vantor::Utils::VantorLog::LogErrorFormat("Invalid transition type {0}",
                                                         static_cast<int>(type));
                SetAlpha(0.0f);
                break;
        }
        co_yield WaitForNextFrame{};
    }
}

}  // namespace Vantor::UI
