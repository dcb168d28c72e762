#pragma once
// A capsule that moves only when told to: Move sweeps it through the world, stops it at solid
// colliders and slides it along them with what is left of the move. It has no body and no
// gravity. Like any collider it is hit by ray casts and is solid ground for dynamic bodies.

#include <glm/glm.hpp>

#include "platform/physics/collider.h"

namespace platform {

class CharacterController : public Collider {
    PLATFORM_TYPE(CharacterController, Collider, "Platform.CharacterController")
public:
    CharacterController() = default;

    // Total height along the object's up axis, caps included; never less than the diameter.
    float Height() const { return height_; }
    void SetHeight(float h) {
        height_ = h;
        ShapeChanged();
    }
    float Radius() const { return radius_; }
    void SetRadius(float r) {
        radius_ = r;
        ShapeChanged();
    }

    // Moves the object by `delta` in world space. Triggers, disabled colliders and layers that do
    // not collide with this object's layer are passed through.
    void Move(glm::vec3 delta);
    // Whether the last Move ended on ground: it met a surface no steeper than 45 degrees.
    bool IsGrounded() const { return grounded_; }

private:
    friend struct TypeAccess;
    std::unique_ptr<btCollisionShape> CreateShape(glm::vec3 scale) const override;
    Bounds ShapeBounds(glm::vec3 centre, glm::quat rotation, glm::vec3 scale) const override;
    glm::vec3 ShapeClosestPoint(glm::vec3 point, glm::vec3 centre, glm::quat rotation,
                                glm::vec3 scale) const override;

    float height_ = 2.0f;
    float radius_ = 0.5f;
    bool grounded_ = false;
};

}  // namespace platform
