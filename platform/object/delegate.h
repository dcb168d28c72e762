#pragma once
// Comparable callbacks. A delegate bound to an engine object's member is equal to another bound
// to the same object (by instance id) and the same member, so subscriber lists can refuse
// duplicates and remove "the same" callback without comparing addresses. A bound delegate whose
// object has been destroyed does nothing when called: its object no longer exists.

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "platform/object/object.h"

namespace platform {

template <class Sig>
class Delegate;

template <class R, class... A>
class Delegate<R(A...)> {
public:
    Delegate() = default;

    // A member of an engine object. `name` is the member's name, for listings.
    template <class T, class M>
    requires std::is_base_of_v<Object, T>
    static Delegate Bind(T* target, R (M::*method)(A...), std::string name = {}) {
        static_assert(std::is_base_of_v<M, T>);
        Delegate d;
        if (!target) return d;
        d.name_ = std::move(name);
        if constexpr (requires { M::StaticType(); })
            d.class_name_ = M::StaticType().FullName();
        else
            d.class_name_ = target->GetType().FullName();
        d.target_id_ = target->InstanceId();
        d.life_ = target->Life();
        d.method_type_ = &typeid(method);
        static_assert(sizeof(method) <= sizeof(d.method_bytes_));
        std::memcpy(d.method_bytes_.data(), &method, sizeof(method));
        M* m = target;
        d.fn_ = [m, method](A... a) -> R { return (m->*method)(std::forward<A>(a)...); };
        return d;
    }

    // A free callable; it is equal only to its own copies.
    static Delegate From(std::function<R(A...)> fn, std::string name = {}) {
        Delegate d;
        d.free_id_ = NextFreeId();
        d.fn_ = std::move(fn);
        d.name_ = std::move(name);
        return d;
    }

    // A callable of a plain (non-engine) owner: equal to another with the same owner key and
    // slot. Owners take their key from NewOwnerKey().
    static Delegate Keyed(std::uint64_t ownerKey, int slot, std::function<R(A...)> fn) {
        Delegate d;
        d.owner_key_ = ownerKey;
        d.slot_ = slot;
        d.fn_ = std::move(fn);
        return d;
    }
    static std::uint64_t NewOwnerKey() { return NextFreeId(); }

    // "Class.Member" as far as known.
    const std::string& MethodName() const { return name_; }
    const std::string& ClassName() const { return class_name_; }

    explicit operator bool() const { return static_cast<bool>(fn_); }
    bool IsBound() const { return target_id_ != 0; }
    std::uint64_t TargetId() const { return target_id_; }
    bool TargetAlive() const { return !IsBound() || (life_ && life_->ptr); }

    R operator()(A... a) const {
        if (!fn_ || !TargetAlive()) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R{};
        }
        return fn_(std::forward<A>(a)...);
    }

    friend bool operator==(const Delegate& x, const Delegate& y) {
        if (x.free_id_ || y.free_id_) return x.free_id_ == y.free_id_;
        if (x.owner_key_ || y.owner_key_) return x.owner_key_ == y.owner_key_ && x.slot_ == y.slot_;
        if (x.target_id_ != y.target_id_) return false;
        if (!x.method_type_ || !y.method_type_) return x.method_type_ == y.method_type_;
        return *x.method_type_ == *y.method_type_ && x.method_bytes_ == y.method_bytes_;
    }

private:
    static std::uint64_t NextFreeId() {
        static std::uint64_t next = 1;
        return next++;
    }
    std::uint64_t target_id_ = 0;
    std::uint64_t free_id_ = 0;
    std::uint64_t owner_key_ = 0;
    int slot_ = 0;
    std::string name_;
    std::string class_name_;
    const std::type_info* method_type_ = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> method_bytes_{};
    std::shared_ptr<ObjectLife> life_;
    std::function<R(A...)> fn_;
};

// A multicast callback list: adding appends (duplicates allowed), removing takes out the most
// recently added equal entry, and invoking calls the list as it stood when the call began.
template <class Sig>
class Multicast;

template <class... A>
class Multicast<void(A...)> {
public:
    using Callback = Delegate<void(A...)>;

    Multicast& operator+=(Callback d) {
        if (!d) return *this;
        auto next = std::make_shared<std::vector<Callback>>(*list_);
        next->push_back(std::move(d));
        list_ = std::move(next);
        return *this;
    }
    Multicast& operator-=(const Callback& d) {
        for (std::size_t i = list_->size(); i-- > 0;)
            if ((*list_)[i] == d) {
                auto next = std::make_shared<std::vector<Callback>>(*list_);
                next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
                list_ = std::move(next);
                break;
            }
        return *this;
    }
    bool Contains(const Callback& d) const {
        for (auto& c : *list_)
            if (c == d) return true;
        return false;
    }
    void Clear() { list_ = std::make_shared<const std::vector<Callback>>(); }
    std::size_t Count() const { return list_->size(); }
    bool Empty() const { return list_->empty(); }
    const std::vector<Callback>& Entries() const { return *list_; }

    // An exception from a callback ends the call and reaches the caller.
    void Invoke(A... a) const {
        auto snapshot = list_;
        for (auto& c : *snapshot) c(a...);
    }
    void operator()(A... a) const { Invoke(a...); }

private:
    std::shared_ptr<const std::vector<Callback>> list_ =
        std::make_shared<const std::vector<Callback>>();
};

}  // namespace platform
