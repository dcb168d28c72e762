#pragma once
// The insertion-ordered set behind the entity registry and the entity systems: iteration follows
// insertion, never addresses, so runs repeat frame for frame.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <vector>

namespace Zonder::Core {

// Membership of pointers in one flat table (open addressing, linear probing): no allocation per
// member, which the entity joins, one per entity and system, used to pay several times over.
// With a value type V, each member carries a V beside its slot (see Find).
template <class P, class V = void>
class PointerSet {
    static_assert(std::is_pointer_v<P>, "PointerSet holds pointers");
    struct NoValues {};
    using Value = std::conditional_t<std::is_void_v<V>, char, V>;
    using Values = std::conditional_t<std::is_void_v<V>, NoValues, std::vector<Value>>;

public:
    bool Contains(P p) const {
        if (!p) return has_null_;
        return SlotOf(p) != kNone;
    }
    // The value of member `p`, or null when `p` is no member; valid until the next Insert.
    Value* Find(P p) requires(!std::is_void_v<V>) {
        if (!p) return has_null_ ? &null_value_ : nullptr;
        const std::size_t i = SlotOf(p);
        return i == kNone ? nullptr : &values_[i];
    }
    bool Insert(P p) requires std::is_void_v<V> { return Put(p, Value{}); }
    bool Insert(P p, Value v) requires(!std::is_void_v<V>) { return Put(p, std::move(v)); }
    bool Erase(P p) {
        if (!p) {
            if (!has_null_) return false;
            has_null_ = false;
            --size_;
            return true;
        }
        std::size_t i = SlotOf(p);
        if (i == kNone) return false;
        --size_;
        const std::size_t mask = slots_.size() - 1;
        if (slots_[(i + 1) & mask] != nullptr) {
            slots_[i] = Tomb();
            return true;
        }
        // No probe runs on past an empty slot, so a slot just before one, and the marks before
        // that, can be emptied too. A set whose members come and go (the systems' joining list)
        // then never fills up with marks that lengthen every probe and force rehashes.
        do {
            slots_[i] = nullptr;
            --used_;
            i = (i + mask) & mask;
        } while (slots_[i] == Tomb());
        return true;
    }
    void Clear() {
        std::fill(slots_.begin(), slots_.end(), nullptr);
        used_ = size_ = 0;
        has_null_ = false;
    }
    std::size_t Count() const { return size_; }
    bool Empty() const { return size_ == 0; }

private:
    bool Put(P p, Value v) {
        if (!p) {
            if (has_null_) return false;
            has_null_ = true;
            SetNull(std::move(v));
            ++size_;
            return true;
        }
        // One probe finds the member or the place for it: the first mark on the way, else the
        // empty slot that ends it.
        std::size_t place = kNone;
        if (!slots_.empty()) {
            const std::size_t mask = slots_.size() - 1;
            for (std::size_t i = Home(p);; i = (i + 1) & mask) {
                const P s = slots_[i];
                if (s == p) return false;
                if (s == nullptr) {
                    if (place == kNone) place = i;
                    break;
                }
                if (s == Tomb() && place == kNone) place = i;
            }
        }
        if (place == kNone || slots_[place] == nullptr) {
            // Taking an empty slot: grow first when that would fill the table past three
            // quarters, and probe the new table.
            if ((used_ + 1) * 4 > slots_.size() * 3) {
                Rehash(std::max<std::size_t>(16, size_ * 4));
                place = Home(p);
                while (slots_[place] != nullptr) place = (place + 1) & (slots_.size() - 1);
            }
            ++used_;
        }
        slots_[place] = p;
        if constexpr (!std::is_void_v<V>) values_[place] = std::move(v);
        ++size_;
        return true;
    }
    void SetNull(Value v) {
        if constexpr (!std::is_void_v<V>) null_value_ = std::move(v);
    }

    static constexpr std::size_t kNone = ~std::size_t{0};
    // Marks a left member, so probes for later ones go on past it.
    static P Tomb() { return reinterpret_cast<P>(std::uintptr_t{1}); }
    std::size_t Home(P p) const {
        auto x = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdull;
        x ^= x >> 33;
        return static_cast<std::size_t>(x) & (slots_.size() - 1);
    }
    std::size_t SlotOf(P p) const {
        if (slots_.empty()) return kNone;
        for (std::size_t i = Home(p);; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i] == p) return i;
            if (slots_[i] == nullptr) return kNone;
        }
    }
    void Rehash(std::size_t capacity) {
        std::size_t n = 16;
        while (n < capacity) n *= 2;
        std::vector<P> old = std::move(slots_);
        Values oldValues = std::move(values_);
        slots_.assign(n, nullptr);
        if constexpr (!std::is_void_v<V>) values_.assign(n, Value{});
        used_ = 0;
        for (std::size_t k = 0; k < old.size(); ++k)
            if (const P q = old[k]; q != nullptr && q != Tomb()) {
                std::size_t i = Home(q);
                while (slots_[i] != nullptr) i = (i + 1) & (n - 1);
                slots_[i] = q;
                if constexpr (!std::is_void_v<V>) values_[i] = std::move(oldValues[k]);
                ++used_;
            }
    }

    std::vector<P> slots_;
    [[no_unique_address]] Values values_;
    [[no_unique_address]] std::conditional_t<std::is_void_v<V>, NoValues, Value> null_value_{};
    std::size_t used_ = 0;  // live members and tombs
    std::size_t size_ = 0;  // live members, the null one included
    bool has_null_ = false;
};

// An insertion-ordered set of pointers with constant-time membership. Hooks may change the set
// while a walk of it runs: a walk visits the members it began with, each once, skipping those that
// left before their turn, and none that joined after it began. A member that leaves is
// overwritten with a mark, found through the index in constant time; the vector is compacted at
// the end of a walk, or when marks make up half of it, so a leave costs constant time on average.
//
// The systems walk these every frame, so a slot is the bare pointer (a left one is the mark), and
// a walk prefetches the members a few slots ahead: each is an object of its own somewhere on the
// heap, and waiting for it is what a walk over thousands of them costs.
template <class T>
class OrderedSet {
    static_assert(std::is_pointer_v<T>, "OrderedSet holds pointers");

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

        T operator*() const { return set_->items_[at_]; }
        iterator& operator++() {
            ++at_;
            if (at_ + kAhead < limit_) [[likely]]
                Prefetch(set_->items_[at_ + kAhead]);
            // Laid out for the common case: the next slot holds a member.
            if (at_ < limit_ && set_->items_[at_] == Left()) [[unlikely]]
                Skip();
            return *this;
        }
        friend bool operator==(const iterator& a, const iterator& b) { return a.at_ == b.at_; }

    private:
        friend class OrderedSet;
        iterator(const OrderedSet* set, std::size_t at, std::size_t limit)
            : set_(set), at_(at), limit_(limit) {
            Hold();
            for (std::size_t i = at_; i < at_ + kAhead && i < limit_; ++i)
                Prefetch(set_->items_[i]);
            Skip();
        }
        void Skip() {
            while (at_ < limit_ && set_->items_[at_] == Left()) ++at_;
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
    OrderedSet(const OrderedSet& o) {
        for (const T& v : o.Snapshot()) Insert(v);
    }
    OrderedSet& operator=(const OrderedSet& o) {
        if (this != &o) {
            Clear();
            for (const T& v : o.Snapshot()) Insert(v);
        }
        return *this;
    }

    bool Contains(const T& v) const { return index_.Contains(v); }
    bool Insert(const T& v) {
        if (!index_.Insert(v, items_.size())) return false;
        items_.push_back(v);
        return true;
    }
    bool Erase(const T& v) {
        const std::size_t* at = index_.Find(v);
        if (!at) return false;
        items_[*at] = Left();
        ++left_;
        index_.Erase(v);
        if (walks_ == 0 && left_ * 2 > items_.size()) Compact();
        return true;
    }
    void Clear() {
        index_.Clear();
        if (walks_ > 0) {
            std::fill(items_.begin(), items_.end(), Left());
            left_ = items_.size();
        } else {
            items_.clear();
            left_ = 0;
        }
    }
    std::size_t Count() const { return index_.Count(); }
    bool Empty() const { return index_.empty(); }
    iterator begin() const { return iterator(this, 0, items_.size()); }
    iterator end() const { return iterator(this, items_.size(), items_.size()); }
    // A copy of the members, in order.
    std::vector<T> Snapshot() const {
        if (left_ == 0) return items_;
        std::vector<T> out;
        out.reserve(index_.Count());
        for (const T& v : items_)
            if (v != Left()) out.push_back(v);
        return out;
    }

private:
    // How far ahead a walk fetches: enough to hide a trip to memory behind the work on the
    // members before it.
    static constexpr std::size_t kAhead = 32;
    // The mark of a left member; no object lives at address 1, and the null pointer stays a
    // member like any other.
    static T Left() { return reinterpret_cast<T>(std::uintptr_t{1}); }
    static void Prefetch(T p) {
        // The concrete class's own fields follow its bases', so the object's last line is the
        // one a system most likely reads. A prefetch of the mark or of null is harmless.
        // Reckoned as a number: null plus an offset is no pointer.
        __builtin_prefetch(
            reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(p) + sizeof(*p) - 1));
    }
    void Compact() const {
        if (left_ == 0) return;
        left_ = 0;
        std::erase(items_, Left());
        for (std::size_t k = 0; k < items_.size(); ++k) *index_.Find(items_[k]) = k;
    }

    mutable std::vector<T> items_;
    // Each member's place in items_.
    mutable PointerSet<T, std::size_t> index_;
    mutable int walks_ = 0;
    // Marks in items_.
    mutable std::size_t left_ = 0;
};

}  // namespace Zonder::Core
