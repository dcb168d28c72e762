/*
 * Keeps callbacks in a state shared by source and tokens, and runs them synchronously on the first
 * Cancel.
 */
#include "platform/async/cancellation.h"

#include "platform/rx/observer.h"

namespace platform {

Disposable CancellationToken::Register(std::function<void()> fn) const {
    if (!s_ || !fn) return Disposable::Empty();
    // Cancel empties the list only once, so a late callback must run here; its exceptions reach
    // the caller.
    if (s_->cancelled) {
        fn();
        return Disposable::Empty();
    }
    const std::uint64_t id = s_->next++;
    s_->callbacks.emplace_back(id, std::move(fn));
    std::weak_ptr<async_detail::CancelState> weak = s_;
    return Disposable::Create([weak, id] {
        auto s = weak.lock();
        if (!s) return;
        auto& v = s->callbacks;
        for (auto it = v.begin(); it != v.end(); ++it)
            if (it->first == id) {
                // Moved out first: the callback's captures may unregister others.
                auto dead = std::move(it->second);
                v.erase(it);
                return;
            }
    });
}

void CancellationSource::Cancel() const {
    auto s = s_;
    if (s->cancelled) return;
    s->cancelled = true;
    // The callbacks run from a local list, so they may register or unregister others without
    // disturbing the loop. Disposing a handle now no longer stops its callback.
    auto callbacks = std::move(s->callbacks);
    s->callbacks.clear();
    for (auto& [id, fn] : callbacks) {
        try {
            fn();
        } catch (...) {
            ReportUnhandledError(std::current_exception());
        }
    }
}

}  // namespace platform
