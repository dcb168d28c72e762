#include "platform/render/render_registry.h"

namespace platform {

RenderRegistry::~RenderRegistry() {
    // Members outliving the engine (none should) must not point here afterwards.
    for (Link* l : links_) l->registry_ = nullptr;
}

RenderRegistry* RenderRegistry::Current() {
    Engine* e = Engine::Current();
    return e ? e->FindService<RenderRegistry>() : nullptr;
}

}  // namespace platform
