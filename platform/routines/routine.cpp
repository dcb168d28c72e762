/*
 * Drives coroutine bodies one step at a time and turns whatever each body yields into an engine
 * timer or a listener on another routine. Starting a routine takes over its frame, lists its state
 * in the set and steps it at once; a step resumes the body, then parks it or ends it. The set
 * holds the strong references, while timers, listeners and handles hold weak ones, so ending a
 * routine takes it off the list and late callbacks find nothing to resume. Stops are requests: one
 * that arrives while the body is executing takes effect after the body suspends.
 */
#include "platform/routines/routine.h"

#include <algorithm>

#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "platform/loop/per_run.h"

namespace platform {

namespace {
// Starts at 1 because an empty handle has id 0 and handles compare by id alone. The counter is
// unsynchronised.
std::uint64_t g_next_routine_id = 1;
}

// ---------------------------------------------------------------------------------------------
// AwaitableOperation

void AwaitableOperation::OnDone(std::function<void()> fn) {
    if (!fn) return;
    if (done_) {
        Engine::Guard(nullptr, fn);
        return;
    }
    waiting_.push_back(std::move(fn));
}

void AwaitableOperation::Finish() {
    if (done_) return;
    done_ = true;
    // The loop touches only this local list, so a callback may drop the operation itself. One that
    // calls OnDone again sees done_ set and runs its function at once.
    auto run = std::move(waiting_);
    waiting_.clear();
    for (auto& fn : run) Engine::Guard(nullptr, fn);
}

// ---------------------------------------------------------------------------------------------
// One running routine: its coroutine frame, the wait it is parked on, and who hears its end.

struct RoutineState : std::enable_shared_from_this<RoutineState> {
    enum class Status { Running, Finished, Stopped };

    std::uint64_t id = 0;
    Routine::Handle frame;
    std::weak_ptr<RoutineSet> set;
    Ref<Object> owner;
    std::string name;
    Status status = Status::Running;
    // True while the body executes: its frame must not be destroyed under it.
    bool stepping = false;
    bool stopRequested = false;
    TimerId timer = 0;
    // The engine run in which `timer` was scheduled. CancelTimer compares it so that an id kept
    // from one run never cancels a timer of another.
    std::uint64_t timerRun = 0;
    // Set only for a nested routine this one yielded, which is stopped along with it. A routine
    // waited on through a handle is not recorded here and outlives a stop of the waiter.
    std::shared_ptr<RoutineState> child;
    std::vector<std::function<void(bool)>> onEnd;

    ~RoutineState() {
        if (frame) frame.destroy();
    }

    bool Live() const { return status == Status::Running && !stopRequested; }

    void CancelTimer() {
        if (!timer) return;
        Engine* e = Engine::Current();
        if (e && e->RunId() == timerRun) e->Cancel(timer);
        timer = 0;
    }

    void RequestStop() {
        if (status != Status::Running) return;
        // Must come before the child is stopped: the child's End calls this routine's listener,
        // which would step the body again if Live() still held.
        stopRequested = true;
        CancelTimer();
        // A nested routine is part of its parent's step: it goes with it.
        if (auto c = std::move(child)) c->RequestStop();
        if (!stepping) End(Status::Stopped);
    }

    void End(Status how) {
        if (status != Status::Running) return;
        // Remove may drop the set's reference, possibly the last one, so this keeps the state
        // alive until the listeners have run.
        auto self = shared_from_this();
        // Set before any outside code runs: destructors of the body's locals or listeners that
        // stop this routine again then return early instead of ending it twice.
        status = how;
        CancelTimer();
        if (auto s = set.lock()) s->Remove(*this);
        // Runs the destructors of the body's locals; the body is suspended, never mid-step.
        if (frame) std::exchange(frame, {}).destroy();
        auto listeners = std::move(onEnd);
        onEnd.clear();
        const bool finished = how == Status::Finished;
        for (auto& fn : listeners) Engine::Guard(owner.Get(), [&] { fn(finished); });
    }

    // Resumes the body until it parks on a wait, ends, or fails.
    void Step() {
        auto self = shared_from_this();
        while (Live()) {
            // A body that suspends without yielding a wait leaves this empty value in place, and
            // Park treats it as a wait for the next frame.
            frame.promise().wait = std::monostate{};
            stepping = true;
            frame.resume();
            stepping = false;
            // Checked before done(), because a body that threw also rests at its final suspension
            // and would otherwise be reported as finished.
            if (auto err = std::exchange(frame.promise().error, nullptr)) {
                Log::Exception(err, owner.Get());
                End(Status::Stopped);
                return;
            }
            // Comes before the stop check, so a body that stops itself and then reaches its end
            // without another wait counts as finished, not stopped.
            if (frame.done()) {
                End(Status::Finished);
                return;
            }
            if (stopRequested) {
                End(Status::Stopped);
                return;
            }
            if (!Park(std::move(frame.promise().wait))) return;
        }
    }

    // Arranges the resumption. Answers true when the body should go on at once.
    bool Park(Routine::Wait wait) {
        if (auto* nested = std::get_if<std::shared_ptr<Routine>>(&wait)) {
            auto s = set.lock();
            if (!s) return false;
            // Start runs the nested body's first step right here. If that already ends it, or the
            // nested routine is empty, WaitFor answers false and the parent goes on in the same
            // step.
            RoutineHandle h = s->Start(std::move(**nested));
            return !WaitFor(h, true);
        }
        if (auto* other = std::get_if<RoutineHandle>(&wait)) return !WaitFor(*other, false);

        Engine* e = Engine::Current();
        if (!e) {
            Log::Error("A routine cannot wait without a running engine; it was stopped",
                       owner.Get());
            End(Status::Stopped);
            return false;
        }
        std::weak_ptr<RoutineState> weak = weak_from_this();
        auto resume = [weak] {
            if (auto s = weak.lock()) {
                // Cleared before Step, which may park again and store a new timer id; clearing
                // afterwards would lose that id and leave the new timer impossible to cancel.
                s->timer = 0;
                s->Step();
            }
        };
        // Builds the per-frame check: true keeps it scheduled, false ends it. The body resumes
        // once the condition equals `until`, so WaitWhile (`until` false) goes on at the first
        // false result. An empty condition counts as true: WaitUntil resumes at the first check,
        // WaitWhile keeps polling until stopped.
        auto poll = [weak](std::function<bool()> cond, bool until) {
            return [weak, cond = std::move(cond), until]() -> bool {
                auto s = weak.lock();
                if (!s || !s->Live()) return false;
                bool holds = false;
                try {
                    holds = cond ? cond() : true;
                } catch (...) {
                    Log::Exception(std::current_exception(), s->owner.Get());
                    // This check ends by returning false, so the id is cleared first to keep
                    // RequestStop from cancelling the callback that is still running. The
                    // exception stops the routine and is not passed into the body.
                    s->timer = 0;
                    s->RequestStop();
                    return false;
                }
                if (holds != until) return true;
                s->timer = 0;
                s->Step();
                return false;
            };
        };
        timerRun = e->RunId();
        std::visit(
            [&](auto& w) {
                using W = std::decay_t<decltype(w)>;
                if constexpr (std::is_same_v<W, WaitForNextFrame> ||
                              std::is_same_v<W, std::monostate>)
                    timer = e->ScheduleFrames(1, resume);
                else if constexpr (std::is_same_v<W, WaitForFrames>)
                    timer = e->ScheduleFrames(w.count, resume);
                else if constexpr (std::is_same_v<W, WaitForSeconds>)
                    timer = e->ScheduleAfter(TimeKind::Scaled, w.seconds, resume);
                else if constexpr (std::is_same_v<W, WaitForUnscaledSeconds>)
                    timer = e->ScheduleAfter(TimeKind::Unscaled, w.seconds, resume);
                else if constexpr (std::is_same_v<W, WaitRealSeconds>)
                    timer = e->ScheduleAfter(TimeKind::Real, w.seconds, resume);
                else if constexpr (std::is_same_v<W, WaitForEndOfFrame>)
                    timer = e->ScheduleEndOfFrame(resume);
                else if constexpr (std::is_same_v<W, WaitForFixedStep>)
                    timer = e->ScheduleNextFixedStep(resume);
                else if constexpr (std::is_same_v<W, WaitUntil>)
                    timer = e->ScheduleEveryFrame(poll(std::move(w.condition), true));
                else if constexpr (std::is_same_v<W, WaitWhile>)
                    timer = e->ScheduleEveryFrame(poll(std::move(w.condition), false));
                else if constexpr (std::is_same_v<W, WaitForOperation>) {
                    // Polled rather than hooked through OnDone, so the body resumes from a frame
                    // check and not inside the call that finishes the operation.
                    auto op = std::move(w.operation);
                    timer = e->ScheduleEveryFrame(poll([op] { return !op || op->IsDone(); }, true));
                }
            },
            wait);
        return false;
    }

    // Parks on another routine's end. Answers false when it has already ended.
    bool WaitFor(const RoutineHandle& h, bool owned) {
        auto other = h.state_.lock();
        if (!other || other->status != Status::Running) return false;
        if (owned) child = other;
        std::weak_ptr<RoutineState> weak = weak_from_this();
        // Runs inside the other routine's End, so the waiter continues in that same call. The
        // outcome is ignored: a nested routine that failed or was stopped lets its parent go on
        // too.
        other->onEnd.push_back([weak](bool) {
            auto s = weak.lock();
            if (!s || !s->Live()) return;
            s->child.reset();
            s->Step();
        });
        return true;
    }
};

// ---------------------------------------------------------------------------------------------
// RoutineHandle

bool RoutineHandle::IsRunning() const {
    auto s = state_.lock();
    return s && s->Live();
}

// A finished routine's state is gone once nothing holds it, so the handle keeps the outcome.
bool RoutineHandle::Finished() const { return finished_ && *finished_; }

void RoutineHandle::OnEnd(std::function<void(bool)> fn) const {
    if (!fn || !set_) return;
    auto s = state_.lock();
    // Tests the status rather than Live(): a routine with a stop pending in mid-step has not ended
    // yet, so the callback waits for the real outcome. On an empty handle the callback is dropped
    // without being called.
    if (s && s->status == RoutineState::Status::Running) {
        s->onEnd.push_back(std::move(fn));
        return;
    }
    Engine::Guard(nullptr, [&] { fn(finished_ && *finished_); });
}

void RoutineHandle::Stop() const {
    if (auto s = state_.lock()) s->RequestStop();
}

// ---------------------------------------------------------------------------------------------
// RoutineSet

RoutineSet::RoutineSet(const Object* owner) : owner_(owner) {}

RoutineSet::~RoutineSet() {
    auto all = running_;
    // All are marked before any is ended, so no parent resumes when its child ends. The states'
    // weak pointers to this set no longer lock here, so End skips Remove and running_ is emptied
    // below.
    for (auto& s : all) s->stopRequested = true;
    for (auto& s : all) s->RequestStop();
    // Anything still here is mid-step; it ends when its step returns.
    running_.clear();
}

RoutineHandle RoutineSet::Start(Routine routine, std::string name) {
    if (!routine.Valid()) return {};
    auto s = std::make_shared<RoutineState>();
    s->id = g_next_routine_id++;
    s->frame = std::exchange(routine.h_, {});
    s->set = weak_from_this();
    s->owner = owner_;
    s->name = std::move(name);
    // Listed before the first step, so that a body ending within that step is found and removed by
    // End.
    running_.push_back(s);
    RoutineHandle h;
    h.state_ = s;
    h.id_ = s->id;
    h.set_ = true;
    auto flag = std::make_shared<bool>(false);
    h.finished_ = flag;
    // Registered first, so listeners added later already see the right answer from Finished() when
    // they run.
    s->onEnd.push_back([flag](bool finished) { *flag = finished; });
    s->Step();
    return h;
}

void RoutineSet::Stop(const RoutineHandle& handle) {
    auto s = handle.state_.lock();
    if (!s || s->set.lock().get() != this) return;
    s->RequestStop();
}

void RoutineSet::StopByName(const std::string& name) {
    // Collected first because RequestStop erases from running_. Nested routines are started
    // without a name, so an empty `name` matches them as well.
    std::vector<std::shared_ptr<RoutineState>> match;
    for (auto& s : running_)
        if (s->name == name) match.push_back(s);
    for (auto& s : match) s->RequestStop();
}

void RoutineSet::StopAll() {
    // Works on a copy since End erases from running_. A routine started by a listener during the
    // loop is not in the copy and keeps running.
    auto all = running_;
    // Mark first: a parent waiting on a child must not resume when the child's stop ends it.
    for (auto& s : all)
        if (s->status == RoutineState::Status::Running) s->stopRequested = true;
    for (auto& s : all) {
        if (s->status != RoutineState::Status::Running) continue;
        s->CancelTimer();
        // Only the reference is dropped: the child was started on this same set, so the loop ends
        // it through its own entry.
        s->child.reset();
        if (!s->stepping) s->End(RoutineState::Status::Stopped);
    }
}

std::size_t RoutineSet::RunningCount() const {
    std::size_t n = 0;
    for (auto& s : running_)
        if (s->Live()) ++n;
    return n;
}

void RoutineSet::Remove(const RoutineState& s) {
    auto it =
        std::find_if(running_.begin(), running_.end(), [&](auto& p) { return p.get() == &s; });
    if (it != running_.end()) running_.erase(it);
}

// ---------------------------------------------------------------------------------------------
// The runner of the run

namespace {
struct GlobalRunner {
    // Has to be held by a shared_ptr, because Start gives each state a weak pointer to its set and
    // nested routines need it to find their runner.
    std::shared_ptr<RoutineSet> set = std::make_shared<RoutineSet>();
    Engine* engine = nullptr;
    HookId quit_hook = 0;
    // With no engine: routines wait for resumptions that no frame delivers.
    GlobalRunner() = default;
    explicit GlobalRunner(Engine& e) : engine(&e) {
        std::weak_ptr<RoutineSet> weak = set;
        quit_hook = e.AddAppEventHook([weak](AppEvent ev) {
            if (ev != AppEvent::Quit) return;
            if (auto s = weak.lock()) s->StopAll();
        });
    }
    ~GlobalRunner() {
        if (engine) engine->RemoveAppEventHook(quit_hook);
    }
    GlobalRunner(const GlobalRunner&) = delete;
    GlobalRunner& operator=(const GlobalRunner&) = delete;
};
}  // namespace

RoutineSet& GlobalRoutines() { return *RunService<GlobalRunner>().set; }

// ---------------------------------------------------------------------------------------------
// Routine methods by name

const std::function<Routine(Object&)>* FindRoutineMethod(const TypeInfo& type,
                                                         const std::string& name) {
    // Goes from the most derived type upwards, so a derived class's method hides a base's of the
    // same name; within one class the first registered wins. The pointer refers into the type's
    // method list, and registering more methods there can invalidate it.
    for (const TypeInfo* t = &type; t; t = t->Base())
        if (auto* m = t->Extension<RoutineMethods>())
            for (auto& [n, fn] : m->methods)
                if (n == name) return &fn;
    return nullptr;
}

}  // namespace platform
