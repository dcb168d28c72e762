#pragma once
// Subject<T>: a broadcast source. Values go to the observers subscribed at the moment of the call,
// in subscription order.

#include "platform/rx/observable.h"
#include "platform/rx/observer_list.h"

namespace platform {

template <class T>
class Subject : public ObservableOps<Subject<T>, T> {
public:
    Subject() : list_(rx_detail::MakeRc<rx_detail::ObserverList<T>>()) {}
    ~Subject() { list_->Close(); }
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;
    // Observers go with the state; the moved-from subject starts afresh.
    Subject(Subject&& o) noexcept
        : list_(std::exchange(o.list_, rx_detail::MakeRc<rx_detail::ObserverList<T>>())) {}
    Subject& operator=(Subject&& o) noexcept {
        if (this != &o) {
            list_->Close();
            list_ = std::exchange(o.list_, rx_detail::MakeRc<rx_detail::ObserverList<T>>());
        }
        return *this;
    }

    void OnNext(const T& v) const { list_->Publish(v); }
    void OnError(std::exception_ptr e) const { list_->Fail(std::move(e)); }
    void OnCompleted() const { list_->Complete(); }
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
