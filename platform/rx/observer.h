#pragma once
// Observers and the reporter of errors nobody handles.

#include <exception>
#include <functional>
#include <type_traits>

namespace platform {

// The value of streams that carry none.
struct Unit {
    friend bool operator==(Unit, Unit) { return true; }
};

// Writes an error that reached a subscriber without an error handler to the engine log.
void ReportUnhandledError(std::exception_ptr e);

template <class T>
struct Observer {
    std::function<void(const T&)> onNext;
    std::function<void(std::exception_ptr)> onError;  // empty: reported as unhandled
    std::function<void()> onCompleted;

    void Next(const T& v) const {
        if (onNext) onNext(v);
    }
    void Error(std::exception_ptr e) const {
        if (onError)
            onError(std::move(e));
        else
            ReportUnhandledError(std::move(e));
    }
    void Completed() const {
        if (onCompleted) onCompleted();
    }
};

namespace rx_detail {
// Accepts callbacks taking the value or nothing at all.
template <class T, class F>
std::function<void(const T&)> NextFn(F&& f) {
    if constexpr (std::is_invocable_v<F&, const T&>) {
        return std::function<void(const T&)>(std::forward<F>(f));
    } else {
        static_assert(std::is_invocable_v<F&>, "a subscriber takes the value or nothing");
        return [g = std::forward<F>(f)](const T&) mutable { g(); };
    }
}
}  // namespace rx_detail

}  // namespace platform
