#pragma once
// A single-threaded intrusive reference count. Streams are main-thread only, and the dispatch path
// must not pay for atomic counts on every published value.

#include <utility>

namespace platform::rx_detail {

template <class T>
class Rc {
public:
    Rc() = default;
    explicit Rc(T* p) : p_(p) {
        if (p_) ++p_->refs_;
    }
    Rc(const Rc& o) : p_(o.p_) {
        if (p_) ++p_->refs_;
    }
    Rc(Rc&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    Rc& operator=(Rc o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~Rc() { Release(); }

    void Release() {
        T* p = std::exchange(p_, nullptr);
        if (p && --p->refs_ == 0) delete p;
    }
    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

template <class T, class... Args>
Rc<T> MakeRc(Args&&... args) {
    return Rc<T>(new T(std::forward<Args>(args)...));
}

}  // namespace platform::rx_detail
