/*
 * Holds the run's gravity and layer collision matrix, fills them from code or a JSON document, and
 * answers shape queries. Ray casts and trigger subscriptions are passed on to the engine's
 * PhysicsWorld, whose step reads gravity and the matrix from here. The penetration and
 * closest-point queries bypass that world: they place the colliders at poses given by the caller
 * and take just the scale from the live transforms, so they neither need nor change its state.
 */
#include "platform/physics/physics.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <btBulletCollisionCommon.h>

#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/loop/per_run.h"
#include "platform/object/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace platform {

namespace {

struct Settings {
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    // Bit j of row i: layers i and j collide.
    std::array<std::uint32_t, 32> collides;
    // Every bit starts set, so each layer collides with all 32, itself included.
    Settings() { collides.fill(0xFFFFFFFFu); }
};

// The settings of the run: a service of its engine, so a run starts from the defaults.
Settings& Current() { return RunService<Settings>(); }

// Must run before a layer is used: the number serves both as an array index and as a shift count,
// and shifting a 32-bit value by 32 or more is undefined.
void CheckLayer(int layer) {
    if (layer < 0 || layer >= Layers::kCount)
        throw std::out_of_range("A layer must be in 0..31, got " + std::to_string(layer));
}

btVector3 Bt(glm::vec3 v) { return btVector3(v.x, v.y, v.z); }
// Bullet's constructor takes w last, while glm's four-number constructor takes it first.
btQuaternion Bt(glm::quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
glm::vec3 Glm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }

}  // namespace

// A hit without a collider gives null here instead of dereferencing it, as do the two accessors
// below.
SceneObject* RaycastHit::object() const { return collider ? &collider->Owner() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? &collider->GetTransform() : nullptr; }
Rigidbody* RaycastHit::rigidbody() const {
    return collider ? collider->AttachedRigidbody() : nullptr;
}

glm::vec3 Physics::Gravity() { return Current().gravity; }
void Physics::SetGravity(glm::vec3 g) { Current().gravity = g; }

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    CheckLayer(a);
    CheckLayer(b);
    auto& m = Current().collides;
    // Both rows are written to keep the matrix symmetric, so a reader needs to look at one row
    // only. Ignoring (8, 9) clears bit 9 of row 8 and bit 8 of row 9; with a equal to b the same
    // bit is written twice.
    if (ignore) {
        m[static_cast<std::size_t>(a)] &= ~(1u << b);
        m[static_cast<std::size_t>(b)] &= ~(1u << a);
    } else {
        m[static_cast<std::size_t>(a)] |= 1u << b;
        m[static_cast<std::size_t>(b)] |= 1u << a;
    }
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
    CheckLayer(a);
    CheckLayer(b);
    return !((Current().collides[static_cast<std::size_t>(a)] >> b) & 1u);
}

std::uint32_t Physics::GetLayerCollisionMask(int layer) {
    CheckLayer(layer);
    return Current().collides[static_cast<std::size_t>(layer)];
}

// Layer names and the fixed time step, which ApplySettings can also set, are left as they are.
void Physics::ResetSettings() { Current() = Settings(); }

void Physics::ApplySettings(const nlohmann::json& doc, const std::string& source) {
    // Always throws, so the code after a failed check can rely on the value having the right form.
    auto fail = [&](const std::string& field, const std::string& what) {
        throw std::invalid_argument(source + ": field '" + field + "': " + what);
    };
    if (!doc.is_object()) fail("(root)", "expected an object");
    // Validate everything first so that bad content changes nothing.
    Settings next = Current();
    std::vector<std::pair<int, std::string>> names;
    // Negative means the document gave no time step, and the engine's current one stays.
    double fixedStep = -1;
    if (doc.contains("gravity")) {
        const auto& g = doc["gravity"];
        if (!g.is_array() || g.size() != 3 || !g[0].is_number() || !g[1].is_number() ||
            !g[2].is_number())
            fail("gravity", "expected three numbers");
        next.gravity = glm::vec3(g[0].get<float>(), g[1].get<float>(), g[2].get<float>());
    }
    if (doc.contains("fixedTimestep")) {
        const auto& f = doc["fixedTimestep"];
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // numbers.
        if (!f.is_number() || !(f.get<double>() > 0))
            fail("fixedTimestep", "expected a positive number of seconds");
        fixedStep = f.get<double>();
    }
    if (doc.contains("layers")) {
        const auto& l = doc["layers"];
        if (!l.is_object()) fail("layers", "expected an object of layer index to name");
        for (auto& [key, value] : l.items()) {
            std::size_t used = 0;
            int index = -1;
            try {
                index = std::stoi(key, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            // stoi stops at the first character it can't use: "8x" gives index 8 with 1 of 2
            // characters used and is refused. An empty key has 0 of 0 used, but its index is still
            // -1 and fails the range test.
            if (used != key.size() || index < 0 || index >= Layers::kCount)
                fail("layers." + key, "a layer index must be a whole number in 0..31");
            if (!value.is_string()) fail("layers." + key, "expected a layer name");
            names.emplace_back(index, value.get<std::string>());
        }
    }
    // Names from this document come first, because they are not registered with Layers until the
    // whole document has passed.
    auto layerByName = [&](const std::string& name) {
        for (auto& [i, n] : names)
            if (n == name) return i;
        return Layers::NameToLayer(name);
    };
    if (doc.contains("ignoreCollisions")) {
        const auto& ic = doc["ignoreCollisions"];
        if (!ic.is_array()) fail("ignoreCollisions", "expected a list of layer-name pairs");
        for (std::size_t i = 0; i < ic.size(); ++i) {
            std::string field = "ignoreCollisions[" + std::to_string(i) + "]";
            const auto& p = ic[i];
            if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string())
                fail(field, "expected two layer names");
            int a = layerByName(p[0].get<std::string>());
            int b = layerByName(p[1].get<std::string>());
            if (a < 0) fail(field, "unknown layer '" + p[0].get<std::string>() + "'");
            if (b < 0) fail(field, "unknown layer '" + p[1].get<std::string>() + "'");
            // The copy began as the current matrix, so these pairs add to those already ignored; a
            // document can't make an ignored pair collide again.
            next.collides[static_cast<std::size_t>(a)] &= ~(1u << b);
            next.collides[static_cast<std::size_t>(b)] &= ~(1u << a);
        }
    }
    for (auto& [i, n] : names) Layers::SetName(i, n);
    Current() = next;
    if (fixedStep > 0) Time::SetFixedDeltaTime(fixedStep);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, std::uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
    PhysicsWorld* w = PhysicsWorld::Current();
    if (!w) return false;
    return w->Raycast(ray, hit, maxDistance, layerMask, triggers);
}

bool Physics::ComputePenetration(const Collider& a, glm::vec3 positionA, glm::quat rotationA,
                                 const Collider& b, glm::vec3 positionB, glm::quat rotationB,
                                 glm::vec3& direction, float& distance) {
    glm::vec3 sa = a.GetTransform().LossyScale();
    glm::vec3 sb = b.GetTransform().LossyScale();
    // Callers may pass a rotation that isn't unit length, which would otherwise scale the centre
    // offset and distort the Bullet transform.
    rotationA = glm::normalize(rotationA);
    rotationB = glm::normalize(rotationB);
    auto shapeA = a.MakeShape(sa);
    auto shapeB = b.MakeShape(sb);
    // Bullet rounds box corners by the margin; a hair-thin one keeps depths exact.
    for (auto* shape : {shapeA.get(), shapeB.get()})
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) shape->setMargin(1e-4f);
    btTransform ta(Bt(rotationA), Bt(a.CentreAt(positionA, rotationA, sa)));
    btTransform tb(Bt(rotationB), Bt(b.CentreAt(positionB, rotationB, sb)));
    btGjkEpaSolver2::sResults r;
    // The solver needs a starting direction. With coinciding centres the difference is zero and
    // gives none, so straight up is used.
    btVector3 guess = tb.getOrigin() - ta.getOrigin();
    if (guess.fuzzyZero()) guess = btVector3(0, 1, 0);
    bool hit =
        btGjkEpaSolver2::Penetration(static_cast<const btConvexShape*>(shapeA.get()), ta,
                                     static_cast<const btConvexShape*>(shapeB.get()), tb, guess, r);
    if (!hit || r.status != btGjkEpaSolver2::sResults::Penetrating) return false;
    // witnesses[0] is A's deepest point inside B, witnesses[1] the matching point on B's
    // surface: moving A by their difference separates the two.
    glm::vec3 move = Glm(r.witnesses[1]) - Glm(r.witnesses[0]);
    float depth = glm::length(move);
    // A mere touch has no usable direction, and dividing by its depth would give huge or NaN
    // components. The outputs stay untouched on this path.
    if (!(depth > 1e-6f)) return false;
    direction = move / depth;
    distance = depth;
    return true;
}

glm::vec3 Physics::ClosestPoint(glm::vec3 point, const Collider& collider, glm::vec3 position,
                                glm::quat rotation) {
    glm::vec3 s = collider.GetTransform().LossyScale();
    rotation = glm::normalize(rotation);
    // The signed scale places the centre, so a mirrored object keeps its offset on the mirrored
    // side, while the shape itself is measured with the absolute scale.
    return collider.ShapeClosestPoint(point, collider.CentreAt(position, rotation, s), rotation,
                                      glm::abs(s));
}

TriggerSubscription Physics::SubscribeTriggerEnter(SceneObject& object,
                                                   std::function<void(Collider&)> fn) {
    Engine* e = Engine::Current();
    // Raycast treats a missing engine as a miss, but a subscription would silently never fire, so
    // this is an error.
    if (!e)
        throw std::logic_error("Trigger events need a running engine ('" + object.Name() + "')");
    return e->GetService<PhysicsWorld>().SubscribeTriggerEnter(object, std::move(fn));
}

}  // namespace platform
