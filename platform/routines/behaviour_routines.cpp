// The routine and timed-call members of Behaviour, kept here so that the object model does not
// depend on coroutines.

#include <algorithm>
#include <stdexcept>

#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "platform/object/scene_object.h"
#include "platform/routines/routine.h"

namespace platform {

namespace {

// What one behaviour keeps for its routines and timed calls. Timers carry an invocation's id
// rather than its address, because the vector moves its elements as it grows or shrinks.
struct BehaviourRoutines final : BehaviourRoutinesHook {
    struct Invocation {
        std::uint64_t id;
        std::string method;
        double repeatRate;  // 0: once
        TimerId timer = 0;
        // The engine run the timer was made in. A timer id means something only within its run, so
        // CancelTimer compares this before cancelling.
        std::uint64_t run = 0;
    };

    std::shared_ptr<RoutineSet> set;
    std::vector<Invocation> invocations;
    std::uint64_t nextInvocation = 1;

    // Stops the timer but leaves the record in the list; callers remove it themselves.
    void CancelTimer(Invocation& inv) {
        Engine* e = Engine::Current();
        if (inv.timer && e && e->RunId() == inv.run) e->Cancel(inv.timer);
        inv.timer = 0;
    }
    void CancelAll() {
        for (auto& inv : invocations) CancelTimer(inv);
        invocations.clear();
    }
    ~BehaviourRoutines() override { CancelAll(); }

    // Deactivation stops routines only. Timed calls stay pending until they are cancelled or the
    // behaviour is destroyed.
    void OnOwnerDeactivated() override {
        if (set) set->StopAll();
    }
    void OnDestroying() override {
        if (set) set->StopAll();
        CancelAll();
    }
};

// The behaviour's state, made on first use; only this file makes it, so the cast is safe.
std::shared_ptr<BehaviourRoutines> State(const std::shared_ptr<BehaviourRoutinesHook>& p) {
    return std::static_pointer_cast<BehaviourRoutines>(p);
}
// Null when the behaviour has not used routines or timed calls yet. Queries and stops go through
// here, so they do not create the state.
BehaviourRoutines* Peek(const std::shared_ptr<BehaviourRoutinesHook>& p) {
    return static_cast<BehaviourRoutines*>(p.get());
}
BehaviourRoutines& Slot(std::shared_ptr<BehaviourRoutinesHook>& p) {
    if (!p) p = std::make_shared<BehaviourRoutines>();
    return *Peek(p);
}

void ScheduleInvocation(const std::shared_ptr<BehaviourRoutines>& slot, const Ref<Behaviour>& ref,
                        std::uint64_t id, double seconds);

// The pointer holds only until the list next changes, so look the id up again after running a
// method.
BehaviourRoutines::Invocation* FindInvocation(BehaviourRoutines& r, std::uint64_t id) {
    for (auto& inv : r.invocations)
        if (inv.id == id) return &inv;
    return nullptr;
}

// Runs when a timer comes due, possibly after the behaviour or its state has gone, which is why
// both are checked first. A cancelled call is no longer in the list and ends here too. The locked
// slot keeps the state alive even if the method destroys the behaviour.
void FireInvocation(const std::weak_ptr<BehaviourRoutines>& weak, const Ref<Behaviour>& ref,
                    std::uint64_t id) {
    auto slot = weak.lock();
    Behaviour* b = ref.Get();
    if (!slot || !b) return;
    auto* inv = FindInvocation(*slot, id);
    if (!inv) return;
    // This timer is spent; zero keeps a cancel from inside the method from passing its id on to
    // the engine.
    inv->timer = 0;
    // Copied because the erase below, or the method itself, can invalidate inv.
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
    if (rate > 0 && ref.IsAlive() && FindInvocation(*slot, id))
        ScheduleInvocation(slot, ref, id, rate);
}

void ScheduleInvocation(const std::shared_ptr<BehaviourRoutines>& slot, const Ref<Behaviour>& ref,
                        std::uint64_t id, double seconds) {
    Engine* e = Engine::Current();
    auto* inv = FindInvocation(*slot, id);
    if (!e || !inv) return;
    // A strong pointer in the timer's callback would keep the state alive for as long as the timer
    // is pending.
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
    auto keep = State(routines_);  // the first step may destroy this behaviour
    return keep->set->Start(std::move(routine));
}

RoutineHandle Behaviour::StartRoutine(const std::string& methodName) {
    const auto* m = FindRoutineMethod(GetType(), methodName);
    if (!m) {
        Log::Error("No routine method \"" + methodName + "\" on " + GetType().FullName(), this);
        return {};
    }
    SceneObject* o = OwnerPtr();
    // The other overload makes the same check, logs the error and returns an empty handle, so the
    // routine method is not called on an inactive object.
    if (!o || !o->ActiveInHierarchy() || IsBeingDestroyed()) return StartRoutine(Routine{});
    auto& r = Slot(routines_);
    if (!r.set) r.set = std::make_shared<RoutineSet>(this);
    auto keep = State(routines_);
    // The name goes along so that StopRoutine can later find the routine by it.
    return keep->set->Start((*m)(*this), methodName);
}

void Behaviour::StopRoutine(const RoutineHandle& handle) {
    if (auto* r = Peek(routines_); r && r->set) r->set->Stop(handle);
}

void Behaviour::StopRoutine(const std::string& methodName) {
    if (auto* r = Peek(routines_); r && r->set) r->set->StopByName(methodName);
}

void Behaviour::StopAllRoutines() {
    if (auto* r = Peek(routines_); r && r->set) r->set->StopAll();
}

std::size_t Behaviour::RunningRoutineCount() const {
    const auto* r = Peek(routines_);
    return r && r->set ? r->set->RunningCount() : 0;
}

// Calls of the same name are not merged: invoking a method twice makes two records with their own
// ids and timers, and CancelInvoke with that name removes both.
void Behaviour::Invoke(const std::string& methodName, double seconds) {
    if (!GetType().FindMethod(methodName)) {
        Log::Error(
            "Cannot invoke \"" + methodName + "\": no such method on " + GetType().FullName(),
            this);
        return;
    }
    auto& r = Slot(routines_);
    std::uint64_t id = r.nextInvocation++;
    r.invocations.push_back({id, methodName, 0.0});
    ScheduleInvocation(State(routines_), Ref<Behaviour>(this), id, seconds);
}

void Behaviour::InvokeRepeating(const std::string& methodName, double seconds, double repeatRate) {
    // Written as a negation so that NaN is refused as well. Zero must not get through, since a
    // stored rate of 0 marks a one-shot call.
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
    ScheduleInvocation(State(routines_), Ref<Behaviour>(this), id, seconds);
}

void Behaviour::CancelInvoke(const std::string& methodName) {
    auto* r = Peek(routines_);
    if (!r) return;
    auto& list = r->invocations;
    // Timers are cancelled before the erase, which discards the ids needed to do it.
    for (auto& inv : list)
        if (inv.method == methodName) r->CancelTimer(inv);
    list.erase(
        std::remove_if(list.begin(), list.end(), [&](auto& i) { return i.method == methodName; }),
        list.end());
}

void Behaviour::CancelInvoke() {
    if (auto* r = Peek(routines_)) r->CancelAll();
}

bool Behaviour::IsInvoking(const std::string& methodName) const {
    const auto* r = Peek(routines_);
    if (!r) return false;
    for (auto& inv : r->invocations)
        if (inv.method == methodName) return true;
    return false;
}

// A repeating call counts from its scheduling until it is cancelled, also while its method runs; a
// one-shot call counts until just before it runs.
bool Behaviour::IsInvoking() const {
    const auto* r = Peek(routines_);
    return r && !r->invocations.empty();
}

}  // namespace platform
