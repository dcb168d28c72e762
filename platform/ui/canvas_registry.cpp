/*
 * Enters canvases into the current engine's registry and takes them out again; the Link remembers
 * the registry joined, so joining twice or leaving without having joined does nothing.
 */
#include "platform/ui/canvas_registry.h"

namespace platform {

CanvasRegistry::~CanvasRegistry() {
    // Canvases outliving the engine (none should) must not point here afterwards.
    for (Link* l : links_) l->registry_ = nullptr;
}

void CanvasRegistry::Join(Canvas& canvas, Link& link) {
    if (link.registry_) return;
    Engine* e = Engine::Current();
    if (!e) return;
    CanvasRegistry& r = e->GetService<CanvasRegistry>();
    r.canvases_.push_back(&canvas);
    r.links_.push_back(&link);
    link.registry_ = &r;
}

void CanvasRegistry::Leave(Canvas& canvas, Link& link) {
    if (!link.registry_) return;
    // The registry comes from the link, since the current engine may be another one by now.
    CanvasRegistry& r = *link.registry_;
    r.canvases_.erase(std::find(r.canvases_.begin(), r.canvases_.end(), &canvas));
    r.links_.erase(std::find(r.links_.begin(), r.links_.end(), &link));
    link.registry_ = nullptr;
}

}  // namespace platform
