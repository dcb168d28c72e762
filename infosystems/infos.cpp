/*
 * Keeps the registered infos in one linked list per info type and announces arrivals and
 * departures through two commands. Each info passes in its own node handle: AddInfo fills it, and
 * RemoveInfo hands it back to name the node to unlink. The `next` links own the nodes, while
 * `prev` and the tail are plain pointers, so a node lives as long as its predecessor, the head or
 * a handle holds it.
 */
#include "infosystems/infos.h"

#include <algorithm>

#include "platform/text/format.h"

namespace Nimbrel::Common::InfoSystems::SystemImplementation {

InfoList::~InfoList() {
    // Unlink iteratively: a long chain of shared links would otherwise free recursively.
    auto n = std::move(head_);
    while (n) {
        // A handle can keep its node alive past the list, so no pointer back into the list may
        // remain.
        n->list = nullptr;
        n->prev = nullptr;
        n = std::move(n->next);
    }
}

InfoNodeHandle InfoList::Append(InfoPtr info) {
    auto node = std::make_shared<InfoNode>();
    node->info = info;
    node->list = this;
    node->prev = tail_;
    if (tail_)
        tail_->next = node;
    else
        head_ = node;
    tail_ = node.get();
    ++count_;
    return node;
}

bool InfoList::Remove(const InfoNodeHandle& node) {
    if (!Contains(node)) return false;
    InfoNode* n = node.get();
    if (n->prev)
        n->prev->next = n->next;
    else
        head_ = n->next;
    if (n->next)
        n->next->prev = n->prev;
    else
        tail_ = n->prev;
    // `next` stays, so a walk standing here can move on.
    n->list = nullptr;
    n->prev = nullptr;
    --count_;
    return true;
}

InfoList& Infos::GetInfosOfType(const platform::TypeInfo& infoType) {
    // Keyed by the address of the type info, not by its name.
    auto& slot = _infos[&infoType];
    if (!slot) slot = std::make_unique<InfoList>();
    return *slot;
}

void Infos::AddInfo(const platform::TypeInfo& key, InfoPtr newInfo, InfoNodeHandle& listNode) {
    InfoList& list = GetInfosOfType(key);
    listNode = list.Append(newInfo);
    // The list and the caller's handle are already up to date when listeners run.
    NewInfoAdded.Execute(InfoData{&key, newInfo});
    if (_logDebug)
        platform::Log::Info(platform::Format("[Infos]:\tAdded info of type #{0}#", key.FullName()));
}

void Infos::RemoveInfo(const platform::TypeInfo& key, InfoPtr info, InfoNodeHandle& listNode) {
    // Looked up directly, because GetInfosOfType would create and keep an empty list.
    auto it = _infos.find(&key);
    if (it == _infos.end()) return;
    if (!it->second->Remove(listNode)) return;
    InfoRemoved.Execute(InfoData{&key, info});
    if (_logDebug)
        platform::Log::Info(
            platform::Format("[Infos]:\tRemoved info of type #{0}#", key.FullName()));
}

}  // namespace Nimbrel::Common::InfoSystems::SystemImplementation

namespace Nimbrel::Common::InfoSystems::InfoImplementation {

void BaseInfoCore<void>::CheckForIncorrectMethods(const platform::TypeInfo& t) {
    for (const auto& m : t.DeclaredCallbacksAmong(PLATFORM_PER_OBJECT_CALLBACKS_NO_LATE))
        platform::Log::Error(platform::Format(
            "[BaseInfo]: Prohibited method declared! BaseInfo = {0}; methodName = {1}",
            t.FullName(), m));
}

}  // namespace Nimbrel::Common::InfoSystems::InfoImplementation
