/*
 * Carries a task from its outcome to whoever waits for it. A completion path takes a state whose
 * status is already set, runs its callbacks, then hands back the single waiting coroutine, going
 * past frames whose owner is gone. Dropping is the exception: it discards callbacks unrun. Callers
 * hold a counted reference throughout, because a callback or a destroyed frame may release the
 * last other one.
 */
#include "platform/async/task.h"

#include "platform/rx/observer.h"

namespace platform::async_detail {

StateBase::~StateBase() {
    // Nobody awaited or read this failure: the engine log is where it surfaces.
    if (status == TaskStatus::Failed && !observed && error) ReportUnhandledError(error);
}

void StateBase::Observe() {
    // Set before the throws below, so a failure delivered here is not logged again by the
    // destructor.
    observed = true;
    if (status == TaskStatus::Failed) std::rethrow_exception(error);
    if (status == TaskStatus::Abandoned) throw CancellationError();
}

void StateBase::DropConsumer() {
    if (--consumers > 0 || Done() || !onForsaken) return;
    // Moved out first, so the hook runs at most once. Exceptions stop here because the caller is a
    // consumer's destructor.
    auto fn = std::move(onForsaken);
    onForsaken = nullptr;
    try {
        fn();
    } catch (...) {
        ReportUnhandledError(std::current_exception());
    }
}

namespace {

// Runs the completion callbacks and hands back the waiting coroutine. The waiter is taken only
// afterwards: a callback may destroy the waiting frame (through its owner), which then takes its
// registration along.
Waiter RunCallbacks(StateBase& st) {
    auto forsaken = std::move(st.onForsaken);
    st.onForsaken = nullptr;
    auto callbacks = std::move(st.callbacks);
    st.callbacks.clear();
    for (auto& cb : callbacks) {
        try {
            cb();
        } catch (...) {
            ReportUnhandledError(std::current_exception());
        }
    }
    return std::exchange(st.waiter, Waiter{});
}

Waiter AbandonFrame(PromiseBase& p) {
    // Destroying the frame also destroys `p` and its reference to the state, so the state is held
    // and the handle copied beforehand.
    Rc<StateBase> st(p.state);
    st->status = TaskStatus::Abandoned;
    std::coroutine_handle<> h = p.self;
    h.destroy();
    return RunCallbacks(*st);
}

std::coroutine_handle<> Next(Waiter w) {
    // Abandoning one frame yields the waiter of its own task, so a chain of ownerless coroutines
    // unwinds in this loop without recursion.
    while (w) {
        if (w.promise && w.promise->OwnerGone()) {
            w = AbandonFrame(*w.promise);
            continue;
        }
        return w.h;
    }
    return nullptr;
}

}  // namespace

std::coroutine_handle<> Finish(StateBase& st) {
    Rc<StateBase> keep(&st);
    return Next(RunCallbacks(st));
}

void FinishAndResume(StateBase& st, int sourceRefs) {
    Rc<StateBase> keep(&st);
    if (auto h = Finish(st)) h.resume();
    // `keep` is the one extra reference. With sourceRefs 2, a count of 3 means no task handle is
    // left and the failure is logged now; at 4 someone may still observe it.
    if (st.status == TaskStatus::Failed && !st.observed && st.refs_ <= sourceRefs + 1) {
        st.observed = true;
        ReportUnhandledError(st.error);
    }
}

std::coroutine_handle<> Abandon(PromiseBase& p) { return Next(AbandonFrame(p)); }

void PromiseBase::Bind(const std::shared_ptr<ObjectLife>& life) {
    // Rebinding must leave no listener on the previous owner.
    StopListening();
    owner = life;
    bound = true;
    if (owner && owner->ptr)
        ownerListener = owner->ptr->AddDestroyListener([this] { OwnerDestroyed(); });
}

void PromiseBase::StopListening() {
    auto id = std::exchange(ownerListener, 0);
    if (id && owner && owner->ptr) owner->ptr->RemoveDestroyListener(id);
}

void PromiseBase::OwnerDestroyed() {
    // The listener is already being notified, so the promise's destructor must find no id to
    // remove.
    ownerListener = 0;
    // A running body is ended at its next suspension instead.
    if (!suspended) return;
    if (auto next = Abandon(*this)) next.resume();
}

void Drop(StateBase& st) {
    Rc<StateBase> keep(&st);
    st.status = TaskStatus::Abandoned;
    auto forsaken = std::move(st.onForsaken);
    auto callbacks = std::move(st.callbacks);
    Waiter w = std::exchange(st.waiter, Waiter{});
    // A waiter without a promise ends the loop and stays suspended.
    while (w && w.promise) {
        Rc<StateBase> ws(w.promise->state);
        ws->status = TaskStatus::Abandoned;
        std::coroutine_handle<> h = w.promise->self;
        h.destroy();
        auto dropped = std::move(ws->callbacks);
        w = std::exchange(ws->waiter, Waiter{});
    }
}

}  // namespace platform::async_detail
