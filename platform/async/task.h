#pragma once
// Task<T>: eager C++20 coroutines for main-thread asynchronous code.
//
// - A task's body runs synchronously, inside the call, up to its first real suspension.
// - Awaiting a completed task does not suspend; its exception is rethrown in the awaiter.
// - A waiting coroutine resumes synchronously inside whatever completes the awaited thing (a
//   property setter, a command, a timer of the frame loop).
// - A coroutine bound to an owner object is destroyed without resuming once its owner is gone:
//   member coroutines of engine objects bind to their object by themselves, others with
//   `co_await BindOwner(object)`. A waiting frame is destroyed inside the owner's destruction (its
//   locals with it), a running one at its next suspension. Its task then reads as abandoned, and
//   an awaiter of it gets a CancellationError.
// - A failure nobody observed (no awaiter, no Result(), no error subscriber) is written to the
//   engine log when the task's last handle goes; cancellation errors included.
//
// The task's state lives apart from the coroutine frame and is shared by every handle, so a
// handle stays valid whatever happened to the frame. Main thread only.

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/object/object.h"
#include "platform/rx/rc.h"

namespace platform {

class CancellationError : public std::runtime_error {
public:
    CancellationError() : std::runtime_error("The operation was canceled.") {}
};

enum class TaskStatus { Running, Succeeded, Failed, Abandoned };

template <class T = void>
class Task;
template <class T = void>
class TaskCompletionSource;

namespace async_detail {

using rx_detail::MakeRc;
using rx_detail::Rc;

struct PromiseBase;

struct Waiter {
    std::coroutine_handle<> h;
    PromiseBase* promise = nullptr;  // null for coroutines of other kinds
    explicit operator bool() const { return static_cast<bool>(h); }
};

struct StateBase {
    int refs_ = 0;
    TaskStatus status = TaskStatus::Running;
    std::exception_ptr error;
    bool observed = false;
    Waiter waiter;
    std::vector<std::function<void()>> callbacks;
    // Task handles and awaiters of this state (its producer's own references are not counted).
    int consumers = 0;
    // Runs once if the last handle and awaiter go while the task still runs: nobody can see the
    // outcome any more, so a producer that set it may stop working for it.
    std::function<void()> onForsaken;

    StateBase() = default;
    StateBase(const StateBase&) = delete;
    StateBase& operator=(const StateBase&) = delete;
    virtual ~StateBase();

    bool Done() const { return status != TaskStatus::Running; }
    // Marks the outcome as seen and rethrows a failure (a CancellationError when abandoned).
    void Observe();
    void DropConsumer();
};

template <class T>
struct State : StateBase {
    std::optional<T> value;
};
template <>
struct State<void> : StateBase {};

// A task handle's or an awaiter's reference to the state, counted as a consumer.
template <class T>
class Consumer {
public:
    Consumer() = default;
    explicit Consumer(Rc<State<T>> st) : st_(std::move(st)) {
        if (st_) ++st_->consumers;
    }
    Consumer(const Consumer& o) : st_(o.st_) {
        if (st_) ++st_->consumers;
    }
    Consumer(Consumer&& o) noexcept : st_(std::move(o.st_)) {}
    Consumer& operator=(Consumer o) noexcept {
        std::swap(st_, o.st_);
        return *this;
    }
    ~Consumer() {
        if (!st_) return;
        Rc<State<T>> st = std::move(st_);
        st->DropConsumer();
    }

    State<T>* Get() const { return st_.Get(); }
    State<T>* operator->() const { return st_.Get(); }
    State<T>& operator*() const { return *st_; }
    explicit operator bool() const { return static_cast<bool>(st_); }

private:
    Rc<State<T>> st_;
};

struct PromiseBase {
    StateBase* state = nullptr;
    std::coroutine_handle<> self;
    std::shared_ptr<ObjectLife> owner;
    bool bound = false;
    // Waiting in a task awaiter: the frame may be destroyed from outside.
    bool suspended = false;
    Object::DestroyListenerId ownerListener = 0;

    PromiseBase() = default;
    PromiseBase(const PromiseBase&) = delete;
    PromiseBase& operator=(const PromiseBase&) = delete;
    ~PromiseBase() { StopListening(); }

    // From here on the frame goes with `life`'s object: destroyed at once when the object is
    // destroyed while the frame waits, at its next suspension when it is running then.
    void Bind(const std::shared_ptr<ObjectLife>& life);
    bool OwnerGone() const { return bound && (!owner || !owner->ptr); }

private:
    void StopListening();
    void OwnerDestroyed();
};

template <class P>
PromiseBase* PromiseOf(std::coroutine_handle<P> h) {
    if constexpr (std::is_base_of_v<PromiseBase, P>)
        return &h.promise();
    else
        return nullptr;
}

// The task has its outcome: runs its completion callbacks and answers the coroutine to continue
// with (null for none). Waiters whose owner is gone are destroyed on the way, and their own
// waiters considered in turn.
std::coroutine_handle<> Finish(StateBase& st);
// Finish, then run the continuation now (for completions outside a coroutine). A failure that
// nobody can observe any more (the source's own references are `sourceRefs`) is logged now
// rather than when the source goes.
void FinishAndResume(StateBase& st, int sourceRefs);
// Nothing will ever complete this frameless task: it reads as abandoned and its waiting
// coroutines are destroyed without resuming (this may run inside a destructor, so no user code
// runs; waiters of other kinds stay suspended for their own owners to end).
void Drop(StateBase& st);
// Destroys the frame of `p` without resuming it; its task reads as abandoned. Answers the
// coroutine to continue with, as Finish does.
std::coroutine_handle<> Abandon(PromiseBase& p);

struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
        Rc<StateBase> st(h.promise().state);
        h.destroy();
        std::coroutine_handle<> next = Finish(*st);
        return next ? next : std::noop_coroutine();
    }
    void await_resume() const noexcept {}
};

template <class T>
class PromiseCommon : public PromiseBase {
public:
    PromiseCommon() : st_(MakeRc<State<T>>()) { state = st_.Get(); }
    // Member coroutines of engine objects (and functions whose first parameter is one) bind to it.
    template <class Self, class... Args>
    requires std::is_base_of_v<Object, std::remove_cvref_t<Self>>
    explicit PromiseCommon(Self& self, Args&...) : PromiseCommon() { Bind(self.Life()); }

    std::suspend_never initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void unhandled_exception() {
        st_->error = std::current_exception();
        st_->status = TaskStatus::Failed;
    }

protected:
    Rc<State<T>> st_;
};

template <class T>
struct TaskAwaiter {
    Consumer<T> st;
    std::coroutine_handle<> registered;
    PromiseBase* promise = nullptr;

    TaskAwaiter(Consumer<T> s) : st(std::move(s)) {}
    TaskAwaiter(const TaskAwaiter&) = delete;
    TaskAwaiter& operator=(const TaskAwaiter&) = delete;
    // A waiting frame destroyed by its own owner (a routine stopped mid-await, say) takes its
    // registration along, so the task never resumes freed memory.
    ~TaskAwaiter() {
        if (registered && st->waiter.h == registered) st->waiter = Waiter{};
    }

    bool await_ready() const noexcept { return st->Done(); }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> h) {
        if (st->waiter) throw std::logic_error("A task can be awaited by one coroutine at a time");
        PromiseBase* p = PromiseOf(h);
        if (p && p->OwnerGone()) {
            // The owner went while the body ran: end here instead of waiting for nothing. The
            // frame, this awaiter included, is gone after Abandon.
            if (auto next = Abandon(*p)) next.resume();
            return true;
        }
        st->waiter = Waiter{h, p};
        registered = h;
        promise = p;
        if (p) p->suspended = true;
        return true;
    }
    T await_resume() {
        if (promise) promise->suspended = false;
        st->Observe();
        if constexpr (!std::is_void_v<T>) {
            if constexpr (std::is_copy_constructible_v<T>)
                return *st->value;
            else
                return std::move(*st->value);
        }
    }
};

}  // namespace async_detail

template <class T>
class Task {
public:
    using ValueType = T;
    struct promise_type : async_detail::PromiseCommon<T> {
        using async_detail::PromiseCommon<T>::PromiseCommon;
        Task get_return_object() {
            this->self = std::coroutine_handle<promise_type>::from_promise(*this);
            return Task(this->st_);
        }
        template <class U>
        void return_value(U&& v) {
            this->st_->value.emplace(std::forward<U>(v));
            this->st_->status = TaskStatus::Succeeded;
        }
    };

    // No task: awaiting it is an error.
    Task() = default;

    template <class U = T>
    requires(!std::is_void_v<U>) static Task FromResult(U v) {
        auto st = async_detail::MakeRc<async_detail::State<T>>();
        st->value.emplace(std::move(v));
        st->status = TaskStatus::Succeeded;
        return Task(std::move(st));
    }
    static Task CompletedTask() requires std::is_void_v<T> {
        auto st = async_detail::MakeRc<async_detail::State<T>>();
        st->status = TaskStatus::Succeeded;
        return Task(std::move(st));
    }
    static Task FromException(std::exception_ptr e);

    bool IsValid() const { return static_cast<bool>(st_); }
    TaskStatus Status() const { return Checked().status; }
    bool IsCompleted() const { return Checked().Done(); }
    bool IsCompletedSuccessfully() const { return Status() == TaskStatus::Succeeded; }
    bool IsFaulted() const { return Status() == TaskStatus::Failed; }
    // Abandoned, or failed with a CancellationError.
    bool IsCanceled() const;
    // The exception of a failed task (marks it observed), else null.
    std::exception_ptr Exception() const {
        auto& s = Checked();
        if (s.status == TaskStatus::Failed) s.observed = true;
        return s.error;
    }
    // The result of a completed task; rethrows its failure. Throws std::logic_error while running.
    decltype(auto) Result() const {
        auto& s = Checked();
        if (!s.Done()) throw std::logic_error("The task has not completed yet");
        s.Observe();
        if constexpr (!std::is_void_v<T>)
            return static_cast<const T&>(*static_cast<async_detail::State<T>&>(s).value);
    }
    // Runs `fn` when the task completes (at once when it has). Does not observe a failure.
    void OnCompleted(std::function<void()> fn) const {
        auto& s = Checked();
        if (s.Done())
            fn();
        else
            s.callbacks.push_back(std::move(fn));
    }
    // Lets the task run on unattended (it does anyway); its failure goes to the engine log.
    void Forget() const {}

    async_detail::TaskAwaiter<T> operator co_await() const {
        Checked();
        return async_detail::TaskAwaiter<T>(st_);
    }

private:
    template <class U>
    friend class TaskCompletionSource;
    explicit Task(async_detail::Rc<async_detail::State<T>> st) : st_(std::move(st)) {}
    async_detail::State<T>& Checked() const {
        if (!st_) throw std::logic_error("The task is not set");
        return *st_;
    }
    async_detail::Consumer<T> st_;
};

template <>
struct Task<void>::promise_type : async_detail::PromiseCommon<void> {
    using async_detail::PromiseCommon<void>::PromiseCommon;
    Task get_return_object() {
        self = std::coroutine_handle<promise_type>::from_promise(*this);
        return Task(st_);
    }
    void return_void() { st_->status = TaskStatus::Succeeded; }
};

template <class T>
Task<T> Task<T>::FromException(std::exception_ptr e) {
    auto st = async_detail::MakeRc<async_detail::State<T>>();
    st->error = e;
    st->status = TaskStatus::Failed;
    return Task(std::move(st));
}

template <class T>
bool Task<T>::IsCanceled() const {
    auto& s = Checked();
    if (s.status == TaskStatus::Abandoned) return true;
    if (s.status != TaskStatus::Failed) return false;
    try {
        std::rethrow_exception(s.error);
    } catch (const CancellationError&) {
        return true;
    } catch (...) {
        return false;
    }
}

// A task completed from outside a coroutine: the extension point for every awaitable that ends
// on a callback (loads, routines, requests). Continuations run synchronously inside the
// TrySet... call. When the last copy of an unset source goes away, its task reads as abandoned
// and coroutines waiting on it are destroyed without resuming.
template <class T>
class TaskCompletionSource {
public:
    TaskCompletionSource() : core_(std::make_shared<Core>()) {}

    Task<T> GetTask() const { return Task<T>(core_->st); }
    bool IsSet() const { return core_->st->Done(); }

    template <class U = T>
    requires(!std::is_void_v<U>) bool TrySetResult(U v) const {
        auto st = core_->st;
        if (st->Done()) return false;
        st->value.emplace(std::move(v));
        st->status = TaskStatus::Succeeded;
        async_detail::FinishAndResume(*st, 2);
        return true;
    }
    bool TrySetResult() const requires std::is_void_v<T> {
        auto st = core_->st;
        if (st->Done()) return false;
        st->status = TaskStatus::Succeeded;
        async_detail::FinishAndResume(*st, 2);
        return true;
    }
    bool TrySetException(std::exception_ptr e) const {
        auto st = core_->st;
        if (st->Done()) return false;
        st->error = std::move(e);
        st->status = TaskStatus::Failed;
        async_detail::FinishAndResume(*st, 2);
        return true;
    }
    bool TrySetCanceled() const {
        return TrySetException(std::make_exception_ptr(CancellationError()));
    }
    // Runs `fn` once if every handle of the task and every awaiter goes before it is set (at
    // once when none is left now): nobody can see the outcome any more, so the work for it may
    // stop. A set task forgets `fn`.
    void OnForsaken(std::function<void()> fn) const {
        auto& st = *core_->st;
        if (st.Done()) return;
        if (st.consumers == 0) {
            fn();
            return;
        }
        st.onForsaken = std::move(fn);
    }

private:
    struct Core {
        async_detail::Rc<async_detail::State<T>> st =
            async_detail::MakeRc<async_detail::State<T>>();
        Core() = default;
        Core(const Core&) = delete;
        Core& operator=(const Core&) = delete;
        ~Core() {
            if (!st->Done()) async_detail::Drop(*st);
        }
    };
    std::shared_ptr<Core> core_;
};

// `co_await BindOwner(object)`: from here on the coroutine is destroyed without resuming once
// `object` is gone. Binding to an object that is already gone ends the coroutine at once.
struct BindOwner {
    std::shared_ptr<ObjectLife> life;
    explicit BindOwner(const Object* o) : life(o ? o->Life() : nullptr) {}
    explicit BindOwner(const Object& o) : life(o.Life()) {}
    template <class T>
    explicit BindOwner(const Ref<T>& r) : life(r.RawLife()) {}

    bool await_ready() const noexcept { return false; }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> h) {
        static_assert(std::is_base_of_v<async_detail::PromiseBase, P>,
                      "BindOwner is for Task coroutines");
        auto& p = h.promise();
        p.Bind(life);
        if (!p.OwnerGone()) return false;
        // Nothing waits on an eagerly started task yet; were there a waiter, it is handed on.
        auto next = async_detail::Abandon(p);
        if (next) next.resume();
        return true;
    }
    void await_resume() const noexcept {}
};

}  // namespace platform
