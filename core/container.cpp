/*
 * Holds at most one contract per concrete class and gives out a handle that takes the registration
 * back. Registering checks for a duplicate, stores the contract, builds the handle and then
 * announces the newcomer. The state sits behind a shared pointer that handles watch weakly, so a
 * handle may outlive its container.
 */
#include "core/container.h"

#include <cxxabi.h>

#include <cstdlib>
#include <stdexcept>

#include "platform/text/format.h"

namespace Nimbrel::Common {

// The lambda runs once, on the first call. Its object is never deleted, so the returned reference
// stays valid until exit.
const platform::TypeInfo& Contract<>::StaticType() {
    static const platform::TypeInfo* info = [] {
        auto* t = new platform::TypeInfo("Nimbrel.Common.Contract", nullptr,
                                         std::type_index(typeid(Contract<>)), true);
        platform::TypeRegistry::Add(*t);
        return t;
    }();
    return *info;
}

namespace {
// The registered dotted name of a contract class, or its C++ name when it registered none.
std::string FullNameOf(const Contract<>& c, std::type_index key) {
    // GetType may be inherited from a base that did register, so its name counts only when the C++
    // types agree.
    if (c.GetType().CppType() == key) return c.GetType().FullName();
    if (auto* t = platform::TypeRegistry::Find(key)) return t->FullName();
    int status = 0;
    char* d = abi::__cxa_demangle(key.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && d ? d : key.name();
    // The demangler allocates its result with malloc, so it is copied into the string and freed
    // here; freeing null is harmless.
    std::free(d);
    return out;
}
}  // namespace

Container::Container() : state_(std::make_shared<State>()) {}
Container::~Container() = default;

platform::Disposable Container::Register(const ContractPtr& contract) {
    if (!contract) throw std::invalid_argument("Value cannot be null. (Parameter 'contract')");
    const Contract<>& object = *contract;  // typeid of a plain reference: no call inside typeid
    const std::type_index key(typeid(object));
    bool present = state_->contracts.count(key) > 0;
    for (auto& [k, c] : state_->contracts) present |= c == contract;
    if (present)
        throw std::logic_error(platform::Format(
            "Current type {0} of contract is exists in container", FullNameOf(*contract, key)));
    state_->contracts.emplace(key, contract);
    std::weak_ptr<State> weak = state_;
    std::weak_ptr<Contract<>> mine = contract;
    // Both captures are weak, so a kept handle prolongs neither the container's state nor the
    // contract.
    auto handle = platform::Disposable::Create([weak, key, mine] {
        auto state = weak.lock();
        if (!state) return;
        auto it = state->contracts.find(key);
        // A later registration of the class is not this handle's to remove.
        if (it != state->contracts.end() && it->second == mine.lock()) state->contracts.erase(it);
    });
    // Announced last, so that a subscriber already finds the contract stored.
    state_->newContract.OnNext(contract);
    return handle;
}

// Only the contracts go; the announcement stream stays, and classes can be registered again.
void Container::Dispose() { state_->contracts.clear(); }

}  // namespace Nimbrel::Common

namespace Nimbrel::Common::Modules {

namespace {
struct AllHolder {
    Container all;
};
}  // namespace

Container& Modules::All() { return platform::PerRun<AllHolder>().all; }

}  // namespace Nimbrel::Common::Modules
