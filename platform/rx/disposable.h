#pragma once
// Disposables: subscription handles, composites of them, and tying them to an object's life.

#include <functional>
#include <memory>
#include <vector>

#include "platform/object/object.h"

namespace platform {

class IDisposable {
public:
    virtual ~IDisposable() = default;
    // Idempotent.
    virtual void Dispose() = 0;
    virtual bool IsDisposed() const = 0;
};

class CompositeDisposable;

// Subscriptions of the process: observers attached to a source and not yet freed (neither
// disposed nor gone with their source and handle). For leak checks.
std::int64_t LiveSubscriptionCount();

// A shared handle to a disposable. Copies name the same disposable, so one subscription may sit
// in several composites and is still disposed once. Dropping a handle does not dispose.
class Disposable {
public:
    Disposable() = default;
    explicit Disposable(std::shared_ptr<IDisposable> d) : d_(std::move(d)) {}

    // Runs `fn` on the first Dispose.
    static Disposable Create(std::function<void()> fn);
    // Already disposed; disposing it does nothing.
    static Disposable Empty();

    void Dispose() const {
        if (d_) d_->Dispose();
    }
    bool IsDisposed() const { return !d_ || d_->IsDisposed(); }
    bool IsSet() const { return static_cast<bool>(d_); }
    const std::shared_ptr<IDisposable>& Get() const { return d_; }

    // Both answer the disposable itself.
    const Disposable& AddTo(CompositeDisposable& composite) const;
    // Disposed when `object` is destroyed; at once when it already is (or is none).
    const Disposable& AddTo(const Object* object) const;
    const Disposable& AddTo(const Object& object) const { return AddTo(&object); }
    template <class T>
    const Disposable& AddTo(const Ref<T>& ref) const {
        return AddTo(static_cast<const Object*>(ref.Get()));
    }

    friend bool operator==(const Disposable& a, const Disposable& b) { return a.d_ == b.d_; }

private:
    std::shared_ptr<IDisposable> d_;
};

// A set of disposables. `Clear` disposes the contents and keeps the composite usable; `Dispose`
// is final: anything added afterwards is disposed at once. The composite's own destruction
// disposes its contents, so subscriptions never outlive the owner that holds them.
class CompositeDisposable {
public:
    CompositeDisposable();
    ~CompositeDisposable();
    CompositeDisposable(const CompositeDisposable&) = delete;
    CompositeDisposable& operator=(const CompositeDisposable&) = delete;

    void Add(const Disposable& d);
    // Takes `d` out without disposing it; answers whether it was there.
    bool Remove(const Disposable& d);
    void Clear();
    void Dispose();
    bool IsDisposed() const;
    // Contents not yet disposed.
    std::size_t Count() const;
    // This composite as a disposable of its own (to nest it in another).
    Disposable AsDisposable() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Holds one disposable at a time; setting another disposes the previous one.
class SerialDisposable {
public:
    SerialDisposable() = default;
    ~SerialDisposable() { Dispose(); }
    SerialDisposable(const SerialDisposable&) = delete;
    SerialDisposable& operator=(const SerialDisposable&) = delete;
    void Set(Disposable d);
    void Dispose();
    bool IsDisposed() const { return disposed_; }

private:
    Disposable current_;
    bool disposed_ = false;
};

}  // namespace platform
