#pragma once
// Engine objects: never-reused instance ids and weak handles that read as none once the object is
// destroyed ("engine null") while plain identity comparison keeps working.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/types/type_info.h"

namespace platform {

// Shared between an object and every handle to it; outlives the object.
struct ObjectLife {
    Object* ptr = nullptr;
};

class Object {
public:
    static const TypeInfo& StaticType();
    virtual const TypeInfo& GetType() const { return StaticType(); }

    virtual ~Object();

    // Objects of every kind (scene objects, components, assets) made and not yet freed in this
    // process; a figure that grows from one round to the next is a leak.
    static std::int64_t LiveCount();

    std::uint64_t InstanceId() const { return id_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    bool IsDestroyed() const { return !life_->ptr; }
    // "name (class)" with the class's full name.
    virtual std::string ToString() const;

    // Destroys at the end of the current frame (see Engine). Harmless on a destroyed object.
    static void Destroy(Object* obj);
    // Destroys now. Meant for assets and for tear-down; scene objects run their callbacks first.
    static void DestroyImmediate(Object* obj);

    const std::shared_ptr<ObjectLife>& Life() const { return life_; }

    // Callbacks run once when the object is destroyed, after its own destruction callbacks
    // (subscriptions tied to an object use this). Added to a destroyed object, it runs at once
    // and answers 0. Removing an absent id does nothing.
    using DestroyListenerId = std::uint64_t;
    DestroyListenerId AddDestroyListener(std::function<void()> fn) const;
    void RemoveDestroyListener(DestroyListenerId id) const;

protected:
    Object();
    explicit Object(std::string name);
    // Never copied in C++: instantiation builds fresh objects and copies their reflected fields
    // (platform/content/fields.h).
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Subclasses define what destruction means for them; the base marks the object dead.
    virtual void DestroyNow();
    // Called by subclasses once nothing may reach the object any more.
    void MarkDead() {
        life_->ptr = nullptr;
        RunDestroyListeners();
    }

private:
    friend class Engine;
    void RunDestroyListeners() const;

    std::uint64_t id_;
    std::shared_ptr<ObjectLife> life_;
    std::string name_;
    // Rarely used, so kept out of line.
    using DestroyListeners = std::vector<std::pair<DestroyListenerId, std::function<void()>>>;
    mutable std::unique_ptr<DestroyListeners> destroy_listeners_;
};

// A weak handle. `IsAlive()` is false once the object is destroyed; the handle never dangles.
// Comparison between handles is by identity (instance id), so it still works after destruction.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* p) {
        if (p) {
            life_ = p->Life();
            id_ = p->InstanceId();
        }
    }
    Ref(const T& p) : Ref(&p) {}
    template <class U>
    requires(std::is_base_of_v<T, U> && !std::is_same_v<T, U>) Ref(const Ref<U>& o)
        : life_(o.RawLife()), id_(o.InstanceId()) {}

    T* Get() const {
        if (!life_ || !life_->ptr) return nullptr;
        if constexpr (std::is_same_v<T, Object>)
            return life_->ptr;
        else
            return static_cast<T*>(life_->ptr);
    }
    bool IsAlive() const { return life_ && life_->ptr; }
    explicit operator bool() const { return IsAlive(); }
    // Dereferencing a destroyed object is a defined error, never undefined behaviour.
    T* operator->() const { return &Checked(); }
    T& operator*() const { return Checked(); }
    T& Checked() const {
        T* p = Get();
        if (!p)
            throw std::logic_error(
                id_ ? "The object has been destroyed but you are still trying to access it"
                    : "The object reference is not set");
        return *p;
    }

    // 0 for a handle that never pointed at anything.
    std::uint64_t InstanceId() const { return id_; }
    bool IsSet() const { return id_ != 0; }
    const std::shared_ptr<ObjectLife>& RawLife() const { return life_; }

    // A handle of another class to the same object when it is one, else none.
    template <class U>
    Ref<U> As() const {
        if (auto* p = Get())
            if (auto* u = dynamic_cast<U*>(p)) return Ref<U>(u);
        return Ref<U>();
    }

    void Reset() {
        life_.reset();
        id_ = 0;
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.id_ == b.id_; }
    // Against nullptr the engine-null rule applies: a destroyed object equals null.
    friend bool operator==(const Ref& a, std::nullptr_t) { return !a.IsAlive(); }

private:
    std::shared_ptr<ObjectLife> life_;
    std::uint64_t id_ = 0;
};

template <class T>
Ref<T> MakeRef(T* p) {
    return Ref<T>(p);
}

// An object seen through an interface that is no Object (a manager behind its contract): like Ref
// it empties when the object is destroyed, so a contract never hands out a dangling service.
template <class I>
class InterfaceRef {
public:
    InterfaceRef() = default;
    InterfaceRef(std::nullptr_t) {}
    template <class T>
    requires(std::is_base_of_v<I, T>&& std::is_base_of_v<Object, T>) InterfaceRef(T* object)
        : ptr_(object), life_(static_cast<const Object*>(object)) {}
    // An implementation that is no Object itself, living as long as `life`.
    InterfaceRef(I* target, const Object& life) : ptr_(target), life_(&life) {}

    I* Get() const { return life_.IsAlive() ? ptr_ : nullptr; }
    I* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    friend bool operator==(const InterfaceRef& a, const InterfaceRef& b) {
        return a.ptr_ == b.ptr_ && a.life_.InstanceId() == b.life_.InstanceId();
    }

private:
    I* ptr_ = nullptr;
    Ref<Object> life_;
};

// Maps template objects to their copies during instantiation, so copies can point at each other.
class CloneMap {
public:
    void Add(const Object& original, Object& copy) { map_[original.InstanceId()] = &copy; }
    Object* Find(std::uint64_t originalId) const {
        auto it = map_.find(originalId);
        return it == map_.end() ? nullptr : it->second;
    }
    // Points `ref` at the copy of its target when that target was copied; else leaves it.
    template <class T>
    void Remap(Ref<T>& ref) const {
        if (!ref.IsSet()) return;
        if (auto* c = Find(ref.InstanceId()))
            if (auto* t = dynamic_cast<T*>(c)) ref = Ref<T>(t);
    }

private:
    std::unordered_map<std::uint64_t, Object*> map_;
};

}  // namespace platform
