/*
 * Simulates a soft box as corner masses in world space and fits the object's transform to them.
 * OnWake records the rest lengths, rest volume and start pose that later steps measure against.
 * Each OnFixedStep resets the accelerations to gravity, adds spring and pressure terms, and hands
 * the sum to Solve, which moves the masses and then writes the transform. Pressure reads the scale
 * that Solve wrote one step earlier, so the two depend on that order. The trigger callbacks work
 * between steps on the same arrays: they push corners out of colliders, start the jump timer, or
 * respawn the body.
 */
#include "game/soft_body.h"

#include <cmath>
#include <limits>

#include "platform/content/fields.h"
#include "platform/log/log.h"
#include "platform/loop/time.h"
#include "platform/object/scene_object.h"
#include "platform/physics/physics.h"
#include "platform/random/random.h"
#include "platform/text/format.h"

using Vantor::Quillet::Scripts::Components::SoftBody;

// The rest lengths, start pose and jump timer are not listed, because OnWake and the trigger
// callbacks compute them at run time.
PLATFORM_FIELDS(SoftBody, f) {
    f.Field("PressureMultiplier", &SoftBody::PressureMultiplier);
    f.Field("SpringStiffness", &SoftBody::SpringStiffness);
    f.Field("SpringDamping", &SoftBody::SpringDamping);
    f.Field("BounceCoefficient", &SoftBody::BounceCoefficient);
    f.Field("SlideCoefficient", &SoftBody::SlideCoefficient);
    f.Field("JumpSpeed", &SoftBody::JumpSpeed);
    f.Field("JumpWaitMin", &SoftBody::JumpWaitMin);
    f.Field("JumpWaitMax", &SoftBody::JumpWaitMax);
}

namespace Vantor::Quillet::Scripts::Components {

// Shared by all bodies. INVALID_LAYER means not looked up yet, and OnWake fills it in.
int SoftBody::PlayAreaTriggerLayer = SoftBody::INVALID_LAYER;

namespace {
const glm::vec3 kUp(0.0f, 1.0f, 0.0f);

// Used to drop a single bad force. Infinity passes this test and is left for the stricter Finite
// check in Solve.
bool HasNaN(glm::vec3 v) { return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z); }
bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

// The order of the corners matters: 0 to 3 are the top, 4 to 7 the bottom, and corner i + 4 lies
// directly below corner i. The index tables below rely on it.
const std::array<glm::vec3, SoftBody::kMasses>& SoftBody::Corners() {
    static const std::array<glm::vec3, kMasses> c = {{{+0.5f, +0.5f, +0.5f},
                                                      {+0.5f, +0.5f, -0.5f},
                                                      {-0.5f, +0.5f, -0.5f},
                                                      {-0.5f, +0.5f, +0.5f},
                                                      {+0.5f, -0.5f, +0.5f},
                                                      {+0.5f, -0.5f, -0.5f},
                                                      {-0.5f, -0.5f, -0.5f},
                                                      {-0.5f, -0.5f, +0.5f}}};
    return c;
}

// Each face lists its corners around the rim, so neighbours in the list share an edge. The winding
// makes the cross product in AccumulatePressure point outward: for face 0, corners 3, 2, 1 give
// (0,0,1) x (1,0,0) = (0,1,0), which is up. Reversing a row would turn that face's pressure
// inward.
const std::array<std::array<int, 4>, SoftBody::kFaces>& SoftBody::FacePointMassIndexes() {
    static const std::array<std::array<int, 4>, kFaces> f = {
        {{3, 2, 1, 0}, {1, 5, 4, 0}, {2, 6, 5, 1}, {3, 7, 6, 2}, {0, 4, 7, 3}, {4, 5, 6, 7}}};
    return f;
}

const std::array<std::array<int, 2>, SoftBody::kDiagonals>&
SoftBody::DiagonalSpringPointMassIndexes() {
    // The first four pairs run through the middle of the box to the opposite corner. The other
    // twelve are the two diagonals of each face, in face order, and resist shearing.
    static const std::array<std::array<int, 2>, kDiagonals> d = {{{0, 6},
                                                                  {1, 7},
                                                                  {2, 4},
                                                                  {3, 5},
                                                                  {3, 1},
                                                                  {2, 0},
                                                                  {0, 5},
                                                                  {4, 1},
                                                                  {1, 6},
                                                                  {5, 2},
                                                                  {2, 7},
                                                                  {6, 3},
                                                                  {3, 4},
                                                                  {7, 0},
                                                                  {4, 6},
                                                                  {5, 7}}};
    return d;
}

// Springs 0 to 23 are face edges, four per face, and 24 to 39 are the diagonals. Spring 7 is face
// 1, edge 3, and the modulo closes the rim: corners 0 and 1. Spring 24 is the first diagonal,
// corners 0 and 6. The index must lie in 0 to kSprings - 1, as nothing checks it here.
std::array<int, 2> SoftBody::SpringMasses(int spring) {
    if (spring < 4 * kFaces) {
        const auto& face = FacePointMassIndexes()[static_cast<std::size_t>(spring / 4)];
        int k = spring % 4;
        return {face[static_cast<std::size_t>(k)], face[static_cast<std::size_t>((k + 1) % 4)]};
    }
    return DiagonalSpringPointMassIndexes()[static_cast<std::size_t>(spring - 4 * kFaces)];
}

// Positive values pull the first mass towards the second. A spring of rest length 1 stretched to
// 1.1 at stiffness 50, with both ends at rest, gives 5 towards pb. Damping acts only on the speed
// along the spring, so turning the body as a whole is not slowed.
glm::vec3 SoftBody::SpringForce(glm::vec3 pa, glm::vec3 pb, glm::vec3 va, glm::vec3 vb,
                                float restLength, float stiffness, float damping) {
    glm::vec3 d = pb - pa;
    float len = glm::length(d);
    // Coincident masses have no direction, and dividing by zero would give NaN. World up stands
    // in, so a collapsed spring still pushes its ends apart.
    glm::vec3 u = len == 0.0f ? kUp : d / len;
    return u * (glm::dot(vb - va, u) * damping + (len - restLength) * stiffness);
}

// Splits the velocity into a part along the direction, which must have unit length, and a part
// across it. A mass already moving outward keeps its outward speed; one moving inward has it
// reversed and scaled by bounce. With direction (0,1,0), slide 0.99 and bounce 0.05, (2,-4,0)
// becomes (1.98,0.2,0).
glm::vec3 SoftBody::ContactVelocity(glm::vec3 velocity, glm::vec3 direction, float slide,
                                    float bounce) {
    float s = glm::dot(velocity, direction);
    glm::vec3 n = direction * s;
    glm::vec3 t = velocity - n;
    return s >= 0.0f ? t * slide + n : t * slide - n * bounce;
}

// Derives the corners from the current transform, so the transform must be set before this is
// called.
void SoftBody::PlaceMasses() {
    const platform::Transform& t = GetTransform();
    for (int i = 0; i < kMasses; ++i)
        PointMassPositions[static_cast<std::size_t>(i)] =
            t.TransformPoint(Corners()[static_cast<std::size_t>(i)]);
}

void SoftBody::OnWake() {
    TriggerCollider = platform::Ref<platform::BoxCollider>(GetComponent<platform::BoxCollider>());
    PointMassAccelerations.fill(glm::vec3(0.0f));
    PointMassVelocities.fill(glm::vec3(0.0f));
    PlaceMasses();
    // Rest lengths come from the placed corners, so the body is free of spring tension in the pose
    // it woke in.
    for (int s = 0; s < kSprings; ++s) {
        auto m = SpringMasses(s);
        SpringRestLengths[static_cast<std::size_t>(s)] =
            glm::distance(PointMassPositions[static_cast<std::size_t>(m[0])],
                          PointMassPositions[static_cast<std::size_t>(m[1])]);
    }
    FaceNormals.fill(glm::vec3(0.0f));
    FaceAreas.fill(0.0f);
    glm::vec3 scale = GetTransform().LocalScale();
    HullRestVolume = scale.x * scale.y * scale.z;
    TransformStartPosition = GetTransform().Position();
    TransformStartScale = scale;
    // One lookup serves all bodies. While the value is still INVALID_LAYER, the next body to wake
    // looks again.
    if (PlayAreaTriggerLayer == INVALID_LAYER)
        PlayAreaTriggerLayer = platform::Layers::NameToLayer("Play Area");
    // The pressure divides by the rest volume: a flat or inverted box cannot be simulated.
    if (!(HullRestVolume > 0.0f) || !std::isfinite(HullRestVolume)) {
        // The negated comparison also catches a NaN volume, which a plain test for zero or less
        // would let through.
        platform::Log::Warning(Describe() + " has no positive rest volume; soft body disabled",
                               this);
        SetEnabled(false);
    }
}

void SoftBody::AccumulateSprings() {
    for (int s = 0; s < kSprings; ++s) {
        auto m = SpringMasses(s);
        auto a = static_cast<std::size_t>(m[0]), b = static_cast<std::size_t>(m[1]);
        glm::vec3 f =
            SpringForce(PointMassPositions[a], PointMassPositions[b], PointMassVelocities[a],
                        PointMassVelocities[b], SpringRestLengths[static_cast<std::size_t>(s)],
                        SpringStiffness, SpringDamping);
        // A NaN added here would stay in both masses' sums, so the spring is left out for this
        // step.
        if (HasNaN(f)) continue;
        // Masses are unit, so a force adds directly as acceleration. Equal and opposite shares
        // keep the springs from moving the body as a whole.
        PointMassAccelerations[a] += f;
        PointMassAccelerations[b] -= f;
    }
}

void SoftBody::AccumulatePressure() {
    glm::vec3 scale = GetTransform().LocalScale();
    float volume = scale.x * scale.y * scale.z;
    // Zero at the rest volume, 0.5 at half of it, and negative above it, where the faces are drawn
    // inward. The volume is that of the bounding box held in the scale, not of the deformed hull.
    float r = 1.0f - volume / HullRestVolume;
    float sum = 0.0f;
    for (int f = 0; f < kFaces; ++f) {
        const auto& q = FacePointMassIndexes()[static_cast<std::size_t>(f)];
        glm::vec3 p0 = PointMassPositions[static_cast<std::size_t>(q[0])];
        glm::vec3 p1 = PointMassPositions[static_cast<std::size_t>(q[1])];
        glm::vec3 p2 = PointMassPositions[static_cast<std::size_t>(q[2])];
        glm::vec3 c = glm::cross(p0 - p1, p2 - p1);
        float area = glm::length(c);
        glm::vec3 normal;
        // An overflowed cross product cannot be normalised, so the face falls back to world up and
        // the start pose's horizontal area.
        if (std::isinf(area)) {
            normal = kUp;
            area = TransformStartScale.x * TransformStartScale.z;
        } else {
            // A face without area keeps its zero vector as normal and so adds no force, instead of
            // dividing by zero.
            normal = area > 0.0f ? c / area : c;
        }
        FaceNormals[static_cast<std::size_t>(f)] = normal;
        FaceAreas[static_cast<std::size_t>(f)] = area;
        sum += area;
    }
    for (int f = 0; f < kFaces; ++f) {
        // Smaller faces are pushed harder. On a cube each face holds a sixth of the sum, so g is
        // 5/6; at half volume and multiplier 50, h is 0.5 * 0.694 * 50, about 17.4. If all areas
        // are zero, 0/0 gives NaN and the check below skips the force.
        float g = 1.0f - FaceAreas[static_cast<std::size_t>(f)] / sum;
        float h = r * g * g * PressureMultiplier;
        glm::vec3 force = FaceNormals[static_cast<std::size_t>(f)] * h;
        if (HasNaN(force)) continue;
        for (int k : FacePointMassIndexes()[static_cast<std::size_t>(f)])
            PointMassAccelerations[static_cast<std::size_t>(k)] += force;
    }
}

void SoftBody::Solve(float dt, glm::vec3 kick) {
    for (int i = 0; i < kMasses; ++i) {
        auto k = static_cast<std::size_t>(i);
        // The kick is a change of speed and is not scaled by dt. Velocity is updated before
        // position, so the position step uses the new velocity; this order keeps stiff springs
        // steadier than the reverse.
        PointMassVelocities[k] += kick + PointMassAccelerations[k] * dt;
        PointMassPositions[k] += PointMassVelocities[k] * dt;
    }
    glm::vec3 lo = PointMassPositions[0], hi = PointMassPositions[0];
    for (int i = 1; i < kMasses; ++i) {
        lo = glm::min(lo, PointMassPositions[static_cast<std::size_t>(i)]);
        hi = glm::max(hi, PointMassPositions[static_cast<std::size_t>(i)]);
    }
    glm::vec3 centre = (lo + hi) * 0.5f, size = hi - lo;
    // Any non-finite value, not only NaN: an overflowed body never comes back on its own.
    bool finite = Finite(centre) && Finite(size);
    // Comparisons with NaN are false, so a NaN corner can slip through the min and max above.
    // Checking the velocities too catches one that came from integration.
    for (const auto& v : PointMassVelocities) finite = finite && Finite(v);
    if (finite) {
        GetTransform().SetPosition(centre);
        GetTransform().SetLocalScale(size);
        return;
    }
    platform::Log::Warning(
        Describe() + " simulation destabilized, NaN detected, and will be respawned", this);
    Respawn();
}

void SoftBody::OnFixedStep() {
    // Filling with gravity also discards the previous step's sums, so this must come before the
    // two accumulating calls.
    PointMassAccelerations.fill(platform::Physics::Gravity());
    AccumulateSprings();
    AccumulatePressure();
    float now = static_cast<float>(platform::Time::FixedTime());
    glm::vec3 kick(0.0f);
    // LandedTime above zero means a jump is pending. Clearing it gives one kick per landing:
    // landed at 10 with a wait of 3.5, the kick comes on the first step at 13.5 or later.
    if (LandedTime > 0.0f && JumpWait <= now - LandedTime) {
        LandedTime = 0.0f;
        kick = kUp * JumpSpeed;
    }
    Solve(static_cast<float>(platform::Time::FixedDeltaTime()), kick);
}

void SoftBody::OnTriggerEnter(platform::Collider& other) {
    if (other.Owner().Layer() == PlayAreaTriggerLayer) return;
    // Only a collider whose origin lies below the body's counts as a landing. A further one during
    // the wait restarts the timer with a new random wait.
    if (other.GetTransform().Position().y < GetTransform().Position().y) {
        LandedTime = static_cast<float>(platform::Time::TimeSinceStart());
        JumpWait = platform::Random::Range(JumpWaitMin, JumpWaitMax);
    }
}

void SoftBody::OnTriggerStay(platform::Collider& other) {
    if (other.Owner().Layer() == PlayAreaTriggerLayer) return;
    platform::BoxCollider* box = TriggerCollider.Get();
    if (!box) return;
    const platform::Transform& mine = GetTransform();
    const platform::Transform& theirs = other.GetTransform();
    glm::vec3 direction(0.0f);
    float distance = 0.0f;
    if (!platform::Physics::ComputePenetration(*box, mine.Position(), mine.Rotation(), other,
                                               theirs.Position(), theirs.Rotation(), direction,
                                               distance))
        return;
    platform::Bounds bounds = other.GetBounds();
    for (int i = 0; i < kMasses; ++i) {
        auto k = static_cast<std::size_t>(i);
        // Only corners inside the other collider's bounds are moved; the rest of the body follows
        // through the springs.
        if (!bounds.Contains(PointMassPositions[k])) continue;
        // The probe goes one unit beyond the separation distance, so that ClosestPoint brings the
        // corner back to the surface from outside.
        PointMassPositions[k] =
            other.ClosestPoint(PointMassPositions[k] + direction * (distance + 1.0f));
        PointMassVelocities[k] =
            ContactVelocity(PointMassVelocities[k], direction, SlideCoefficient, BounceCoefficient);
    }
}

void SoftBody::OnTriggerExit(platform::Collider& other) {
    // The reverse of the layer test in the other two callbacks: here only the play area counts.
    if (other.Owner().Layer() != PlayAreaTriggerLayer) return;
    platform::Log::Warning(Describe() + " left the play area, and will be respawned", this);
    Respawn();
}

// Puts the transform back first, since PlaceMasses reads it, then stops the masses. Rest lengths
// and rest volume stay as OnWake measured them.
void SoftBody::Respawn() {
    GetTransform().SetPosition(TransformStartPosition);
    GetTransform().SetLocalScale(TransformStartScale);
    PlaceMasses();
    PointMassVelocities.fill(glm::vec3(0.0f));
}

std::string SoftBody::Describe() const {
    const platform::SceneObject* parent = Owner().Parent();
    return (parent ? parent->Name() : std::string("(no parent)")) + ">" + Owner().Name();
}

}  // namespace Vantor::Quillet::Scripts::Components
