#pragma once
// One Bullet world per engine (an Engine service). Colliders and bodies join it while live.
// Every collider has its own static collision object, used for ray casts and trigger overlaps
// and, for a collider on no body, as solid ground for dynamic bodies. Each body is a Bullet
// rigid body whose compound shape copies its solid colliders; their own objects then only serve
// queries. The world steps in the fixed step (hook 200) and raises trigger events after it
// (hook 300). A trigger overlap counts when one of the two colliders is a trigger and at least one
// moves with a body (kinematic or dynamic): two colliders on no body never raise events, nor do
// two colliders of the same body.

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/loop/engine.h"
#include "platform/physics/physics.h"

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
struct btOverlapFilterCallback;

namespace platform {

class Collider;
class Rigidbody;

class PhysicsWorld {
public:
    static constexpr int kFixedStepOrder = 200;
    static constexpr int kTriggerOrder = 300;

    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The current engine's world, or null when there is no engine or nothing made one yet.
    static PhysicsWorld* Current();

    void Add(Collider& c);
    void Remove(Collider& c);
    void Add(Rigidbody& b);
    void Remove(Rigidbody& b);
    // Re-reads the body's kinematic flag and mass.
    void Reconfigure(Rigidbody& b);
    // Re-reads a collider's trigger flag.
    void Refilter(Collider& c);

    // One simulation step of `dt` seconds; dynamic bodies write their transforms.
    void Simulate(float dt);
    // Finds the overlaps of trigger colliders and raises enter, stay and exit.
    void UpdateTriggers();
    // Moves every collider's query object to its transform's current pose. Only colliders whose
    // transform chain or shape changed since their last sync are looked at, and nothing at all
    // when no transform changed anywhere.
    void SyncColliders();
    // A live collider's shape (size, centre, axis) changed.
    void NoteShapeChanged() { shapes_changed_ = true; }

    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, std::uint32_t layerMask,
                 QueryTriggerInteraction triggers);
    // Sweeps the live collider `mover`'s own shape (its own object excluded) from `from` to `to`,
    // against the live solid colliders whose layers collide with the mover's. Surfaces the move
    // leaves or runs along do not stop it, so a shape that starts in contact can move away.
    struct SweepHit {
        float fraction = 1.0f;
        glm::vec3 normal{0.0f};
        Collider* collider = nullptr;
    };
    bool Sweep(const Collider& mover, glm::quat rotation, glm::vec3 from, glm::vec3 to,
               SweepHit& hit);
    TriggerSubscription SubscribeTriggerEnter(SceneObject& object,
                                              std::function<void(Collider&)> fn);

    std::size_t ColliderCount() const { return colliders_.size(); }
    std::size_t BodyCount() const { return bodies_.size(); }

private:
    enum class EventKind { Enter, Stay, Exit };
    struct Overlap {
        Ref<Collider> a, b;
    };
    struct Listeners {
        Ref<SceneObject> object;
        std::vector<std::shared_ptr<TriggerSubscription::State>> list;
    };

    void SyncCollider(Collider& c);
    // Syncs the colliders on `t` and on the watched transforms below it that moved.
    void SyncBelow(Transform& t);
    void AttachColliders();
    void PrepareBody(Rigidbody& b);
    void RebuildCompound(Rigidbody& b, const std::vector<Collider*>& solids);
    void ApplyBodyMode(Rigidbody& b);
    void Deliver(EventKind kind, Collider& self, Collider& other);

    Engine& engine_;
    HookId step_hook_ = 0;
    HookId trigger_hook_ = 0;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<btOverlapFilterCallback> filter_;
    std::vector<Collider*> colliders_;
    std::vector<Rigidbody*> bodies_;
    // What the colliders' bodies were last found under: the hierarchy and the bodies' generation;
    // a body that left asks for a new search too (an outer body may take its colliders).
    std::uint64_t attached_hierarchy_ = ~std::uint64_t{0};
    std::uint64_t attached_generation_ = ~std::uint64_t{0};
    bool attach_needed_ = true;
    // Transform::LatestChange() as of the last sync.
    std::uint64_t synced_through_ = 0;
    // The colliders by their transforms, and what the transforms' change journal last gave.
    std::unordered_map<const Transform*, std::vector<Collider*>> by_transform_;
    std::uint64_t journal_serial_ = 0;
    std::vector<Transform*> changed_;
    bool shapes_changed_ = false;
    std::map<std::pair<std::uint64_t, std::uint64_t>, Overlap> overlaps_;
    std::unordered_map<std::uint64_t, Listeners> enter_listeners_;
};

}  // namespace platform
