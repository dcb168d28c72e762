#pragma once
// The registry's live lists: doubly linked, in registration order, with O(1) removal by a node
// handle that recognises stale use. Removed nodes keep their forward link, so a walk standing on
// a node that is removed meanwhile goes on safely to the next live one.

#include <cstddef>
#include <memory>

namespace Nimbrel::Common::InfoSystems::InfoImplementation {
template <class T>
class BaseInfoCore;
}

namespace Nimbrel::Common::InfoSystems::SystemImplementation {

using InfoPtr = InfoImplementation::BaseInfoCore<void>*;

class InfoList;

struct InfoNode {
    InfoPtr info = nullptr;
    const InfoList* list = nullptr;  // null once removed
    std::shared_ptr<InfoNode> next;
    InfoNode* prev = nullptr;
};

// The handle an info keeps to its own node.
using InfoNodeHandle = std::shared_ptr<InfoNode>;

class InfoList {
public:
    InfoList() = default;
    InfoList(const InfoList&) = delete;
    InfoList& operator=(const InfoList&) = delete;
    ~InfoList();

    class Iterator {
    public:
        explicit Iterator(std::shared_ptr<InfoNode> n) : node_(Skip(std::move(n))) {}
        InfoPtr operator*() const { return node_->info; }
        Iterator& operator++() {
            node_ = Skip(node_->next);
            return *this;
        }
        bool operator==(const Iterator& o) const { return node_ == o.node_; }

    private:
        static std::shared_ptr<InfoNode> Skip(std::shared_ptr<InfoNode> n) {
            while (n && !n->list) n = n->next;
            return n;
        }
        std::shared_ptr<InfoNode> node_;
    };

    Iterator begin() const { return Iterator(head_); }
    Iterator end() const { return Iterator(nullptr); }
    std::size_t Count() const { return count_; }
    InfoPtr Last() const { return tail_ ? tail_->info : nullptr; }

    InfoNodeHandle Append(InfoPtr info);
    // False when the handle is none or not a live node of this list.
    bool Remove(const InfoNodeHandle& node);
    bool Contains(const InfoNodeHandle& node) const { return node && node->list == this; }

private:
    std::shared_ptr<InfoNode> head_;
    InfoNode* tail_ = nullptr;
    std::size_t count_ = 0;
};

// The list of T seen as T: the same live list, cast on the way out.
template <class T>
class TypedInfoList {
public:
    explicit TypedInfoList(const InfoList& list) : list_(&list) {}
    class Iterator {
    public:
        explicit Iterator(InfoList::Iterator it) : it_(std::move(it)) {}
        T* operator*() const { return static_cast<T*>(*it_); }
        Iterator& operator++() {
            ++it_;
            return *this;
        }
        bool operator==(const Iterator& o) const { return it_ == o.it_; }

    private:
        InfoList::Iterator it_;
    };
    Iterator begin() const { return Iterator(list_->begin()); }
    Iterator end() const { return Iterator(list_->end()); }
    std::size_t Count() const { return list_->Count(); }
    const InfoList& Erased() const { return *list_; }

private:
    const InfoList* list_;
};

}  // namespace Nimbrel::Common::InfoSystems::SystemImplementation
