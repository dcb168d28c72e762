/*
 * Drives scale tweens that start from a reduced size and ease back with an overshoot, each one
 * tied to the object it scales so it can be killed through that owner. The window effect starts
 * all its elements together and staggers them by duration. The label effect is a chain of
 * callbacks: the pop-in's end schedules a hold, the hold starts the pop-out, and the pop-out's end
 * deactivates the object. Callbacks keep Refs and resolve them when they fire, since the component
 * or element may be gone by then.
 */
#include "widgets/popup_effects.h"

#include <memory>

#include "platform/content/fields.h"
#include "platform/object/scene_object.h"
#include "platform/tween/tween.h"

namespace Nimbrel::Common::Modules::UI {

void UIWindowPopupFx::CancelFx() {
    for (auto& e : elements)
        if (platform::Transform* t = e.Get()) platform::Tweens::Kill(t->Owner(), true, true);
}

void UIWindowPopupFx::StartFx() {
    // An interrupted run first lands at its final scales, so this one starts from them.
    CancelFx();
    // With the defaults three elements take 0.5, 0.7 and 0.9 seconds. Dead or inactive elements
    // are skipped before the increment, so they use up no step.
    _time = animationTime;
    for (auto& e : elements) {
        platform::Transform* t = e.Get();
        if (!t || !t->Owner().ActiveInHierarchy()) continue;
        // Read before shrinking, since this is the scale the tween must return to: 2 with a
        // startScale of 0.3 starts at 0.6.
        glm::vec3 final = t->LocalScale();
        t->SetLocalScale(final * startScale);
        platform::Ref<platform::Transform> element = e;
        platform::Ref<UIWindowPopupFx> self(this);
        platform::TweenOptions o;
        o.ease = platform::Ease::OutBack;
        o.target = platform::Ref<platform::Object>(&t->Owner());
        o.onComplete = [element, self, final] {
            if (platform::Transform* x = element.Get()) x->SetLocalScale(final);
            if (UIWindowPopupFx* fx = self.Get()) fx->EffectEnded.Invoke();
        };
        platform::Tweens::Scale(*t, final, _time, o);
        _time += delayBetweenElements;
    }
}

void LabelPopupFx::CancelRun() {
    platform::Tweens::Kill(Owner());
    if (auto* engine = platform::Engine::Current())
        for (platform::TimerId hold : _holds) engine->Cancel(hold);
    _holds.clear();
}

void LabelPopupFx::OnEnabled() {
    // Each enabling starts a run of its own; an earlier run still holds and pops out on its
    // schedule.
    GetTransform().SetLocalScale(glm::vec3(startScale));
    platform::Ref<LabelPopupFx> self(this);
    platform::TweenOptions o;
    o.ease = platform::Ease::OutBack;
    o.target = platform::Ref<platform::Object>(&Owner());
    o.onComplete = [self] {
        LabelPopupFx* fx = self.Get();
        auto* engine = platform::Engine::Current();
        if (!fx || !engine) return;
        // The callback needs its own timer id, which exists only once ScheduleAfter returns, so
        // both sides share a cell that is filled afterwards.
        auto hold = std::make_shared<platform::TimerId>(0);
        *hold = engine->ScheduleAfter(platform::TimeKind::Scaled, fx->showDuration, [self, hold] {
            if (LabelPopupFx* f = self.Get()) f->PopOut(*hold);
        });
        fx->_holds.push_back(*hold);
    };
    platform::Tweens::Scale(GetTransform(), glm::vec3(1), animationTime, o);
}

void LabelPopupFx::PopOut(platform::TimerId hold) {
    // A hold that has fired leaves the list, so CancelRun cancels only pending ones.
    std::erase(_holds, hold);
    platform::Ref<platform::SceneObject> owner(&Owner());
    platform::TweenOptions o;
    o.ease = platform::Ease::InBack;
    o.target = platform::Ref<platform::Object>(&Owner());
    o.onComplete = [owner] {
        if (platform::SceneObject* obj = owner.Get()) obj->SetActive(false);
    };
    platform::Tweens::Scale(GetTransform(), glm::vec3(0), animationTime, o);
}

void LabelPopupFx::OnDestroyed() { CancelRun(); }

}  // namespace Nimbrel::Common::Modules::UI

PLATFORM_FIELDS(Nimbrel::Common::Modules::UI::UIWindowPopupFx, f) {
    using T = Nimbrel::Common::Modules::UI::UIWindowPopupFx;
    f.Field("animationTime", &T::animationTime);
    f.Field("delayBetweenElements", &T::delayBetweenElements);
    f.Field("startScale", &T::startScale);
    f.Field("elements", &T::elements);
}

PLATFORM_FIELDS(Nimbrel::Common::Modules::UI::LabelPopupFx, f) {
    using T = Nimbrel::Common::Modules::UI::LabelPopupFx;
    f.Field("animationTime", &T::animationTime);
    f.Field("showDuration", &T::showDuration);
    f.Field("startScale", &T::startScale);
}
