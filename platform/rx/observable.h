#pragma once
// Streams: a type-erased Observable<T> and the operators every source shares. Single-threaded and
// synchronous: a value travels down a chain inside the call that published it.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/loop/time.h"
#include "platform/object/object.h"
#include "platform/rx/disposable.h"
#include "platform/rx/observer.h"
#include "platform/types/type_info.h"

namespace platform {

template <class T>
class Observable;

namespace rx_detail {

// The run-time type of a stream value, for "is a T" filters.
template <class V>
const TypeInfo* TypeOfValue(const V& v) {
    if constexpr (std::is_pointer_v<V>) {
        return v ? &v->GetType() : nullptr;
    } else if constexpr (requires { v.Get(); }) {
        auto* p = v.Get();
        return p ? &p->GetType() : nullptr;
    } else if constexpr (requires { v.get(); }) {
        auto* p = v.get();
        return p ? &p->GetType() : nullptr;
    } else {
        return &v.GetType();
    }
}

// Equality the way properties and DistinctUntilChanged see it: values by ==, references by
// identity; types without == never compare equal.
template <class V>
bool SameValue(const V& a, const V& b) {
    if constexpr (std::equality_comparable<V>)
        return a == b;
    else
        return false;
}

std::exception_ptr NoElementsError();

}  // namespace rx_detail

// Operators shared by every source. `Self` provides `SubscribeObserver(Observer<T>)` and
// `AsObservable()`.
template <class Self, class T>
class ObservableOps {
public:
    using ValueType = T;

    Disposable Subscribe(Observer<T> o) const { return self().SubscribeObserver(std::move(o)); }
    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, Observer<T>>) Disposable Subscribe(F&& onNext)
    const {
        return self().SubscribeObserver(
            Observer<T>{rx_detail::NextFn<T>(std::forward<F>(onNext)), nullptr, nullptr});
    }
    // The second callback is the error handler when it takes an exception_ptr, else the
    // completion handler.
    template <class F, class G>
    Disposable Subscribe(F&& onNext, G&& second) const {
        Observer<T> o{rx_detail::NextFn<T>(std::forward<F>(onNext)), nullptr, nullptr};
        if constexpr (std::is_invocable_v<G&, std::exception_ptr>)
            o.onError = std::forward<G>(second);
        else
            o.onCompleted = std::forward<G>(second);
        return self().SubscribeObserver(std::move(o));
    }
    template <class F, class E, class C>
    Disposable Subscribe(F&& onNext, E&& onError, C&& onCompleted) const {
        return self().SubscribeObserver(Observer<T>{rx_detail::NextFn<T>(std::forward<F>(onNext)),
                                                    std::forward<E>(onError),
                                                    std::forward<C>(onCompleted)});
    }

    template <class P>
    Observable<T> Where(P pred) const;
    // Values whose run-time type is `type` or derives from it (pointers, Refs, shared pointers).
    Observable<T> WhereIsA(const TypeInfo& type) const;
    template <class F>
    auto Select(F f) const -> Observable<std::decay_t<std::invoke_result_t<F&, const T&>>>;
    Observable<Unit> AsUnitObservable() const;
    // The first value (matching `pred`), then completion. A source that completes first fails
    // with "Sequence contains no elements".
    Observable<T> First() const;
    template <class P>
    Observable<T> First(P pred) const;
    Observable<T> Take(int count) const;
    Observable<T> Skip(int count) const;
    template <class U>
    Observable<T> TakeUntil(const Observable<U>& other) const;
    Observable<T> DistinctUntilChanged() const;
    // Each value starts its own inner stream; all of them run side by side (merge).
    template <class F>
    auto SelectMany(F f) const
        -> Observable<typename std::invoke_result_t<F&, const T&>::ValueType>;
    // Lets a value through, then drops the values of the next `seconds`.
    Observable<T> ThrottleFirst(double seconds, TimeKind kind = TimeKind::Unscaled) const;
    // Whichever stream emits first wins; the other is dropped. A first stream that emits (or
    // ends) inside its own subscription decides the race there: the other is never subscribed.
    Observable<T> Amb(const Observable<T>& other) const;
    Observable<T> Merge(const Observable<T>& other) const;
    // Calls `f` with each value on its way through.
    template <class F>
    Observable<T> Do(F f) const;

private:
    const Self& self() const { return static_cast<const Self&>(*this); }
};

template <class T>
class Observable : public ObservableOps<Observable<T>, T> {
public:
    using SubscribeFn = std::function<Disposable(Observer<T>)>;

    // A stream that never emits.
    Observable() = default;
    explicit Observable(SubscribeFn fn) : fn_(std::make_shared<const SubscribeFn>(std::move(fn))) {}

    Disposable SubscribeObserver(Observer<T> o) const {
        if (!fn_) return Disposable::Empty();
        return (*fn_)(std::move(o));
    }
    const Observable& AsObservable() const { return *this; }

    // A stream that emits `value` at subscription and completes.
    static Observable Return(T value) {
        return Observable([value](Observer<T> o) {
            o.Next(value);
            o.Completed();
            return Disposable::Empty();
        });
    }
    static Observable Empty() {
        return Observable([](Observer<T> o) {
            o.Completed();
            return Disposable::Empty();
        });
    }
    static Observable Throw(std::exception_ptr e) {
        return Observable([e](Observer<T> o) {
            o.Error(e);
            return Disposable::Empty();
        });
    }

private:
    std::shared_ptr<const SubscribeFn> fn_;
};

}  // namespace platform

#include "platform/rx/operators.h"
