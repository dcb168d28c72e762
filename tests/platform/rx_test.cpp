#include "platform/rx/rx.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/trigger_streams.h"
#include "platform/testing/harness.h"

using namespace platform;
using platform::testing::Harness;

namespace {

// The test framework builds a new fixture for each test, so neither the log nor the objects made
// through the harness carry over from one test to the next.
struct RxTest : ::testing::Test {
    // One step is a quarter of a second. That value and its multiples are exact in binary, so four
    // steps add up to exactly 1.0 and the tests can place a timer on a frame boundary without
    // rounding trouble.
    Harness h{0.25};
    std::vector<std::string> log;
};

TEST_F(RxTest, PropertyReplaysCurrentValuePublishesOnlyChangesAndCanForce) {
    ReactiveProperty<int> p(1);
    std::vector<int> seen;
    p.Subscribe([&](int v) { seen.push_back(v); });
    // Equal to the stored value, so it is quiet. Of the five events here the subscription replays
    // 1, the first set to 2 publishes, the assignment of 2 is quiet like SetValue, and only the
    // forced call repeats the 2.
    p.SetValue(1);
    p.SetValue(2);
    p = 2;
    p.SetValueAndForceNotify(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 2}));

    // An empty property replays nothing until its first set; equal values after that are quiet.
    ReactiveProperty<std::string> empty;
    std::vector<std::string> got;
    empty.Subscribe([&](const std::string& s) { got.push_back(s); });
    EXPECT_TRUE(got.empty());
    EXPECT_FALSE(empty.HasValue());
    empty.SetValue("");  // the first set publishes even the default value
    empty.SetValue("");
    EXPECT_EQ(got, (std::vector<std::string>{""}));
}

TEST_F(RxTest, PropertyComparesReferencesByIdentity) {
    SceneObject& a = h.Make("a");
    // Both objects carry the same name on purpose: a comparison by name or content would take b
    // for a and leave the count at 1. The property starts without a value, so subscribing adds
    // nothing to the count either.
    SceneObject& b = h.Make("a");
    ReactiveProperty<Ref<SceneObject>> p;
    int n = 0;
    p.Subscribe([&](const Ref<SceneObject>&) { ++n; });
    p.SetValue(Ref<SceneObject>(a));
    p.SetValue(Ref<SceneObject>(a));
    p.SetValue(Ref<SceneObject>(b));  // same name, other object
    EXPECT_EQ(n, 2);
}

TEST_F(RxTest, ReadOnlyViewFollowsItsPropertyAndOutlivesIt) {
    auto p = std::make_unique<ReactiveProperty<int>>(5);
    ReadOnlyReactiveProperty<int> view = p->AsReadOnly();
    // Collects from two subscriptions: the first gives the replayed 5 and the live 6, the second
    // is made after the property is gone and still gets 6 replayed. The view therefore has to keep
    // the last value itself reachable, not just a pointer to the property.
    std::vector<int> seen;
    Disposable d = view.Subscribe([&](int v) { seen.push_back(v); });
    p->SetValue(6);
    EXPECT_EQ(view.Value(), 6);
    p.reset();
    d.Dispose();  // after the source died
    EXPECT_EQ(view.Value(), 6);
    view.Subscribe([&](int v) { seen.push_back(v); });
    EXPECT_EQ(seen, (std::vector<int>{5, 6, 6}));
}

TEST_F(RxTest, CommandPublishesEveryExecuteInSubscriptionOrderAndHoldsNothing) {
    ReactiveCommand<int> c;
    c.Execute(1);  // nobody listens: nothing happens, nothing is kept
    c.Subscribe([&](int v) { log.push_back("a" + std::to_string(v)); });
    c.Subscribe([&](int v) { log.push_back("b" + std::to_string(v)); });
    c.Execute(2);
    // A command does not compare with the previous argument as a property does, so the repeated 2
    // reaches both listeners again.
    c.Execute(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a2", "b2", "a2", "b2"}));

    ReactiveCommand<> plain;
    int n = 0;
    plain.Subscribe([&] { ++n; });
    plain.Execute();
    EXPECT_EQ(n, 1);
}

TEST_F(RxTest, CollectionEventsFireAfterTheChange) {
    ReactiveCollection<int> c;
    // The handlers read the collection itself, not just the event, which is what proves the order:
    // with an event sent before the change, the first add would report n=0 instead of n=1.
    c.ObserveAdd().Subscribe([&](const CollectionAddEvent<int>& e) {
        log.push_back("add " + std::to_string(e.Value) + "@" + std::to_string(e.Index) +
                      " n=" + std::to_string(c.Count()));
    });
    c.ObserveRemove().Subscribe([&](const CollectionRemoveEvent<int>& e) {
        log.push_back("remove " + std::to_string(e.Value) + " n=" + std::to_string(c.Count()));
    });
    c.ObserveReplace().Subscribe([&](const CollectionReplaceEvent<int>& e) {
        log.push_back("replace " + std::to_string(e.OldValue) + ">" + std::to_string(e.NewValue) +
                      " now=" + std::to_string(c[e.Index]));
    });
    c.ObserveReset().Subscribe([&] { log.push_back("reset n=" + std::to_string(c.Count())); });
    c.Add(7);
    c.Add(8);
    c.Set(0, 9);
    EXPECT_TRUE(c.Remove(8));
    // Removing a value that is not there returns false and raises no event, which is why 42 does
    // not appear in the log.
    EXPECT_FALSE(c.Remove(42));
    c.Clear();
    EXPECT_EQ(log, (std::vector<std::string>{"add 7@0 n=1", "add 8@1 n=2", "replace 7>9 now=9",
                                             "remove 8 n=1", "reset n=0"}));
    // The collection is empty after Clear, so index 0 is already past the end. Both calls must
    // throw, and neither may raise an event.
    EXPECT_THROW(c.Set(0, 1), std::out_of_range);
    EXPECT_THROW(c.RemoveAt(0), std::out_of_range);
}

TEST_F(RxTest, CompositeClearStaysUsableDisposeIsFinalAndSharedDisposablesDisposeOnce) {
    int disposed = 0;
    // Each call makes a separate disposable that adds one to the same counter, so the counter
    // tells how many distinct ones have run.
    auto counting = [&] { return Disposable::Create([&] { ++disposed; }); };

    CompositeDisposable a, b;
    Disposable shared = counting();
    a.Add(shared);
    // Copies of a Disposable share one state: disposing through either composite marks the other
    // copy too. Clearing a therefore counts two, the shared one and its own, and clearing b adds
    // nothing.
    b.Add(shared);
    a.Add(counting());
    a.Clear();
    EXPECT_EQ(disposed, 2);
    EXPECT_TRUE(shared.IsDisposed());
    b.Clear();  // the shared one is already gone
    EXPECT_EQ(disposed, 2);

    a.Add(counting());  // still usable after Clear
    EXPECT_EQ(a.Count(), 1u);
    a.Dispose();
    EXPECT_EQ(disposed, 3);
    a.Add(counting());  // final: later additions go at once
    EXPECT_EQ(disposed, 4);
    EXPECT_EQ(a.Count(), 0u);

    // A composite that goes away takes its subscriptions with it.
    {
        CompositeDisposable scoped;
        scoped.Add(counting());
    }
    EXPECT_EQ(disposed, 5);
}

TEST_F(RxTest, AddToObjectDisposesAtDestructionOrAtOnce) {
    Subject<int> s;
    int heard = 0;
    SceneObject& o = h.Make("owner");
    Ref<SceneObject> ref(o);
    // The returned handle is not kept; the subscription lives until it is disposed through its
    // owner. The count ends at 2 because value 1 arrives before Destroy, value 2 arrives while the
    // destruction is still pending, and value 3 comes after the step that carried it out.
    s.Subscribe([&](int) { ++heard; }).AddTo(o);
    s.OnNext(1);
    Object::Destroy(&o);
    s.OnNext(2);  // destruction is deferred to the end of the frame
    h.Step();
    s.OnNext(3);
    EXPECT_EQ(heard, 2);
    EXPECT_FALSE(s.HasObservers());

    Disposable late = s.Subscribe([&](int) { ++heard; });
    // There is no destruction left to wait for, so the subscription has to be disposed inside this
    // call. Otherwise it would stay on the subject for good.
    late.AddTo(ref);  // already destroyed
    EXPECT_TRUE(late.IsDisposed());
}

TEST_F(RxTest, DestroyListenersRunOnceAndCanBeRemoved) {
    SceneObject& o = h.Make("o");
    int a = 0, b = 0;
    o.AddDestroyListener([&] { ++a; });
    auto id = o.AddDestroyListener([&] { ++b; });
    o.RemoveDestroyListener(id);
    // Runs the remaining listeners within the call, so no step is needed before the counts are
    // checked. The id taken from the second registration removes that listener alone.
    Object::DestroyImmediate(&o);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
}

TEST_F(RxTest, DispatchWalksASnapshot) {
    Subject<int> s;
    Disposable later;
    // Declared ahead of its subscription so that the handler can dispose it by reference. This
    // works because a subject replays nothing: the handler cannot run before the assignment is
    // done.
    Disposable self;
    // First observer: kills a later one (which must not get the value in flight), subscribes a
    // new one (which must not get it either), and publishes again.
    s.Subscribe([&](int v) {
        log.push_back("first " + std::to_string(v));
        if (v == 1) {
            later.Dispose();
            s.Subscribe([&](int w) { log.push_back("added " + std::to_string(w)); });
            // The nested publish runs to its end before value 1 goes on. It takes a new snapshot,
            // so the added observer gets 2, and self gets 2 and disposes itself. Back in the outer
            // dispatch self and later are both disposed and the added one is not in the old
            // snapshot, so nobody else hears 1.
            s.OnNext(2);
        }
    });
    self = s.Subscribe([&](int v) {
        log.push_back("self " + std::to_string(v));
        self.Dispose();
    });
    later = s.Subscribe([&](int v) { log.push_back("later " + std::to_string(v)); });
    s.OnNext(1);
    s.OnNext(3);
    EXPECT_EQ(log, (std::vector<std::string>{"first 1", "first 2", "self 2", "added 2", "first 3",
                                             "added 3"}));
}

TEST_F(RxTest, SourceDestroyedByItsObserverDropsTheRestSafely) {
    auto s = std::make_unique<Subject<int>>();
    Disposable kept;
    int after = 0;
    // Destroys the subject while its own OnNext is still on the stack. The dispatch must therefore
    // not depend on the subject's members once a handler has returned, and must notice that the
    // remaining observers are no longer to be called.
    s->Subscribe([&](int) { s.reset(); });
    kept = s->Subscribe([&](int) { ++after; });
    s->OnNext(1);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(after, 0);  // a source that is gone tells nobody anything more
    // The handle outlives its source, so disposing it must cope with there being nothing left to
    // unsubscribe from.
    kept.Dispose();
}

TEST_F(RxTest, FirstCompletesAtOnceOnAMatchingCurrentValue) {
    ReactiveProperty<bool> ready(true);
    bool done = false;
    // The property already holds true, so value and completion both arrive inside Subscribe,
    // before the handle is assigned. The operator has to unsubscribe from the property even though
    // its own subscription is still being set up.
    Disposable d = ready.First([](bool v) { return v; })
                       .Subscribe([&](bool) { log.push_back("v"); }, [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_FALSE(ready.HasObservers());

    ReactiveProperty<int> n(0);
    // The replayed 0 and the 1 fail the predicate without ending the stream; 3 passes and ends it,
    // so 4 finds no observer. The log therefore ends with n3.
    n.First([](int v) { return v > 2; }).Subscribe([&](int v) {
        log.push_back("n" + std::to_string(v));
    });
    n.SetValue(1);
    n.SetValue(3);
    n.SetValue(4);
    EXPECT_EQ(log.back(), "n3");
    EXPECT_FALSE(n.HasObservers());

    Subject<int> s;
    // First promises a value, so a source that completes without one is turned into an error and
    // not into a plain completion.
    s.First().Subscribe([](int) {}, [&](std::exception_ptr) { log.push_back("no elements"); });
    s.OnCompleted();
    EXPECT_EQ(log.back(), "no elements");
}

TEST_F(RxTest, SkipAfterWhereTakeDistinctAndTakeUntil) {
    ReactiveProperty<int> p(0);
    std::vector<int> skipped, taken, distinct, until;
    // Every live value but the first: the replayed current value is the one skipped.
    p.Where([](int v) { return v >= 0; }).Skip(1).Subscribe([&](int v) { skipped.push_back(v); });
    // The replayed value counts towards the limit: 0 and 1 use up both places, and the later
    // values are not taken.
    p.Take(2).Subscribe([&](int v) { taken.push_back(v); });
    Subject<int> raw;
    raw.DistinctUntilChanged().Subscribe([&](int v) { distinct.push_back(v); });
    Subject<Unit> stop;
    // Passes values until the other stream publishes. The stop comes between 2 and 3, so 3 is lost
    // here while the skipping chain, which has no such limit, still gets it.
    p.TakeUntil(stop.AsObservable()).Subscribe([&](int v) { until.push_back(v); });
    p.SetValue(1);
    p.SetValue(-1);
    p.SetValue(2);
    stop.OnNext(Unit{});
    p.SetValue(3);
    // Compares with the previous value only, not with everything seen so far. The last 1 follows a
    // 2 and so passes again, giving 1, 2, 1.
    for (int v : {1, 1, 2, 2, 1}) raw.OnNext(v);
    EXPECT_EQ(skipped, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(taken, (std::vector<int>{0, 1}));
    EXPECT_EQ(until, (std::vector<int>{0, 1, -1, 2}));
    EXPECT_EQ(distinct, (std::vector<int>{1, 2, 1}));
}

TEST_F(RxTest, SelectManyMergesWithoutCancellingEarlierInners) {
    Subject<int> outer;
    Subject<int> inner1, inner2;
    outer
        .SelectMany([&](int i) {
            // Each inner chain keeps its own copy of i, so the tens digit shows which outer value
            // started it: inner1 gives 11 and 12, inner2 gives 23. The 12 comes after the second
            // outer value and would be missing if that value replaced the first inner stream.
            return (i == 1 ? inner1 : inner2).Select([i](int v) { return i * 10 + v; });
        })
        .Subscribe([&](int v) { log.push_back(std::to_string(v)); });
    outer.OnNext(1);
    inner1.OnNext(1);
    outer.OnNext(2);
    inner1.OnNext(2);  // the first inner chain still runs
    inner2.OnNext(3);
    EXPECT_EQ(log, (std::vector<std::string>{"11", "12", "23"}));
}

// A subscriber that ends its operator from inside its own handler and then goes on using what it
// captured: the operator must keep the running callback alive until the handler returns.
TEST_F(RxTest, OperatorEndedFromInsideTheHandlerKeepsTheRunningCallbackAlive) {
    // Keeps the subscription's handle beside the two streams, so that an end action can dispose
    // the subscription from inside the handler it belongs to.
    struct Sources {
        Subject<int> src, aux;
        Disposable handle;
    };
    struct Case {
        const char* name;
        std::function<Observable<int>(Sources&)> build;
        std::function<void(Sources&)> end;
    };
    // Dropping the handle after disposing it leaves the test with no reference of its own to the
    // subscription. Whatever keeps the running callback alive then has to come from the operator
    // or the dispatch.
    auto dispose = [](Sources& s) {
        s.handle.Dispose();
        s.handle = Disposable();
    };
    // A merged stream ends only when both of its inputs have ended, so completing one of them
    // would not reach the case under test.
    auto completeBoth = [](Sources& s) {
        s.src.OnCompleted();
        s.aux.OnCompleted();
    };
    const Case cases[] = {
        {"Take reaching its count", [](Sources& s) { return s.src.Take(2); },
         [](Sources& s) { s.src.OnNext(2); }},
        {"Take disposed", [](Sources& s) { return s.src.Take(5); }, dispose},
        {"Take completed", [](Sources& s) { return s.src.Take(5); },
         [](Sources& s) { s.src.OnCompleted(); }},
        {"TakeUntil's other stream",
         [](Sources& s) { return s.src.TakeUntil(s.aux.AsObservable()); },
         [](Sources& s) { s.aux.OnNext(0); }},
        {"TakeUntil's source failing",
         [](Sources& s) { return s.src.TakeUntil(s.aux.AsObservable()); },
         [](Sources& s) { s.src.OnError(std::make_exception_ptr(std::runtime_error("x"))); }},
        {"TakeUntil disposed", [](Sources& s) { return s.src.TakeUntil(s.aux.AsObservable()); },
         dispose},
        {"Amb's winner completing", [](Sources& s) { return s.src.Amb(s.aux.AsObservable()); },
         [](Sources& s) { s.src.OnCompleted(); }},
        {"Amb disposed", [](Sources& s) { return s.src.Amb(s.aux.AsObservable()); }, dispose},
        {"SelectMany's inner and outer completing",
         [](Sources& s) { return s.src.SelectMany([&s](int) { return s.aux.AsObservable(); }); },
         completeBoth},
        {"SelectMany's inner failing",
         [](Sources& s) { return s.src.SelectMany([&s](int) { return s.aux.AsObservable(); }); },
         [](Sources& s) { s.aux.OnError(std::make_exception_ptr(std::runtime_error("x"))); }},
        {"SelectMany disposed",
         [](Sources& s) { return s.src.SelectMany([&s](int) { return s.aux.AsObservable(); }); },
         dispose},
        {"Merge completing", [](Sources& s) { return s.src.Merge(s.aux.AsObservable()); },
         completeBoth},
        {"Merge disposed", [](Sources& s) { return s.src.Merge(s.aux.AsObservable()); }, dispose},
        {"First", [](Sources& s) { return s.src.First(); }, dispose},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sources s;
        std::vector<int> seen;
        int calls = 0;
        // Captured by value, so the state lives in the callback itself.
        std::vector<int> mine(32, 7);
        s.handle = c.build(s).Subscribe(
            [&s, &seen, &calls, end = c.end, mine](int v) mutable {
                // Ends the operator on the first call only. In the first case the end action
                // publishes again and re-enters this handler; without the check, that inner call
                // would run the action a second time.
                if (++calls == 1) end(s);
                mine.push_back(v);
                seen.push_back(static_cast<int>(mine.size()));
            },
            [](std::exception_ptr) {});
        // SelectMany and Merge take their values from the inner stream.
        s.src.OnNext(1);
        // Needed where src alone yields nothing: with SelectMany the value from src only opens the
        // inner stream, and this one is the first to reach the handler. Where the operator has
        // already ended, it is ignored.
        s.aux.OnNext(1);
        ASSERT_FALSE(seen.empty());
        // The captured vector starts with 32 elements and grows by one in each call, so the n-th
        // entry is 32 + n. Usually that is a single 33. When Take reaches its count the nested
        // call records 33 and the interrupted outer call then 34, which also shows that both
        // worked on the same captured state.
        EXPECT_EQ(seen.back(), 32 + static_cast<int>(seen.size()));
    }
}

// An operator that ends on its own holds its upstream subscription while the upstream holds the
// operator's observer. Neither end may keep the other alive once it is gone: disposing lets go of
// the subscriber's callbacks, and so does the source's end, even with the handle still held and
// however the operators nest (the container's resolution is a First inside a First).
TEST_F(RxTest, ChainsLetGoOfTheSubscriberOnceDisposedOrOnceTheSourceIsGone) {
    struct Case {
        const char* name;
        std::function<Observable<int>(const Observable<int>&)> chain;
    };
    Subject<int> lives;  // a second stream that outlives the source
    // Taken before any chain is built, as a baseline. Each run has to return to exactly this
    // number, which catches subscriptions between nested operators that the subscriber's own
    // callback would not reveal.
    const std::int64_t held = LiveSubscriptionCount();
    const Case cases[] = {
        {"First of First", [](const Observable<int>& s) { return s.First().First(); }},
        {"Where, Select and First of First",
         [](const Observable<int>& s) {
             return s.Where([](int v) { return v > 0; })
                 .Select([](int v) { return v + 1; })
                 .First()
                 .First();
         }},
        {"Take of Take", [](const Observable<int>& s) { return s.Take(3).Take(2); }},
        {"TakeUntil a live stream",
         [&](const Observable<int>& s) { return s.First().TakeUntil(lives.AsObservable()); }},
        {"TakeUntil the source's First",
         [](const Observable<int>& s) { return s.TakeUntil(s.First()); }},
        {"Amb of two Firsts", [](const Observable<int>& s) { return s.First().Amb(s.First()); }},
        {"SelectMany over a First",
         [](const Observable<int>& s) {
             return s.First().SelectMany([s](int) { return s.First(); });
         }},
        {"Merge of two Firsts",
         [](const Observable<int>& s) { return s.First().Merge(s.First()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two ways to end a chain: disposing the handle while the source lives, and destroying the
        // source while the handle is still held. Either one alone must break the references
        // between operator and upstream.
        for (bool disposeFirst : {true, false}) {
            auto state = std::make_shared<int>(0);
            std::weak_ptr<int> watch = state;
            // Declared outside the inner block so that it outlives the subject. In the second run
            // it is still held when the checks after the block are made.
            Disposable handle;
            {
                Subject<int> s;
                handle = c.chain(s.AsObservable()).Subscribe([state](int) {});
                // From here the subscriber's callback is the only owner of the integer, so the
                // weak pointer expires exactly when that callback is destroyed.
                state.reset();
                EXPECT_FALSE(watch.expired());
                if (disposeFirst) {
                    handle.Dispose();
                    EXPECT_TRUE(watch.expired()) << "disposed while the source lives";
                    EXPECT_FALSE(s.HasObservers());
                }
            }
            EXPECT_TRUE(watch.expired()) << "the source is gone";
            EXPECT_EQ(LiveSubscriptionCount(), held);
        }
    }
    // The stream used as the stop signal never publishes and is never destroyed before this check,
    // so TakeUntil has to unsubscribe from it when its main source goes.
    EXPECT_FALSE(lives.HasObservers());
}

TEST_F(RxTest, WhereIsAFiltersByRegisteredType) {
    Subject<Object*> s;
    SceneObject& o = h.Make("o");
    std::vector<Object*> got;
    s.WhereIsA(SceneObject::StaticType()).Subscribe([&](Object* v) { got.push_back(v); });
    s.OnNext(&o);
    // A Transform is an Object but not a SceneObject, so it is filtered out. The null that follows
    // has no type to match and is dropped as well.
    s.OnNext(&o.GetTransform());
    s.OnNext(nullptr);
    EXPECT_EQ(got, (std::vector<Object*>{&o}));
}

TEST_F(RxTest, TimersNeverFireInTheFrameThatStartedThem) {
    int tick = 0, second = 0, unscaled = 0, frames = 0;
    Observables::Timer(TimeSpan::FromTicks(10)).Subscribe([&] { ++tick; });
    Observables::Timer(1.0).Subscribe([&] { ++second; });
    Observables::Timer(0.5, TimeKind::Unscaled).Subscribe([&] { ++unscaled; });
    Observables::TimerFrames(2).Subscribe([&] { ++frames; });
    Disposable dropped =
        Observables::Timer(0.25).Subscribe([&] { log.push_back("dropped fired"); });
    // Disposed before any step, although a quarter-second timer would come due within the test;
    // the empty log at the end shows that it was really cancelled.
    dropped.Dispose();
    Time::SetTimeScale(0);
    h.Step();  // time stands still: not even a tick has passed
    EXPECT_EQ(tick, 0);
    Time::SetTimeScale(1);
    h.Step();
    EXPECT_EQ(tick, 1);
    EXPECT_EQ(unscaled, 1);  // two unscaled quarter-seconds, whatever the scale did
    // Frame timers count frames and not time, so the step with time scale 0 counts as the first of
    // the two.
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(second, 0);
    // The first step added no scaled time and the second added 0.25 s. Three more reach 1.0 s, so
    // four are enough for the one-second timer.
    h.Step(4);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(log.empty());
}

TEST_F(RxTest, IntervalTicksUntilDisposed) {
    std::vector<std::int64_t> ticks;
    Disposable d = Observables::Interval(TimeSpan::FromSeconds(0.5)).Subscribe([&](std::int64_t i) {
        ticks.push_back(i);
    });
    h.Step(4);  // quarter-second frames: ticks at frames 2 and 4
    d.Dispose();
    h.Step(4);
    // Values are numbered from 0, and the first comes after a full period, not at subscription.
    // The four steps after Dispose add nothing.
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{0, 1}));
}

TEST_F(RxTest, IntervalKeepsItsPeriodWhenItIsNoWholeNumberOfFrames) {
    // A 2.5-frame period: due at frames 2.5, 5, 7.5, ... 20, so eight ticks by frame 21.
    std::vector<std::int64_t> frames;
    Disposable d = Observables::Interval(TimeSpan::FromSeconds(0.625)).Subscribe([&](std::int64_t) {
        frames.push_back(Time::FrameCount());
    });
    // Each due time must follow from the previous due time, not from the frame that served it. The
    // ticks then land on frames 3, 5, 8, 10, 13, 15, 18 and 20. Restarting the period at the
    // serving frame would give one tick every three frames, only seven of them, with the last on
    // frame 21.
    h.Step(21);
    d.Dispose();
    EXPECT_EQ(frames.size(), 8u);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back(), 20);
}

TEST_F(RxTest, MovedPropertiesKeepTheirSubscribers) {
    std::vector<ReactiveProperty<int>> props;
    props.emplace_back(1);
    int heard = 0;
    props[0].Subscribe([&](int) { ++heard; });
    for (int i = 0; i < 8; ++i) props.emplace_back(i);  // reallocates, moving the first
    props[0].SetValue(5);
    // One for the replayed 1 and one for the 5 set after the move. Losing the subscriber in the
    // move would leave 1, and replaying to it again would give more than 2.
    EXPECT_EQ(heard, 2);
}

TEST_F(RxTest, TimerStartedInsideAFrameWaitsForALaterOne) {
    std::vector<std::int64_t> fired;
    Disposable every = Observables::EveryFrame().Subscribe([&](std::int64_t f) {
        // A tick is far shorter than a frame, so the timer is due as soon as time advances. It
        // still has to wait for frame 3, or work started by a frame subscriber could run again
        // within the same frame.
        if (f == 2)
            Observables::Timer(TimeSpan::FromTicks(1)).Subscribe([&] {
                fired.push_back(Time::FrameCount());
            });
    });
    h.Step(4);
    EXPECT_EQ(fired, (std::vector<std::int64_t>{3}));
    every.Dispose();
}

// Records the engine's own callbacks in the same log as the streams, so that their relative order
// can be compared. The callbacks use the log pointer without a check, so it must be set before the
// first step that runs them.
class PhaseProbe : public Behaviour {
    PLATFORM_TYPE(PhaseProbe, Behaviour, "Tests.PhaseProbe")
public:
    std::vector<std::string>* log = nullptr;
    void OnFrame() override { log->push_back("OnFrame"); }
    void OnLateFrame() override { log->push_back("OnLateFrame"); }
    void OnFixedStep() override { log->push_back("OnFixedStep"); }
};

TEST_F(RxTest, FrameStreamsRunAfterTheirPhaseCallbacks) {
    SceneObject& o = h.Make("probe");
    o.AddComponent<PhaseProbe>()->log = &log;
    h.Step();  // start
    // Drops what the starting frame recorded, so the expected list covers exactly one later frame.
    log.clear();
    CompositeDisposable subs;
    Observables::EveryFrame().Subscribe([&](std::int64_t) { log.push_back("frame"); }).AddTo(subs);
    Observables::EveryLateFrame()
        .Subscribe([&](std::int64_t) { log.push_back("late"); })
        .AddTo(subs);
    Observables::EveryFixedStep()
        .Subscribe([&](std::int64_t) { log.push_back("fixed"); })
        .AddTo(subs);
    // Makes a fixed step as long as a frame, so each frame runs exactly one of them and the fixed
    // entries appear once in the list.
    Time::SetFixedDeltaTime(0.25);
    h.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"OnFixedStep", "fixed", "OnFrame", "frame",
                                             "OnLateFrame", "late"}));
    // Removes all three stream subscriptions at once; the next step then shows only the
    // component's callbacks, which do not depend on them.
    subs.Clear();
    log.clear();
    h.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"OnFixedStep", "OnFrame", "OnLateFrame"}));
}

TEST_F(RxTest, ValueWatchEmitsAtSubscriptionThenOncePerFrameOnChange) {
    int health = 3;
    std::vector<int> seen;
    SceneObject& owner = h.Make("enemy");
    bool completed = false;
    // The getter is polled, so the stream learns of a change only when a frame runs. The owner
    // bounds its life: once that object is destroyed, the watch completes.
    Observables::ObserveEveryValueChanged([&] { return health; }, Ref<Object>(owner))
        .Subscribe([&](int v) { seen.push_back(v); }, [&] { completed = true; });
    EXPECT_EQ(seen, (std::vector<int>{3}));
    health = 2;
    health = 1;  // two changes within a frame are seen as one
    h.Step();
    h.Step();
    // The first step finds 1 where 3 was last seen and emits it; the second finds 1 again and
    // stays quiet. The 2 existed only between polls and is never seen.
    EXPECT_EQ(seen, (std::vector<int>{3, 1}));
    Object::Destroy(&owner);
    // Destruction is deferred to the end of a frame, so two steps leave room for it and for one
    // more poll of the watch.
    h.Step(2);
    EXPECT_TRUE(completed);
}

TEST_F(RxTest, ThrottleFirstPassesOneValuePerWindow) {
    Subject<int> clicks;
    std::vector<int> passed;
    clicks.ThrottleFirst(0.5).Subscribe([&](int v) { passed.push_back(v); });
    clicks.OnNext(1);
    clicks.OnNext(2);
    h.Step();  // 0.25 s
    clicks.OnNext(3);
    h.Step();  // 0.5 s
    clicks.OnNext(4);
    // Value 1 passes and opens the window, so 2 and 3 at 0.25 s are dropped, not kept for later.
    // Value 4 comes exactly 0.5 s after the first and passes, so the end of the window no longer
    // blocks.
    EXPECT_EQ(passed, (std::vector<int>{1, 4}));
}

TEST_F(RxTest, AmbRacesAValueAgainstARealTimeTimer) {
    Subject<int> value;
    std::vector<std::string> out;
    // Each call builds a new race with its own timer. Both sides are turned into strings because
    // the two competing streams must have the same element type; First then ends the race with the
    // winner's first value.
    auto race = [&] {
        return value.AsObservable()
            .Select([](int v) { return std::to_string(v); })
            .Amb(Observables::Timer(1.0, TimeKind::Real).Select([](Unit) {
                return std::string("timeout");
            }))
            .First();
    };
    race().Subscribe([&](const std::string& s) { out.push_back(s); });
    value.OnNext(7);
    race().Subscribe([&](const std::string& s) { out.push_back(s); });
    h.Step(4);
    value.OnNext(8);  // too late: the timer won
    // The first race's timer would also have come due within the four steps. A single timeout in
    // the list shows that it was dropped when 7 won.
    EXPECT_EQ(out, (std::vector<std::string>{"7", "timeout"}));
}

// A race decided inside the first source's subscription (a property replaying its value, a
// Return) never subscribes the second: a cold loser's subscription side effects never run.
TEST_F(RxTest, AmbSubscribesNoSourceAfterTheWinnerIsKnown) {
    int loserSubscribed = 0;
    auto cold = Observable<int>([&](Observer<int> o) {
        ++loserSubscribed;
        o.Next(99);
        return Disposable::Empty();
    });
    std::vector<int> out;
    ReactiveProperty<int> current(7);
    Subject<int> quiet;
    CompositeDisposable subs;
    current.Amb(cold).Subscribe([&](int v) { out.push_back(v); }).AddTo(subs);
    Observable<int>::Return(3).Amb(cold).Subscribe([&](int v) { out.push_back(v); }).AddTo(subs);
    Observable<int>::Empty().Amb(cold).Subscribe([&](int v) { out.push_back(v); }).AddTo(subs);
    EXPECT_EQ(loserSubscribed, 0);
    current.SetValue(8);
    EXPECT_EQ(out, (std::vector<int>{7, 3, 8}));
    // Undecided by the first, the second is subscribed and may win.
    quiet.AsObservable().Amb(cold).Subscribe([&](int v) { out.push_back(v); }).AddTo(subs);
    EXPECT_EQ(loserSubscribed, 1);
    EXPECT_EQ(out.back(), 99);
    EXPECT_FALSE(quiet.HasObservers());
    subs.Dispose();
}

// An operator's callback that throws acts as a throwing observer: the publisher gets the
// exception, no error goes down the chain, and the next value passes the operator again.
TEST_F(RxTest, AThrowingSelectorOrPredicateReachesThePublisherAndTheStreamGoesOn) {
    Subject<int> s;
    std::vector<int> selected, filtered, direct;
    int errors = 0;
    // Declared after what the callbacks capture, and disposed at the end, so no callback
    // outlives its locals.
    CompositeDisposable subs;
    s.AsObservable()
        .Select([](int v) {
            if (v == 1) throw std::runtime_error("selector");
            return v * 10;
        })
        .Subscribe([&](int v) { selected.push_back(v); }, [&](std::exception_ptr) { ++errors; })
        .AddTo(subs);
    s.AsObservable()
        .Where([](int v) {
            if (v == 2) throw std::logic_error("predicate");
            return true;
        })
        .Subscribe([&](int v) { filtered.push_back(v); }, [&](std::exception_ptr) { ++errors; })
        .AddTo(subs);
    s.Subscribe([&](int v) { direct.push_back(v); }).AddTo(subs);
    EXPECT_THROW(s.OnNext(1), std::runtime_error);
    EXPECT_THROW(s.OnNext(2), std::logic_error);
    s.OnNext(3);
    EXPECT_EQ(selected, (std::vector<int>{20, 30}));
    EXPECT_EQ(filtered, (std::vector<int>{1, 3}));
    EXPECT_EQ(direct, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(errors, 0);
    subs.Dispose();
}

TEST_F(RxTest, ErrorsWithoutHandlerGoToTheEngineLog) {
    Subject<int> s;
    s.Subscribe([](int) {});
    s.OnError(std::make_exception_ptr(std::runtime_error("boom")));
    // Without an error handler OnError does not throw at its caller; the exception is written to
    // the log, and exactly once.
    EXPECT_TRUE(h.log().ContainsSubstring("boom"));
    EXPECT_EQ(h.log().Count(LogType::Exception), 1u);
}

TEST_F(RxTest, EngineDrivenSourcesReportAThrowingSubscriberAndGoOn) {
    // Each case subscribes a subscriber that throws at every value next to one that counts, runs
    // a few frames, and expects the count, completion included, as if nobody had thrown.
    struct Case {
        const char* name;
        std::function<Observable<Unit>()> source;
        // How many values four steps must deliver: one for a timer, which also completes, and one
        // per step for the streams that go on.
        int values;
        bool completes;
    };
    const std::vector<Case> cases{
        {"timer", [] { return Observables::Timer(0.25); }, 1, true},
        {"frames timer", [] { return Observables::TimerFrames(2); }, 1, true},
        {"interval",
         [] { return Observables::Interval(TimeSpan::FromSeconds(0.25)).AsUnitObservable(); }, 4,
         false},
        {"every frame", [] { return Observables::EveryFrame().AsUnitObservable(); }, 4, false},
        {"every fixed step", [] { return Observables::EveryFixedStep().AsUnitObservable(); }, 4,
         false},
        {"every late frame", [] { return Observables::EveryLateFrame().AsUnitObservable(); }, 4,
         false},
    };
    Time::SetFixedDeltaTime(0.25);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The harness is shared by all cases, so without this the exception count would include
        // those of the cases before.
        h.log().Clear();
        int thrown = 0, heard = 0, completed = 0;
        // Lives for one case only. The repeating streams do not end by themselves, and their
        // subscribers must be gone before the next case steps the same harness.
        CompositeDisposable subs;
        // The thrower subscribes before the counter, so an exception that stopped the source or
        // its dispatch would show in the counter's numbers.
        c.source()
            .Subscribe([&] {
                ++thrown;
                throw std::runtime_error("subscriber failed");
            })
            .AddTo(subs);
        c.source().Subscribe([&] { ++heard; }, [&] { ++completed; }).AddTo(subs);
        h.Step(4);
        EXPECT_EQ(thrown, c.values);
        EXPECT_EQ(heard, c.values);
        EXPECT_EQ(completed, c.completes ? 1 : 0);
        // One log entry per value: a failure is neither swallowed nor reported twice, and h.Step
        // itself does not throw.
        EXPECT_EQ(h.log().Count(LogType::Exception), static_cast<std::size_t>(c.values));
        EXPECT_TRUE(h.log().ContainsSubstring("subscriber failed"));
    }
}

TEST_F(RxTest, TriggerStreamReportsAThrowingSubscriberAndGoesOn) {
    auto& zone = h.Make("zone");
    zone.AddComponent<BoxCollider>()->SetIsTrigger(true);
    int thrown = 0, heard = 0;
    CompositeDisposable subs;
    TriggerStreams::OnTriggerEnter(zone)
        .Subscribe([&](Collider*) {
            ++thrown;
            throw std::runtime_error("subscriber failed");
        })
        .AddTo(subs);
    TriggerStreams::OnTriggerEnter(zone).Subscribe([&](Collider*) { ++heard; }).AddTo(subs);
    auto& ball = h.Make("ball");
    // Kinematic, so only the positions set by the test move the ball. At 3 it is outside the zone
    // and at 0 inside it, and the return to 3 is what makes the second enter event possible.
    ball.AddComponent<Rigidbody>()->SetIsKinematic(true);
    ball.AddComponent<SphereCollider>()->SetRadius(0.5f);
    for (float x : {3.0f, 0.0f, 3.0f, 0.0f}) {  // enters twice
        ball.GetTransform().SetPosition({x, 0, 0});
        h.Step();
    }
    EXPECT_EQ(thrown, 2);
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(h.log().Count(LogType::Exception), 2u);
}

TEST_F(RxTest, AThrowingObserverDoesNotLeaveAPublishHalfDone) {
    // Subject: the observer after the thrower still hears the value; the publisher gets the
    // exception once everyone was told, and the thrower stays subscribed.
    Subject<int> s;
    CompositeDisposable subs;
    std::vector<int> heard;
    // Throws for value 1 only, so the later OnNext(2) can be called without expecting an
    // exception.
    s.Subscribe([](int v) {
         if (v == 1) throw std::runtime_error("first");
     }).AddTo(subs);
    s.Subscribe([&](int v) { heard.push_back(v); }).AddTo(subs);
    EXPECT_THROW(s.OnNext(1), std::runtime_error);
    s.OnNext(2);
    EXPECT_EQ(heard, (std::vector<int>{1, 2}));

    // Property: every subscriber sees the value that was stored, so setting it again (which
    // publishes nothing) leaves nobody behind.
    ReactiveProperty<int> p(0);
    std::vector<int> seen;
    p.Subscribe([](int v) {
         if (v == 5) throw std::runtime_error("property observer");
     }).AddTo(subs);
    p.Subscribe([&](int v) { seen.push_back(v); }).AddTo(subs);
    EXPECT_THROW(p.SetValue(5), std::runtime_error);
    // Would throw again if it published, so returning normally shows that the value was stored
    // although the earlier call ended in an exception.
    p.SetValue(5);
    EXPECT_EQ(p.Value(), 5);
    EXPECT_EQ(seen, (std::vector<int>{0, 5}));

    // Two throwers: the first exception reaches the publisher, the second the engine log.
    ReactiveCommand<> cmd;
    cmd.Subscribe([] { throw std::runtime_error("one"); }).AddTo(subs);
    cmd.Subscribe([] { throw std::logic_error("two"); }).AddTo(subs);
    h.log().Clear();
    // The two exception types are unrelated to each other, so the type caught here tells which of
    // them reached the caller: the one thrown first.
    EXPECT_THROW(cmd.Execute(), std::runtime_error);
    EXPECT_TRUE(h.log().ContainsSubstring("two"));

    // Completion reaches every observer too, and leaves none behind.
    Subject<int> ending;
    int completed = 0;
    ending.Subscribe([](int) {}, [] { throw std::runtime_error("done"); }).AddTo(subs);
    ending.Subscribe([](int) {}, [&] { ++completed; }).AddTo(subs);
    EXPECT_THROW(ending.OnCompleted(), std::runtime_error);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(ending.HasObservers());

    // A subscriber that throws at the replay of the current value gets no handle back, so it
    // must not stay subscribed.
    int calls = 0;
    // The replay runs inside Subscribe, so the exception leaves the call before a handle is
    // returned and the caller could never unsubscribe. The count stays at 1 after the next set
    // only if the failed subscription was taken back.
    EXPECT_THROW(p.Subscribe([&](int) {
        ++calls;
        throw std::runtime_error("replay");
    }),
                 std::runtime_error);
    p.SetValue(6);
    EXPECT_EQ(calls, 1);
}

TEST_F(RxTest, TriggerEnterStreamCarriesTheOtherColliderAndEndsWithItsObject) {
    auto& player = h.Make("player");
    auto* box = player.AddComponent<BoxCollider>();
    box->SetIsTrigger(true);
    auto& enemy = h.Make("enemy");
    enemy.GetTransform().SetPosition({3, 0, 0});
    enemy.AddComponent<Rigidbody>()->SetIsKinematic(true);
    enemy.AddComponent<SphereCollider>()->SetRadius(0.5f);
    std::vector<std::string> entered;
    // Watches a single collider and must deliver the other party, so the recorded name is enemy
    // and not player. First ends the chain at the first contact, after which the handle counts as
    // disposed without a call to Dispose.
    Disposable d = TriggerStreams::OnTriggerEnter(*box).First().Subscribe(
        [&](Collider* c) { entered.push_back(c->ObjectName()); });
    // Moves the enemy through 3, 2, 1 and 0, one step at each place, since overlaps are noticed
    // only when the harness steps.
    for (int i = 0; i < 4; ++i) {
        enemy.GetTransform().SetPosition({3.0f - static_cast<float>(i), 0, 0});
        h.Step();
    }
    EXPECT_EQ(entered, (std::vector<std::string>{"enemy"}));
    EXPECT_TRUE(d.IsDisposed());

    // Made on the object, not on one of its colliders. Nothing enters any more; this subscription
    // is there to be ended by the destruction of the player, which takes effect in the step below.
    Disposable late = TriggerStreams::OnTriggerEnter(player).Subscribe([](Collider*) {});
    Object::Destroy(&player);
    h.Step();
    EXPECT_TRUE(late.IsDisposed());
}

}  // namespace

// The frame streams of an engine are its own: a subscription kept past its engine hears nothing
// more, and the next engine's subscribers hear its frames, also when that engine is made where
// the first one was.
TEST(RxRunsTest, FrameStreamsBelongToTheirEngine) {
    int old = 0, fresh = 0;
    Disposable kept;
    for (int run = 0; run < 2; ++run) {
        Harness h{0.25};
        if (run == 0) {
            kept = Observables::EveryFrame().Subscribe([&](std::int64_t) { ++old; });
            h.Step(2);
            continue;
        }
        Disposable d = Observables::EveryFrame().Subscribe([&](std::int64_t) { ++fresh; });
        h.Step(3);
        d.Dispose();
    }
    EXPECT_EQ(old, 2);
    EXPECT_EQ(fresh, 3);
    kept.Dispose();
}
