#pragma once
// An authored dictionary: an ordered list of key/value pairs with lookup by key. Authoring keeps
// the order; a duplicate key is a content error (the loader reports it).

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace platform {

template <class K, class V>
class SerializableDictionary {
public:
    using Pair = std::pair<K, V>;

    SerializableDictionary() = default;
    SerializableDictionary(std::initializer_list<Pair> pairs) {
        for (auto& p : pairs) Add(p.first, p.second);
    }

    bool ContainsKey(const K& key) const { return Find(key) != nullptr; }
    int Count() const { return static_cast<int>(pairs_.size()); }
    const std::vector<Pair>& Pairs() const { return pairs_; }

    const V* Find(const K& key) const {
        for (auto& p : pairs_)
            if (p.first == key) return &p.second;
        return nullptr;
    }
    V* Find(const K& key) {
        for (auto& p : pairs_)
            if (p.first == key) return &p.second;
        return nullptr;
    }
    bool TryGetValue(const K& key, V& out) const {
        if (auto* v = Find(key)) {
            out = *v;
            return true;
        }
        return false;
    }
    // Throws std::out_of_range for a missing key, as an indexer does.
    const V& operator[](const K& key) const {
        if (auto* v = Find(key)) return *v;
        throw std::out_of_range("The given key was not present in the dictionary");
    }
    V& operator[](const K& key) {
        if (auto* v = Find(key)) return *v;
        throw std::out_of_range("The given key was not present in the dictionary");
    }
    // Throws std::invalid_argument when the key is already present.
    void Add(const K& key, const V& value) {
        if (ContainsKey(key))
            throw std::invalid_argument("An item with the same key has already been added");
        pairs_.emplace_back(key, value);
    }
    void Set(const K& key, const V& value) {
        if (auto* v = Find(key))
            *v = value;
        else
            pairs_.emplace_back(key, value);
    }
    bool Remove(const K& key) {
        for (auto it = pairs_.begin(); it != pairs_.end(); ++it)
            if (it->first == key) {
                pairs_.erase(it);
                return true;
            }
        return false;
    }
    void Clear() { pairs_.clear(); }

    auto begin() const { return pairs_.begin(); }
    auto end() const { return pairs_.end(); }
    auto begin() { return pairs_.begin(); }
    auto end() { return pairs_.end(); }

    // For the loader, which checks for duplicates itself.
    std::vector<Pair>& MutablePairs() { return pairs_; }

    friend bool operator==(const SerializableDictionary&, const SerializableDictionary&) = default;

private:
    std::vector<Pair> pairs_;
};

}  // namespace platform
