#pragma once
// The bookkeeping of an engine service that keeps lists of objects joined to it (the render
// registry, the canvas registry): each member holds a link saying where it joined, a copy of a
// member starts unjoined, and a registry that goes first leaves no member pointing at it.

#include <algorithm>
#include <vector>

#include "platform/loop/engine.h"

namespace platform {

template <class Registry>
class RegistryLinks {
public:
    class Link {
    public:
        Link() = default;
        Link(const Link&) {}
        Link& operator=(const Link&) { return *this; }  // NOLINT: nothing to copy
        bool Joined() const { return registry_ != nullptr; }

    private:
        friend class RegistryLinks;
        Registry* registry_ = nullptr;
    };

    RegistryLinks() = default;
    RegistryLinks(const RegistryLinks&) = delete;
    RegistryLinks& operator=(const RegistryLinks&) = delete;
    ~RegistryLinks() {
        // Members outliving the engine (none should) must not point here afterwards.
        for (Link* l : links_) l->registry_ = nullptr;
    }

protected:
    // Puts `member` on `list` of the current engine's registry; harmless when already joined or
    // with no engine.
    template <class T>
    static void JoinList(T& member, Link& link, std::vector<T*> Registry::*list) {
        if (link.registry_) return;
        Engine* e = Engine::Current();
        if (!e) return;
        Registry& r = e->template GetService<Registry>();
        (r.*list).push_back(&member);
        r.links_.push_back(&link);
        link.registry_ = &r;
    }
    // Takes `member` off the list it joined, keeping the order of the others; harmless when not
    // joined.
    template <class T>
    static void LeaveList(T& member, Link& link, std::vector<T*> Registry::*list) {
        if (!link.registry_) return;
        Registry& r = *link.registry_;
        auto& v = r.*list;
        v.erase(std::find(v.begin(), v.end(), &member));
        r.links_.erase(std::find(r.links_.begin(), r.links_.end(), &link));
        link.registry_ = nullptr;
    }

private:
    std::vector<Link*> links_;
};

}  // namespace platform
