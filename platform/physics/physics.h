#pragma once
// The physics front door: project settings (gravity, layer collision matrix), ray casts, the
// soft-body queries and the per-object trigger-enter stream. The world behind it lives in
// physics_world.h; one world per engine, made when the first collider or body goes live.

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/types/bounds.h"
#include "platform/types/ray.h"

namespace platform {

class Collider;
class Rigidbody;
class SceneObject;
class Transform;

// Only valid until the world changes: hold the collider through a Ref if it must last longer.
struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;

    SceneObject* object() const;
    Transform* transform() const;
    // The body the collider is attached to, or null.
    Rigidbody* rigidbody() const;
};

// What Raycast does with trigger colliders.
enum class QueryTriggerInteraction { Collide, Ignore };

// Disposing twice, or after the world is gone, is harmless.
class TriggerSubscription {
public:
    struct State {
        std::function<void(Collider&)> fn;
        bool disposed = false;
    };
    TriggerSubscription() = default;
    explicit TriggerSubscription(std::shared_ptr<State> s) : state_(std::move(s)) {}
    void Dispose() {
        if (state_) {
            state_->disposed = true;
            state_->fn = nullptr;
        }
    }
    bool IsDisposed() const { return !state_ || state_->disposed; }

private:
    std::shared_ptr<State> state_;
};

class Physics {
public:
    static constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
    // Every layer but "Ignore Raycast" (2).
    static constexpr std::uint32_t kDefaultRaycastLayers = ~(1u << 2);

    // --- project settings (process-wide, like the layer names)
    static glm::vec3 Gravity();
    static void SetGravity(glm::vec3 g);
    // The collision matrix is symmetric: ignoring (a, b) ignores (b, a). Layers outside 0..31
    // throw std::out_of_range.
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);
    static bool LayersCollide(int a, int b) { return !GetIgnoreLayerCollision(a, b); }
    // Bit i set exactly when `layer` collides with layer i.
    static std::uint32_t GetLayerCollisionMask(int layer);
    // Gravity (0, -9.81, 0), every pair colliding.
    static void ResetSettings();
    // Applies a settings document: {"gravity": [x, y, z], "fixedTimestep": s,
    // "layers": {"8": "Sphere", ...}, "ignoreCollisions": [["Sphere", "Enemy"], ...]}; every key is
    // optional. Bad content throws std::invalid_argument naming `source` and the field; nothing is
    // applied then.
    static void ApplySettings(const nlohmann::json& doc, const std::string& source);

    // --- queries against the current engine's world (nothing is hit when none exists). They see
    // every transform, layer, enabled and kinematic change made before the call.
    static bool Raycast(const Ray& ray, RaycastHit& hit,
                        float maxDistance = std::numeric_limits<float>::infinity(),
                        std::uint32_t layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
    static bool Raycast(const Ray& ray, float maxDistance = std::numeric_limits<float>::infinity(),
                        std::uint32_t layerMask = kDefaultRaycastLayers) {
        RaycastHit h;
        return Raycast(ray, h, maxDistance, layerMask);
    }

    // Whether the two colliders, placed at the given object poses (their centres and world scale
    // still apply), overlap; if so `direction` (unit) and `distance` give the shortest move of `a`
    // that separates them.
    static bool ComputePenetration(const Collider& a, glm::vec3 positionA, glm::quat rotationA,
                                   const Collider& b, glm::vec3 positionB, glm::quat rotationB,
                                   glm::vec3& direction, float& distance);
    // The point of the collider nearest to `point`; `point` itself when it lies inside.
    static glm::vec3 ClosestPoint(glm::vec3 point, const Collider& collider, glm::vec3 position,
                                  glm::quat rotation);

    // Trigger enters delivered to `object` (the same events its behaviours get as OnTriggerEnter).
    static TriggerSubscription SubscribeTriggerEnter(SceneObject& object,
                                                     std::function<void(Collider& other)> fn);
};

}  // namespace platform
