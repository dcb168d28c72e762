#pragma once
// Authored navigation data. A level carries one NavMeshSurface (its build settings) and marks
// its walkable platforms with NavMeshSource; OffMeshLink joins separate parts. The surface is
// built from the sources below it when first needed after it was enabled, so a level that is
// instantiated in one call is built whole.

#include <glm/glm.hpp>

#include "platform/object/component.h"
#include "platform/object/object.h"

namespace platform {

class Transform;

struct NavMeshBuildSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float maxClimb = 0.4f;
    float maxSlope = 45.0f;  // degrees
    float cellSize = 0.1667f;
    float cellHeight = 0.1f;
};

class NavMeshSurface : public Behaviour {
    PLATFORM_TYPE(NavMeshSurface, Behaviour, "Platform.NavMeshSurface")
public:
    NavMeshBuildSettings settings;

    // Rebuilds the navigation mesh from every enabled surface at the next query or frame.
    void MarkDirty();

    void OnEnabled() override { MarkDirty(); }
    void OnDisabled() override { MarkDirty(); }
};

// A box (or a flat rectangle) in its object's local space that agents walk on; a source that is
// not walkable is an obstacle cut out of the mesh.
class NavMeshSource : public Component {
    PLATFORM_TYPE(NavMeshSource, Component, "Platform.NavMeshSource")
public:
    enum class Shape { Box, Plane };
    Shape shape = Shape::Box;
    glm::vec3 center{0.0f};
    // Full size; a plane uses x and z and lies at the centre's height.
    glm::vec3 size{1.0f};
    bool walkable = true;
    // Takes centre and size from the BoxCollider on the same object, so a platform's ground is
    // authored once.
    bool fromCollider = false;
};

// A connection the mesh cannot walk: from start to end (and back when bidirectional). Points are
// the given transforms' positions, or the local points when no transform is set.
class OffMeshLink : public Component {
    PLATFORM_TYPE(OffMeshLink, Component, "Platform.OffMeshLink")
public:
    Ref<Transform> startTransform;
    Ref<Transform> endTransform;
    glm::vec3 startPoint{0.0f};
    glm::vec3 endPoint{0.0f, 0.0f, 1.0f};
    bool bidirectional = true;
    // How far from the mesh an end may lie and still connect; 0 picks one from the settings.
    float connectRadius = 0.0f;

    glm::vec3 StartPosition() const;
    glm::vec3 EndPosition() const;
};

}  // namespace platform
