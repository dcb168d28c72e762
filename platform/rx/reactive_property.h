#pragma once
// ReactiveProperty<T>: a value that hands itself to every new subscriber at once and afterwards
// publishes only values that differ from the current one (== for values; identity for pointers
// and handles). It may start empty: nothing is replayed until the first set.
// ReadOnlyReactiveProperty<T> is a view of one that shares its state.

#include <optional>

#include "platform/rx/observable.h"
#include "platform/rx/observer_list.h"

namespace platform {

namespace rx_detail {
template <class T>
class PropertyState : public ObserverList<T> {
public:
    std::optional<T> value;

    Disposable Subscribe(Observer<T> o) {
        if (this->GetState() == ObserverList<T>::State::Closed) {
            // The property is gone: a late view subscriber still learns the last value.
            if (value) o.Next(*value);
            return Disposable::Empty();
        }
        Node<T>* node = nullptr;
        Disposable d = this->Add(std::move(o), &node);
        // Added before the replay, so that the replay may already dispose the subscription.
        if (node && value) {
            T v = *value;
            this->EmitTo(node, v);
        }
        return d;
    }
    const T& Get() const {
        if (value) return *value;
        static const T empty{};
        return empty;
    }
    void Set(T v, bool force) {
        if (!force && value && SameValue(*value, v)) return;
        value = v;
        // Publish the argument, not the stored value: an observer may set the property again.
        this->Publish(v);
    }
};
}  // namespace rx_detail

template <class T>
class ReadOnlyReactiveProperty;

template <class T>
class ReactiveProperty : public ObservableOps<ReactiveProperty<T>, T> {
public:
    // Empty: no value to replay until the first set.
    ReactiveProperty() : state_(rx_detail::MakeRc<rx_detail::PropertyState<T>>()) {}
    explicit ReactiveProperty(T initial) : ReactiveProperty() {
        state_->value = std::move(initial);
    }
    ~ReactiveProperty() { state_->Close(); }
    ReactiveProperty(const ReactiveProperty&) = delete;
    ReactiveProperty& operator=(const ReactiveProperty&) = delete;
    // Value, subscribers and views go with the state; the moved-from property starts empty.
    ReactiveProperty(ReactiveProperty&& o) noexcept
        : state_(std::exchange(o.state_, rx_detail::MakeRc<rx_detail::PropertyState<T>>())) {}
    ReactiveProperty& operator=(ReactiveProperty&& o) noexcept {
        if (this != &o) {
            state_->Close();
            state_ = std::exchange(o.state_, rx_detail::MakeRc<rx_detail::PropertyState<T>>());
        }
        return *this;
    }

    // The current value; a default value while the property is empty.
    const T& Value() const { return state_->Get(); }
    bool HasValue() const { return state_->value.has_value(); }
    void SetValue(T v) { state_->Set(std::move(v), false); }
    void SetValueAndForceNotify(T v) { state_->Set(std::move(v), true); }
    ReactiveProperty& operator=(T v) {
        SetValue(std::move(v));
        return *this;
    }
    bool HasObservers() const { return state_->HasObservers(); }

    Disposable SubscribeObserver(Observer<T> o) const { return state_->Subscribe(std::move(o)); }
    Observable<T> AsObservable() const {
        auto s = state_;
        return Observable<T>([s](Observer<T> o) { return s->Subscribe(std::move(o)); });
    }
    ReadOnlyReactiveProperty<T> AsReadOnly() const;
    operator ReadOnlyReactiveProperty<T>() const;
    operator Observable<T>() const { return AsObservable(); }

private:
    friend class ReadOnlyReactiveProperty<T>;
    rx_detail::Rc<rx_detail::PropertyState<T>> state_;
};

// A view that reads and subscribes but cannot set. Copies share the property's state, so a view
// stays safe to use after its property is gone (it then holds the last value and never publishes).
template <class T>
class ReadOnlyReactiveProperty : public ObservableOps<ReadOnlyReactiveProperty<T>, T> {
public:
    // A view of nothing: empty, never publishes.
    ReadOnlyReactiveProperty() : state_(rx_detail::MakeRc<rx_detail::PropertyState<T>>()) {}

    const T& Value() const { return state_->Get(); }
    bool HasValue() const { return state_->value.has_value(); }

    Disposable SubscribeObserver(Observer<T> o) const { return state_->Subscribe(std::move(o)); }
    Observable<T> AsObservable() const {
        auto s = state_;
        return Observable<T>([s](Observer<T> o) { return s->Subscribe(std::move(o)); });
    }
    operator Observable<T>() const { return AsObservable(); }

private:
    friend class ReactiveProperty<T>;
    explicit ReadOnlyReactiveProperty(rx_detail::Rc<rx_detail::PropertyState<T>> s)
        : state_(std::move(s)) {}
    rx_detail::Rc<rx_detail::PropertyState<T>> state_;
};

template <class T>
ReadOnlyReactiveProperty<T> ReactiveProperty<T>::AsReadOnly() const {
    return ReadOnlyReactiveProperty<T>(state_);
}
template <class T>
ReactiveProperty<T>::operator ReadOnlyReactiveProperty<T>() const {
    return AsReadOnly();
}

}  // namespace platform
