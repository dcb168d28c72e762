#pragma once
// Cancellation: a source requests it, tokens carry it. Both share one state, so a token handed
// out stays valid after its source was released or replaced.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/async/task.h"
#include "platform/rx/disposable.h"

namespace platform {

namespace async_detail {
struct CancelState {
    bool cancelled = false;
    std::uint64_t next = 1;
    std::vector<std::pair<std::uint64_t, std::function<void()>>> callbacks;
};
}  // namespace async_detail

class CancellationToken {
public:
    // The token that is never cancelled.
    CancellationToken() = default;
    static CancellationToken None() { return {}; }

    bool CanBeCanceled() const { return static_cast<bool>(s_); }
    bool IsCancellationRequested() const { return s_ && s_->cancelled; }
    // Throws CancellationError once cancellation was requested.
    void ThrowIfCancellationRequested() const {
        if (IsCancellationRequested()) throw CancellationError();
    }
    // Runs `fn` when cancellation is requested (at once if it was). Disposing the answer
    // unregisters it.
    Disposable Register(std::function<void()> fn) const;

private:
    friend class CancellationSource;
    explicit CancellationToken(std::shared_ptr<async_detail::CancelState> s) : s_(std::move(s)) {}
    std::shared_ptr<async_detail::CancelState> s_;
};

class CancellationSource {
public:
    CancellationSource() : s_(std::make_shared<async_detail::CancelState>()) {}

    CancellationToken Token() const { return CancellationToken(s_); }
    bool IsCancellationRequested() const { return s_->cancelled; }
    // Runs the registrations once, synchronously, in registration order. Later calls do nothing.
    void Cancel() const;

private:
    std::shared_ptr<async_detail::CancelState> s_;
};

}  // namespace platform
