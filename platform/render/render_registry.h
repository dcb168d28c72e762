#pragma once
// Every camera, renderer and light put on an object, kept from attaching to destruction (as the
// physics world keeps its colliders), so a frame finds them without walking the scene; users
// still filter by activity, as a walk of the active hierarchy would. One registry per engine (an
// Engine service). Lists keep attaching order; what depends on order (camera depth, the main
// camera, the sun) sorts or picks by its own rule.

#include <algorithm>
#include <vector>

#include "platform/loop/engine.h"

namespace platform {

class Camera;
class Renderer;
class Light;

class RenderRegistry {
public:
    explicit RenderRegistry(Engine&) {}
    ~RenderRegistry();
    RenderRegistry(const RenderRegistry&) = delete;
    RenderRegistry& operator=(const RenderRegistry&) = delete;

    // The current engine's registry; null when there is no engine or nothing joined yet.
    static RenderRegistry* Current();

    const std::vector<Camera*>& Cameras() const { return cameras_; }
    const std::vector<Renderer*>& Renderers() const { return renderers_; }
    const std::vector<Light*>& Lights() const { return lights_; }

    // Held by each member: where it joined. A copy (an instantiated object) starts unjoined.
    class Link {
    public:
        Link() = default;
        Link(const Link&) {}
        Link& operator=(const Link&) { return *this; }  // NOLINT: nothing to copy
        bool Joined() const { return registry_ != nullptr; }

    private:
        friend class RenderRegistry;
        RenderRegistry* registry_ = nullptr;
    };

    // Joins the current engine's registry, or leaves the one joined.
    static void Join(Camera& c, Link& link) { Update(c, link, true, &RenderRegistry::cameras_); }
    static void Join(Renderer& r, Link& link) {
        Update(r, link, true, &RenderRegistry::renderers_);
    }
    static void Join(Light& l, Link& link) { Update(l, link, true, &RenderRegistry::lights_); }
    static void Leave(Camera& c, Link& link) { Update(c, link, false, &RenderRegistry::cameras_); }
    static void Leave(Renderer& r, Link& link) {
        Update(r, link, false, &RenderRegistry::renderers_);
    }
    static void Leave(Light& l, Link& link) { Update(l, link, false, &RenderRegistry::lights_); }

private:
    template <class T>
    static void Update(T& member, Link& link, bool live, std::vector<T*> RenderRegistry::*list) {
        if (live && !link.registry_) {
            Engine* e = Engine::Current();
            if (!e) return;
            RenderRegistry& r = e->GetService<RenderRegistry>();
            (r.*list).push_back(&member);
            r.links_.push_back(&link);
            link.registry_ = &r;
        } else if (!live && link.registry_) {
            RenderRegistry& r = *link.registry_;
            auto& v = r.*list;
            // Order is kept: equal draws keep drawing in the order their renderers joined.
            v.erase(std::find(v.begin(), v.end(), &member));
            r.links_.erase(std::find(r.links_.begin(), r.links_.end(), &link));
            link.registry_ = nullptr;
        }
    }

    std::vector<Camera*> cameras_;
    std::vector<Renderer*> renderers_;
    std::vector<Light*> lights_;
    std::vector<Link*> links_;
};

}  // namespace platform
