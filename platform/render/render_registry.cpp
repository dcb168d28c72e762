/*
 * Looks up the current engine's render registry without ever creating one.
 */
#include "platform/render/render_registry.h"

namespace platform {

RenderRegistry* RenderRegistry::Current() {
    Engine* e = Engine::Current();
    return e ? e->FindService<RenderRegistry>() : nullptr;
}

}  // namespace platform
