/*
 * Holds a body's mass, motion and forces, and sends each change to the Bullet body when there is
 * one, or keeps it in plain fields until then. Membership of a world follows the owner: UpdateLive
 * joins or leaves by the owner's active state, while deactivation, destruction and the destructor
 * leave outright. The code here reads world_ and body_ but does not assign them; only the friend
 * PhysicsWorld can.
 */
#include "platform/physics/rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <stdexcept>

#include "platform/content/fields.h"
#include "platform/loop/engine.h"
#include "platform/object/scene_object.h"
#include "platform/physics/physics_world.h"

PLATFORM_FIELDS(platform::Rigidbody, f) {
    f.Field("mass", &platform::Rigidbody::mass_);
    f.Field("drag", &platform::Rigidbody::drag_);
    f.Field("angularDrag", &platform::Rigidbody::angular_drag_);
    f.Field("useGravity", &platform::Rigidbody::use_gravity_);
    f.Field("isKinematic", &platform::Rigidbody::kinematic_);
}

namespace platform {

namespace {
btVector3 Bt(glm::vec3 v) { return btVector3(v.x, v.y, v.z); }
glm::vec3 Glm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
}  // namespace

Rigidbody::Rigidbody() { ++generation_; }

// The world gets the body while its members still exist, since they are destroyed only after this
// has run.
Rigidbody::~Rigidbody() {
    ++generation_;
    if (world_) world_->Remove(*this);
}

void Rigidbody::SetMass(float m) {
    // Written as a negated test so that NaN, which compares false, is refused too; isfinite stops
    // infinity. A throw leaves the old mass in place.
    if (!(m > 0.0f) || !std::isfinite(m))
        throw std::invalid_argument("A rigid body's mass must be positive and finite, got " +
                                    std::to_string(m) + " on '" + ObjectName() + "'");
    mass_ = m;
    if (world_) world_->Reconfigure(*this);
}

void Rigidbody::SetIsKinematic(bool value) {
    if (kinematic_ == value) return;
    kinematic_ = value;
    if (world_) world_->Reconfigure(*this);
}

glm::vec3 Rigidbody::Velocity() const {
    return body_ ? Glm(body_->getLinearVelocity()) : velocity_;
}
glm::vec3 Rigidbody::AngularVelocity() const {
    return body_ ? Glm(body_->getAngularVelocity()) : angular_velocity_;
}

void Rigidbody::SetVelocity(glm::vec3 v) {
    velocity_ = v;
    if (body_) {
        body_->setLinearVelocity(Bt(v));
        // Bullet does not move a sleeping body, and setting its velocity alone does not wake it.
        body_->activate(true);
    }
}

void Rigidbody::SetAngularVelocity(glm::vec3 v) {
    angular_velocity_ = v;
    if (body_) {
        body_->setAngularVelocity(Bt(v));
        body_->activate(true);
    }
}

// With mass 2, a value of 6 becomes a force of 12 as Acceleration, adds 3 to the velocity at once
// as Impulse, and adds 6 as VelocityChange.
void Rigidbody::AddForce(glm::vec3 force, ForceMode mode) {
    if (kinematic_) return;
    switch (mode) {
        case ForceMode::Force:
            break;
        case ForceMode::Acceleration:
            force *= mass_;
            break;
        case ForceMode::Impulse:
            SetVelocity(Velocity() + force / mass_);
            return;
        case ForceMode::VelocityChange:
            SetVelocity(Velocity() + force);
            return;
    }
    if (body_) {
        body_->applyCentralForce(Bt(force));
        body_->activate(true);
    } else {
        // Adds up over calls, so several pushes made before there is a Bullet body count together.
        pending_force_ += force;
    }
}

void Rigidbody::AddTorque(glm::vec3 torque, ForceMode mode) {
    if (kinematic_) return;
    // Torques act through the inertia the simulation computed; without one, mass stands in.
    auto inertiaScaled = [&](glm::vec3 t) {
        if (!body_) return t / mass_;
        return Glm(body_->getInvInertiaTensorWorld() * Bt(t));
    };
    switch (mode) {
        case ForceMode::Force:
            break;
        case ForceMode::Acceleration:
            torque *= mass_;
            break;
        case ForceMode::Impulse:
            SetAngularVelocity(AngularVelocity() + inertiaScaled(torque));
            return;
        case ForceMode::VelocityChange:
            SetAngularVelocity(AngularVelocity() + torque);
            return;
    }
    if (body_) {
        body_->applyTorque(Bt(torque));
        body_->activate(true);
    } else {
        pending_torque_ += torque;
    }
}

void Rigidbody::UpdateLive() {
    SceneObject* o = OwnerPtr();
    bool want = o && o->ActiveInHierarchy() && !IsBeingDestroyed();
    // Acts only when the wanted and present states differ, so a repeated call does nothing. With
    // no engine the body stays out until a later call.
    if (want && !world_) {
        if (Engine* e = Engine::Current()) e->GetService<PhysicsWorld>().Add(*this);
    } else if (!want && world_) {
        world_->Remove(*this);
    }
}

void Rigidbody::OnOwnerActivated() { UpdateLive(); }
void Rigidbody::OnOwnerDeactivated() {
    if (world_) world_->Remove(*this);
}
void Rigidbody::OnComponentDestroying() {
    if (world_) world_->Remove(*this);
}

}  // namespace platform
