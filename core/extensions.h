/*
 * Groups static helpers by the kind of collection they walk, search or draw from. The index-based
 * ones read the count again through CountOf at each step, while the iterator-based ones need a
 * collection that the action leaves unchanged in structure. Random picks draw a position below the
 * count and differ on empty input: some throw, others log a warning and return a default value.
 * The enum draws build a vector of values and hand it to GetRandomElement, and the weighted draw
 * walks the items twice.
 */
#pragma once
// Stateless sequence, collection and random helpers. Draws come from the shared generator: an
// integer draw between a and b lies in [a, b), a float draw in [a, b]. Messages go to the engine
// log directly.

#include <algorithm>
#include <functional>
#include <iterator>
#include <list>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/array2d.h"
#include "core/int2.h"
#include "platform/log/log.h"
#include "platform/random/random.h"
#include "platform/types/type_info.h"

namespace Nimbrel::Common {

// An action object: each value handed to it runs `Run`.
template <class T>
class Scenario {
public:
    virtual ~Scenario() = default;
    virtual void Run(T args) = 0;
};

}  // namespace Nimbrel::Common

namespace Nimbrel::Common::Extensions {

namespace detail {
// The element count of a list-like collection, through Count() where it has one.
template <class C>
int CountOf(const C& c) {
    // Decided at compile time; a type with both Count() and size() is asked for Count().
    if constexpr (requires { c.Count(); })
        return static_cast<int>(c.Count());
    else
        return static_cast<int>(c.size());
}
template <class T>
T EmptyValue() {
    // Needs a default constructor; gives 0 for an int and null for a pointer.
    return T{};
}
}  // namespace detail

// Items chosen by weight.
class IWeighted {
public:
    virtual ~IWeighted() = default;
    // GetRandomWeight asks only for a Weight() member, so an item type need not derive from this
    // class.
    virtual int Weight() const = 0;
};

struct IListExtension {
    // Re-reads the count before every step, so the action may grow or shrink the list.
    template <class L, class F>
    static void For(L& list, F&& action) {
        // An action that removes its own element skips the next one: removing `a` from [a, b, c]
        // at i = 0 moves `b` to 0, and the loop goes on with `c` at 1. An action that adds an
        // element at every step never lets the loop end.
        for (int i = 0; i < detail::CountOf(list); ++i)
            action(list[static_cast<std::size_t>(i)], i);
    }
    template <class L, class F>
    static void ForEach(L& list, F&& action) {
        for (int i = 0; i < detail::CountOf(list); ++i) action(list[static_cast<std::size_t>(i)]);
    }
    template <class L>
    static decltype(auto) GetFirst(L& list) {
        if (detail::CountOf(list) == 0) throw std::out_of_range("GetFirst: the list is empty");
        return list[0];
    }
    template <class L>
    static decltype(auto) GetLast(L& list) {
        int n = detail::CountOf(list);
        if (n == 0) throw std::out_of_range("GetLast: the list is empty");
        // For a std::vector this is a reference into the list, valid only until the list
        // reallocates or drops the element.
        return list[static_cast<std::size_t>(n - 1)];
    }
    template <class L>
    static decltype(auto) RandomElement(L& list) {
        int n = detail::CountOf(list);
        if (n == 0) throw std::out_of_range("RandomElement: the list is empty");
        return list[static_cast<std::size_t>(platform::Random::Range(0, n))];
    }
    template <class T>
    static T GetRandomAndRemove(std::vector<T>& list) {
        // The value returned for an empty list looks the same as a stored default, so callers who
        // care must test for emptiness first.
        if (list.empty()) {
            platform::Log::Warning("Trying to get random from empty collection!");
            return detail::EmptyValue<T>();
        }
        int i = platform::Random::Range(0, static_cast<int>(list.size()));
        // Moved out before the erase destroys the slot; the later elements shift down and keep
        // their order.
        T item = std::move(list[static_cast<std::size_t>(i)]);
        list.erase(list.begin() + i);
        return item;
    }
    template <class T>
    static void Shuffle(std::vector<T>& list) {
        const int n = static_cast<int>(list.size());
        // Slot i takes an element from i to n - 1, itself included, so each order is equally
        // likely given even draws. With n = 3 there are 3 and then 2 choices, 6 orders; the last
        // slot needs no draw.
        for (int i = 0; i + 1 < n; ++i) {
            int j = platform::Random::Range(i, n);
            std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(j)]);
        }
    }
};

struct IEnumerableExtension {
    template <class S, class F>
    static void ForEach(const S& sequence, F&& action) {
        for (auto&& e : sequence) action(e);
    }
    template <class S, class Tg>
    static bool ContainsAllItems(const S& source, const Tg& target) {
        // An empty target gives true. Repeats are not counted: {1, 2} contains all of {1, 1}.
        for (auto&& t : target)
            if (std::find(std::begin(source), std::end(source), t) == std::end(source))
                return false;
        return true;
    }
    template <class S, class Tg>
    static bool ContainsAnyItems(const S& source, const Tg& target) {
        // An empty target gives false, unlike ContainsAllItems.
        for (auto&& t : target)
            if (std::find(std::begin(source), std::end(source), t) != std::end(source)) return true;
        return false;
    }
    template <class S>
    static auto GetRandomElement(const S& sequence) {
        using T = std::decay_t<decltype(*std::begin(sequence))>;
        // Counting walks the sequence once and picking walks it again, so it has to be repeatable.
        // The result is a copy and may outlive a temporary sequence.
        const int count = static_cast<int>(std::distance(std::begin(sequence), std::end(sequence)));
        if (count == 0) {
            platform::Log::Error("Couldn't get random element. Source IEnumerable is empty.");
            throw std::out_of_range("Couldn't get random element. Source IEnumerable is empty.");
        }
        int k = platform::Random::Range(0, count);
        int i = 0;
        for (auto&& e : sequence)
            if (i++ == k) return T(e);
        // Reached only when the second walk yields fewer elements than the first one counted.
        platform::Log::Error("Couldn't get random element. Reason = unknown.");
        throw std::out_of_range("Couldn't get random element. Reason = unknown.");
    }
};

struct ILinkedListExtension {
    template <class T, class F>
    static void ForEach(const std::list<T>& source, F&& action) {
        for (auto& e : source) action(e);
    }
    template <class T>
    static T RandomElement(const std::list<T>& source) {
        if (source.empty()) {
            platform::Log::Warning("Trying to get random from empty collection!");
            return detail::EmptyValue<T>();
        }
        int k = platform::Random::Range(0, static_cast<int>(source.size()));
        int i = 0;
        for (auto& e : source)
            if (i++ == k) return e;
        platform::Log::Warning("Couldn't get random element.'");
        return detail::EmptyValue<T>();
    }
    // Removes the first node equal to the chosen value, which need not be the node drawn.
    template <class T>
    static T GetRandomAndRemove(std::list<T>& source) {
        if (source.empty()) {
            platform::Log::Warning("Trying to get random from empty collection!");
            return detail::EmptyValue<T>();
        }
        T value = RandomElement(source);
        // With [3, 5, 3] and the last 3 drawn, the first 3 goes and [5, 3] remains. The value
        // returned is the same either way.
        auto it = std::find(source.begin(), source.end(), value);
        if (it != source.end()) source.erase(it);
        return value;
    }
};

struct QueueExtension {
    // From the oldest element to the newest, removing none.
    template <class Q, class F>
    static void ForEach(const Q& queue, F&& action) {
        // The queue type has to offer begin and end, which std::queue does not.
        for (auto& e : queue) action(e);
    }
};

struct ReactiveCollectionExtensions {
    template <class C, class F>
    static void ForEach(C& collection, F&& action) {
        for (int i = 0; i < detail::CountOf(collection); ++i) action(collection[i]);
    }
    // Every pair i < j: (0,1), (0,2), ..., (1,2), ...
    template <class C, class F>
    static void ForEachPair(C& collection, F&& action) {
        // Both loops read the count anew. An unchanged collection of n elements gives n(n - 1)/2
        // pairs, so 3 elements give 3; fewer than two give none.
        for (int i = 0; i < detail::CountOf(collection); ++i)
            for (int j = i + 1; j < detail::CountOf(collection); ++j)
                action(collection[i], collection[j]);
    }
};

struct IntExtension {
    template <class F>
    static void Every(int count, F&& action) {
        // A zero or negative count runs nothing.
        for (int i = 0; i < count; ++i) action(i);
    }
    // 0 to max, both included.
    static int RandomInRange(int max) { return platform::Random::Range(0, max + 1); }
};

struct BoolExtension {
    static bool RandomBool(float probability) {
        probability = std::clamp(probability, 0.0f, 1.0f);
        // The draw can be 0 or 1 itself: probability 1 is true on every draw, and 0 is true only
        // when the draw is exactly 0.
        return probability >= platform::Random::Range(0.0f, 1.0f);
    }
};

struct TwoDimensionalArrayExtension {
    template <class T>
    static T& Get(Array2D<T>& array, Int2 coords) {
        return array(coords.x, coords.y);
    }
    template <class T>
    static Int2 GetSize(const Array2D<T>& array) {
        // x is the length of the first dimension and y of the second, matching the index order in
        // Get.
        return {array.GetLength(0), array.GetLength(1)};
    }
    template <class T>
    static T& GetRandomElement(Array2D<T>& array) {
        // Either dimension being zero leaves no cell. Both are tested before the draws, which need
        // a non-empty range.
        if (array.GetLength(0) == 0 || array.GetLength(1) == 0) {
            platform::Log::Error("Couldn't get random element. Source array is empty.");
            throw std::out_of_range("Couldn't get random element. Source array is empty.");
        }
        int r = platform::Random::Range(0, array.GetLength(0));
        int c = platform::Random::Range(0, array.GetLength(1));
        return array(r, c);
    }
};

struct EnumExtension {
    template <class E>
    static int EntriesCount() {
        return static_cast<int>(platform::EnumOf<E>().Members().size());
    }
    template <class E>
    static std::vector<E> Values() {
        std::vector<E> out;
        // One value per listed member; a value listed twice would be twice as likely in a random
        // pick.
        for (auto& m : platform::EnumOf<E>().Members()) out.push_back(static_cast<E>(m.value));
        return out;
    }
    template <class E>
    static E RandomFrom() {
        return IEnumerableExtension::GetRandomElement(Values<E>());
    }
    template <class E>
    static E RandomFromWithExclude(E excludeValue) {
        auto all = Values<E>();
        // std::remove only moves the kept values forward; the erase cuts off the tail. If nothing
        // is left, GetRandomElement logs an error and throws.
        all.erase(std::remove(all.begin(), all.end(), excludeValue), all.end());
        return IEnumerableExtension::GetRandomElement(all);
    }
};

struct WeightExtension {
    // An item of weight w is chosen with probability w / total. No items, or a total that is not
    // positive, is an argument error: there is nothing to choose from.
    template <class S>
    static decltype(auto) GetRandomWeight(S& items) {
        // Summed in 64 bits so that large int weights cannot overflow before the range check
        // below.
        long long total = 0;
        for (auto& it : items) total += WeightOf(it);
        if (std::begin(items) == std::end(items))
            throw std::invalid_argument("GetRandomWeight: there are no items to choose from");
        if (total <= 0 || total > 0x7fffffff)
            throw std::invalid_argument("GetRandomWeight: the total weight is " +
                                        std::to_string(total) +
                                        "; it must be positive and fit 32 bits");
        // Subtracts weights until the draw falls below zero. With weights 2, 0, 3 the draw is 0 to
        // 4: 0 and 1 pick the first item, 2 to 4 the third, and the zero weight is never picked.
        // The stated odds assume that no weight is negative.
        long long r = platform::Random::Range(0, static_cast<int>(total));
        auto it = std::begin(items);
        auto chosen = std::end(items);
        for (; it != std::end(items); ++it) {
            if (r < 0) break;
            chosen = it;
            r -= WeightOf(*it);
        }
        // Weights are read again in this walk; if they now add up to no more than the draw, no
        // item was reached by it.
        if (r >= 0)
            throw std::invalid_argument("GetRandomWeight: the weights do not cover the draw");
        return *chosen;
    }

private:
    template <class X>
    static long long WeightOf(const X& x) {
        // Pointer-like items are read through ->, plain ones through a dot. A null item throws
        // during the summing, before any draw is made.
        if constexpr (requires { x->Weight(); }) {
            if (!x) throw std::invalid_argument("GetRandomWeight: an item is missing");
            return x->Weight();
        } else
            return x.Weight();
    }
};

}  // namespace Nimbrel::Common::Extensions
