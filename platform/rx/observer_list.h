#pragma once
// The shared state behind every source: observers in subscription order, and a dispatch that
// walks a snapshot without copying it. Observers added during a dispatch sit past the snapshot's
// end; observers disposed during one are only marked and skipped, and leave the list once the
// outermost dispatch is over. The state is reference counted so that a source destroyed by one
// of its own observers finishes the dispatch safely, and a subscription disposed after its source
// died touches nothing of it.
//
// An observer that throws does not cut a dispatch short: every observer of the snapshot is still
// called, and the first exception is rethrown to the publisher once the dispatch is over (later
// ones go to the unhandled-error reporter). So a value, a completion or a failure reaches every
// subscriber or none, and the next publish finds the list as the last one left it.
//
// An operator's own callback that throws (a Select selector, a Where predicate, a Do action, a
// SelectMany selector) counts as a throwing observer of the stream it sits on: the exception goes
// to the publisher the same way (for the frame loop's streams, to the engine log), no error is
// sent down the chain, the subscription stays, and the next value passes the operator again.

#include <algorithm>
#include <cstddef>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "platform/rx/disposable.h"
#include "platform/rx/observer.h"
#include "platform/rx/rc.h"

namespace platform::rx_detail {

template <class T>
class ObserverList;

// Counts the observers attached to sources (their nodes in memory) for leak checks.
struct NodeCounter {
    NodeCounter();
    NodeCounter(const NodeCounter&) = delete;
    NodeCounter& operator=(const NodeCounter&) = delete;
    ~NodeCounter();
};

template <class T>
struct Node {
    NodeCounter counted;
    int refs_ = 0;
    Observer<T> obs;
    bool dead = false;
    ObserverList<T>* owner = nullptr;
};

template <class T>
class Subscription final : public IDisposable {
public:
    explicit Subscription(Rc<Node<T>> n) : node_(std::move(n)) {}
    void Dispose() override;
    bool IsDisposed() const override { return !node_ || node_->dead; }

private:
    Rc<Node<T>> node_;
};

// Collects what observers throw during one dispatch.
class Thrown {
public:
    template <class F>
    void Call(F&& f) {
        try {
            f();
        } catch (...) {
            if (!first_)
                first_ = std::current_exception();
            else
                ReportUnhandledError(std::current_exception());
        }
    }
    void Rethrow() {
        if (first_) std::rethrow_exception(std::exchange(first_, nullptr));
    }

private:
    std::exception_ptr first_;
};

template <class T>
class ObserverList {
public:
    enum class State { Open, Completed, Failed, Closed };

    int refs_ = 0;

    ObserverList() = default;
    ObserverList(const ObserverList&) = delete;
    ObserverList& operator=(const ObserverList&) = delete;
    // A list that goes without a Close still lets go of its observers: a subscription handle
    // kept elsewhere holds the node, and an operator's observer in it may hold that very handle.
    virtual ~ObserverList() {
        for (auto& n : nodes_) n->owner = nullptr;
        for (auto& n : nodes_) {
            n->dead = true;
            n->obs = {};
        }
    }

    bool HasObservers() const {
        for (auto& n : nodes_)
            if (!n->dead) return true;
        return false;
    }
    State GetState() const { return state_; }

    // Adds the observer; a finished list answers at once instead. `node` receives the new entry
    // (for a replay right after).
    Disposable Add(Observer<T> o, Node<T>** node = nullptr) {
        if (state_ == State::Completed) {
            o.Completed();
            return Disposable::Empty();
        }
        if (state_ == State::Failed) {
            o.Error(error_);
            return Disposable::Empty();
        }
        if (state_ == State::Closed) return Disposable::Empty();
        auto n = MakeRc<Node<T>>();
        n->obs = std::move(o);
        n->owner = this;
        nodes_.push_back(n);
        if (node) *node = n.Get();
        return Disposable(std::make_shared<Subscription<T>>(std::move(n)));
    }

    void Publish(const T& v) {
        if (nodes_.empty()) return;
        Rc<ObserverList> keep(this);
        Thrown thrown;
        {
            Depth guard(*this);
            const std::size_t n = nodes_.size();
            for (std::size_t i = 0; i < n; ++i) {
                Node<T>* nd = nodes_[i].Get();
                if (!nd->dead && nd->obs.onNext) thrown.Call([&] { nd->obs.onNext(v); });
            }
        }
        thrown.Rethrow();
    }

    // Hands one observer a value outside a publish (a replay on subscription), with the same
    // protection as a dispatch. An observer that throws here is removed before the exception
    // goes on: its subscriber never got the handle that could end it.
    void EmitTo(Node<T>* nd, const T& v) {
        Rc<ObserverList> keep(this);
        Rc<Node<T>> node(nd);
        Thrown thrown;
        {
            Depth guard(*this);
            if (!nd->dead && nd->obs.onNext) thrown.Call([&] { nd->obs.onNext(v); });
        }
        try {
            thrown.Rethrow();
        } catch (...) {
            if (!node->dead && node->owner == this) Remove(node.Get());
            throw;
        }
    }

    void Complete() {
        if (state_ != State::Open) return;
        state_ = State::Completed;
        Finish([](const Observer<T>& o) { o.Completed(); });
    }
    void Fail(std::exception_ptr e) {
        if (state_ != State::Open) return;
        state_ = State::Failed;
        error_ = e;
        Finish([&e](const Observer<T>& o) { o.Error(e); });
    }
    // The source is gone: drop every observer without telling them.
    void Close() {
        if (state_ == State::Open) state_ = State::Closed;
        for (auto& n : nodes_) n->dead = true;
        holes_ = nodes_.size();
        if (depth_ == 0) Compact();
    }

    void Remove(Node<T>* nd) {
        nd->dead = true;
        ++holes_;
        if (depth_ == 0) Compact();
    }

private:
    struct Depth {
        ObserverList& l;
        explicit Depth(ObserverList& list) : l(list) { ++l.depth_; }
        ~Depth() {
            if (--l.depth_ == 0 && l.holes_) l.Compact();
        }
    };

    template <class F>
    void Finish(F&& tell) {
        Rc<ObserverList> keep(this);
        Thrown thrown;
        {
            Depth guard(*this);
            const std::size_t n = nodes_.size();
            for (std::size_t i = 0; i < n; ++i) {
                Node<T>* nd = nodes_[i].Get();
                if (nd->dead) continue;
                nd->dead = true;
                ++holes_;
                // The node stays in the list until the dispatch ends, so its observer outlives
                // the call.
                thrown.Call([&] { tell(nd->obs); });
            }
        }
        thrown.Rethrow();
    }

    void Compact() {
        holes_ = 0;
        std::vector<Rc<Node<T>>> gone;
        auto keepEnd = std::stable_partition(nodes_.begin(), nodes_.end(),
                                             [](const Rc<Node<T>>& n) { return !n->dead; });
        for (auto it = keepEnd; it != nodes_.end(); ++it) gone.push_back(std::move(*it));
        nodes_.erase(keepEnd, nodes_.end());
        // The list is consistent again before any observer is released: releasing runs
        // destructors of captured state, which may come back here. Clearing the observer also
        // breaks the cycle of an operator that holds its own upstream subscription.
        for (auto& n : gone) {
            n->owner = nullptr;
            n->obs = {};
        }
    }

    std::vector<Rc<Node<T>>> nodes_;
    int depth_ = 0;
    std::size_t holes_ = 0;
    State state_ = State::Open;
    std::exception_ptr error_;
};

template <class T>
void Subscription<T>::Dispose() {
    if (!node_) return;
    Rc<Node<T>> n = std::move(node_);
    if (n->dead) return;
    if (auto* o = n->owner)
        o->Remove(n.Get());
    else
        n->dead = true;
}

}  // namespace platform::rx_detail
