/*
 * Lists the fields of the authored navigation data for reflection, and holds the little behaviour
 * that data has. A surface only flags the engine's NavWorld as out of date, and a link works out
 * its two ends in world space when asked.
 */
#include "platform/nav/nav_mesh.h"

#include "platform/content/fields.h"
#include "platform/loop/engine.h"
#include "platform/nav/nav_world.h"
#include "platform/object/scene_object.h"

PLATFORM_ENUM(platform::NavMeshSource::Shape, "Platform.NavMeshSource.Shape",
              {platform::NavMeshSource::Shape::Box, "Box"},
              {platform::NavMeshSource::Shape::Plane, "Plane"})

PLATFORM_RECORD(platform::NavMeshBuildSettings, "Platform.NavMeshBuildSettings", f) {
    using S = platform::NavMeshBuildSettings;
    f.Field("agentRadius", &S::agentRadius);
    f.Field("agentHeight", &S::agentHeight);
    f.Field("maxClimb", &S::maxClimb);
    f.Field("maxSlope", &S::maxSlope);
    f.Field("cellSize", &S::cellSize);
    f.Field("cellHeight", &S::cellHeight);
}
PLATFORM_FIELDS(platform::NavMeshSurface, f) {
    f.Field("settings", &platform::NavMeshSurface::settings);
}
PLATFORM_FIELDS(platform::NavMeshSource, f) {
    f.Field("shape", &platform::NavMeshSource::shape);
    f.Field("center", &platform::NavMeshSource::center);
    f.Field("size", &platform::NavMeshSource::size);
    f.Field("walkable", &platform::NavMeshSource::walkable);
    f.Field("fromCollider", &platform::NavMeshSource::fromCollider);
}
PLATFORM_FIELDS(platform::OffMeshLink, f) {
    using L = platform::OffMeshLink;
    f.Field("startTransform", &L::startTransform);
    f.Field("endTransform", &L::endTransform);
    f.Field("startPoint", &L::startPoint);
    f.Field("endPoint", &L::endPoint);
    f.Field("bidirectional", &L::bidirectional);
    f.Field("connectRadius", &L::connectRadius);
}

namespace platform {

void NavMeshSurface::MarkDirty() {
    // Only sets a flag, so several calls before the next build cost one rebuild; with no current
    // engine it does nothing. Writing to settings, a source or a link does not come through here.
    if (Engine* e = Engine::Current()) e->GetService<NavWorld>().MarkDirty();
}

glm::vec3 OffMeshLink::StartPosition() const {
    // A set transform wins over the local point. Nothing is cached, so a moved object gives a new
    // answer on the next call.
    if (auto* t = startTransform.Get()) return t->Position();
    return GetTransform().TransformPoint(startPoint);
}

glm::vec3 OffMeshLink::EndPosition() const {
    if (auto* t = endTransform.Get()) return t->Position();
    // With the default endPoint of (0, 0, 1), this is one unit along the object's local z axis.
    return GetTransform().TransformPoint(endPoint);
}

}  // namespace platform
