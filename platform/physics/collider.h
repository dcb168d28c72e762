#pragma once
// Colliders: shapes that follow their object's transform, world scale included. A collider is
// live while it is enabled and its object is active in the hierarchy; only live colliders are
// hit by ray casts, collide and raise trigger events.

#include <cstdint>
#include <memory>

#include "platform/object/component.h"
#include "platform/physics/physics.h"

class btCollisionShape;
class btCollisionObject;

namespace platform {

class PhysicsWorld;

class Collider : public Component {
    PLATFORM_TYPE(Collider, Component, "Platform.Collider")
public:
    ~Collider() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool IsTrigger() const { return is_trigger_; }
    void SetIsTrigger(bool value);
    // Centre in the object's local space (scaled with it).
    glm::vec3 Center() const { return center_; }
    void SetCenter(glm::vec3 c) {
        center_ = c;
        ShapeChanged();
    }
    bool IsLive() const { return world_ != nullptr; }

    // World bounds at the object's current pose.
    Bounds GetBounds() const;
    // The point of the collider nearest to `point` at the object's current pose.
    glm::vec3 ClosestPoint(glm::vec3 point) const;
    // The body this collider moves with (on its object or the nearest above), when live.
    Rigidbody* AttachedRigidbody() const;

    // A fresh Bullet shape with the world scale `scale` baked in, and its offset from the object's
    // pivot in object space (scaled). Internal to the physics module.
    std::unique_ptr<btCollisionShape> MakeShape(glm::vec3 scale) const;
    glm::vec3 ScaledCenter(glm::vec3 scale) const { return center_ * scale; }

protected:
    // Out of line: the Bullet members are incomplete here.
    Collider();

    void OnOwnerActivated() override;
    void OnOwnerDeactivated() override;
    void OnComponentDestroying() override;
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    friend class Physics;
    virtual std::unique_ptr<btCollisionShape> CreateShape(glm::vec3 scale) const = 0;
    // Shape queries in world space, for the shape centre's pose and the absolute world scale.
    virtual Bounds ShapeBounds(glm::vec3 centre, glm::quat rotation, glm::vec3 scale) const = 0;
    virtual glm::vec3 ShapeClosestPoint(glm::vec3 point, glm::vec3 centre, glm::quat rotation,
                                        glm::vec3 scale) const = 0;
    // The shape centre for an object pose and world scale (centre offset scaled and rotated).
    glm::vec3 CentreAt(glm::vec3 position, glm::quat rotation, glm::vec3 signedScale) const {
        return position + rotation * (center_ * signedScale);
    }
    void UpdateLive();

    bool enabled_ = true;
    bool is_trigger_ = false;
    glm::vec3 center_{0.0f};

    // World bookkeeping, owned by PhysicsWorld while live.
    PhysicsWorld* world_ = nullptr;
    // The transform the world files this collider under while it is live.
    const Transform* filed_under_ = nullptr;
    std::unique_ptr<btCollisionShape> shape_;
    std::unique_ptr<btCollisionObject> object_;
    Rigidbody* attached_ = nullptr;
    glm::vec3 built_scale_{0.0f};
    glm::vec3 synced_centre_{0.0f};
    glm::quat synced_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    bool synced_ = false;
    // The transform change stamp as of the last sync (see Transform::ChangeStamp).
    std::uint64_t synced_stamp_ = 0;
    unsigned built_version_ = ~0u;
    unsigned shape_version_ = 0;
    std::size_t slot_ = 0;
};

class BoxCollider : public Collider {
    PLATFORM_TYPE(BoxCollider, Collider, "Platform.BoxCollider")
public:
    BoxCollider() = default;
    // Full size along each local axis, before scale.
    glm::vec3 Size() const { return size_; }
    void SetSize(glm::vec3 s) {
        size_ = s;
        ShapeChanged();
    }

private:
    std::unique_ptr<btCollisionShape> CreateShape(glm::vec3 scale) const override;
    Bounds ShapeBounds(glm::vec3 centre, glm::quat rotation, glm::vec3 scale) const override;
    glm::vec3 ShapeClosestPoint(glm::vec3 point, glm::vec3 centre, glm::quat rotation,
                                glm::vec3 scale) const override;
    glm::vec3 size_{1.0f};
};

class SphereCollider : public Collider {
    PLATFORM_TYPE(SphereCollider, Collider, "Platform.SphereCollider")
public:
    SphereCollider() = default;
    // Scaled by the largest absolute component of the world scale.
    float Radius() const { return radius_; }
    void SetRadius(float r) {
        radius_ = r;
        ShapeChanged();
    }

private:
    std::unique_ptr<btCollisionShape> CreateShape(glm::vec3 scale) const override;
    Bounds ShapeBounds(glm::vec3 centre, glm::quat rotation, glm::vec3 scale) const override;
    glm::vec3 ShapeClosestPoint(glm::vec3 point, glm::vec3 centre, glm::quat rotation,
                                glm::vec3 scale) const override;
    float radius_ = 0.5f;
};

// Capsule geometry shared by the capsule collider and the character controller. Internal to the
// physics module.
namespace capsule {
struct Size {
    float radius;
    float halfSegment;
};
// World radius and half segment for an authored radius and total height along `axis`.
Size Dimensions(float radius, float height, int axis, glm::vec3 scale);
std::unique_ptr<btCollisionShape> Shape(Size size, int axis);
Bounds BoundsOf(Size size, int axis, glm::vec3 centre, glm::quat rotation);
glm::vec3 ClosestPoint(Size size, int axis, glm::vec3 point, glm::vec3 centre, glm::quat rotation);
}  // namespace capsule

class CapsuleCollider : public Collider {
    PLATFORM_TYPE(CapsuleCollider, Collider, "Platform.CapsuleCollider")
public:
    CapsuleCollider() = default;
    float Radius() const { return radius_; }
    void SetRadius(float r) {
        radius_ = r;
        ShapeChanged();
    }
    // Total height, caps included; never less than the diameter.
    float Height() const { return height_; }
    void SetHeight(float h) {
        height_ = h;
        ShapeChanged();
    }
    // Axis of the capsule: 0 = X, 1 = Y, 2 = Z.
    int Direction() const { return direction_; }
    void SetDirection(int axis);

    // The capsule's radius and half segment length in world units for a world scale.
    void ScaledDimensions(glm::vec3 scale, float& radius, float& halfSegment) const;

private:
    std::unique_ptr<btCollisionShape> CreateShape(glm::vec3 scale) const override;
    Bounds ShapeBounds(glm::vec3 centre, glm::quat rotation, glm::vec3 scale) const override;
    glm::vec3 ShapeClosestPoint(glm::vec3 point, glm::vec3 centre, glm::quat rotation,
                                glm::vec3 scale) const override;
    int Axis() const;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
    mutable bool warned_ = false;
};

}  // namespace platform
