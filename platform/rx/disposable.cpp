/*
 * Ends subscriptions one by one, in groups, or by replacement. A Disposable forwards to a shared
 * IDisposable, which here is a one-shot callback or the State of a composite, so composites nest
 * like plain handles. Callbacks run synchronously inside Dispose and may call back into the same
 * container, so flags and contents are updated before they run. Apart from the atomic node count
 * nothing here is synchronized.
 */
#include "platform/rx/disposable.h"

#include <algorithm>
#include <atomic>

#include "platform/rx/observer_list.h"

namespace platform {

namespace {
// A function-local static is initialised on first use, so nodes created during static
// initialisation elsewhere are counted too.
std::atomic<std::int64_t>& LiveNodes() {
    static std::atomic<std::int64_t> n{0};
    return n;
}
}  // namespace

rx_detail::NodeCounter::NodeCounter() { LiveNodes().fetch_add(1, std::memory_order_relaxed); }
rx_detail::NodeCounter::~NodeCounter() { LiveNodes().fetch_sub(1, std::memory_order_relaxed); }
std::int64_t LiveSubscriptionCount() { return LiveNodes().load(std::memory_order_relaxed); }

namespace {
class ActionDisposable final : public IDisposable {
public:
    explicit ActionDisposable(std::function<void()> fn) : fn_(std::move(fn)) {}
    void Dispose() override {
        if (disposed_) return;
        disposed_ = true;
        // With the flag set and the callback moved out, a nested Dispose returns at once, and the
        // captures are freed when this call ends, not with the last handle.
        auto fn = std::move(fn_);
        fn_ = nullptr;
        if (fn) fn();
    }
    bool IsDisposed() const override { return disposed_; }

private:
    std::function<void()> fn_;
    bool disposed_ = false;
};
}  // namespace

Disposable Disposable::Create(std::function<void()> fn) {
    return Disposable(std::make_shared<ActionDisposable>(std::move(fn)));
}

Disposable Disposable::Empty() {
    auto d = std::make_shared<ActionDisposable>(nullptr);
    d->Dispose();
    return Disposable(std::move(d));
}

const Disposable& Disposable::AddTo(CompositeDisposable& composite) const {
    composite.Add(*this);
    return *this;
}

const Disposable& Disposable::AddTo(const Object* object) const {
    if (!object || object->IsDestroyed()) {
        Dispose();
        return *this;
    }
    // Held strongly: a fire-and-forget subscription has no other handle.
    auto d = d_;
    object->AddDestroyListener([d] { d->Dispose(); });
    return *this;
}

// ---------------------------------------------------------------------------------------------

struct CompositeDisposable::State final : IDisposable {
    std::vector<Disposable> items;
    bool disposed = false;
    std::size_t compactAt = 16;

    void Add(const Disposable& d) {
        if (!d.IsSet()) return;
        if (disposed) {
            d.Dispose();
            return;
        }
        // Entries disposed elsewhere are dropped now and then so that a long-lived composite
        // does not grow with every short subscription it ever held.
        if (items.size() >= compactAt) {
            items.erase(std::remove_if(items.begin(), items.end(),
                                       [](const Disposable& x) { return x.IsDisposed(); }),
                        items.end());
            // The 17th Add makes the first sweep: if 10 of the 16 are live, the next comes at 20
            // entries; if 3 are, at 16 again. Doubling keeps sweeps rare when most entries stay
            // live.
            compactAt = std::max<std::size_t>(16, items.size() * 2);
        }
        items.push_back(d);
    }
    void Clear() {
        // Swap out first: disposing may add to or clear this composite again.
        auto taken = std::move(items);
        items.clear();
        compactAt = 16;
        for (auto& d : taken) d.Dispose();
    }
    void Dispose() override {
        if (disposed) return;
        // Set before clearing, so whatever a callback adds meanwhile is disposed at once instead
        // of stored.
        disposed = true;
        Clear();
    }
    bool IsDisposed() const override { return disposed; }
};

CompositeDisposable::CompositeDisposable() : state_(std::make_shared<State>()) {}
CompositeDisposable::~CompositeDisposable() { state_->Dispose(); }

void CompositeDisposable::Add(const Disposable& d) {
    // The local copy keeps the state alive if a callback destroys this composite during the call.
    auto keep = state_;
    keep->Add(d);
}

bool CompositeDisposable::Remove(const Disposable& d) {
    auto& v = state_->items;
    // Matches by identity; a handle added twice is stored twice, and one call removes one entry.
    auto it = std::find(v.begin(), v.end(), d);
    if (it == v.end()) return false;
    v.erase(it);
    return true;
}

void CompositeDisposable::Clear() {
    auto keep = state_;
    keep->Clear();
}

void CompositeDisposable::Dispose() {
    auto keep = state_;
    keep->Dispose();
}

bool CompositeDisposable::IsDisposed() const { return state_->disposed; }

std::size_t CompositeDisposable::Count() const {
    return static_cast<std::size_t>(
        std::count_if(state_->items.begin(), state_->items.end(),
                      [](const Disposable& x) { return !x.IsDisposed(); }));
}

// The handle shares the state and may outlive the composite, whose destructor leaves it disposed.
Disposable CompositeDisposable::AsDisposable() const { return Disposable(state_); }

// ---------------------------------------------------------------------------------------------

void SerialDisposable::Set(Disposable d) {
    if (disposed_) {
        d.Dispose();
        return;
    }
    // The new handle is in place before the old one's callback runs, so a nested Set replaces and
    // disposes the new one.
    auto old = std::exchange(current_, std::move(d));
    old.Dispose();
}

void SerialDisposable::Dispose() {
    if (disposed_) return;
    disposed_ = true;
    auto old = std::exchange(current_, Disposable());
    old.Dispose();
}

}  // namespace platform
