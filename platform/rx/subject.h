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

    void OnNext(const T& v) const { list_->Publish(v); }
    void OnError(std::exception_ptr e) const { list_->Fail(std::move(e)); }
    void OnCompleted() const { list_->Complete(); }
    bool HasObservers() const { return list_->HasObservers(); }

    Disposable SubscribeObserver(Observer<T> o) const { return list_->Add(std::move(o)); }
    Observable<T> AsObservable() const {
        auto l = list_;
        return Observable<T>([l](Observer<T> o) { return l->Add(std::move(o)); });
    }

private:
    rx_detail::Rc<rx_detail::ObserverList<T>> list_;
};

}  // namespace platform
