#pragma once
// A stack with a capacity: pushing past it drops the bottom, adding at the bottom past it drops
// the top. Enumerates from the top (newest pushed) to the bottom.

#include <climits>
#include <functional>
#include <list>
#include <stdexcept>
#include <vector>

namespace Vantor::Utils {

template <class T>
class ExtendedStack {
public:
    ExtendedStack() : m_MaxSize(INT_MAX) {}
    explicit ExtendedStack(int maxSize) : m_MaxSize(maxSize) {}

    int Count() const { return static_cast<int>(m_InternalCollection.size()); }
    int MaxSize() const { return m_MaxSize; }

    void Push(T item) {
        m_InternalCollection.push_front(std::move(item));
        if (Count() > m_MaxSize) m_InternalCollection.pop_back();
    }
    void Add(T item) {
        m_InternalCollection.push_back(std::move(item));
        if (Count() > m_MaxSize) m_InternalCollection.pop_front();
    }
    void Clear() { m_InternalCollection.clear(); }
    // Without a predicate: clears. Otherwise each element of a top-to-bottom snapshot that passes
    // removes the first equal element still in the stack.
    void RemoweAll(const std::function<bool(const T&)>& predicate) {
        if (!predicate) {
            Clear();
            return;
        }
        std::vector<T> snapshot(m_InternalCollection.begin(), m_InternalCollection.end());
        for (const T& e : snapshot)
            if (predicate(e)) Remove(e);
    }
    bool Remove(const T& item) {
        for (auto it = m_InternalCollection.begin(); it != m_InternalCollection.end(); ++it)
            if (*it == item) {
                m_InternalCollection.erase(it);
                return true;
            }
        return false;
    }
    bool Contains(const T& item) const {
        for (const T& e : m_InternalCollection)
            if (e == item) return true;
        return false;
    }
    // The top element, or the default value when empty.
    T Peek() const { return m_InternalCollection.empty() ? T{} : m_InternalCollection.front(); }
    T Pop() {
        if (m_InternalCollection.empty()) throw std::logic_error("Stack empty.");
        T top = std::move(m_InternalCollection.front());
        m_InternalCollection.pop_front();
        return top;
    }
    std::vector<T> ToArray() const {
        return {m_InternalCollection.begin(), m_InternalCollection.end()};
    }
    void PushOverride(T item) {
        if (m_InternalCollection.empty()) throw std::logic_error("Stack empty.");
        m_InternalCollection.front() = std::move(item);
    }

    auto begin() const { return m_InternalCollection.begin(); }
    auto end() const { return m_InternalCollection.end(); }

private:
    const int m_MaxSize;
    std::list<T> m_InternalCollection;
};

}  // namespace Vantor::Utils
