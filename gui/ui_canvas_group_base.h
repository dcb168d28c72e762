#pragma once
// Visibility and alpha cross-fades of a GUI through its canvas group.

#include <functional>

#include "core/base_scene_object.h"
#include "platform/routines/routine.h"
#include "platform/ui/canvas.h"

namespace Vantor::UI {

class UICanvasGroupBase : public BaseSceneObject {
    PLATFORM_TYPE(UICanvasGroupBase, BaseSceneObject, "Vantor.UI.UICanvasGroupBase")
public:
    enum class TransitionType { MoveTowards = 0, Lerp = 1 };

    UICanvasGroupBase() = default;

    // Authored.
    float m_HideAlpha = 0.0f;
    platform::Ref<platform::CanvasGroup> m_CanvasGroup;

    platform::CanvasGroup* CanvasGroup() const { return m_CanvasGroup.Get(); }
    bool Visible() const;
    bool InTransition() const;
    virtual void SetVisible(bool visible, bool affectBlocking, bool hideCompletely);

    // Uses MoveTowards. Starting any fade stops the other routines on this component, including
    // ones a derived class started.
    platform::RoutineHandle CrossFadeAlpha(float to, float speed, float delay,
                                           std::function<void()> finished = {});
    platform::RoutineHandle CrossFadeAlpha(float to, float speed, float delay,
                                           TransitionType transitionType,
                                           std::function<void()> finished);

protected:
    // The group's alpha; 0 without a group (then setting does nothing).
    float Alpha() const;
    void SetAlpha(float a);
    platform::RectTransform* CachedRect();

private:
    platform::Routine CrossFade(float to, float speed, float delay, TransitionType type,
                                std::function<void()> finished);
    // Filled by CachedRect on first use; read it through that method, as it may still be empty
    // here.
    platform::Ref<platform::RectTransform> rect_;
};

}  // namespace Vantor::UI

// A new transition type needs an entry here and its own case in CrossFade, or it ends up in the
// switch's error branch.
PLATFORM_ENUM(Vantor::UI::UICanvasGroupBase::TransitionType,
              "Vantor.UI.UICanvasGroupBase.TransitionType",
              {Vantor::UI::UICanvasGroupBase::TransitionType::MoveTowards, "MoveTowards"},
              {Vantor::UI::UICanvasGroupBase::TransitionType::Lerp, "Lerp"})
