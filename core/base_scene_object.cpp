#include "core/base_scene_object.h"

#include "core/vantor_log.h"
#include "platform/loop/per_run.h"

namespace {
struct TriggerList {
    platform::Multicast<void(TriggerMark)> _onTrigger;
    // One entry that does nothing, so a broadcast never finds the list empty.
    TriggerList() {
        _onTrigger += platform::Delegate<void(TriggerMark)>::From([](TriggerMark) {});
    }
};
platform::Multicast<void(TriggerMark)>& OnTriggerList() {
    return platform::PerRun<TriggerList>()._onTrigger;
}

// The frame wait comes before the timer, so a started routine lets a frame pass even when t is 0.
platform::Routine AfterSeconds(float t, std::function<void()> action) {
    co_yield platform::WaitForNextFrame{};
    co_yield platform::WaitForSeconds{t};
    if (action) action();
}
// Two waits in a row: the action runs at the end of the following frame, not at its start.
platform::Routine AfterNextFrame(std::function<void()> action) {
    co_yield platform::WaitForNextFrame{};
    co_yield platform::WaitForEndOfFrame{};
    if (action) action();
}
platform::Routine AtEndOfFrame(std::function<void()> action) {
    co_yield platform::WaitForEndOfFrame{};
    if (action) action();
}
platform::Routine AtNextFixedStep(std::function<void()> action) {
    co_yield platform::WaitForFixedStep{};
    if (action) action();
}
platform::Routine AfterFrames(int count, std::function<void()> action) {
    co_yield platform::WaitForFrames{count};
    if (action) action();
}
platform::Routine UntilSet(platform::Ref<platform::Object> o, std::function<void()> action) {
    // A plain reference test: an object destroyed since the call still counts as given, and an
    // unset reference waits for good.
    for (;;) {
        // The wait precedes the test, so a reference that is already set still costs one frame
        // before the action runs.
        co_yield platform::WaitForNextFrame{};
        if (o.IsSet()) break;
    }
    if (action) action();
}
}  // namespace

platform::SceneObject* BaseSceneObject::ThisSceneObject() {
    if (auto* o = thisSceneObject_.Get()) return o;
    if (OwnerPtr()) thisSceneObject_ = platform::Ref<platform::SceneObject>(OwnerPtr());
    return thisSceneObject_.Get();
}

platform::Transform* BaseSceneObject::ThisTransform() {
    if (auto* t = thisTransform_.Get()) return t;
    if (OwnerPtr()) thisTransform_ = platform::Ref<platform::Transform>(&Owner().GetTransform());
    return thisTransform_.Get();
}

platform::CharacterController* BaseSceneObject::ChController() { return Cached(chController_); }
platform::Rigidbody* BaseSceneObject::ThisRigidbody() { return Cached(thisRigidbody_); }
platform::Animator* BaseSceneObject::ThisAnimator() { return Cached(thisAnimator_); }

void BaseSceneObject::OnWake() {
    if (auto* animator = ThisAnimator()) animator->SetLogWarnings(false);
    OnTriggerList() +=
        platform::Delegate<void(TriggerMark)>::Bind(this, &BaseSceneObject::OnTrigger, "OnTrigger");
}

// The list outlives the instance, so the entry has to go here. The delegate is built anew from the
// same object, method and name as in OnWake; the two must stay alike for the removal to match.
void BaseSceneObject::OnDestroyed() {
    OnTriggerList() -=
        platform::Delegate<void(TriggerMark)>::Bind(this, &BaseSceneObject::OnTrigger, "OnTrigger");
}

void BaseSceneObject::Trigger(TriggerMark mark) { OnTriggerList().Invoke(mark); }

void BaseSceneObject::OnTrigger(TriggerMark) {}

// The callers build the routine with a copy of the action and pass their own here by reference.
// Moving it into the routine instead would leave an empty function for the inactive branch, and
// the action would be lost without notice. On that branch the routine is dropped unstarted.
platform::RoutineHandle BaseSceneObject::StartOrRunNow(platform::Routine routine, Action& action) {
    if (!OwnerPtr() || !Owner().ActiveInHierarchy()) {
        if (action) action();
        return {};
    }
    return StartRoutine(std::move(routine));
}

platform::RoutineHandle BaseSceneObject::Call(float t, Action action) {
    return StartOrRunNow(AfterSeconds(t, action), action);
}

platform::RoutineHandle BaseSceneObject::OnNextFrame(Action action) {
    return StartOrRunNow(AfterNextFrame(action), action);
}

platform::RoutineHandle BaseSceneObject::OnEndOfFrame(Action action) {
    return StartOrRunNow(AtEndOfFrame(action), action);
}

platform::RoutineHandle BaseSceneObject::OnFixedUpdate(Action action) {
    return StartOrRunNow(AtNextFixedStep(action), action);
}

platform::RoutineHandle BaseSceneObject::WaitForFrames(int count, Action action) {
    return StartOrRunNow(AfterFrames(count, action), action);
}

void BaseSceneObject::WaitingForInitialize(const platform::Ref<platform::Object>& o,
                                           Action action) {
    Vantor::Utils::VantorLog::Log(o.IsAlive() ? o->ToString() : std::string());
    StartRoutine(UntilSet(o, std::move(action)));
}
