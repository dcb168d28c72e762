/*
 * Moves an upright capsule through the physics world by repeated sweeps, and answers the collider
 * shape queries through the shared capsule helpers with the axis fixed to Y. Move works on a local
 * copy of the position and writes it to the transform once at the end, so one call makes one
 * change mark.
 */
#include "platform/physics/character_controller.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/content/fields.h"
#include "platform/object/scene_object.h"
#include "platform/physics/physics_world.h"

PLATFORM_FIELDS(platform::CharacterController, f) {
    f.Field("height", &platform::CharacterController::height_);
    f.Field("radius", &platform::CharacterController::radius_);
}

namespace platform {

namespace {
// Kept between the capsule and what it meets, so the next sweep does not start in contact.
constexpr float kSkin = 0.01f;
// A blocked move slides along the surface at most this often.
constexpr int kMaxSlides = 4;
constexpr float kMinMove = 1e-5f;
// cos 45 degrees: steeper surfaces are walls, not ground.
constexpr float kGroundNormalY = 0.70710678f;
}  // namespace

std::unique_ptr<btCollisionShape> CharacterController::CreateShape(glm::vec3 scale) const {
    return capsule::Shape(capsule::Dimensions(radius_, height_, 1, scale), 1);
}

Bounds CharacterController::ShapeBounds(glm::vec3 centre, glm::quat rotation,
                                        glm::vec3 scale) const {
    return capsule::BoundsOf(capsule::Dimensions(radius_, height_, 1, scale), 1, centre, rotation);
}

glm::vec3 CharacterController::ShapeClosestPoint(glm::vec3 point, glm::vec3 centre,
                                                 glm::quat rotation, glm::vec3 scale) const {
    return capsule::ClosestPoint(capsule::Dimensions(radius_, height_, 1, scale), 1, point, centre,
                                 rotation);
}

void CharacterController::Move(glm::vec3 delta) {
    grounded_ = false;
    Transform& t = Owner().GetTransform();
    // Without a world to sweep in, the object moves by the full delta and stays ungrounded.
    PhysicsWorld* world = IsLive() ? PhysicsWorld::Current() : nullptr;
    if (!world) {
        t.SetPosition(t.Position() + delta);
        return;
    }
    const glm::vec3 scale = t.LossyScale();
    const glm::quat rotation = t.Rotation();
    glm::vec3 position = t.Position();
    glm::vec3 left = delta;
    for (int i = 0; i < kMaxSlides; ++i) {
        float length = glm::length(left);
        // Written as a negated comparison so that a NaN length also ends the loop; it also keeps
        // the division by length below away from zero.
        if (!(length > kMinMove)) break;
        glm::vec3 from = position + rotation * ScaledCenter(scale);
        PhysicsWorld::SweepHit hit;
        if (!world->Sweep(*this, rotation, from, from + left, hit)) {
            position += left;
            break;
        }
        glm::vec3 direction = left / length;
        // Stop short of the surface by the skin, measured along its normal.
        float approach = -glm::dot(direction, hit.normal);
        // Head-on, a hit halfway along a move of 1 gives 0.5 - 0.01 = 0.49. At a slant the
        // back-off grows, but the 0.05 floor holds it to 0.2. A start already inside the skin
        // gives 0, not a step back.
        float travel = std::max(0.0f, hit.fraction * length - kSkin / std::max(approach, 0.05f));
        position += direction * travel;
        // One such hit in any pass is enough, even if a later pass meets a wall.
        if (hit.normal.y >= kGroundNormalY) grounded_ = true;
        left = direction * (length - travel);
        // Drops the part pointing into the surface: on a flat floor (0.3, -0.4, 0) becomes (0.3,
        // 0, 0). Whatever remains after the last pass is discarded.
        left -= glm::dot(left, hit.normal) * hit.normal;
    }
    t.SetPosition(position);
}

}  // namespace platform
