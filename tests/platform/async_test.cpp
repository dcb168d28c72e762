/*
 * Drives coroutine tasks, the awaits they can use, and their cancellation and ownership rules on a
 * harness whose frames advance only when a test steps them. The coroutines under test append short
 * entries to a log the test owns, and the test compares that log before and after each trigger. An
 * entry that appears without a step proves that the coroutine resumed inside the triggering call,
 * and a frame number in an entry tells which frame resumed it. Coroutines that are dropped rather
 * than finished are detected through a local whose destructor sets a flag.
 */
#include "platform/async/async.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rx/rx.h"
#include "platform/testing/harness.h"

using namespace platform;
using platform::testing::Harness;

namespace {

using Log_ = std::vector<std::string>;

// A frame lasts 0.25 s here, so a wait of 0.5 s takes two steps and one of 1 s takes four. Frame
// counts start at 0 in each test, which is why the first step shows up as "@1".
struct AsyncTest : ::testing::Test {
    Harness h{0.25};
    Log_ log;
};

Task<int> Immediate(int v) { co_return v; }

Task<int> AddImmediate(Log_* log) {
    log->push_back("begin");
    int a = co_await Immediate(1);  // complete already: no suspension
    int b = co_await Immediate(2);
    log->push_back("end");
    co_return a + b;
}

TEST_F(AsyncTest, EagerTaskRunsToItsFirstSuspensionInsideTheCall) {
    Task<int> t = AddImmediate(&log);
    EXPECT_EQ(log, (Log_{"begin", "end"}));
    ASSERT_TRUE(t.IsCompletedSuccessfully());
    EXPECT_EQ(t.Result(), 3);
}

Task<> WaitReady(const ReactiveProperty<bool>* ready, ReactiveCommand<int>* go, Log_* log) {
    // Where lets only true through, so the coroutine stays here while the property is false. If it
    // is already true, the current value passes and execution falls through to the next await
    // within the call.
    co_await FirstValue(ready->Where([](bool v) { return v; }));
    log->push_back("ready");
    // Waiting on the command starts only after the property matched. An Execute made earlier is
    // not replayed, so a second run of this coroutine stays pending here even though 4 was sent
    // before.
    int v = co_await FirstValue(*go);
    log->push_back("go " + std::to_string(v));
}

TEST_F(AsyncTest, AwaitingAStreamResumesInsideTheSetterThatSatisfiesIt) {
    ReactiveProperty<bool> ready(false);
    ReactiveCommand<int> go;
    Task<> t = WaitReady(&ready, &go, &log);
    EXPECT_TRUE(log.empty());
    ready.SetValue(true);
    EXPECT_EQ(log, (Log_{"ready"}));  // no frame passed
    go.Execute(4);
    EXPECT_EQ(log, (Log_{"ready", "go 4"}));
    EXPECT_TRUE(t.IsCompletedSuccessfully());

    // A current value that matches completes at once.
    Task<> again = WaitReady(&ready, &go, &log);
    // The last entry was "go 4" until this second call, so finding "ready" at the end shows that
    // the new coroutine passed its first await.
    EXPECT_EQ(log.back(), "ready");
    EXPECT_FALSE(again.IsCompleted());
}

// Waits a frame before throwing, so the exception comes out of the frame loop and not out of the
// call that started the task. Callers therefore get a pending task first.
Task<int> FailLater(Log_* log) {
    co_await NextFrame();
    log->push_back("throwing");
    throw std::runtime_error("level template missing");
}

Task<> Sequence(Log_* log) {
    try {
        co_await FailLater(log);
        log->push_back("not reached");
    } catch (const std::runtime_error& e) {
        log->push_back(std::string("caught ") + e.what());
    }
    co_await FailLater(log);  // uncaught: ends the sequence
    log->push_back("not reached either");
}

TEST_F(AsyncTest, ExceptionsReachTheAwaiterAndEndTheSequence) {
    Task<> t = Sequence(&log);
    // The first failure falls in frame 1 and the second, started from there, in frame 2. The third
    // step would expose anything that still ran after the sequence ended.
    h.Step(3);
    EXPECT_EQ(log, (Log_{"throwing", "caught level template missing", "throwing"}));
    EXPECT_TRUE(t.IsFaulted());
    // Result rethrows the stored exception and thereby counts as observing it. It has to come
    // before the log check below.
    EXPECT_THROW(t.Result(), std::runtime_error);
    EXPECT_EQ(h.log().Count(LogType::Exception), 0u);  // observed through Result
}

TEST_F(AsyncTest, DetachedFailuresAreLoggedOnceCancellationIncluded) {
    // Forget gives up the task, so nobody is left to receive the exception and it goes to the log
    // instead.
    FailLater(&log).Forget();
    h.Step();
    EXPECT_EQ(h.log().Count(LogType::Exception), 1u);
    EXPECT_TRUE(h.log().ContainsSubstring("level template missing"));

    h.log().Clear();
    CancellationSource cs;
    Delay(5.0, TimeKind::Scaled, cs.Token()).Forget();
    // No step follows: the cancelled delay is reported from inside Cancel. The log was cleared
    // above, so the expected count is 1 and not 2.
    cs.Cancel();
    EXPECT_EQ(h.log().Count(LogType::Exception), 1u);
    EXPECT_TRUE(h.log().ContainsSubstring("The operation was canceled."));

    // Subscribed to without an error handler: reported once, as unhandled.
    h.log().Clear();
    ToObservable(FailLater(&log)).Subscribe([](int) {});
    h.Step();
    EXPECT_EQ(h.log().Count(LogType::Exception), 1u);
    // With a handler: nothing logged.
    h.log().Clear();
    bool handled = false;
    ToObservable(FailLater(&log))
        .Subscribe([](int) {}, [&](std::exception_ptr) { handled = true; });
    h.Step();
    EXPECT_TRUE(handled);
    EXPECT_EQ(h.log().Count(LogType::Exception), 0u);
}

TEST_F(AsyncTest, CompletedTaskNotifiesInsideSubscribe) {
    std::vector<int> got;
    bool completed = false;
    // The task has already finished when it is subscribed to, so the value and then the completion
    // are delivered before Subscribe returns.
    ToObservable(Immediate(7))
        .Subscribe([&](int v) { got.push_back(v); }, [&] { completed = true; });
    EXPECT_EQ(got, (std::vector<int>{7}));
    EXPECT_TRUE(completed);
}

TEST_F(AsyncTest, TokensOutliveTheirSource) {
    CancellationSource source;
    CancellationToken first = source.Token();
    // Drops the state shared with the first token's source. That token must stay readable, and it
    // must not become attached to the replacement, so cancelling the new source leaves it
    // untouched.
    source = CancellationSource();  // released and replaced
    CancellationToken second = source.Token();
    EXPECT_FALSE(first.IsCancellationRequested());
    source.Cancel();
    EXPECT_TRUE(second.IsCancellationRequested());
    EXPECT_FALSE(first.IsCancellationRequested());
    EXPECT_FALSE(CancellationToken::None().CanBeCanceled());
    EXPECT_THROW(second.ThrowIfCancellationRequested(), CancellationError);
}

Task<> CancellableWait(CancellationToken token, Log_* log) {
    try {
        co_await Delay(10.0, TimeKind::Scaled, token);
        log->push_back("waited");
    } catch (const CancellationError&) {
        log->push_back("cancelled");
    }
}

TEST_F(AsyncTest, CancellingAWaitResumesInsideCancel) {
    CancellationSource cs;
    // The returned task is discarded, yet the coroutine keeps waiting: dropping a handle does not
    // stop a coroutine whose awaited delay is still pending.
    CancellableWait(cs.Token(), &log);
    h.Step();
    EXPECT_TRUE(log.empty());
    cs.Cancel();
    EXPECT_EQ(log, (Log_{"cancelled"}));
    // Runs past the original 10 s, to show that the cancelled delay does not resume the coroutine
    // a second time.
    h.StepSeconds(11);
    EXPECT_EQ(log, (Log_{"cancelled"}));
}

// Reports the end of a coroutine frame: the destructor runs when the body finishes and also when
// the frame is destroyed while suspended. The pointer must be valid and outlive the frame, because
// the destructor writes through it unconditionally.
struct Flag {
    bool* destroyed;
    ~Flag() { *destroyed = true; }
};

class Waiter : public Behaviour {
    PLATFORM_TYPE(Waiter, Behaviour, "Tests.AsyncWaiter")
public:
    // Run uses log at once and localsDestroyed when its frame ends, so both must be set between
    // AddComponent and Run.
    Log_* log = nullptr;
    std::string name = "w";
    bool* localsDestroyed = nullptr;
    // A member coroutine binds to its object by itself.
    Task<> Run() {
        Flag f{localsDestroyed};
        log->push_back(name + " start");
        // Takes four frames of 0.25 s, which leaves time to destroy the object while the coroutine
        // is suspended here.
        co_await Delay(1.0);
        log->push_back(name + " after " + Name());  // would read freed memory
    }
};

// Bound to no owner, so it survives the task it watches. Abandonment of that task reaches it as a
// CancellationError, which makes an otherwise silent event visible in the log.
Task<> AwaitOther(Task<> other, Log_* log) {
    try {
        co_await other;
        log->push_back("other finished");
    } catch (const CancellationError&) {
        log->push_back("other abandoned");
    }
}

TEST_F(AsyncTest, OwnerBoundCoroutineIsDestroyedWithoutResumingOnceTheOwnerIsGone) {
    SceneObject& o = h.Make("enemy");
    auto* w = o.AddComponent<Waiter>();
    bool locals = false;
    w->log = &log;
    w->localsDestroyed = &locals;
    Task<> run = w->Run();
    Task<> watcher = AwaitOther(run, &log);
    // Destruction takes effect at the end of the frame, so the steps below are needed before
    // anything can be checked. Six of them make 1.5 s, enough for the 1 s delay to have expired if
    // it were still able to resume the coroutine.
    Object::Destroy(&o);
    h.Step(6);
    EXPECT_EQ(log, (Log_{"w start", "other abandoned"}));
    EXPECT_TRUE(locals);
    EXPECT_TRUE(run.IsCanceled());
    EXPECT_EQ(h.log().Count(LogType::Exception), 0u);  // abandonment is silent
}

// Waits on `never` for ever, bound to `owner`; `destroyFirst` destroys the owner while running.
Task<> BoundForever(Ref<SceneObject> owner, Task<> never, bool destroyFirst, Log_* log,
                    bool* locals) {
    // Comes before the flag and the wait, so the owner's lifetime already governs the frame when
    // it first suspends for long.
    co_await BindOwner(owner);
    Flag f{locals};
    // The body is running at this moment and goes on to the await below. That wait never resumes
    // it, so the frame has to be released on account of the owner that is already gone.
    if (destroyFirst) Object::DestroyImmediate(owner.Get());
    co_await never;
    log->push_back("resumed");
}

// Holds the only copies of the completion source it waits on.
Task<> HoldsItsOwnSource(Ref<SceneObject> owner, Log_* log, bool* locals) {
    co_await BindOwner(owner);
    Flag f{locals};
    // The frame keeps the source alive, and only the source could resume the frame. Dropping
    // outside handles cannot break that circle, so the owner's destruction is what ends it.
    TaskCompletionSource<> own;
    co_await own.GetTask();
    log->push_back("resumed");
}

TEST_F(AsyncTest, OwnerBoundFramesGoWithTheirOwnerEvenWhenTheAwaitedNeverCompletes) {
    struct Case {
        const char* name;
        std::function<Task<>(Ref<SceneObject>, Task<>, bool*)> start;
        bool immediate;  // destroyed at once rather than at the end of the frame
    };
    const Case cases[] = {
        {"member coroutine",
         [&](Ref<SceneObject> o, Task<>, bool* locals) {
             auto* w = o->AddComponent<Waiter>();
             w->log = &log;
             w->localsDestroyed = locals;
             return w->Run();
         },
         false},
        {"bound waiter",
         [&](Ref<SceneObject> o, Task<> never, bool* locals) {
             return BoundForever(o, never, false, &log, locals);
         },
         true},
        {"owner destroyed by the body, then a wait",
         [&](Ref<SceneObject> o, Task<> never, bool* locals) {
             return BoundForever(o, never, true, &log, locals);
         },
         false},
        {"frame holding its own completion source",
         [&](Ref<SceneObject> o, Task<>, bool* locals) {
             return HoldsItsOwnSource(o, &log, locals);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // Lives in the loop body and outlasts the checks, so the wait cannot end because its
        // source was dropped. That leaves the owner as the cause of the abandonment.
        TaskCompletionSource<> never;
        bool locals = false;
        SceneObject& o = h.Make("owner");
        Ref<SceneObject> ref(o);
        Task<> run = c.start(ref, never.GetTask(), &locals);
        Task<> watcher = AwaitOther(run, &log);
        // In the case that destroys the owner from its own body, the object is gone before start
        // returns. The reference o must not be used then, so the check goes through ref.
        if (ref.IsAlive()) {
            if (c.immediate)
                Object::DestroyImmediate(&o);
            else
                Object::Destroy(&o);
        }
        h.Step();
        EXPECT_TRUE(locals) << "the frame went with its owner";
        EXPECT_EQ(run.Status(), TaskStatus::Abandoned);
        EXPECT_TRUE(watcher.IsCompleted());
        // Completing the source after the frame is gone must not try to resume it. The two seconds
        // that follow do the same for the 1 s delay of the member coroutine.
        never.TrySetResult();
        h.StepSeconds(2);
        // Entries are counted instead of comparing the whole log, because the member coroutine
        // also writes "w start".
        EXPECT_EQ(std::count(log.begin(), log.end(), "other abandoned"), 1);
        EXPECT_EQ(std::count(log.begin(), log.end(), "resumed"), 0);
    }
    EXPECT_EQ(h.log().Count(LogType::Exception), 0u);
}

Task<> BoundLambdaBody(Ref<SceneObject> owner, Log_* log) {
    co_await BindOwner(owner);
    co_await NextFrame();
    log->push_back("resumed");
}

TEST_F(AsyncTest, ExplicitBindingAndAnAlreadyGoneOwner) {
    SceneObject& o = h.Make("o");
    Ref<SceneObject> ref(o);
    Task<> t = BoundLambdaBody(ref, &log);
    Object::DestroyImmediate(&o);
    h.Step(2);
    EXPECT_TRUE(log.empty());
    // The reference now points to a destroyed object, so binding abandons the coroutine inside
    // this call, before its first frame wait. No step is needed.
    Task<> late = BoundLambdaBody(ref, &log);
    EXPECT_EQ(late.Status(), TaskStatus::Abandoned);
}

// The wait is passed in already started, so its time runs from the caller's expression. The entry
// records the frame in which it completed.
Task<> Timed(Log_* log, std::string tag, Task<> wait) {
    co_await wait;
    log->push_back(tag + "@" + std::to_string(Time::FrameCount()));
}

TEST_F(AsyncTest, FrameLoopWaitsNeverCompleteInTheFrameThatStartedThem) {
    // 0.25 s frames; time scale 0 for the first two frames.
    Time::SetTimeScale(0);
    // Scaled time stands still in frames 1 and 2, then gains 0.25 s in each of frames 3 and 4,
    // hence "@4". The unscaled and real waits ignore the scale and reach 0.5 s in frame 2.
    Timed(&log, "scaled0.5", Delay(0.5)).Forget();
    Timed(&log, "unscaled0.5", DelayUnscaled(0.5)).Forget();
    Timed(&log, "real0.5", DelayReal(0.5)).Forget();
    Timed(&log, "next", NextFrame()).Forget();
    Timed(&log, "frames3", Frames(3)).Forget();
    h.Step(2);
    Time::SetTimeScale(1);
    h.Step(3);
    EXPECT_EQ(log, (Log_{"next@1", "unscaled0.5@2", "real0.5@2", "frames3@3", "scaled0.5@4"}));

    // A one-tick span awaited inside a frame still waits for a later frame.
    log.clear();
    auto hook = h.engine().AddHook(Phase::Frame, 100, [&] {
        // Five frames have passed, so the three steps below run frames 6 to 8. The wait starts
        // inside frame 7 and must not finish there, which gives "tick@8".
        if (Time::FrameCount() == 7) Timed(&log, "tick", Delay(TimeSpan::FromTicks(1))).Forget();
    });
    h.Step(3);
    h.engine().RemoveHook(hook);
    EXPECT_EQ(log, (Log_{"tick@8"}));
}

Task<> AwaitSpan(Log_* log) {
    co_await TimeSpan::FromTicks(10);
    log->push_back("span@" + std::to_string(Time::FrameCount()));
}

TEST_F(AsyncTest, TimeSpanIsAwaitable) {
    AwaitSpan(&log);
    EXPECT_TRUE(log.empty());
    h.Step();
    EXPECT_EQ(log, (Log_{"span@1"}));
}

Task<std::string> AwaitSource(Task<std::string> inner, bool* destroyed, Log_* log) {
    // Set when the frame ends, either after the result was returned or when the source is dropped
    // and the body never resumes.
    Flag f{destroyed};
    std::string s = co_await inner;
    log->push_back("got " + s);
    co_return s;
}

TEST_F(AsyncTest, CompletionSourceResumesInsideTheSetAndAbandonsWhenDropped) {
    bool destroyed = false;
    {
        TaskCompletionSource<std::string> src;
        Task<std::string> t = AwaitSource(src.GetTask(), &destroyed, &log);
        EXPECT_TRUE(src.TrySetResult("scene"));
        // The first result wins: a second set returns false and neither changes the value nor
        // resumes anyone.
        EXPECT_FALSE(src.TrySetResult("again"));
        EXPECT_EQ(log, (Log_{"got scene"}));
        EXPECT_EQ(t.Result(), "scene");
    }
    // The first coroutine ran to its end and set the flag, so it must be reset to say anything
    // about the second one.
    destroyed = false;
    // Declared outside the block so that the task can still be inspected after its source has
    // gone.
    Task<std::string> orphan;
    {
        TaskCompletionSource<std::string> src;
        orphan = AwaitSource(src.GetTask(), &destroyed, &log);
    }
    // Nothing can complete it any more: its waiter is destroyed without resuming.
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(orphan.Status(), TaskStatus::Abandoned);
    EXPECT_EQ(log.size(), 1u);

    // A callback-style operation.
    std::function<void(int)> later;
    // The starting function runs within this call and stores the completion callback. The task
    // stays pending until that callback is invoked, and then has its value without a step.
    Task<int> cb =
        FromCallback<int>([&](std::function<void(int)> done) { later = std::move(done); });
    EXPECT_FALSE(cb.IsCompleted());
    later(5);
    EXPECT_EQ(cb.Result(), 5);
}

TEST_F(AsyncTest, FirstValueHonoursItsTokenAndStreamErrors) {
    Subject<int> s;
    CancellationSource cs;
    Task<int> t = FirstValue(s, cs.Token());
    cs.Cancel();
    EXPECT_TRUE(t.IsCanceled());
    // Cancelling also releases the subscription, so the subject no longer refers to the task.
    EXPECT_FALSE(s.HasObservers());
    (void)t.Exception();

    Task<int> empty = FirstValue(s);
    // The stream ends without having produced a value, so there is nothing to return and the task
    // fails with a logic_error.
    s.OnCompleted();
    EXPECT_TRUE(empty.IsFaulted());
    EXPECT_THROW(empty.Result(), std::logic_error);
}

Task<> AwaitFirst(Ref<SceneObject> owner, Observable<int> stream, Log_* log) {
    co_await BindOwner(owner);
    int v = co_await FirstValue(stream);
    log->push_back("got " + std::to_string(v));
}

// Nobody can see the outcome any more once the task's last handle and its awaiting coroutine are
// gone: the stream must not keep the subscription (and whatever it holds) for ever.
TEST_F(AsyncTest, FirstValueLetsGoOfItsStreamOnceNobodyCanSeeTheResult) {
    Subject<int> s;  // a long-lived source, as the service container's
    // Puts an operator between subject and task, so that letting go must travel through the chain
    // up to the subject.
    auto nested = s.AsObservable().First();
    CancellationSource cs;
    (void)FirstValue(nested);
    (void)FirstValue(s, cs.Token());
    EXPECT_FALSE(s.HasObservers()) << "tasks dropped at once";

    SceneObject& o = h.Make("owner");
    Task<> run = AwaitFirst(Ref<SceneObject>(o), nested, &log);
    Task<> plain = AwaitFirst(Ref<SceneObject>(h.Make("other")), s.AsObservable(), &log);
    EXPECT_TRUE(s.HasObservers());
    Object::DestroyImmediate(&o);
    EXPECT_TRUE(run.IsCanceled());
    // Only the coroutine bound to "other" is still subscribed. It takes the 1, and since it wants
    // a single value its subscription ends too, leaving the subject without observers.
    s.OnNext(1);
    EXPECT_EQ(log, (Log_{"got 1"})) << "only the live coroutine resumes";
    EXPECT_FALSE(s.HasObservers());

    // A handle kept past its awaiter still sees the value.
    Task<int> kept = FirstValue(nested);
    { Task<int> copy = kept; }
    // The copy has been destroyed, but one remaining handle is enough to keep the subscription.
    EXPECT_TRUE(s.HasObservers());
    s.OnNext(2);
    EXPECT_EQ(kept.Result(), 2);
    EXPECT_EQ(h.log().Count(LogType::Exception), 0u);
}

// A coroutine type of another module (routines, say) that awaits tasks.
struct Foreign {
    // Starts running at once, like a task, but stays suspended at its end. The frame therefore
    // survives completion, done() can still be asked, and whoever holds the handle must destroy
    // it.
    struct promise_type {
        Foreign get_return_object() {
            return Foreign{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    std::coroutine_handle<promise_type> h;
};

Foreign ForeignWait(Task<> t, Log_* log) {
    co_await t;
    log->push_back("foreign resumed");
}

TEST_F(AsyncTest, OtherCoroutineKindsResumeAndMayBeDestroyedMidAwait) {
    TaskCompletionSource<> a, b;
    Foreign stopped = ForeignWait(a.GetTask(), &log);
    Foreign running = ForeignWait(b.GetTask(), &log);
    // Destroys a frame that source a still has as its waiter. Setting a afterwards must skip it,
    // while the coroutine waiting on b resumes normally.
    stopped.h.destroy();  // its owner ended it while it waited
    a.TrySetResult();
    b.TrySetResult();
    EXPECT_EQ(log, (Log_{"foreign resumed"}));
    EXPECT_TRUE(running.h.done());
    running.h.destroy();
}

}  // namespace
