#pragma once
// ReactiveCommand<T>: publishes every Execute to its subscribers, synchronously and in
// subscription order. It holds no value: a later subscriber hears only later executions.
// ReactiveCommand<> carries no value.

#include "platform/rx/subject.h"

namespace platform {

template <class T = Unit>
class ReactiveCommand : public ObservableOps<ReactiveCommand<T>, T> {
public:
    ReactiveCommand() : list_(rx_detail::MakeRc<rx_detail::ObserverList<T>>()) {}
    ~ReactiveCommand() { list_->Close(); }
    ReactiveCommand(const ReactiveCommand&) = delete;
    ReactiveCommand& operator=(const ReactiveCommand&) = delete;
    // Subscribers go with the state; the moved-from command starts afresh.
    ReactiveCommand(ReactiveCommand&& o) noexcept
        : list_(std::exchange(o.list_, rx_detail::MakeRc<rx_detail::ObserverList<T>>())) {}
    ReactiveCommand& operator=(ReactiveCommand&& o) noexcept {
        if (this != &o) {
            list_->Close();
            list_ = std::exchange(o.list_, rx_detail::MakeRc<rx_detail::ObserverList<T>>());
        }
        return *this;
    }

    void Execute(const T& v) const { list_->Publish(v); }
    void Execute() const requires std::is_same_v<T, Unit> { list_->Publish(Unit{}); }
    bool HasObservers() const { return list_->HasObservers(); }

    Disposable SubscribeObserver(Observer<T> o) const { return list_->Add(std::move(o)); }
    Observable<T> AsObservable() const {
        auto l = list_;
        return Observable<T>([l](Observer<T> o) { return l->Add(std::move(o)); });
    }
    operator Observable<T>() const { return AsObservable(); }

private:
    rx_detail::Rc<rx_detail::ObserverList<T>> list_;
};

}  // namespace platform
