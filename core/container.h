#pragma once
// The container of service contracts, keyed by each contract's concrete class. Resolution answers
// now, waits for a later registration, or streams every matching one. Delivery is synchronous,
// inside Register or inside the subscribing call.

#include <map>
#include <memory>
#include <string>
#include <typeindex>

#include "core/contract.h"
#include "platform/rx/rx.h"

namespace Nimbrel::Common {

class Container {
public:
    using ContractPtr = std::shared_ptr<Contract<>>;

    Container();
    ~Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    // Registers under the contract's concrete class; disposing the handle unregisters it (only
    // while the class still maps to this contract). A missing contract is std::invalid_argument;
    // a class already registered, or the same contract again, is std::logic_error.
    platform::Disposable Register(const ContractPtr& contract);

    // The contract registered under exactly class T, or null.
    template <class T>
    std::shared_ptr<T> Resolve() const {
        auto it = state_->contracts.find(std::type_index(typeid(T)));
        return it == state_->contracts.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
    }

    // For each subscriber: the contract under exactly T now, else the first later one that is a T;
    // then completes.
    template <class T>
    platform::Observable<std::shared_ptr<T>> ResolveAsync() const {
        auto state = state_;
        return platform::Observable<std::shared_ptr<T>>(
            [state](platform::Observer<std::shared_ptr<T>> o) {
                auto it = state->contracts.find(std::type_index(typeid(T)));
                if (it != state->contracts.end()) {
                    o.Next(std::dynamic_pointer_cast<T>(it->second));
                    o.Completed();
                    return platform::Disposable::Empty();
                }
                return state->newContract.AsObservable()
                    .Where(
                        [](const ContractPtr& c) { return dynamic_cast<T*>(c.get()) != nullptr; })
                    .Select([](const ContractPtr& c) { return std::dynamic_pointer_cast<T>(c); })
                    .First()
                    .Subscribe(std::move(o));
            });
    }

    // For each subscriber: the contract under exactly T now (if any), then every later one that
    // is a T; never completes.
    template <class T>
    platform::Observable<std::shared_ptr<T>> ResolveStream() const {
        auto state = state_;
        return platform::Observable<std::shared_ptr<T>>(
            [state](platform::Observer<std::shared_ptr<T>> o) {
                auto it = state->contracts.find(std::type_index(typeid(T)));
                if (it != state->contracts.end()) o.Next(std::dynamic_pointer_cast<T>(it->second));
                return state->newContract.AsObservable()
                    .Where(
                        [](const ContractPtr& c) { return dynamic_cast<T*>(c.get()) != nullptr; })
                    .Select([](const ContractPtr& c) { return std::dynamic_pointer_cast<T>(c); })
                    .Subscribe(std::move(o));
            });
    }

    // Removes every registration; pending subscribers stay subscribed.
    void Dispose();

    std::size_t Count() const { return state_->contracts.size(); }

private:
    struct State {
        std::map<std::type_index, ContractPtr> contracts;
        platform::Subject<ContractPtr> newContract;
    };
    std::shared_ptr<State> state_;
};

}  // namespace Nimbrel::Common

namespace Nimbrel::Common::Modules {

class Modules {
public:
    // The one container in which the services of the run register.
    static Container& All();
};

}  // namespace Nimbrel::Common::Modules
