/*
 * Keeps a vector and publishes each kind of change on its own subject. A changing method first
 * checks its index if it takes one, then updates the vector, then publishes the specific event,
 * and last the new count if the size changed. Observers therefore see the finished change when
 * they read the collection, and may change it again from their callback.
 */
#pragma once
// ReactiveCollection<T>: a list whose changes are published after they happened.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/rx/subject.h"

namespace platform {

template <class T>
struct CollectionAddEvent {
    // The position the item has right after the insertion.
    std::size_t Index;
    T Value;
};
template <class T>
struct CollectionRemoveEvent {
    // The position the item had before it was erased; by the time the event arrives, a following
    // item may already have moved there.
    std::size_t Index;
    T Value;
};
template <class T>
struct CollectionReplaceEvent {
    std::size_t Index;
    T OldValue;
    T NewValue;
};

template <class T>
class ReactiveCollection {
public:
    ReactiveCollection() = default;
    explicit ReactiveCollection(std::vector<T> items) : items_(std::move(items)) {}
    ReactiveCollection(const ReactiveCollection&) = delete;
    ReactiveCollection& operator=(const ReactiveCollection&) = delete;
    ReactiveCollection(ReactiveCollection&&) noexcept = default;
    ReactiveCollection& operator=(ReactiveCollection&&) noexcept = default;

    std::size_t Count() const { return items_.size(); }
    const T& operator[](std::size_t i) const { return At(i); }
    const T& At(std::size_t i) const {
        Check(i, items_.size());
        return items_[i];
    }
    // A view of the live storage, like the iterators below: a change to the collection, including
    // one made by an observer, can invalidate references and iterators into it.
    const std::vector<T>& Items() const { return items_; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    bool Contains(const T& v) const { return IndexOf(v) >= 0; }
    // Linear search for the first item that SameValue accepts; -1 if there is none.
    std::ptrdiff_t IndexOf(const T& v) const {
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (rx_detail::SameValue(items_[i], v)) return static_cast<std::ptrdiff_t>(i);
        return -1;
    }

    void Add(T v) { Insert(items_.size(), std::move(v)); }
    void Insert(std::size_t index, T v) {
        // Inserting at the end is allowed, so an index equal to the size skips the check. With 3
        // items, index 3 appends and index 4 throws.
        if (index > items_.size()) Check(index, items_.size());
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), v);
        add_.OnNext(CollectionAddEvent<T>{index, std::move(v)});
        // The size is read again here: if an add observer inserted another item, this publishes
        // the size including it, so the same count can be published twice in a row.
        count_.OnNext(items_.size());
    }
    // Removes the first equal item; answers whether there was one.
    bool Remove(const T& v) {
        auto i = IndexOf(v);
        if (i < 0) return false;
        // Only the index is used from here on, so `v` may refer to an item of this very
        // collection.
        RemoveAt(static_cast<std::size_t>(i));
        return true;
    }
    void RemoveAt(std::size_t index) {
        Check(index, items_.size());
        // Moved out before the erase so that the event can carry the removed value.
        T old = std::move(items_[index]);
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
        remove_.OnNext(CollectionRemoveEvent<T>{index, std::move(old)});
        count_.OnNext(items_.size());
    }
    // The indexer's set: publishes a replacement (even for an equal value).
    void Set(std::size_t index, T v) {
        Check(index, items_.size());
        // The list gets a copy of `v` because the event needs it as well. The size stays the same,
        // so no count is published.
        T old = std::exchange(items_[index], v);
        replace_.OnNext(CollectionReplaceEvent<T>{index, std::move(old), std::move(v)});
    }
    void Clear() {
        std::size_t before = items_.size();
        items_.clear();
        // Published even if the collection was already empty, while the count is published only if
        // there was something to clear. Items dropped here cause no remove events.
        reset_.OnNext(Unit{});
        if (before) count_.OnNext(0);
    }

    Observable<CollectionAddEvent<T>> ObserveAdd() const { return add_.AsObservable(); }
    Observable<CollectionRemoveEvent<T>> ObserveRemove() const { return remove_.AsObservable(); }
    Observable<CollectionReplaceEvent<T>> ObserveReplace() const { return replace_.AsObservable(); }
    Observable<Unit> ObserveReset() const { return reset_.AsObservable(); }
    Observable<std::size_t> ObserveCountChanged() const { return count_.AsObservable(); }

private:
    // `limit` is exclusive, so an empty collection rejects every index. A negative number
    // converted to size_t becomes huge and is rejected too.
    static void Check(std::size_t i, std::size_t limit) {
        if (i >= limit)
            throw std::out_of_range("Index " + std::to_string(i) +
                                    " was out of range of a collection of " +
                                    std::to_string(limit) + " items");
    }

    std::vector<T> items_;
    Subject<CollectionAddEvent<T>> add_;
    Subject<CollectionRemoveEvent<T>> remove_;
    Subject<CollectionReplaceEvent<T>> replace_;
    Subject<Unit> reset_;
    Subject<std::size_t> count_;
};

}  // namespace platform
