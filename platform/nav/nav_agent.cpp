/*
 * Stores an agent's settings and passes its orders to the NavWorld it belongs to, which does the
 * moving. Enabling adds the agent to the current engine's world; disabling or destroying takes it
 * out through world_. Setters that also raise params_dirty_ leave the crowd itself untouched.
 * Without a world, SetDestination and Warp answer false.
 */
#include "platform/nav/nav_agent.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/content/fields.h"
#include "platform/loop/engine.h"
#include "platform/nav/nav_world.h"
#include "platform/object/scene_object.h"

PLATFORM_FIELDS(platform::NavMeshAgent, f) {
    using A = platform::NavMeshAgent;
    // Run-time members stay out of this list, so a copied agent starts with no world and slot_ at
    // -1.
    f.Field("speed", &A::speed_);
    f.Field("angularSpeed", &A::angular_speed_);
    f.Field("acceleration", &A::acceleration_);
    f.Field("stoppingDistance", &A::stopping_distance_);
    f.Field("radius", &A::radius_);
    f.Field("height", &A::height_);
    f.Field("baseOffset", &A::base_offset_);
    f.Field("updatePosition", &A::update_position_);
    f.Field("updateRotation", &A::update_rotation_);
    f.Field("autoTraverseOffMeshLink", &A::auto_traverse_);
    f.Field("isStopped", &A::stopped_);
}

namespace platform {

namespace {
void CheckPositive(float v, const char* what, const NavMeshAgent& a) {
    // The negated test refuses NaN as well as 0 and below; isfinite adds infinity.
    if (!(v > 0.0f) || !std::isfinite(v))
        throw std::invalid_argument(std::string("A navigation agent's ") + what +
                                    " must be positive, got " + std::to_string(v) + " on '" +
                                    a.ObjectName() + "'");
}
}  // namespace

NavMeshAgent::~NavMeshAgent() {
    // ~Behaviour does not call OnDisabled, and the world keeps plain pointers to its agents, so
    // one still listed must leave here.
    if (world_) world_->Remove(*this);
}

void NavMeshAgent::SetSpeed(float v) {
    // Zero passes, unlike in CheckPositive: such an agent simply has no speed.
    if (v < 0 || !std::isfinite(v))
        throw std::invalid_argument("A navigation agent's speed must not be negative, got " +
                                    std::to_string(v) + " on '" + ObjectName() + "'");
    speed_ = v;
    params_dirty_ = true;
}

void NavMeshAgent::SetAcceleration(float v) {
    CheckPositive(v, "acceleration", *this);
    acceleration_ = v;
    params_dirty_ = true;
}

void NavMeshAgent::SetRadius(float v) {
    CheckPositive(v, "radius", *this);
    radius_ = v;
    params_dirty_ = true;
}

void NavMeshAgent::SetHeight(float v) {
    CheckPositive(v, "height", *this);
    height_ = v;
    params_dirty_ = true;
}

void NavMeshAgent::OnEnabled() {
    if (Engine* e = Engine::Current()) e->GetService<NavWorld>().Add(*this);
}

void NavMeshAgent::OnDisabled() {
    if (world_) world_->Remove(*this);
}

bool NavMeshAgent::SetDestination(glm::vec3 point) {
    return world_ && world_->SetDestination(*this, point);
}

void NavMeshAgent::ResetPath() {
    if (world_) world_->ResetPath(*this);
    // Cleared even without a world, so HasPath and RemainingDistance agree after every reset.
    has_path_ = false;
    remaining_ = 0;
}

bool NavMeshAgent::Warp(glm::vec3 position) { return world_ && world_->Warp(*this, position); }

void NavMeshAgent::CompleteOffMeshLink() {
    if (world_) world_->CompleteOffMeshLink(*this);
}

}  // namespace platform
