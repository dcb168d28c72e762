// The routine and timed-call members of Behaviour, kept here so that the object model does not
// depend on coroutines.

#include <algorithm>
#include <stdexcept>

#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "platform/object/scene_object.h"
#include "platform/routines/routine.h"

namespace platform {

// What a behaviour needs for routines and timed calls, created by Slot on first use. It is held by
// shared pointer so that timer callbacks can refer to it weakly and a call in progress can keep it
// alive after its behaviour is destroyed.
struct BehaviourRoutines {
    struct Invocation {
        std::uint64_t id;
        std::string method;
        double repeatRate;  // 0: once
        // 0 while no timer is pending.
        TimerId timer = 0;
        // The engine run that issued the timer; the id means nothing in another run.
        std::uint64_t run = 0;
    };

    std::shared_ptr<RoutineSet> set;
    std::vector<Invocation> invocations;
    // Ids are not reused within a slot, so a late callback for a removed call finds no entry
    // instead of a newer one.
    std::uint64_t nextInvocation = 1;

    void CancelTimer(Invocation& inv) {
        Engine* e = Engine::Current();
        // A timer from an earlier run is only forgotten, because in the current run its id could
        // name someone else's timer.
        if (inv.timer && e && e->RunId() == inv.run) e->Cancel(inv.timer);
        inv.timer = 0;
    }
    void CancelAll() {
        for (auto& inv : invocations) CancelTimer(inv);
        invocations.clear();
    }
    ~BehaviourRoutines() { CancelAll(); }
};

namespace {

BehaviourRoutines& Slot(std::shared_ptr<BehaviourRoutines>& p) {
    if (!p) p = std::make_shared<BehaviourRoutines>();
    return *p;
}

void ScheduleInvocation(const std::shared_ptr<BehaviourRoutines>& slot, const Ref<Behaviour>& ref,
                        std::uint64_t id, double seconds);

// The pointer lasts only until the list changes, so code that has run a user method must look the
// id up again.
BehaviourRoutines::Invocation* FindInvocation(BehaviourRoutines& r, std::uint64_t id) {
    for (auto& inv : r.invocations)
        if (inv.id == id) return &inv;
    return nullptr;
}

void FireInvocation(const std::weak_ptr<BehaviourRoutines>& weak, const Ref<Behaviour>& ref,
                    std::uint64_t id) {
    // Both the slot and the behaviour may be gone by the time the timer fires. The locked slot
    // then keeps the list valid while the method runs.
    auto slot = weak.lock();
    Behaviour* b = ref.get();
    if (!slot || !b) return;
    auto* inv = FindInvocation(*slot, id);
    if (!inv) return;
    // This timer has fired, so a cancel from inside the method must not touch its id.
    inv->timer = 0;
    // Copied because the method may add or remove calls, which can move or erase the entry.
    const std::string method = inv->method;
    const double rate = inv->repeatRate;
    // A one-shot call is over before it runs, so IsInvoking reads false inside it.
    if (rate <= 0) {
        auto& list = slot->invocations;
        list.erase(std::remove_if(list.begin(), list.end(), [id](auto& i) { return i.id == id; }),
                   list.end());
    }
    if (const TypeInfo::Method* m = b->GetType().FindMethod(method))
        Engine::Guard(b, [&] { (*m)(*b); });
    // The method may have cancelled itself or destroyed its behaviour.
    if (rate > 0 && ref.alive() && FindInvocation(*slot, id))
        ScheduleInvocation(slot, ref, id, rate);
}

void ScheduleInvocation(const std::shared_ptr<BehaviourRoutines>& slot, const Ref<Behaviour>& ref,
                        std::uint64_t id, double seconds) {
    Engine* e = Engine::Current();
    auto* inv = FindInvocation(*slot, id);
    if (!e || !inv) return;
    // A strong pointer here would keep the slot alive through its own timer, and its destructor,
    // which cancels the timers, would not run in time.
    std::weak_ptr<BehaviourRoutines> weak = slot;
    inv->run = e->RunId();
    inv->timer = e->ScheduleAfter(TimeKind::Scaled, seconds,
                                  [weak, ref, id] { FireInvocation(weak, ref, id); });
}

}  // namespace

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    SceneObject* o = OwnerPtr();
    if (!o || !o->ActiveInHierarchy() || IsBeingDestroyed()) {
        Log::Error("Cannot start a routine on \"" + ObjectName() + "\" (" + GetType().FullName() +
                       "): the object is not active",
                   this);
        return {};
    }
    auto& r = Slot(routines_);
    if (!r.set) r.set = std::make_shared<RoutineSet>(this);
    auto keep = routines_;  // the first step may destroy this behaviour
    return keep->set->Start(std::move(routine));
}

RoutineHandle Behaviour::StartRoutine(const std::string& methodName) {
    const auto* m = FindRoutineMethod(GetType(), methodName);
    if (!m) {
        Log::Error("No routine method \"" + methodName + "\" on " + GetType().FullName(), this);
        return {};
    }
    SceneObject* o = OwnerPtr();
    // The check comes before the method is called, so none of its code runs on an inactive object.
    // The empty routine goes to the other overload, which meets the same condition, logs the error
    // and returns an empty handle.
    if (!o || !o->ActiveInHierarchy() || IsBeingDestroyed()) return StartRoutine(Routine{});
    auto& r = Slot(routines_);
    if (!r.set) r.set = std::make_shared<RoutineSet>(this);
    auto keep = routines_;
    // The name is stored with the routine so that StopRoutine can find it by name.
    return keep->set->Start((*m)(*this), methodName);
}

void Behaviour::StopRoutine(const RoutineHandle& handle) {
    if (routines_ && routines_->set) routines_->set->Stop(handle);
}

void Behaviour::StopRoutine(const std::string& methodName) {
    if (routines_ && routines_->set) routines_->set->StopByName(methodName);
}

void Behaviour::StopAllRoutines() {
    if (routines_ && routines_->set) routines_->set->StopAll();
}

std::size_t Behaviour::RunningRoutineCount() const {
    return routines_ && routines_->set ? routines_->set->RunningCount() : 0;
}

// Ends coroutines only; timed calls are ended separately by EndInvokes.
void Behaviour::EndRoutines() { StopAllRoutines(); }

void Behaviour::EndInvokes() {
    if (routines_) routines_->CancelAll();
}

void Behaviour::Invoke(const std::string& methodName, double seconds) {
    if (!GetType().FindMethod(methodName)) {
        Log::Error(
            "Cannot invoke \"" + methodName + "\": no such method on " + GetType().FullName(),
            this);
        return;
    }
    auto& r = Slot(routines_);
    std::uint64_t id = r.nextInvocation++;
    // Rate 0 marks a one-shot call. The entry must be in the list before scheduling, which looks
    // it up by id.
    r.invocations.push_back({id, methodName, 0.0});
    ScheduleInvocation(routines_, Ref<Behaviour>(this), id, seconds);
}

void Behaviour::InvokeRepeating(const std::string& methodName, double seconds, double repeatRate) {
    // Written as a negation so that NaN is refused too. A rate of 0 would be taken for a one-shot
    // call by FireInvocation.
    if (!(repeatRate > 0))
        throw std::invalid_argument("InvokeRepeating: the repeat rate of \"" + methodName +
                                    "\" must be above 0");
    if (!GetType().FindMethod(methodName)) {
        Log::Error(
            "Cannot invoke \"" + methodName + "\": no such method on " + GetType().FullName(),
            this);
        return;
    }
    auto& r = Slot(routines_);
    std::uint64_t id = r.nextInvocation++;
    r.invocations.push_back({id, methodName, repeatRate});
    // With seconds 2 and rate 0.5, the first call is due after 2 seconds and each later one 0.5
    // seconds after the previous call has returned.
    ScheduleInvocation(routines_, Ref<Behaviour>(this), id, seconds);
}

// Removes every pending call of this name, one-shot or repeating. Timers are cancelled first,
// while their entries still exist.
void Behaviour::CancelInvoke(const std::string& methodName) {
    if (!routines_) return;
    auto& list = routines_->invocations;
    for (auto& inv : list)
        if (inv.method == methodName) routines_->CancelTimer(inv);
    list.erase(
        std::remove_if(list.begin(), list.end(), [&](auto& i) { return i.method == methodName; }),
        list.end());
}

void Behaviour::CancelInvoke() {
    if (routines_) routines_->CancelAll();
}

// A repeating call keeps its entry while its method runs, so this reads true inside it unless the
// method cancels itself.
bool Behaviour::IsInvoking(const std::string& methodName) const {
    if (!routines_) return false;
    for (auto& inv : routines_->invocations)
        if (inv.method == methodName) return true;
    return false;
}

bool Behaviour::IsInvoking() const { return routines_ && !routines_->invocations.empty(); }

}  // namespace platform
