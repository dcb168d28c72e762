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
#include <type_traits>
#include <typeindex>
#include <typeinfo>

#include "platform/object/object.h"

namespace platform {

template <class Sig>
class Delegate;

template <class R, class... A>
class Delegate<R(A...)> {
public:
    Delegate() = default;

    // A member of an engine object.
    template <class T, class M>
    requires std::is_base_of_v<Object, T>
    static Delegate Bind(T* target, R (M::*method)(A...)) {
        static_assert(std::is_base_of_v<M, T>);
        Delegate d;
        if (!target) return d;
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
    static Delegate From(std::function<R(A...)> fn) {
        static std::uint64_t next = 1;
        Delegate d;
        d.free_id_ = next++;
        d.fn_ = std::move(fn);
        return d;
    }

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
        if (x.target_id_ != y.target_id_) return false;
        if (!x.method_type_ || !y.method_type_) return x.method_type_ == y.method_type_;
        return *x.method_type_ == *y.method_type_ && x.method_bytes_ == y.method_bytes_;
    }

private:
    std::uint64_t target_id_ = 0;
    std::uint64_t free_id_ = 0;
    const std::type_info* method_type_ = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> method_bytes_{};
    std::shared_ptr<ObjectLife> life_;
    std::function<R(A...)> fn_;
};

}  // namespace platform
