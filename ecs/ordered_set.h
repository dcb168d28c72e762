#pragma once
// The insertion-ordered set behind the entity registry and the entity systems: iteration follows
// insertion, never addresses, so runs repeat frame for frame.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <unordered_set>
#include <vector>

namespace Zonder::Core {

// An insertion-ordered set with constant-time membership. Hooks may change the set while a walk
// of it runs: a walk visits the members it began with, each once, skipping those that left
// before their turn, and none that joined after it began. Entries that leave during a walk are
// only marked, and the vector is compacted once no walk is running.
template <class T>
class OrderedSet {
    struct Slot {
        T value;
        bool live;
    };

public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = T;

        iterator() = default;
        iterator(const iterator& o) : set_(o.set_), at_(o.at_), limit_(o.limit_) { Hold(); }
        iterator& operator=(const iterator& o) {
            if (this != &o) {
                Drop();
                set_ = o.set_;
                at_ = o.at_;
                limit_ = o.limit_;
                Hold();
            }
            return *this;
        }
        ~iterator() { Drop(); }

        T operator*() const { return set_->items_[at_].value; }
        iterator& operator++() {
            ++at_;
            Skip();
            return *this;
        }
        friend bool operator==(const iterator& a, const iterator& b) { return a.at_ == b.at_; }

    private:
        friend class OrderedSet;
        iterator(const OrderedSet* set, std::size_t at, std::size_t limit)
            : set_(set), at_(at), limit_(limit) {
            Hold();
            Skip();
        }
        void Skip() {
            while (at_ < limit_ && !set_->items_[at_].live) ++at_;
        }
        void Hold() {
            if (set_) ++set_->walks_;
        }
        void Drop() {
            if (set_ && --set_->walks_ == 0) set_->Compact();
            set_ = nullptr;
        }
        const OrderedSet* set_ = nullptr;
        std::size_t at_ = 0;
        std::size_t limit_ = 0;
    };

    OrderedSet() = default;
    OrderedSet(const OrderedSet& o) : items_(o.LiveSlots()), index_(o.index_) {}
    OrderedSet& operator=(const OrderedSet& o) {
        if (this != &o) {
            Clear();
            for (const T& v : o.Snapshot()) Insert(v);
        }
        return *this;
    }

    bool Contains(const T& v) const { return index_.count(v) != 0; }
    bool Insert(const T& v) {
        if (!index_.insert(v).second) return false;
        items_.push_back({v, true});
        return true;
    }
    bool Erase(const T& v) {
        if (!index_.erase(v)) return false;
        auto it = std::find_if(items_.begin(), items_.end(),
                               [&](const Slot& s) { return s.live && s.value == v; });
        if (walks_ > 0) {
            it->live = false;
            holes_ = true;
        } else {
            items_.erase(it);
        }
        return true;
    }
    void Clear() {
        index_.clear();
        if (walks_ > 0) {
            for (auto& s : items_) s.live = false;
            holes_ = true;
        } else {
            items_.clear();
        }
    }
    std::size_t Count() const { return index_.size(); }
    bool Empty() const { return index_.empty(); }
    iterator begin() const { return iterator(this, 0, items_.size()); }
    iterator end() const { return iterator(this, items_.size(), items_.size()); }
    // A copy of the members, in order.
    std::vector<T> Snapshot() const {
        std::vector<T> out;
        out.reserve(index_.size());
        for (const auto& s : items_)
            if (s.live) out.push_back(s.value);
        return out;
    }

private:
    std::vector<Slot> LiveSlots() const {
        std::vector<Slot> out;
        for (const auto& s : items_)
            if (s.live) out.push_back(s);
        return out;
    }
    void Compact() const {
        if (!holes_) return;
        holes_ = false;
        std::erase_if(items_, [](const Slot& s) { return !s.live; });
    }

    mutable std::vector<Slot> items_;
    std::unordered_set<T> index_;
    mutable int walks_ = 0;
    mutable bool holes_ = false;
};

}  // namespace Zonder::Core
