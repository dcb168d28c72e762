/*
 * Builds each stream operator as a lazy wrapper: calling one captures the source and the
 * arguments, and the work starts in the subscribe body. Counters, last values and end flags are
 * created there, so two subscribers of one operator never share them. Values run from the source
 * through the operator's callbacks to a shared downstream observer, while disposal runs the other
 * way. Filters and mappers hand back the upstream subscription itself; operators that can end
 * early or join several sources keep a state object, which must be marked as ended before its
 * subscriptions are dropped. That state has no locks, so notifications and disposals must not run
 * concurrently.
 */
#pragma once
// Operator bodies (included from observable.h).

#include "platform/rx/observable.h"

namespace platform {

namespace rx_detail {

// The state of an operator that ends on its own (First, Take, TakeUntil, Amb): the downstream
// observer and the upstream subscriptions, which may arrive after the operator already ended
// inside the subscribe call.
template <class T>
struct EndingSink {
    // Shared, so that a dispatch running when the operator ends keeps the callback it is in.
    std::shared_ptr<Observer<T>> down;
    Disposable up;
    // The second source's subscription: the stopping stream in TakeUntil, the second competitor in
    // Amb. First and Take leave it empty.
    Disposable other;
    // Goes from false to true once and is never reset. Upstream callbacks test it before they call
    // EndAndTake, because `down` is null after the end and the result could not be dereferenced.
    bool done = false;

    // Disposes the upstream and lets go of the downstream observer: a handle kept after the end
    // holds nothing of the subscriber.
    void End() {
        // Raised before anything is disposed: disposing the upstream can release the last observer
        // that holds a Link, whose destructor calls SourceGone. With `done` still false, that
        // would start End again in the middle of this one.
        done = true;
        // The members are emptied into locals first, so code that a disposal runs finds no
        // half-ended state here. The subscriber's observer is let go last, when `d` leaves scope
        // after both disposals.
        auto a = std::exchange(up, Disposable());
        auto b = std::exchange(other, Disposable());
        auto d = std::move(down);
        a.Dispose();
        b.Dispose();
    }
    // The upstream let go of the operator's observer without ending it: nothing can reach the
    // operator any more.
    void SourceGone() {
        if (!done) End();
    }
    // A source may emit inside its own Subscribe. First can then match and run End while `up` is
    // still empty, and the handle that Subscribe returns afterwards arrives here with `done` set.
    // Storing it would leave the source subscribed with nobody to dispose it.
    void SetUp(Disposable d) {
        if (done)
            d.Dispose();
        else
            up = std::move(d);
    }
    void SetOther(Disposable d) {
        if (done)
            d.Dispose();
        else
            other = std::move(d);
    }
    // Ends the operator and answers the downstream observer, taken out so that nothing the
    // callback does can free it under us.
    std::shared_ptr<Observer<T>> EndAndTake() {
        // Must come before End, which moves `down` out and drops it. Call this only while `done`
        // is false; afterwards it returns null.
        auto d = std::move(down);
        End();
        return d;
    }
    // Hands a value on; the callback stays alive until it returns, even if it ends the operator.
    void Next(const T& v) const {
        // The local copy owns the observer for the length of the call. After the end `down` is
        // null and the value is dropped silently.
        if (auto d = down) d->Next(v);
    }
    // Reads as disposed once the operator ended on its own, too.
    static Disposable Handle(const std::shared_ptr<EndingSink>& s) {
        struct H final : IDisposable {
            std::shared_ptr<EndingSink> s;
            void Dispose() override { s->End(); }
            bool IsDisposed() const override { return s->done; }
        };
        auto h = std::make_shared<H>();
        h->s = s;
        return Disposable(std::move(h));
    }
};

// The operator state `s` as its upstream observers hold it. The operator holds its upstream
// subscription and the upstream holds these observers, so once the upstream lets go of every one
// of them without ending the operator (its source is gone, or never emits) the operator is told
// (`SourceGone`); otherwise it and its subscriber would keep each other alive for ever.
template <class S>
std::shared_ptr<S> HeldByUpstream(const std::shared_ptr<S>& s) {
    // Lives as long as some upstream observer holds a pointer made from it. Not copyable, so
    // SourceGone is called exactly once for each hold.
    struct Link {
        std::shared_ptr<S> s;
        explicit Link(std::shared_ptr<S> p) : s(std::move(p)) {}
        Link(const Link&) = delete;
        Link& operator=(const Link&) = delete;
        ~Link() { s->SourceGone(); }
    };
    auto link = std::make_shared<Link>(s);
    // The aliasing constructor gives a pointer that reads as the state but owns the Link, and the
    // Link owns the state. Callbacks use it like a plain `s`, yet dropping the last copy runs
    // ~Link. The subscribe body's own copy counts too, so SourceGone cannot come from this hold
    // before that body returns.
    return std::shared_ptr<S>(link, s.get());
}

// Builds the upstream observer for operators whose input and output types match: only the value
// path is custom, while errors and completion pass straight through to `d`.
template <class T>
Observer<T> Forwarding(std::shared_ptr<Observer<T>> d, std::function<void(const T&)> next) {
    return Observer<T>{std::move(next), [d](std::exception_ptr e) { d->Error(std::move(e)); },
                       [d] { d->Completed(); }};
}

}  // namespace rx_detail

template <class Self, class T>
template <class P>
Observable<T> ObservableOps<Self, T>::Where(P pred) const {
    // The source is captured by value, so the returned stream does not depend on the operator's
    // receiver staying alive as an object of its own.
    Observable<T> src = self().AsObservable();
    return Observable<T>([src, pred](Observer<T> down) {
        auto d = std::make_shared<Observer<T>>(std::move(down));
        // The predicate is copied into each subscription and the lambda is mutable, so a predicate
        // that carries state starts from its original state for every subscriber.
        return src.Subscribe(rx_detail::Forwarding<T>(d, [d, pred](const T& v) mutable {
            if (pred(v)) d->Next(v);
        }));
    });
}

template <class Self, class T>
Observable<T> ObservableOps<Self, T>::WhereIsA(const TypeInfo& type) const {
    // Only the address is kept, so the TypeInfo must outlive the returned stream and its
    // subscriptions. A value for which TypeOfValue gives null is filtered out.
    const TypeInfo* want = &type;
    return Where([want](const T& v) {
        const TypeInfo* t = rx_detail::TypeOfValue(v);
        return t && t->IsA(*want);
    });
}

template <class Self, class T>
template <class F>
Observable<T> ObservableOps<Self, T>::Do(F f) const {
    // Runs as a filter that lets everything through, so `f` sees a value before the subscriber
    // does. If `f` throws, that value is not passed on.
    return Where([f](const T& v) mutable {
        f(v);
        return true;
    });
}

template <class Self, class T>
Observable<Unit> ObservableOps<Self, T>::AsUnitObservable() const {
    return Select([](const T&) { return Unit{}; });
}

template <class Self, class T>
Observable<T> ObservableOps<Self, T>::First() const {
    return First([](const T&) { return true; });
}

template <class Self, class T>
template <class F>
auto ObservableOps<Self, T>::Select(F f) const
    -> Observable<std::decay_t<std::invoke_result_t<F&, const T&>>> {
    using R = std::decay_t<std::invoke_result_t<F&, const T&>>;
    Observable<T> src = self().AsObservable();
    return Observable<R>([src, f](Observer<R> down) {
        auto d = std::make_shared<Observer<R>>(std::move(down));
        // Forwarding does not fit here, since the observer takes T while the downstream one takes
        // R. The mapped value is a temporary that lives until the downstream call returns.
        return src.Subscribe(Observer<T>{[d, f](const T& v) mutable { d->Next(f(v)); },
                                         [d](std::exception_ptr e) { d->Error(std::move(e)); },
                                         [d] { d->Completed(); }});
    });
}

template <class Self, class T>
template <class P>
Observable<T> ObservableOps<Self, T>::First(P pred) const {
    Observable<T> src = self().AsObservable();
    return Observable<T>([src, pred](Observer<T> down) {
        using S = rx_detail::EndingSink<T>;
        auto s = std::make_shared<S>();
        s->down = std::make_shared<Observer<T>>(std::move(down));
        auto up = rx_detail::HeldByUpstream(s);
        s->SetUp(src.Subscribe(Observer<T>{[s = up, pred](const T& v) mutable {
                                               if (s->done || !pred(v)) return;
                                               // The upstream is dropped before the value is
                                               // delivered, so a subscriber that makes the source
                                               // publish again from inside its callback gets no
                                               // second value. With an "is even" predicate and 1,
                                               // 4, 6, the 1 is ignored, 4 is delivered and
                                               // followed by completion, and 6 never arrives.
                                               auto d = s->EndAndTake();
                                               d->Next(v);
                                               d->Completed();
                                           },
                                           [s = up](std::exception_ptr e) {
                                               if (s->done) return;
                                               s->EndAndTake()->Error(std::move(e));
                                           },
                                           [s = up] {
                                               if (s->done) return;
                                               // Reached only if the source completed without a
                                               // match: that is an error here, whereas Take simply
                                               // completes when its source runs short.
                                               s->EndAndTake()->Error(rx_detail::NoElementsError());
                                           }}));
        return S::Handle(s);
    });
}

template <class Self, class T>
Observable<T> ObservableOps<Self, T>::Take(int count) const {
    // Zero or a negative count never subscribes to the source. The callback below relies on a
    // positive count, because it ends the operator on the value that brings the counter to 0.
    if (count <= 0) return Observable<T>::Empty();
    Observable<T> src = self().AsObservable();
    return Observable<T>([src, count](Observer<T> down) {
        using S = rx_detail::EndingSink<T>;
        auto s = std::make_shared<S>();
        s->down = std::make_shared<Observer<T>>(std::move(down));
        auto left = std::make_shared<int>(count);
        auto up = rx_detail::HeldByUpstream(s);
        s->SetUp(src.Subscribe(Observer<T>{[s = up, left](const T& v) {
                                               if (s->done) return;
                                               // Counts before delivering, so a nested publish from
                                               // the subscriber sees the updated number. For a
                                               // count of 3 the counter goes to 2 and 1 with plain
                                               // deliveries, then to 0, where the third value is
                                               // delivered after the upstream is dropped and
                                               // completion follows.
                                               if (--*left > 0) {
                                                   s->Next(v);
                                                   return;
                                               }
                                               auto d = s->EndAndTake();
                                               d->Next(v);
                                               d->Completed();
                                           },
                                           [s = up](std::exception_ptr e) {
                                               if (!s->done) s->EndAndTake()->Error(std::move(e));
                                           },
                                           [s = up] {
                                               if (!s->done) s->EndAndTake()->Completed();
                                           }}));
        return S::Handle(s);
    });
}

template <class Self, class T>
Observable<T> ObservableOps<Self, T>::Skip(int count) const {
    Observable<T> src = self().AsObservable();
    return Observable<T>([src, count](Observer<T> down) {
        auto d = std::make_shared<Observer<T>>(std::move(down));
        auto left = std::make_shared<int>(count);
        return src.Subscribe(rx_detail::Forwarding<T>(d, [d, left](const T& v) {
            // With a count of 2 the first two values only lower the counter and the third passes.
            // A zero or negative count lets everything through from the start.
            if (*left > 0) {
                --*left;
                return;
            }
            d->Next(v);
        }));
    });
}

template <class Self, class T>
template <class U>
Observable<T> ObservableOps<Self, T>::TakeUntil(const Observable<U>& other) const {
    Observable<T> src = self().AsObservable();
    return Observable<T>([src, other](Observer<T> down) {
        using S = rx_detail::EndingSink<T>;
        auto s = std::make_shared<S>();
        s->down = std::make_shared<Observer<T>>(std::move(down));
        // The stopping stream is subscribed first, so one that emits at once ends the operator
        // before the source is started. Its value completes the operator and its error is passed
        // on, but its own completion is ignored and the source keeps running.
        s->SetOther(other.Subscribe(Observer<U>{[s](const U&) {
                                                    if (!s->done) s->EndAndTake()->Completed();
                                                },
                                                [s](std::exception_ptr e) {
                                                    if (!s->done)
                                                        s->EndAndTake()->Error(std::move(e));
                                                },
                                                nullptr}));
        if (s->done) return S::Handle(s);
        // Only the source's side ends the operator when it lets go: a stopping stream that is
        // gone merely never stops it.
        auto up = rx_detail::HeldByUpstream(s);
        s->SetUp(src.Subscribe(Observer<T>{[s = up](const T& v) {
                                               if (!s->done) s->Next(v);
                                           },
                                           [s = up](std::exception_ptr e) {
                                               if (!s->done) s->EndAndTake()->Error(std::move(e));
                                           },
                                           [s = up] {
                                               if (!s->done) s->EndAndTake()->Completed();
                                           }}));
        return S::Handle(s);
    });
}

template <class Self, class T>
Observable<T> ObservableOps<Self, T>::DistinctUntilChanged() const {
    Observable<T> src = self().AsObservable();
    return Observable<T>([src](Observer<T> down) {
        auto d = std::make_shared<Observer<T>>(std::move(down));
        auto last = std::make_shared<std::optional<T>>();
        return src.Subscribe(rx_detail::Forwarding<T>(d, [d, last](const T& v) {
            // An empty `last` lets the first value through whatever it is. It is then updated
            // before the delivery, so a nested publish is compared with the newest value. Only
            // neighbours are compared: 1, 1, 2, 1 comes out as 1, 2, 1.
            if (last->has_value() && rx_detail::SameValue(**last, v)) return;
            *last = v;
            d->Next(v);
        }));
    });
}

template <class Self, class T>
template <class F>
auto ObservableOps<Self, T>::SelectMany(F f) const
    -> Observable<typename std::invoke_result_t<F&, const T&>::ValueType> {
    using Inner = std::invoke_result_t<F&, const T&>;
    using R = typename Inner::ValueType;
    Observable<T> src = self().AsObservable();
    return Observable<R>([src, f](Observer<R> down) {
        struct S {
            // Shared for the same reason as an ending operator's.
            std::shared_ptr<Observer<R>> down;
            CompositeDisposable all;
            bool stopped = false;
            bool outerDone = false;
            // Inner streams subscribed and not yet completed. Completion needs this at 0 and the
            // outer stream done, since either alone can be true while values are still to come.
            int active = 0;
            void Stop() {
                stopped = true;
                auto d = std::move(down);
                all.Dispose();
            }
            void SourceGone() {
                if (!stopped) Stop();
            }
            void MaybeComplete() {
                if (!stopped && outerDone && active == 0) {
                    stopped = true;
                    auto d = std::move(down);
                    all.Dispose();
                    d->Completed();
                }
            }
        };
        auto s = std::make_shared<S>();
        s->down = std::make_shared<Observer<R>>(std::move(down));
        // The outer and every inner observer share one hold: the operator ends when all of their
        // sources are gone.
        auto up = rx_detail::HeldByUpstream(s);
        auto fail = [s = up](std::exception_ptr e) {
            if (s->stopped) return;
            // Taken before Stop, which would otherwise drop the observer that has to receive the
            // error. An error from the outer or any inner stream ends them all.
            auto d = std::move(s->down);
            s->Stop();
            d->Error(std::move(e));
        };
        auto outer = src.Subscribe(
            Observer<T>{[s = up, f, fail](const T& v) mutable {
                            if (s->stopped) return;
                            // The selector runs before the count is raised, so one that throws
                            // leaves `active` unchanged.
                            Inner inner = f(v);
                            // Must precede the subscription, because an inner stream may complete
                            // inside Subscribe: the count then goes 0, 1, 0. Counting afterwards
                            // would take it to -1 and back to 0 only later, and break the
                            // completion test.
                            ++s->active;
                            s->all.Add(inner.Subscribe(Observer<R>{[s](const R& r) {
                                                                       if (s->stopped) return;
                                                                       // A copy rather than a move, as more values may
                                                                       // follow; it keeps the observer alive if this value
                                                                       // makes the subscriber dispose the operator.
                                                                       auto d = s->down;
                                                                       d->Next(r);
                                                                   },
                                                                   fail,
                                                                   [s] {
                                                                       --s->active;
                                                                       s->MaybeComplete();
                                                                   }}));
                        },
                        fail,
                        [s = up] {
                            s->outerDone = true;
                            s->MaybeComplete();
                        }});
        s->all.Add(outer);
        return Disposable::Create([s] { s->Stop(); });
    });
}

template <class Self, class T>
Observable<T> ObservableOps<Self, T>::ThrottleFirst(double seconds, TimeKind kind) const {
    Observable<T> src = self().AsObservable();
    return Observable<T>([src, seconds, kind](Observer<T> down) {
        auto d = std::make_shared<Observer<T>>(std::move(down));
        auto last = std::make_shared<std::optional<double>>();
        return src.Subscribe(rx_detail::Forwarding<T>(d, [d, last, seconds, kind](const T& v) {
            double now = kind == TimeKind::Scaled     ? Time::TimeSinceStart()
                         : kind == TimeKind::Unscaled ? Time::UnscaledTime()
                                                      : Time::RealtimeSinceStartup();
            // The window starts at the last value that passed, and dropped values neither extend
            // it nor come out later. With 1 second, values at 0.0, 0.4, 1.0 and 1.5 pass, drop,
            // pass and drop; a gap of exactly 1 second is enough. While the chosen clock stands
            // still, a positive window stays shut.
            if (last->has_value() && now - **last < seconds) return;
            *last = now;
            d->Next(v);
        }));
    });
}

template <class Self, class T>
Observable<T> ObservableOps<Self, T>::Amb(const Observable<T>& other) const {
    Observable<T> src = self().AsObservable();
    return Observable<T>([src, other](Observer<T> down) {
        struct S : rx_detail::EndingSink<T> {
            // 0 while undecided, 1 for the source, 2 for `other`. Only a value sets it: an error
            // or completion that comes first ends the operator directly.
            int winner = 0;
        };
        auto s = std::make_shared<S>();
        s->down = std::make_shared<Observer<T>>(std::move(down));
        // Any first notification decides; the loser's subscription is dropped. Both sides share
        // one hold, so the operator ends when both sources are gone.
        auto up = rx_detail::HeldByUpstream(s);
        auto side = [s = up](int me) {
            return Observer<T>{[s, me](const T& v) {
                                   if (s->done) return;
                                   if (s->winner == 0) {
                                       s->winner = me;
                                       // The loser's handle is taken out of the state before it is
                                       // disposed. It may still be empty when a side wins inside
                                       // its own Subscribe; the checks after each Subscribe call
                                       // cover that case.
                                       auto lose =
                                           std::exchange(me == 1 ? s->other : s->up, Disposable());
                                       lose.Dispose();
                                   }
                                   if (s->winner == me) s->Next(v);
                               },
                               [s, me](std::exception_ptr e) {
                                   if (s->done || (s->winner && s->winner != me)) return;
                                   s->EndAndTake()->Error(std::move(e));
                               },
                               [s, me] {
                                   if (s->done || (s->winner && s->winner != me)) return;
                                   s->EndAndTake()->Completed();
                               }};
        };
        auto a = src.Subscribe(side(1));
        if (s->done)
            a.Dispose();
        else
            s->up = a;
        // A first source that won (or ended the race) inside its subscription leaves the other
        // unsubscribed: a cold loser never starts, so its side effects never run.
        if (s->winner != 0 || s->done) return S::Handle(s);
        auto b = other.Subscribe(side(2));
        // The source may have won, or the race may have ended, while `other` was being subscribed.
        // The winning callback found no handle in `s->other` then, so the late one is dropped
        // here.
        if (s->winner == 1 || s->done)
            b.Dispose();
        else
            s->other = b;
        return S::Handle(s);
    });
}

template <class Self, class T>
Observable<T> ObservableOps<Self, T>::Merge(const Observable<T>& other) const {
    Observable<T> src = self().AsObservable();
    // The two streams are emitted as values of an outer stream and SelectMany flattens them. The
    // source is subscribed first, so what it emits inside Subscribe precedes anything from
    // `other`.
    return Observable<Observable<T>>([src, other](Observer<Observable<T>> o) {
               o.Next(src);
               o.Next(other);
               // Marks the outer stream as done; without it the merged stream would never
               // complete. With both sides running `active` is 2, and completion follows when each
               // has completed and it is back at 0.
               o.Completed();
               return Disposable::Empty();
           })
        .SelectMany([](const Observable<T>& x) { return x; });
}

}  // namespace platform
