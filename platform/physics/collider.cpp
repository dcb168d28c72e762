/*
 * Keeps colliders in or out of the physics world and does the geometry of the box, sphere and
 * capsule shapes. A non-null world_ means the collider is in a world; UpdateLive compares that
 * with what the enabled flag and the owner's state call for, then adds or removes it. The base
 * class reads the transform and hands centre, rotation and scale magnitudes to the virtual shape
 * methods. Capsule geometry sits in free functions that take the axis as an argument, so other
 * capsule-shaped colliders can share it.
 */
#include "platform/physics/collider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/content/fields.h"
#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "platform/object/scene_object.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

PLATFORM_FIELDS(platform::Collider, f) {
    f.Field("enabled", &platform::Collider::enabled_);
    f.Field("isTrigger", &platform::Collider::is_trigger_);
    f.Field("center", &platform::Collider::center_);
}
PLATFORM_FIELDS(platform::BoxCollider, f) { f.Field("size", &platform::BoxCollider::size_); }
PLATFORM_FIELDS(platform::SphereCollider, f) {
    f.Field("radius", &platform::SphereCollider::radius_);
}
PLATFORM_FIELDS(platform::CapsuleCollider, f) {
    f.Field("radius", &platform::CapsuleCollider::radius_);
    f.Field("height", &platform::CapsuleCollider::height_);
    f.Field("direction", &platform::CapsuleCollider::direction_);
}

namespace platform {

namespace {
// Bullet shapes degenerate at zero size; keep a floor well below anything authored.
constexpr float kMinExtent = 1e-4f;

float MaxAbs(glm::vec3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }
}  // namespace

Collider::Collider() = default;

Collider::~Collider() {
    if (world_) world_->Remove(*this);
}

// Setters that alter dimensions end here. The version rises even outside a world, while the world
// is notified only if the collider is in one.
void Collider::ShapeChanged() {
    ++shape_version_;
    if (world_) world_->NoteShapeChanged();
}

void Collider::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    UpdateLive();
}

void Collider::SetIsTrigger(bool value) {
    if (is_trigger_ == value) return;
    is_trigger_ = value;
    if (world_) world_->Refilter(*this);
}

// Safe to repeat: nothing happens when membership already matches. With no current engine the
// collider simply stays out, and a later call can still add it.
void Collider::UpdateLive() {
    SceneObject* o = OwnerPtr();
    bool want = enabled_ && o && o->ActiveInHierarchy() && !IsBeingDestroyed();
    if (want && !world_) {
        if (Engine* e = Engine::Current()) e->GetService<PhysicsWorld>().Add(*this);
    } else if (!want && world_) {
        world_->Remove(*this);
    }
}

void Collider::OnOwnerActivated() { UpdateLive(); }
void Collider::OnOwnerDeactivated() {
    if (world_) world_->Remove(*this);
}
void Collider::OnComponentDestroying() {
    if (world_) world_->Remove(*this);
}

// The attachment counts only while the collider is in a world, so a disabled or inactive collider
// reports null.
Rigidbody* Collider::AttachedRigidbody() const {
    if (world_) return attached_;
    return nullptr;
}

// Mirrored objects have negative scales, so shapes are built from the magnitudes.
std::unique_ptr<btCollisionShape> Collider::MakeShape(glm::vec3 scale) const {
    return CreateShape(glm::abs(scale));
}

Bounds Collider::GetBounds() const {
    Transform& t = GetTransform();
    glm::vec3 s = t.LossyScale();
    glm::quat r = t.Rotation();
    // The centre is computed with the signed scale, while the extents use magnitudes so they
    // cannot turn negative.
    return ShapeBounds(CentreAt(t.Position(), r, s), r, glm::abs(s));
}

glm::vec3 Collider::ClosestPoint(glm::vec3 point) const {
    Transform& t = GetTransform();
    return Physics::ClosestPoint(point, *this, t.Position(), t.Rotation());
}

// ---------------------------------------------------------------------------------------------
// Box

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(glm::vec3 scale) const {
    // Bullet takes half extents: size (2, 1, 1) at scale (1, 2, 1) gives (1, 1, 0.5). A flat axis
    // is raised to kMinExtent.
    glm::vec3 h = glm::max(glm::abs(size_) * scale * 0.5f, glm::vec3(kMinExtent));
    auto box = std::make_unique<btBoxShape>(btVector3(h.x, h.y, h.z));
    // The default margin would eat small boxes; the outer extents stay exact either way.
    float smallest = std::min({h.x, h.y, h.z});
    // A smallest half extent of 0.05 gets a margin of 0.025. At 0.08 the formula would give 0.04,
    // Bullet's default, so the margin does not jump at the threshold.
    if (smallest < 0.08f) box->setMargin(smallest * 0.5f);
    return box;
}

Bounds BoxCollider::ShapeBounds(glm::vec3 centre, glm::quat rotation, glm::vec3 scale) const {
    glm::vec3 h = glm::abs(size_) * scale * 0.5f;
    glm::mat3 m = glm::mat3_cast(rotation);
    glm::vec3 e{0.0f};
    // Each rotated box axis adds its absolute reach along the world axes. A box with half extents
    // of 1 turned 45 degrees about Y reaches about 1.414 on X and Z and still 1 on Y.
    for (int i = 0; i < 3; ++i) e += glm::abs(m[i]) * h[i];
    return Bounds{centre, e};
}

glm::vec3 BoxCollider::ShapeClosestPoint(glm::vec3 point, glm::vec3 centre, glm::quat rotation,
                                         glm::vec3 scale) const {
    glm::vec3 h = glm::abs(size_) * scale * 0.5f;
    glm::vec3 local = glm::inverse(rotation) * (point - centre);
    // Clamping in the box's own frame leaves a point inside where it is and pulls one outside onto
    // the surface.
    return centre + rotation * glm::clamp(local, -h, h);
}

// ---------------------------------------------------------------------------------------------
// Sphere

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(glm::vec3 scale) const {
    // A sphere cannot stretch, so the largest scale axis sets its size: radius 0.5 at scale (1, 2,
    // 3) becomes 1.5.
    return std::make_unique<btSphereShape>(
        std::max(std::fabs(radius_) * MaxAbs(scale), kMinExtent));
}

Bounds SphereCollider::ShapeBounds(glm::vec3 centre, glm::quat, glm::vec3 scale) const {
    return Bounds{centre, glm::vec3(std::fabs(radius_) * MaxAbs(scale))};
}

glm::vec3 SphereCollider::ShapeClosestPoint(glm::vec3 point, glm::vec3 centre, glm::quat,
                                            glm::vec3 scale) const {
    float r = std::fabs(radius_) * MaxAbs(scale);
    glm::vec3 d = point - centre;
    float len = glm::length(d);
    // Returning inside points here also covers the exact centre, where the division by len would
    // be by zero.
    if (len <= r) return point;
    return centre + d * (r / len);
}

// ---------------------------------------------------------------------------------------------
// Capsule

void CapsuleCollider::SetDirection(int axis) {
    // Checked before the assignment, so a rejected axis leaves the collider as it was.
    if (axis < 0 || axis > 2)
        throw std::out_of_range("A capsule's direction must be 0 (X), 1 (Y) or 2 (Z), got " +
                                std::to_string(axis));
    direction_ = axis;
    ShapeChanged();
}

int CapsuleCollider::Axis() const {
    // Authored content may hold anything; reading scale[direction] must stay in range.
    if (direction_ < 0 || direction_ > 2) {
        // Axis() runs on every shape query, so the error is logged once per collider.
        if (!warned_) {
            Log::Error("CapsuleCollider on '" + ObjectName() +
                           "': field 'direction' must be 0, 1 or 2, got " +
                           std::to_string(direction_) + "; using 1 (Y)",
                       this);
            warned_ = true;
        }
        return 1;
    }
    return direction_;
}

namespace capsule {

// The radius follows the larger of the two cross axes, and the caps are taken out of the height.
// Radius 0.5, height 2, axis Y and scale (1, 2, 3) give radius 1.5 and halfSegment 2 - 1.5 = 0.5.
// A height below the diameter gives halfSegment 0, which is a sphere.
Size Dimensions(float radius, float height, int axis, glm::vec3 scale) {
    scale = glm::abs(scale);
    float along = scale[axis];
    float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    Size s;
    s.radius = std::max(std::fabs(radius) * across, kMinExtent);
    s.halfSegment = std::max(0.0f, std::fabs(height) * along * 0.5f - s.radius);
    return s;
}

// Bullet's capsule height is the distance between the cap centres, without the caps, hence twice
// halfSegment.
std::unique_ptr<btCollisionShape> Shape(Size size, int axis) {
    switch (axis) {
        case 0:
            return std::make_unique<btCapsuleShapeX>(size.radius, size.halfSegment * 2.0f);
        case 2:
            return std::make_unique<btCapsuleShapeZ>(size.radius, size.halfSegment * 2.0f);
        default:
            return std::make_unique<btCapsuleShape>(size.radius, size.halfSegment * 2.0f);
    }
}

Bounds BoundsOf(Size size, int axis, glm::vec3 centre, glm::quat rotation) {
    glm::vec3 unit{0.0f};
    unit[axis] = 1.0f;
    glm::vec3 a = rotation * unit * size.halfSegment;
    // The box reaches as far as a segment end plus the radius: with both at 0.5 and a Y capsule
    // lying along X, the extents are (1, 0.5, 0.5).
    return Bounds{centre, glm::abs(a) + glm::vec3(size.radius)};
}

glm::vec3 ClosestPoint(Size size, int axis, glm::vec3 point, glm::vec3 centre, glm::quat rotation) {
    glm::vec3 unit{0.0f};
    unit[axis] = 1.0f;
    glm::vec3 a = rotation * unit;
    // Projects the point onto the capsule's axis and clamps it to the segment; from there on the
    // test is that of a sphere around q. Beyond an end, q is the cap's centre.
    float t = glm::clamp(glm::dot(point - centre, a), -size.halfSegment, size.halfSegment);
    glm::vec3 q = centre + a * t;
    glm::vec3 d = point - q;
    float len = glm::length(d);
    if (len <= size.radius) return point;
    return q + d * (size.radius / len);
}

}  // namespace capsule

void CapsuleCollider::ScaledDimensions(glm::vec3 scale, float& radius, float& halfSegment) const {
    capsule::Size s = capsule::Dimensions(radius_, height_, Axis(), scale);
    radius = s.radius;
    halfSegment = s.halfSegment;
}

std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(glm::vec3 scale) const {
    return capsule::Shape(capsule::Dimensions(radius_, height_, Axis(), scale), Axis());
}

Bounds CapsuleCollider::ShapeBounds(glm::vec3 centre, glm::quat rotation, glm::vec3 scale) const {
    return capsule::BoundsOf(capsule::Dimensions(radius_, height_, Axis(), scale), Axis(), centre,
                             rotation);
}

glm::vec3 CapsuleCollider::ShapeClosestPoint(glm::vec3 point, glm::vec3 centre, glm::quat rotation,
                                             glm::vec3 scale) const {
    return capsule::ClosestPoint(capsule::Dimensions(radius_, height_, Axis(), scale), Axis(),
                                 point, centre, rotation);
}

}  // namespace platform
