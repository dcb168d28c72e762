#pragma once
// Every camera, renderer and light put on an object, kept from attaching to destruction (as the
// physics world keeps its colliders), so a frame finds them without walking the scene; users
// still filter by activity, as a walk of the active hierarchy would. One registry per engine (an
// Engine service). Lists keep attaching order; what depends on order (camera depth, the main
// camera, the sun) sorts or picks by its own rule.

#include <vector>

#include "platform/loop/engine.h"
#include "platform/loop/registry_links.h"

namespace platform {

class Camera;
class Renderer;
class Light;

class RenderRegistry : public RegistryLinks<RenderRegistry> {
public:
    explicit RenderRegistry(Engine&) {}

    // The current engine's registry; null when there is no engine or nothing joined yet.
    static RenderRegistry* Current();

    const std::vector<Camera*>& Cameras() const { return cameras_; }
    const std::vector<Renderer*>& Renderers() const { return renderers_; }
    const std::vector<Light*>& Lights() const { return lights_; }

    // Joins the current engine's registry, or leaves the one joined. Lists keep their order: equal
    // draws keep drawing in the order their renderers joined.
    static void Join(Camera& c, Link& link) { JoinList(c, link, &RenderRegistry::cameras_); }
    static void Join(Renderer& r, Link& link) { JoinList(r, link, &RenderRegistry::renderers_); }
    static void Join(Light& l, Link& link) { JoinList(l, link, &RenderRegistry::lights_); }
    static void Leave(Camera& c, Link& link) { LeaveList(c, link, &RenderRegistry::cameras_); }
    static void Leave(Renderer& r, Link& link) { LeaveList(r, link, &RenderRegistry::renderers_); }
    static void Leave(Light& l, Link& link) { LeaveList(l, link, &RenderRegistry::lights_); }

private:
    std::vector<Camera*> cameras_;
    std::vector<Renderer*> renderers_;
    std::vector<Light*> lights_;
};

}  // namespace platform
