#pragma once
// Rigid bodies. A dynamic body is moved by the simulation and writes its object's world pose
// (children follow); a kinematic one follows its transform and pushes dynamic bodies. The body's
// shape is made of the solid colliders on its object and below it that have no nearer body.

#include <memory>

#include "platform/object/component.h"
#include "platform/physics/physics.h"

class btRigidBody;
class btCompoundShape;
class btCollisionShape;

namespace platform {

class PhysicsWorld;

enum class ForceMode {
    Force,           // mass-scaled, over the next step
    Acceleration,    // ignores mass, over the next step
    Impulse,         // mass-scaled, at once: delta-v = J / m
    VelocityChange,  // ignores mass, at once
};

class Rigidbody : public Component {
    PLATFORM_TYPE_DESCRIBED(Rigidbody, Component, "Platform.Rigidbody",
                            [](TypeInfo& t) { t.AddAttribute<DisallowMultipleComponent>(); })
public:
    Rigidbody();
    ~Rigidbody() override;

    float Mass() const { return mass_; }
    // Must be positive; anything else throws std::invalid_argument.
    void SetMass(float m);
    bool IsKinematic() const { return kinematic_; }
    // Takes effect at once, for the next step and for queries alike.
    void SetIsKinematic(bool value);
    bool UseGravity() const { return use_gravity_; }
    void SetUseGravity(bool value) { use_gravity_ = value; }
    float Drag() const { return drag_; }
    void SetDrag(float d) { drag_ = d; }
    float AngularDrag() const { return angular_drag_; }
    void SetAngularDrag(float d) { angular_drag_ = d; }

    glm::vec3 Velocity() const;
    void SetVelocity(glm::vec3 v);
    glm::vec3 AngularVelocity() const;
    void SetAngularVelocity(glm::vec3 v);

    // No effect on kinematic bodies.
    void AddForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(glm::vec3 torque, ForceMode mode = ForceMode::Force);

    bool IsLive() const { return world_ != nullptr; }

protected:
    void OnOwnerActivated() override;
    void OnOwnerDeactivated() override;
    void OnComponentDestroying() override;

    // Rises whenever a body is made or destroyed anywhere: which body a collider belongs to can
    // change then even while nothing joins or leaves a world.
    static std::uint64_t Generation() { return generation_; }

private:
    friend class PhysicsWorld;
    void UpdateLive();
    static inline std::uint64_t generation_ = 0;

    float mass_ = 1.0f;
    bool kinematic_ = false;
    bool use_gravity_ = true;
    float drag_ = 0.0f;
    float angular_drag_ = 0.05f;
    // Kept while not live, and handed to the simulation when the body goes live.
    glm::vec3 velocity_{0.0f};
    glm::vec3 angular_velocity_{0.0f};
    glm::vec3 pending_force_{0.0f};
    glm::vec3 pending_torque_{0.0f};

    PhysicsWorld* world_ = nullptr;
    std::unique_ptr<btRigidBody> body_;
    std::unique_ptr<btCompoundShape> compound_;
    std::vector<std::unique_ptr<btCollisionShape>> child_shapes_;
    bool compound_dirty_ = true;
    // The pose last written to the transform, to spot teleports made by game code.
    glm::vec3 written_position_{0.0f};
    glm::quat written_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    std::size_t slot_ = 0;
};

}  // namespace platform
