#include "platform/nav/nav_mesh.h"

#include "platform/loop/engine.h"
#include "platform/nav/nav_world.h"
#include "platform/object/scene_object.h"

namespace platform {

PLATFORM_REGISTER_TYPE(NavMeshSurface)
PLATFORM_REGISTER_TYPE(NavMeshSource)
PLATFORM_REGISTER_TYPE(OffMeshLink)

void NavMeshSurface::MarkDirty() {
    if (Engine* e = Engine::Current()) e->GetService<NavWorld>().MarkDirty();
}

glm::vec3 OffMeshLink::StartPosition() const {
    if (auto* t = startTransform.get()) return t->Position();
    return GetTransform().TransformPoint(startPoint);
}

glm::vec3 OffMeshLink::EndPosition() const {
    if (auto* t = endTransform.get()) return t->Position();
    return GetTransform().TransformPoint(endPoint);
}

}  // namespace platform
