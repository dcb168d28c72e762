/*
 * Runs the Bullet world behind the colliders and bodies: it mirrors their poses into Bullet, steps
 * it, writes the results back and turns trigger overlaps into events. Each live collider has a
 * static query object used by casts, sweeps and trigger tests; each body also has a compound built
 * from copies of its solid colliders' shapes, which does the actual colliding. Simulate syncs
 * colliders, attaches them to bodies, refreshes compounds, steps and syncs again, while
 * UpdateTriggers compares this step's overlaps with the last. Transforms are the source of truth,
 * so queries sync before they look.
 */
#include "platform/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/log/log.h"
#include "platform/object/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace platform {

namespace {

// What a Bullet object's user pointer is.
constexpr int kColliderTag = 1;
// The tag is checked before the user pointer is cast, since colliders and bodies share one Bullet
// world and the pointer itself carries no type.
constexpr int kBodyTag = 2;

btVector3 Bt(glm::vec3 v) { return btVector3(v.x, v.y, v.z); }
btQuaternion Bt(glm::quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
glm::vec3 Glm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
glm::quat Glm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }

Collider* AsCollider(const btCollisionObject* o) {
    return o && o->getUserIndex() == kColliderTag ? static_cast<Collider*>(o->getUserPointer())
                                                  : nullptr;
}
Rigidbody* AsBody(const btCollisionObject* o) {
    return o && o->getUserIndex() == kBodyTag ? static_cast<Rigidbody*>(o->getUserPointer())
                                              : nullptr;
}

// Plain float compares: these run for every collider before every cast.
inline bool Near(const glm::vec3& a, const glm::vec3& b) {
    constexpr float e = 1e-6f;
    // The values are compared with the last pose written to Bullet, not with the previous frame,
    // so slow drift adds up until it passes the tolerance and is written.
    return std::fabs(a.x - b.x) <= e && std::fabs(a.y - b.y) <= e && std::fabs(a.z - b.z) <= e;
}
inline bool Near(const glm::quat& a, const glm::quat& b) {
    // A quaternion and its negative are the same rotation, hence the absolute dot product. The
    // tolerance amounts to roughly 0.05 degrees. The exact comparison comes first as a short cut,
    // and because rounding can put the dot product of a quaternion with itself further from 1 than
    // the tolerance allows.
    return (a.w == b.w && a.x == b.x && a.y == b.y && a.z == b.z) ||
           std::fabs(std::fabs(a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z) - 1.0f) <= 1e-7f;
}

}  // namespace

// Friend access to the components' bookkeeping lives in PhysicsWorld members; these helpers only
// read public state.
struct PhysicsFilter : btOverlapFilterCallback {
    // Structural rules only (which kinds of objects ever meet); layers and enabled flags can
    // change at any time and are checked where pairs are used.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        // Bullet asks this when a pair forms, not at each step. A change to a trigger flag, an
        // attachment or the kinematic flag therefore needs the object re-added, which Refilter and
        // Reconfigure do.
        auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
        Collider* c0 = AsCollider(o0);
        Collider* c1 = AsCollider(o1);
        Rigidbody* b0 = AsBody(o0);
        Rigidbody* b1 = AsBody(o1);
        if (c0 && c1) {
            // Trigger overlaps need a trigger and a body on at least one side; a body's own
            // colliders never meet each other.
            if (c0->AttachedRigidbody() == c1->AttachedRigidbody()) return false;
            return c0->IsTrigger() || c1->IsTrigger();
        }
        // Two kinematic bodies have nothing to resolve, as neither can be pushed.
        if (b0 && b1) return !b0->IsKinematic() || !b1->IsKinematic();
        Rigidbody* b = b0 ? b0 : b1;
        Collider* c = c0 ? c0 : c1;
        // One body and one collider remain as the useful case; an object with neither tag meets
        // nothing.
        if (!b || !c) return false;
        // Solid ground for dynamic bodies: colliders on no body.
        return !b->IsKinematic() && !c->IsTrigger() && !c->AttachedRigidbody();
    }
};

namespace {

int LayerOf(const btCollisionObject* o) {
    if (Collider* c = AsCollider(o)) return c->Owner().Layer();
    if (Rigidbody* b = AsBody(o)) return b->Owner().Layer();
    return 0;
}

// Runs Bullet's narrow phase only for pairs whose layers collide right now; trigger pairs are
// left to UpdateTriggers.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                  const btDispatcherInfo& info) {
    auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // Two colliders never collide physically with each other: a collider on a body does so through
    // the body's compound, so what reaches here as a collider pair is a trigger pair.
    bool solid =
        !(AsCollider(o0) && AsCollider(o1)) && Physics::LayersCollide(LayerOf(o0), LayerOf(o1));
    if (!solid) {
        // A pair whose layers have just stopped colliding may still hold an algorithm with
        // contacts from earlier steps, which would go on pushing. It lives in the dispatcher's
        // memory, so it is destroyed by hand and the storage handed back. The pointer is cleared
        // so that a new one is made if the layers collide again.
        if (pair.m_algorithm) {
            pair.m_algorithm->~btCollisionAlgorithm();
            dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
            pair.m_algorithm = nullptr;
        }
        return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

struct ContactProbe : btCollisionWorld::ContactResultCallback {
    bool touching = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        // Bullet can also report points of shapes that are slightly apart, with a positive
        // distance; those don't count as touching.
        if (cp.getDistance() < btScalar(1e-5)) touching = true;
        return 0;
    }
};

struct RayProbe : btCollisionWorld::ClosestRayResultCallback {
    std::uint32_t mask;
    bool hitTriggers;
    RayProbe(const btVector3& from, const btVector3& to, std::uint32_t m, bool triggers)
        : ClosestRayResultCallback(from, to), mask(m), hitTriggers(triggers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        Collider* c = AsCollider(static_cast<btCollisionObject*>(proxy->m_clientObject));
        // Bodies are in the same world but are not colliders, so rays pass through their compounds
        // and hit the colliders' own query objects, which tell which collider was struck.
        if (!c || !c->IsLive()) return false;
        if (c->IsTrigger() && !hitTriggers) return false;
        int layer = c->Owner().Layer();
        // With a mask of 4, layer 2 gives 4 >> 2 = 1 and is hit, while layer 3 gives 0 and is
        // passed over.
        return (mask >> layer) & 1u;
    }
};

struct SweepProbe : btCollisionWorld::ClosestConvexResultCallback {
    const Collider& mover;
    // Not normalised, as only the sign of its dot product with a normal is used.
    btVector3 direction;
    SweepProbe(const btVector3& from, const btVector3& to, const Collider& m)
        : ClosestConvexResultCallback(from, to), mover(m), direction(to - from) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        Collider* c = AsCollider(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!c || c == &mover || !c->IsLive() || c->IsTrigger()) return false;
        return Physics::LayersCollide(mover.Owner().Layer(), c->Owner().Layer());
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                             bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                               r.m_hitNormalLocal;
        // Surfaces the mover slides along or leaves don't stop it. Moving along (1, 0, 0), a floor
        // with normal (0, 1, 0) gives 0 and is skipped, while a wall with normal (-1, 0, 0) gives
        // -1 and counts. Returning the current fraction leaves the search range unchanged. A sweep
        // of zero length gives 0 for each normal and so never hits.
        if (n.dot(direction) >= 0) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

}  // namespace

// The Bullet parts are built in the order they depend on each other, and the filter is in place
// before an object can join and form pairs.
PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine) {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    dispatcher_->setNearCallback(&NearCallback);
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                       solver_.get(), config_.get());
    filter_ = std::make_unique<PhysicsFilter>();
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    // Query objects are moved by SyncColliders; only bodies need the per-step bounds update.
    world_->setForceUpdateAllAabbs(false);
    step_hook_ = engine_.AddHook(Phase::FixedStep, kFixedStepOrder, [this] {
        Simulate(static_cast<float>(engine_.TimeValues().fixedDeltaTime));
    });
    trigger_hook_ = engine_.AddHook(Phase::FixedStep, kTriggerOrder, [this] { UpdateTriggers(); });
}

PhysicsWorld::~PhysicsWorld() {
    // Both hooks capture this, so they go before anything is torn down. Bodies leave before
    // colliders, since removing a body still re-adds the colliders attached to it. Each Remove
    // shortens its list, which ends the loops.
    engine_.RemoveHook(step_hook_);
    engine_.RemoveHook(trigger_hook_);
    while (!bodies_.empty()) Remove(*bodies_.back());
    while (!colliders_.empty()) Remove(*colliders_.back());
    // The world holds raw pointers to the solver, broad phase, dispatcher and configuration, so it
    // must go before them.
    world_.reset();
}

PhysicsWorld* PhysicsWorld::Current() {
    Engine* e = Engine::Current();
    return e ? e->FindService<PhysicsWorld>() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Membership

void PhysicsWorld::Add(Collider& c) {
    if (c.world_) return;
    c.world_ = this;
    // The slot is the collider's index in the list, which lets Remove work without a search.
    c.slot_ = colliders_.size();
    colliders_.push_back(&c);
    c.object_ = std::make_unique<btCollisionObject>();
    c.object_->setUserIndex(kColliderTag);
    c.object_->setUserPointer(&c);
    c.object_->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    // Bullet's own bounds update skips sleeping objects, so SyncCollider refreshes this object's
    // bounds whenever it moves it.
    c.object_->setActivationState(ISLAND_SLEEPING);
    // An unsynced state and an impossible version make the SyncCollider call below build the shape
    // and write the pose, even if the collider was live before.
    c.synced_ = false;
    c.built_version_ = ~0u;
    // SyncBelow descends only into watched transforms; without this, moving a parent would not
    // carry the collider along.
    c.GetTransform().Watch();
    c.filed_under_ = &c.GetTransform();
    // Several colliders can share one transform, so each entry is a list. The key is kept in the
    // collider, as Remove must look under the same one.
    by_transform_[c.filed_under_].push_back(&c);
    // Attach before joining so that the filter sees the right body from the first pair.
    c.attached_ = c.Owner().GetComponentInParent<Rigidbody>();
    // A body that isn't live has no compound to join. When it goes live, Add runs AttachColliders
    // and picks this collider up.
    if (c.attached_ && !c.attached_->world_) c.attached_ = nullptr;
    if (c.attached_) c.attached_->compound_dirty_ = true;
    // Must come before joining the world, because Bullet computes the bounds from the shape as it
    // adds the object.
    SyncCollider(c);
    world_->addCollisionObject(c.object_.get());
}

void PhysicsWorld::Remove(Collider& c) {
    if (c.world_ != this) return;
    // The body's compound has its own copy of this shape and must be rebuilt without it, so it is
    // marked while the link still exists.
    if (c.attached_) c.attached_->compound_dirty_ = true;
    world_->removeCollisionObject(c.object_.get());
    c.object_.reset();
    c.shape_.reset();
    c.attached_ = nullptr;
    c.world_ = nullptr;
    if (auto it = by_transform_.find(c.filed_under_); it != by_transform_.end()) {
        std::erase(it->second, &c);
        if (it->second.empty()) by_transform_.erase(it);
    }
    // The last collider fills the gap: removing A from [A, B, C] leaves [C, B] with C's slot set
    // to 0. When the collider is itself the last, the assignments change nothing. The order of the
    // list is therefore not stable.
    Collider* last = colliders_.back();
    colliders_[c.slot_] = last;
    last->slot_ = c.slot_;
    colliders_.pop_back();
    // Overlaps with a collider that is gone end without an exit event, as the object may be
    // half torn down by now.
    for (auto it = overlaps_.begin(); it != overlaps_.end();) {
        if (it->first.first == c.InstanceId() || it->first.second == c.InstanceId())
            it = overlaps_.erase(it);
        else
            ++it;
    }
}

void PhysicsWorld::Add(Rigidbody& b) {
    if (b.world_) return;
    // Authored values bypass the setters; a zero mass would divide by zero in impulses.
    if (!(b.mass_ > 0.0f) || !std::isfinite(b.mass_)) {
        Log::Error("Rigidbody on '" + b.ObjectName() + "': field 'mass' must be positive, got " +
                       std::to_string(b.mass_) + "; using 1",
                   &b);
        b.mass_ = 1.0f;
    }
    b.world_ = this;
    b.slot_ = bodies_.size();
    bodies_.push_back(&b);
    // Starts empty because Bullet adds only bodies that have a shape; the dirty flag below has the
    // next Simulate fill it.
    b.compound_ = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(b.mass_, nullptr, b.compound_.get(),
                                                  btVector3(0, 0, 0));
    b.body_ = std::make_unique<btRigidBody>(info);
    b.body_->setUserIndex(kBodyTag);
    b.body_->setUserPointer(&b);
    // Adding a body would otherwise give it the Bullet world's gravity. PrepareBody sets it for
    // each body from the project setting and the body's own flag.
    b.body_->setFlags(b.body_->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    Transform& t = b.GetTransform();
    btTransform pose(Bt(t.Rotation()), Bt(t.Position()));
    b.body_->setWorldTransform(pose);
    b.body_->setInterpolationWorldTransform(pose);
    // Recorded as already written, so that PrepareBody doesn't take the starting pose for a move
    // made by game code.
    b.written_position_ = t.Position();
    b.written_rotation_ = t.Rotation();
    b.compound_dirty_ = true;
    ApplyBodyMode(b);
    // Velocity and force gathered while the body was not live take effect now. On a kinematic body
    // they would do nothing, and its pending force is dropped just below so that it can't act
    // later.
    if (!b.kinematic_) {
        b.body_->setLinearVelocity(Bt(b.velocity_));
        b.body_->setAngularVelocity(Bt(b.angular_velocity_));
        b.body_->applyCentralForce(Bt(b.pending_force_));
        b.body_->applyTorque(Bt(b.pending_torque_));
    }
    b.pending_force_ = b.pending_torque_ = glm::vec3(0.0f);
    world_->addRigidBody(b.body_.get());
    // Colliders already live below this body now move with it.
    AttachColliders();
}

void PhysicsWorld::Remove(Rigidbody& b) {
    if (b.world_ != this) return;
    // Bullet's velocities are copied back before the body is freed, so a body that goes live again
    // carries on with them.
    b.velocity_ = Glm(b.body_->getLinearVelocity());
    b.angular_velocity_ = Glm(b.body_->getAngularVelocity());
    world_->removeRigidBody(b.body_.get());
    // The body points to the compound and the compound to the child shapes, so they are freed in
    // that order.
    b.body_.reset();
    b.compound_.reset();
    b.child_shapes_.clear();
    b.world_ = nullptr;
    Rigidbody* last = bodies_.back();
    bodies_[b.slot_] = last;
    last->slot_ = b.slot_;
    bodies_.pop_back();
    for (Collider* c : colliders_)
        if (c->attached_ == &b) {
            // Cleared before Refilter, as the filter reads the attachment when the collider is
            // added again: the collider now counts as being on no body and can be solid ground.
            c->attached_ = nullptr;
            Refilter(*c);
        }
    // Another body may sit further up the hierarchy; the next Simulate looks for it.
    attach_needed_ = true;
}

void PhysicsWorld::ApplyBodyMode(Rigidbody& b) {
    btRigidBody& rb = *b.body_;
    // Zero mass makes the body immovable to the solver, and its velocities are cleared so that
    // none is left over from when it was dynamic. Its pose then comes from its transform in
    // PrepareBody.
    if (b.kinematic_) {
        rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.setMassProps(0, btVector3(0, 0, 0));
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
        rb.setActivationState(DISABLE_DEACTIVATION);
    } else {
        rb.setCollisionFlags(rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        btVector3 inertia(0, 0, 0);
        // Inertia depends on the child shapes, so RebuildCompound calls this again for dynamic
        // bodies once the new compound is in place.
        if (b.compound_->getNumChildShapes() > 0)
            b.compound_->calculateLocalInertia(b.mass_, inertia);
        else
            inertia =
                btVector3(1, 1, 1) * (b.mass_ / 6.0f);  // a unit cube's, for bodies with no shape
        rb.setMassProps(b.mass_, inertia);
        // Derives the world-space inertia from the new local one and the body's current rotation;
        // without it the solver would go on using the old values.
        rb.updateInertiaTensor();
        // Bodies never sleep: layer and matrix changes are not announced, and a sleeping body
        // would miss them.
        rb.forceActivationState(DISABLE_DEACTIVATION);
    }
}

void PhysicsWorld::Reconfigure(Rigidbody& b) {
    if (b.world_ != this) return;
    // Re-adding refreshes the broad phase, whose pairs depend on the kinematic flag.
    world_->removeRigidBody(b.body_.get());
    // Done while the body is out of the world, so that Bullet files it as static or dynamic by its
    // new mass when it is added back.
    ApplyBodyMode(b);
    world_->addRigidBody(b.body_.get());
    // Its colliders' trigger pairs with other bodies' colliders stay; nothing else to redo.
}

void PhysicsWorld::Refilter(Collider& c) {
    if (c.world_ != this) return;
    // Leaving drops the collider's pairs and joining forms them anew, which makes Bullet ask the
    // filter again. Callers must have updated the attachment first.
    world_->removeCollisionObject(c.object_.get());
    world_->addCollisionObject(c.object_.get());
    if (c.attached_) c.attached_->compound_dirty_ = true;
}

// ---------------------------------------------------------------------------------------------
// Poses

void PhysicsWorld::SyncCollider(Collider& c) {
    Transform& t = c.GetTransform();
    glm::vec3 signedScale = t.LossyScale();
    // The shape is built from the absolute scale, while the centre below uses the signed one. With
    // scale (-2, 1, 1) and a centre of (1, 0, 0), the shape is made for (2, 1, 1) and sits at -2
    // along the object's x axis.
    glm::vec3 scale = glm::abs(signedScale);
    bool shapeChanged = false;
    if (c.built_version_ != c.shape_version_ || !Near(scale, c.built_scale_) || !c.shape_) {
        // Cached pair algorithms may hold contacts of the old shape, so they are cleared before it
        // is freed. On the first sync there is no shape or proxy yet, and nothing to clear.
        if (c.shape_ && c.object_->getBroadphaseHandle())
            broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(
                c.object_->getBroadphaseHandle(), dispatcher_.get());
        c.shape_ = c.MakeShape(scale);
        c.object_->setCollisionShape(c.shape_.get());
        c.built_scale_ = scale;
        c.built_version_ = c.shape_version_;
        // The compound holds copies made with the old size or scale.
        if (c.attached_) c.attached_->compound_dirty_ = true;
        shapeChanged = true;
    }
    glm::quat rot = t.Rotation();
    glm::vec3 centre = c.CentreAt(t.Position(), rot, signedScale);
    if (shapeChanged || !c.synced_ || !Near(centre, c.synced_centre_) ||
        !Near(rot, c.synced_rotation_)) {
        c.object_->setWorldTransform(btTransform(Bt(rot), Bt(centre)));
        c.synced_centre_ = centre;
        c.synced_rotation_ = rot;
        c.synced_ = true;
        // While Add is still setting the collider up it has no proxy, and joining the world
        // computes the bounds instead.
        if (c.object_->getBroadphaseHandle()) world_->updateSingleAabb(c.object_.get());
    }
    // Stamped even when the pose was within tolerance, so that the same transform change isn't
    // looked at again.
    c.synced_stamp_ = Transform::LatestChange();
}

void PhysicsWorld::SyncColliders() {
    const std::uint64_t latest = Transform::LatestChange();
    // Makes repeated casts cheap: with no transform or shape changed since the last pass, the cost
    // is one comparison.
    if (latest == synced_through_ && !shapes_changed_) return;
    // What moved is in the transforms' journal: only the colliders at and below those transforms
    // are looked at. Without the journal (another world took it, or it overflowed) and after a
    // shape change, every collider is.
    const bool journaled = Transform::TakeChanged(journal_serial_, changed_);
    if (journaled && !shapes_changed_) {
        for (Transform* t : changed_) SyncBelow(*t);
    } else {
        // Each collider is still tested on its own, so a full pass rebuilds or moves only those
        // that changed.
        for (Collider* c : colliders_)
            if (!c->synced_ || c->built_version_ != c->shape_version_ ||
                c->GetTransform().ChangedSince(c->synced_stamp_))
                SyncCollider(*c);
    }
    synced_through_ = latest;
    shapes_changed_ = false;
}

// Syncs the colliders on one moved transform, then goes down through the watched children, whose
// world poses follow it. If the journal lists both a parent and its child, the second visit finds
// fresh stamps and does no work on the colliders.
void PhysicsWorld::SyncBelow(Transform& t) {
    if (auto it = by_transform_.find(&t); it != by_transform_.end())
        for (Collider* c : it->second)
            if (!c->synced_ || c->built_version_ != c->shape_version_ ||
                t.ChangedSince(c->synced_stamp_))
                SyncCollider(*c);
    if (SceneObject* o = t.OwnerPtr())
        for (const auto& kid : o->Children())
            if (kid->GetTransform().IsWatched()) SyncBelow(kid->GetTransform());
}

void PhysicsWorld::AttachColliders() {
    // A type look-up per collider: only when something it depends on changed.
    attach_needed_ = false;
    // Simulate compares these two versions with the current ones and calls this again after a
    // change in the hierarchy or in the set of bodies.
    attached_hierarchy_ = SceneObject::HierarchyVersion();
    attached_generation_ = Rigidbody::Generation();
    for (Collider* c : colliders_) {
        Rigidbody* b = c->Owner().GetComponentInParent<Rigidbody>();
        // A body that isn't in this world counts as none, as in Add.
        if (b && b->world_ != this) b = nullptr;
        if (b == c->attached_) continue;
        // Both the body losing the collider and the one gaining it need a new compound. The new
        // link is stored before Refilter, because the filter reads it as the collider joins again.
        if (c->attached_) c->attached_->compound_dirty_ = true;
        c->attached_ = b;
        if (b) b->compound_dirty_ = true;
        Refilter(*c);
    }
}

void PhysicsWorld::RebuildCompound(Rigidbody& b, const std::vector<Collider*>& solids) {
    // Contacts cached for the old compound refer to child shapes that are about to be freed.
    if (b.body_->getBroadphaseHandle())
        broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(b.body_->getBroadphaseHandle(),
                                                                    dispatcher_.get());
    auto fresh = std::make_unique<btCompoundShape>();
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    Transform& t = b.GetTransform();
    glm::quat inv = glm::inverse(t.Rotation());
    glm::vec3 origin = t.Position();
    for (Collider* c : solids) {
        // The body gets its own copies, so a collider can replace or drop its shape without
        // leaving the compound pointing at freed memory. Scale and pose come from the last sync,
        // which must therefore be up to date.
        shapes.push_back(c->MakeShape(c->built_scale_));
        // World offset turned into the body's frame: for a body at (10, 0, 0) turned 90 degrees
        // about y, a collider centred at (11, 0, 0) ends up at (0, 0, 1). The body's origin, and
        // so its centre of mass, stays at the object's pivot.
        glm::vec3 rel = inv * (c->synced_centre_ - origin);
        glm::quat relRot = inv * c->synced_rotation_;
        fresh->addChildShape(btTransform(Bt(relRot), Bt(rel)), shapes.back().get());
    }
    // The body is switched to the new compound before the assignments free the old one and its
    // children, so it never points at a destroyed shape. ApplyBodyMode reads compound_ for the
    // inertia and so comes after them.
    b.body_->setCollisionShape(fresh.get());
    b.compound_ = std::move(fresh);
    b.child_shapes_ = std::move(shapes);
    b.compound_dirty_ = false;
    if (!b.kinematic_) ApplyBodyMode(b);
    if (b.body_->getBroadphaseHandle()) world_->updateSingleAabb(b.body_.get());
}

void PhysicsWorld::PrepareBody(Rigidbody& b) {
    Transform& t = b.GetTransform();
    glm::vec3 pos = t.Position();
    glm::quat rot = t.Rotation();
    btRigidBody& rb = *b.body_;
    // A kinematic body goes wherever its object is at each step, with no check for a change.
    if (b.kinematic_) {
        btTransform pose(Bt(rot), Bt(pos));
        rb.setWorldTransform(pose);
        rb.setInterpolationWorldTransform(pose);
    } else if (!Near(pos, b.written_position_) || !Near(rot, b.written_rotation_)) {
        // Game code moved the object: the body jumps there.
        btTransform pose(Bt(rot), Bt(pos));
        // Only the pose is replaced; the body keeps its velocity through the jump.
        rb.setWorldTransform(pose);
        rb.setInterpolationWorldTransform(pose);
        rb.activate(true);
    }
    // Set at each step, so that changes to the project's gravity or the body's flag count from the
    // next one.
    rb.setGravity(b.use_gravity_ ? Bt(Physics::Gravity()) : btVector3(0, 0, 0));
    // Bullet's damping is the share of velocity lost per second: 0.25 leaves about three quarters
    // after one second. Values outside 0 to 1 are clamped, so a drag of 5 acts as 1 and stops the
    // body.
    rb.setDamping(std::clamp(b.drag_, 0.0f, 1.0f), std::clamp(b.angular_drag_, 0.0f, 1.0f));
}

void PhysicsWorld::Simulate(float dt) {
    // Attachment and compounds below use the synced centres and rotations, so this comes first.
    SyncColliders();
    if (attach_needed_ || attached_hierarchy_ != SceneObject::HierarchyVersion() ||
        attached_generation_ != Rigidbody::Generation())
        AttachColliders();
    // Compounds follow their colliders' shapes and their poses relative to the body.
    std::unordered_map<Rigidbody*, std::vector<Collider*>> solids;
    // Triggers are left out, as they must not push anything; switching a collider's trigger flag
    // thus changes the count tested below.
    for (Collider* c : colliders_)
        if (c->attached_ && !c->is_trigger_) solids[c->attached_].push_back(c);
    for (Rigidbody* b : bodies_) {
        // A body without solid colliders gets an empty list here, which matches an empty compound
        // and causes no rebuild.
        auto& list = solids[b];
        bool dirty = b->compound_dirty_ ||
                     static_cast<int>(list.size()) != b->compound_->getNumChildShapes();
        if (!dirty) {
            Transform& t = b->GetTransform();
            glm::quat inv = glm::inverse(t.Rotation());
            // Children were added in list order, so index i means the same collider in both unless
            // the list changed. The tolerance absorbs the rounding of going to world space and
            // back, which would otherwise force a rebuild of resting bodies.
            for (std::size_t i = 0; i < list.size() && !dirty; ++i) {
                const btTransform& ct = b->compound_->getChildTransform(static_cast<int>(i));
                glm::vec3 rel = inv * (list[i]->synced_centre_ - t.Position());
                dirty = !glm::all(
                    glm::lessThanEqual(glm::abs(rel - Glm(ct.getOrigin())), glm::vec3(1e-4f)));
            }
        }
        if (dirty) RebuildCompound(*b, list);
        PrepareBody(*b);
    }
    // Zero substeps makes Bullet advance once by exactly dt. The engine's fixed step already sets
    // the pace, so Bullet must not divide or save up time on its own.
    world_->stepSimulation(dt, 0);
    for (Rigidbody* b : bodies_) {
        // Kinematic bodies are driven by their transforms, so writing back would gain nothing.
        if (b->kinematic_) continue;
        const btTransform& pose = b->body_->getWorldTransform();
        Transform& t = b->GetTransform();
        t.SetPosition(Glm(pose.getOrigin()));
        t.SetRotation(Glm(pose.getRotation()));
        // Read back from the transform instead of Bullet, because conversion through a parent can
        // round the values. PrepareBody compares against what the transform will report.
        b->written_position_ = t.Position();
        b->written_rotation_ = t.Rotation();
    }
    // The bodies have just moved their objects, so the colliders at and below them must follow
    // before triggers or casts look at them.
    SyncColliders();
}

// ---------------------------------------------------------------------------------------------
// Queries

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance,
                           std::uint32_t layerMask, QueryTriggerInteraction triggers) {
    float len = glm::length(ray.direction);
    // The negated comparisons also refuse NaN. A zero direction has no meaning and would be
    // divided by below.
    if (!(len > 0.0f) || !(maxDistance > 0.0f) || layerMask == 0) return false;
    SyncColliders();
    // Bullet casts segments; an endless ray becomes a very long one.
    float reach = std::isfinite(maxDistance) ? maxDistance : 1.0e6f;
    glm::vec3 dir = ray.direction / len;
    btVector3 from = Bt(ray.origin);
    // The direction is normalised, so its length doesn't affect the reach: (0, 0, 5) with a
    // maximum of 10 ends 10 units away, not 50.
    btVector3 to = Bt(ray.origin + dir * reach);
    RayProbe probe(from, to, layerMask, triggers == QueryTriggerInteraction::Collide);
    world_->rayTest(from, to, probe);
    if (!probe.hasHit()) return false;
    hit.collider = AsCollider(probe.m_collisionObject);
    hit.point = Glm(probe.m_hitPointWorld);
    hit.normal = glm::normalize(Glm(probe.m_hitNormalWorld));
    // The fraction is relative to the segment: 0.25 of a reach of 10 gives a distance of 2.5. On a
    // miss the function returned above and hit keeps its old contents.
    hit.distance = probe.m_closestHitFraction * reach;
    return hit.collider != nullptr;
}

bool PhysicsWorld::Sweep(const Collider& mover, glm::quat rotation, glm::vec3 from, glm::vec3 to,
                         SweepHit& hit) {
    // The sync builds the mover's shape for its current scale, so the sweep reuses it.
    SyncColliders();
    // A collider that isn't live has no shape and can't be swept. The convex check is what makes
    // the cast below valid.
    if (!mover.shape_ || !mover.shape_->isConvex()) return false;
    const btCollisionShape& shape = *mover.shape_;
    // Both poses are those of the shape's centre, not of the object's pivot, so the caller adds
    // the collider's centre offset. The rotation stays the same along the way.
    btTransform a(Bt(rotation), Bt(from));
    btTransform b(Bt(rotation), Bt(to));
    SweepProbe probe(a.getOrigin(), b.getOrigin(), mover);
    world_->convexSweepTest(static_cast<const btConvexShape*>(&shape), a, b, probe);
    if (!probe.hasHit()) return false;
    // Share of the way from the start to the end: 0.5 between (0, 0, 0) and (4, 0, 0) puts the
    // centre at (2, 0, 0) on contact.
    hit.fraction = probe.m_closestHitFraction;
    hit.normal = glm::normalize(Glm(probe.m_hitNormalWorld));
    hit.collider = AsCollider(probe.m_hitCollisionObject);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Triggers

TriggerSubscription PhysicsWorld::SubscribeTriggerEnter(SceneObject& object,
                                                        std::function<void(Collider&)> fn) {
    // The state is shared between the world's list and the caller's handle: Dispose marks it
    // through the handle, and UpdateTriggers later drops it from the list.
    auto state = std::make_shared<TriggerSubscription::State>();
    state->fn = std::move(fn);
    auto& entry = enter_listeners_[object.InstanceId()];
    entry.object = Ref<SceneObject>(&object);
    entry.list.push_back(state);
    return TriggerSubscription(state);
}

// Tells one side of an overlap about the other: first the behaviours on the collider's own object,
// then those on its body's object if that is a different one. A handler may destroy objects, so
// targets and behaviours are gathered as references beforehand and checked again before each call.
void PhysicsWorld::Deliver(EventKind kind, Collider& self, Collider& other) {
    Ref<Collider> selfRef(&self), otherRef(&other);
    std::vector<Ref<SceneObject>> targets{Ref<SceneObject>(&self.Owner())};
    if (Rigidbody* b = self.attached_)
        if (&b->Owner() != &self.Owner()) targets.emplace_back(&b->Owner());
    for (auto& target : targets) {
        SceneObject* o = target.Get();
        if (!o) continue;
        std::vector<Ref<Behaviour>> behaviours;
        for (auto* b : o->GetComponents<Behaviour>()) behaviours.emplace_back(b);
        for (auto& r : behaviours) {
            Behaviour* b = r.Get();
            if (!b || !b->IsActiveAndEnabled() || !otherRef.IsAlive()) continue;
            Collider& oc = *otherRef.Get();
            Engine::Guard(b, [&] {
                switch (kind) {
                    case EventKind::Enter:
                        b->OnTriggerEnter(oc);
                        break;
                    case EventKind::Stay:
                        b->OnTriggerStay(oc);
                        break;
                    case EventKind::Exit:
                        b->OnTriggerExit(oc);
                        break;
                }
            });
        }
        // Subscriptions exist for enters only, and run after the behaviours of the same target.
        if (kind != EventKind::Enter) continue;
        auto it = enter_listeners_.find(target.InstanceId());
        if (it == enter_listeners_.end()) continue;
        // A callback may subscribe to the same object, which would grow the list being walked, so
        // a copy is used; the new subscription first hears the next enter.
        auto snapshot = it->second.list;
        for (auto& s : snapshot) {
            if (s->disposed || !s->fn || !otherRef.IsAlive()) continue;
            // Copied because a callback may dispose its own subscription, which clears the stored
            // function while it is still running.
            auto fn = s->fn;
            Collider& oc = *otherRef.Get();
            Engine::Guard(target.Get(), [&] { fn(oc); });
        }
    }
}

void PhysicsWorld::UpdateTriggers() {
    // The broad phase adds a pair the moment a proxy is made or moves into another, so the pair
    // cache already holds every overlap; pairs that ended are told apart below by their bounds.
    // A second pass of the broad phase in the same step would also hand every proxy moved once a
    // step back to the set of resting ones, to be moved out and collided anew in the next step.
    SyncColliders();
    std::map<std::pair<std::uint64_t, std::uint64_t>, Overlap> now;
    btBroadphasePairArray& pairs = world_->getPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        auto* o0 = static_cast<btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
        Collider* a = AsCollider(o0);
        Collider* b = AsCollider(o1);
        // Pairs of bodies, or of a body and solid ground, share this cache and are skipped here.
        if (!a || !b || !(a->is_trigger_ || b->is_trigger_)) continue;
        if (a->attached_ == b->attached_) continue;  // both on no body, or on the same one
        if (!Physics::LayersCollide(a->Owner().Layer(), b->Owner().Layer())) continue;
        // A cheap test that spares the exact one below for pairs whose bounds no longer meet.
        if (!TestAabbAgainstAabb2(pairs[i].m_pProxy0->m_aabbMin, pairs[i].m_pProxy0->m_aabbMax,
                                  pairs[i].m_pProxy1->m_aabbMin, pairs[i].m_pProxy1->m_aabbMax))
            continue;
        ContactProbe probe;
        world_->contactPairTest(o0, o1, probe);
        if (!probe.touching) continue;
        // The smaller id goes first, so the pair gets the same key at each step whichever way
        // round the broad phase lists it. Otherwise a lasting overlap could look like an exit and
        // a new enter.
        if (a->InstanceId() > b->InstanceId()) std::swap(a, b);
        now.emplace(std::make_pair(a->InstanceId(), b->InstanceId()),
                    Overlap{Ref<Collider>(a), Ref<Collider>(b)});
    }

    struct Event {
        EventKind kind;
        Ref<Collider> a, b;
    };
    // With overlaps (1,2) and (3,4) last step and (1,2) and (5,6) now, the handlers see enter
    // (5,6), stay (5,6), stay (1,2), exit (3,4). Within a kind the order follows the ids, as the
    // maps are sorted and the sort is stable.
    std::vector<Event> events;
    for (auto& [key, o] : now)
        events.push_back({overlaps_.count(key) ? EventKind::Stay : EventKind::Enter, o.a, o.b});
    for (auto& [key, o] : overlaps_)
        if (!now.count(key)) events.push_back({EventKind::Exit, o.a, o.b});
    // Enters first, then stays (an enter also counts as this step's stay), then exits.
    std::stable_sort(events.begin(), events.end(), [](const Event& x, const Event& y) {
        auto rank = [](EventKind k) {
            return k == EventKind::Enter ? 0 : k == EventKind::Stay ? 1 : 2;
        };
        return rank(x.kind) < rank(y.kind);
    });
    std::vector<Event> stays;
    for (auto& e : events)
        if (e.kind == EventKind::Enter) stays.push_back({EventKind::Stay, e.a, e.b});
    // Stored before a handler runs: a handler can disable or destroy a collider, and Remove then
    // erases its overlaps from this map. Storing it afterwards would bring them back. The events
    // have their own references and don't depend on the map.
    overlaps_ = std::move(now);

    auto fire = [&](const Event& e) {
        Collider* a = e.a.Get();
        Collider* b = e.b.Get();
        // An earlier handler in this step may have destroyed or disabled either collider. The same
        // check follows the first delivery, so the second side isn't told about a collider that
        // has just gone.
        if (!a || !b || !a->IsLive() || !b->IsLive()) return;
        Deliver(e.kind, *a, *b);
        a = e.a.Get();
        b = e.b.Get();
        if (!a || !b || !a->IsLive() || !b->IsLive()) return;
        Deliver(e.kind, *b, *a);
    };
    // Index of the first event that isn't an enter, or the size of the list if there is none. The
    // extra stays go in at this point, after the enters and before the lasting overlaps.
    std::size_t firstStay = 0;
    while (firstStay < events.size() && events[firstStay].kind == EventKind::Enter) ++firstStay;
    for (std::size_t i = 0; i < firstStay; ++i) fire(events[i]);
    for (auto& e : stays) fire(e);
    for (std::size_t i = firstStay; i < events.size(); ++i) fire(events[i]);

    // Drop listeners of destroyed objects and disposed subscriptions.
    for (auto it = enter_listeners_.begin(); it != enter_listeners_.end();) {
        auto& l = it->second.list;
        // Dispose only marks a subscription, so the entries are removed here, once the deliveries
        // are over. An object whose last subscription goes loses its whole entry.
        l.erase(std::remove_if(l.begin(), l.end(), [](auto& s) { return s->disposed; }), l.end());
        if (l.empty() || !it->second.object.IsAlive())
            it = enter_listeners_.erase(it);
        else
            ++it;
    }
}

}  // namespace platform
