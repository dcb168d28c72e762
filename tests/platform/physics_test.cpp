/*
 * Exercises ray casts, trigger events, rigid bodies, layer masks, settings documents and shape
 * queries against a world stepped at 0.02 s. Most tests place simple shapes so that the answer
 * follows from half sizes and radii, then change one thing and ask again. Casts must see such a
 * change at once, while trigger events and body lookups need a step. TriggerProbe writes its
 * events to the fixture's log as "self what other". Layer names, the layer matrix and the physics
 * settings are static, so the fixture resets them before and after each test.
 */
#include "platform/physics/physics.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/testing/harness.h"

using namespace platform;
using platform::testing::Harness;

namespace {

// Set for the lifetime of the fixture only; with null, the probes' events are dropped.
std::vector<std::string>* g_trigger_log = nullptr;

class TriggerProbe : public Behaviour {
    PLATFORM_TYPE(TriggerProbe, Behaviour, "Tests.TriggerProbe")
public:
    void OnTriggerEnter(Collider& c) override { Record("enter", c); }
    void OnTriggerStay(Collider& c) override { Record("stay", c); }
    void OnTriggerExit(Collider& c) override { Record("exit", c); }

private:
    // The first name is the object the probe sits on and the second the collider's object, so one
    // contact gives mirrored entries when both sides carry a probe.
    void Record(const char* what, Collider& c) {
        if (g_trigger_log)
            g_trigger_log->push_back(ObjectName() + " " + what + " " + c.ObjectName());
    }
};

struct PhysicsTest : ::testing::Test {
    Harness h{0.02};
    std::vector<std::string> log;
    int sphereLayer = 8, deathSphereLayer = 9, enemyLayer = 10, deathEnemyLayer = 11;

    PhysicsTest() {
        Layers::ResetToDefaults();
        Physics::ResetSettings();
        Layers::SetName(sphereLayer, "Sphere");
        Layers::SetName(deathSphereLayer, "DeathSphere");
        Layers::SetName(enemyLayer, "Enemy");
        Layers::SetName(deathEnemyLayer, "DeathEnemy");
        g_trigger_log = &log;
    }
    // Clears the pointer before anything else. Members are destroyed in reverse order, so log goes
    // before the harness, and a trigger event fired during its teardown would otherwise reach a
    // dead vector.
    ~PhysicsTest() override {
        g_trigger_log = nullptr;
        Layers::ResetToDefaults();
        Physics::ResetSettings();
    }

    // The default layer is the number held by sphereLayer; tests that cast with that mask rely on
    // the two being equal.
    SceneObject& Sphere(const std::string& name, glm::vec3 at, float radius = 0.5f, int layer = 8) {
        auto& o = h.Make(name);
        o.SetLayer(layer);
        o.GetTransform().SetPosition(at);
        o.AddComponent<SphereCollider>()->SetRadius(radius);
        return o;
    }
    // Sets no layer, so boxes stay on the one new objects get. The tests that mask a pair against
    // layer 0 count on that.
    SceneObject& Box(const std::string& name, glm::vec3 at, glm::vec3 size, bool trigger = false) {
        auto& o = h.Make(name);
        o.GetTransform().SetPosition(at);
        auto* b = o.AddComponent<BoxCollider>();
        b->SetSize(size);
        b->SetIsTrigger(trigger);
        return o;
    }
    int Count(const std::string& entry) const {
        return static_cast<int>(std::count(log.begin(), log.end(), entry));
    }
};

}  // namespace

TEST_F(PhysicsTest, RayHitsNearestSphereAndSeesLayerChangeAtOnce) {
    auto& near = Sphere("near", {0, 0, 5});
    auto& far = Sphere("far", {0, 0, 8});
    const Ray ray({0, 0, 0}, {0, 0, 1});
    const std::uint32_t mask = 1u << sphereLayer;

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(ray, hit, 20.0f, mask));
    EXPECT_EQ(hit.object(), &near);
    // Distance is measured to the surface: centre 5 minus radius 0.5. The normal points back
    // towards the ray's origin, hence -1 along z.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);

    // The second cast of the same touch, with no frame in between, passes the moved sphere.
    near.SetLayer(deathSphereLayer);
    ASSERT_TRUE(Physics::Raycast(ray, hit, 20.0f, mask));
    EXPECT_EQ(hit.object(), &far);
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
}

TEST_F(PhysicsTest, RayReachAndWhatItIgnores) {
    auto& s = Sphere("s", {0, 0, 5});
    const Ray ray({0, 0, 0}, {0, 0, 2});  // direction need not be unit
    const std::uint32_t mask = 1u << sphereLayer;
    RaycastHit hit;
    // The surface lies at 4.5, so a reach of 4.4 falls short and 4.6 touches it. Both are in world
    // units, although the direction has length 2.
    EXPECT_FALSE(Physics::Raycast(ray, hit, 4.4f, mask));
    ASSERT_TRUE(Physics::Raycast(ray, hit, 4.6f, mask));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast(ray, hit, 20.0f, 1u << enemyLayer));

    auto* col = s.GetComponent<SphereCollider>();
    col->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast(ray, hit, 20.0f, mask));
    // Undone before the next condition is set, so that each miss has a single cause.
    col->SetEnabled(true);
    s.SetActive(false);
    EXPECT_FALSE(Physics::Raycast(ray, hit, 20.0f, mask));
    s.SetActive(true);
    col->SetIsTrigger(true);
    EXPECT_FALSE(Physics::Raycast(ray, hit, 20.0f, mask, QueryTriggerInteraction::Ignore));
    EXPECT_TRUE(Physics::Raycast(ray, hit, 20.0f, mask, QueryTriggerInteraction::Collide));

    // Moving and scaling the object are seen by the next cast; the radius scales with the
    // largest world-scale component.
    s.GetTransform().SetPosition({0, 0, 10});
    s.GetTransform().SetLocalScale({1, 4, 1});
    ASSERT_TRUE(Physics::Raycast(ray, hit, 20.0f, mask));
    // The largest scale, 4, turns the radius of 0.5 into 2, and 10 - 2 = 8, although the sphere is
    // stretched along y and the ray runs along z.
    EXPECT_NEAR(hit.distance, 8.0f, 1e-3f);

    Object::Destroy(&s);
    // Destruction is deferred to the end of a frame, so a step must pass before the cast can be
    // expected to miss.
    h.Step();
    EXPECT_FALSE(Physics::Raycast(ray, hit, 20.0f, mask));
}

// Casts see only what moved, however it moved: an ancestor two levels up, a new parent that had
// moved before, a parent made after the collider, a template copy placed under a moved parent.
TEST_F(PhysicsTest, CastsFollowMovesThroughAncestorsAndNewParents) {
    const Ray ray({0, 0, 0}, {0, 0, 1});
    const std::uint32_t mask = 1u << sphereLayer;
    RaycastHit hit;
    auto& top = h.Make("top");
    auto& mid = h.Make("mid");
    mid.SetParent(&top);
    auto& s = Sphere("s", {0, 0, 5});
    s.SetParent(&mid);
    auto& other = Sphere("other", {3, 0, 5});  // moves nowhere; the casts must still see it
    ASSERT_TRUE(Physics::Raycast(ray, hit, 20.0f, mask));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);

    // Moves the grandparent only. The sphere goes from z 5 to 7 without its own transform being
    // touched.
    top.GetTransform().SetPosition({0, 0, 2});
    ASSERT_TRUE(Physics::Raycast(ray, hit, 20.0f, mask));
    EXPECT_NEAR(hit.distance, 6.5f, 1e-3f);

    auto& mover = h.Make("mover");  // never watched until the sphere joins it
    mover.GetTransform().SetPosition({0, 0, 4});
    // Keeps the local z of 5, so the sphere lands at 4 + 5 = 9 and its surface at 8.5. Moving the
    // parent to 1 afterwards gives 5.5.
    s.SetParent(&mover, false);
    ASSERT_TRUE(Physics::Raycast(ray, hit, 20.0f, mask));
    EXPECT_NEAR(hit.distance, 8.5f, 1e-3f);
    mover.GetTransform().SetPosition({0, 0, 1});
    ASSERT_TRUE(Physics::Raycast(ray, hit, 20.0f, mask));
    EXPECT_NEAR(hit.distance, 5.5f, 1e-3f);

    auto tmpl = SceneObject::CreateTemplate("t");
    tmpl->AddComponent<SphereCollider>();
    tmpl->SetLayer(sphereLayer);
    Object::Destroy(&s);
    h.Step();
    // Placed at world z 3 under a parent at z 1, so its local z is 2. When the parent moves to 2
    // the copy follows to 4, and its surface to 3.5.
    SceneObject::Instantiate(*tmpl, &mover.GetTransform(), {0, 0, 3}, glm::quat(1, 0, 0, 0));
    ASSERT_TRUE(Physics::Raycast(ray, hit, 20.0f, mask));
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
    mover.GetTransform().SetPosition({0, 0, 2});
    ASSERT_TRUE(Physics::Raycast(ray, hit, 20.0f, mask));
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);

    // Brought onto the ray for the first time, in front of the copy. It has stood still through
    // all casts so far and must not have been lost on the way.
    other.GetTransform().SetPosition({0, 0, 1.5f});
    ASSERT_TRUE(Physics::Raycast(ray, hit, 20.0f, mask));
    EXPECT_EQ(hit.object(), &other);
}

// A collider's body is found again when the hierarchy or the bodies change, not every step.
TEST_F(PhysicsTest, CollidersFollowTheirBodiesAcrossReparentingAndBodiesLeaving) {
    auto& outer = h.Make("outer");
    auto* outerBody = outer.AddComponent<Rigidbody>();
    outerBody->SetIsKinematic(true);
    auto& inner = h.Make("inner");
    inner.SetParent(&outer);
    auto* innerBody = inner.AddComponent<Rigidbody>();
    innerBody->SetIsKinematic(true);
    auto& s = Sphere("s", {0, 0, 5});
    auto* col = s.GetComponent<SphereCollider>();
    h.Step();
    EXPECT_EQ(col->AttachedRigidbody(), nullptr);
    s.SetParent(&inner);
    h.Step();
    EXPECT_EQ(col->AttachedRigidbody(), innerBody);
    // Destroys the body component, not its object. The sphere's parent chain stays the same, so
    // the search has to pass inner and end at outer's body.
    Object::Destroy(innerBody);
    h.Step();
    // The first step still begins with the body present and removes it at its end; the second one
    // attaches the collider anew.
    h.Step();
    EXPECT_EQ(col->AttachedRigidbody(), outerBody);
    s.SetParent(nullptr);
    h.Step();
    EXPECT_EQ(col->AttachedRigidbody(), nullptr);
}

TEST_F(PhysicsTest, KinematicBodyWalkedIntoTriggerEntersOnceStaysAndExits) {
    // Has no body of its own. The one on the enemy is enough for both sides to get events.
    auto& player = Box("player", {0, 0, 0}, {1, 2, 1}, true);
    player.AddComponent<TriggerProbe>();
    auto& enemy = h.Make("enemy");
    enemy.SetLayer(enemyLayer);
    enemy.GetTransform().SetPosition({4, 0, 0});
    enemy.AddComponent<Rigidbody>()->SetIsKinematic(true);
    enemy.AddComponent<CapsuleCollider>()->SetRadius(0.3f);
    enemy.AddComponent<TriggerProbe>();
    std::vector<std::string> streamed;
    // A second way to hear of the same event, bound to the player object and not to a behaviour.
    // It must report the single enter once.
    auto sub = Physics::SubscribeTriggerEnter(
        player, [&](Collider& c) { streamed.push_back(c.ObjectName()); });

    // Walk through the trigger and out the other side, one step per frame.
    for (int i = 0; i < 80; ++i) {
        enemy.GetTransform().Translate({-0.1f, 0, 0});
        h.Step();
    }
    EXPECT_EQ(Count("player enter enemy"), 1);
    EXPECT_EQ(Count("enemy enter player"), 1);
    EXPECT_EQ(Count("player exit enemy"), 1);
    EXPECT_EQ(Count("enemy exit player"), 1);
    // Overlap while |x| < 0.8 (half widths 0.5 + 0.3): 16 frames of 0.1, one step each.
    EXPECT_NEAR(Count("player stay enemy"), 16, 1);
    EXPECT_EQ(streamed, std::vector<std::string>{"enemy"});

    // Back in again: a second enter; a disposed subscription hears nothing.
    sub.Dispose();
    // A repeated Dispose must do nothing.
    sub.Dispose();
    enemy.GetTransform().SetPosition({0, 0, 0});
    h.Step();
    EXPECT_EQ(Count("player enter enemy"), 2);
    EXPECT_EQ(streamed.size(), 1u);
}

TEST_F(PhysicsTest, MaskedLayerPairNeverTriggers) {
    // Set before either object exists, so the pair is masked from the first step on. The player's
    // box stays on layer 0.
    Physics::IgnoreLayerCollision(enemyLayer, 0);
    auto& player = Box("player", {0, 0, 0}, {1, 1, 1}, true);
    player.AddComponent<TriggerProbe>();
    auto& enemy = Box("enemy", {0, 0, 0}, {1, 1, 1});
    enemy.SetLayer(enemyLayer);
    enemy.AddComponent<Rigidbody>()->SetIsKinematic(true);
    h.Step(5);
    EXPECT_TRUE(log.empty());
    // Moving the overlapping object to a colliding layer starts the overlap on the next step.
    enemy.SetLayer(deathEnemyLayer);
    h.Step();
    EXPECT_EQ(Count("player enter enemy"), 1);
    // And masking it again ends it.
    Physics::IgnoreLayerCollision(deathEnemyLayer, 0);
    // A pair that becomes masked while touching gets a proper exit, so a listener that keeps track
    // of partners does not hold on to one.
    h.Step();
    EXPECT_EQ(Count("player exit enemy"), 1);
}

TEST_F(PhysicsTest, DisabledColliderOrBehaviourGetsNoEvents) {
    auto& trigger = Box("trigger", {0, 0, 0}, {1, 1, 1}, true);
    auto* probe = trigger.AddComponent<TriggerProbe>();
    auto& other = Box("other", {5, 0, 0}, {1, 1, 1});
    other.AddComponent<Rigidbody>()->SetIsKinematic(true);
    // Switched off before the overlap begins, so the enter of the next step has no one to hear it.
    probe->SetEnabled(false);
    other.GetTransform().SetPosition({0, 0, 0});
    h.Step();
    EXPECT_TRUE(log.empty());
    probe->SetEnabled(true);
    // Disabled in the same gap in which the probe is switched back on. The pair ends in the next
    // step, and the probe must get neither a late enter nor an exit.
    other.GetComponent<BoxCollider>()->SetEnabled(false);
    h.Step();
    EXPECT_TRUE(log.empty());
    // Without a body on either side there are no trigger events at all.
    Object::Destroy(other.GetComponent<Rigidbody>());
    // Lets the deferred removal of the body finish before the collider returns; otherwise the pair
    // could still count as having a body.
    h.Step();
    other.GetComponent<BoxCollider>()->SetEnabled(true);
    h.Step(2);
    EXPECT_TRUE(log.empty());
    // A collider of the trigger's own body is no partner either.
    other.GetComponent<BoxCollider>()->SetEnabled(false);
    trigger.AddComponent<Rigidbody>()->SetIsKinematic(true);
    // A solid collider overlapping the trigger box on the same object. Both belong to the body
    // added just before, so they must not report each other.
    trigger.AddComponent<SphereCollider>();
    h.Step(2);
    EXPECT_TRUE(log.empty());
    other.GetComponent<BoxCollider>()->SetEnabled(true);
    h.Step();
    // The other object has no body any more; the trigger's own one now meets the requirement. One
    // enter, because the sphere is not a trigger.
    EXPECT_EQ(Count("trigger enter other"), 1);
}

TEST_F(PhysicsTest, ImpulseOnBodySwitchedToDynamic) {
    auto& enemy = h.Make("enemy");
    auto* body = enemy.AddComponent<Rigidbody>();
    body->SetIsKinematic(true);
    body->SetMass(2.0f);
    // With gravity off the velocity changes through the impulse alone, which keeps the numbers
    // below exact.
    body->SetUseGravity(false);
    auto& child = h.Make("sphere");
    child.SetParent(&enemy);
    child.GetTransform().SetLocalPosition({0, 1, 0});
    child.AddComponent<SphereCollider>();
    h.Step(3);

    body->AddForce({10, 0, 0}, ForceMode::Impulse);  // kinematic: ignored
    EXPECT_EQ(body->Velocity(), glm::vec3(0.0f));
    body->SetIsKinematic(false);
    body->AddForce({4, 0, 0}, ForceMode::Impulse);
    EXPECT_NEAR(body->Velocity().x, 2.0f, 1e-5f);  // delta-v = J / m at once

    h.Step(50);  // one second of fixed steps
    // 50 steps of 0.02 s at 2 units per second cover 2 units.
    EXPECT_NEAR(enemy.GetTransform().Position().x, 2.0f, 0.05f);
    // The body drives its object; children follow.
    EXPECT_NEAR(child.GetTransform().Position().x, enemy.GetTransform().Position().x, 1e-4f);
    RaycastHit hit;
    // Aimed at x 2, y 1, where the child should be after the move, so it also shows that the
    // collider followed the body.
    ASSERT_TRUE(Physics::Raycast(Ray({2, 1, -5}, {0, 0, 1}), hit, 10.0f));
    EXPECT_EQ(hit.object(), &child);
    // The hit names the child as the object but the parent's body as the rigid body, because the
    // collider belongs to the nearest body above it.
    EXPECT_EQ(hit.rigidbody(), body);
}

TEST_F(PhysicsTest, DynamicBodyFallsOntoStaticGroundAndRests) {
    Box("ground", {0, -0.5f, 0}, {20, 1, 20});
    auto& crate = Box("crate", {0, 3, 0}, {1, 1, 1});
    auto* body = crate.AddComponent<Rigidbody>();
    h.Step(150);
    // The ground's top is at -0.5 + 0.5 = 0 and the crate's half height is 0.5. 150 steps are
    // three seconds, time to fall and settle.
    EXPECT_NEAR(crate.GetTransform().Position().y, 0.5f, 0.05f);
    EXPECT_NEAR(body->Velocity().y, 0.0f, 0.05f);

    // A layer pair masked off lets it fall through.
    crate.SetLayer(enemyLayer);
    // The crate is already at rest on the ground, so the mask has to release a contact that
    // exists, not just prevent a new one.
    Physics::IgnoreLayerCollision(enemyLayer, 0);
    h.Step(50);
    EXPECT_LT(crate.GetTransform().Position().y, -1.0f);
}

TEST_F(PhysicsTest, LayerMatrixIsSymmetricAndPerPair) {
    EXPECT_TRUE(Physics::LayersCollide(3, 7));
    // Given as (7, 3) and read back both ways round, so that one stored direction alone would
    // fail.
    Physics::IgnoreLayerCollision(7, 3);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(3, 7));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(7, 3));
    // Bit 7 is the only one cleared in the mask of layer 3; layer 5, checked next, keeps all 32
    // bits.
    EXPECT_EQ(Physics::GetLayerCollisionMask(3), ~(1u << 7));
    EXPECT_EQ(Physics::GetLayerCollisionMask(5), 0xFFFFFFFFu);
    Physics::IgnoreLayerCollision(3, 7, false);
    EXPECT_TRUE(Physics::LayersCollide(7, 3));
    // Indices run from 0 to 31, so 32 and -1 are the nearest values outside at either end.
    EXPECT_THROW(Physics::IgnoreLayerCollision(32, 0), std::out_of_range);
    EXPECT_THROW(Physics::GetLayerCollisionMask(-1), std::out_of_range);
}

TEST_F(PhysicsTest, SettingsDocumentAppliesOrNamesTheBadField) {
    // "Play Area" is both named and used in this document, so names have to be in place before the
    // pairs are resolved. "Sphere" comes from the fixture.
    Physics::ApplySettings(nlohmann::json::parse(R"({
        "gravity": [0, -20, 0],
        "layers": {"12": "Play Area"},
        "ignoreCollisions": [["Play Area", "Sphere"], ["Default", "Default"]]
    })"),
                           "settings/physics.json");
    EXPECT_EQ(Physics::Gravity(), glm::vec3(0, -20, 0));
    EXPECT_EQ(Layers::NameToLayer("Play Area"), 12);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(sphereLayer, 12));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(0, 0));

    struct Case {
        const char* doc;
        const char* message;
    } cases[] = {
        {R"({"gravity": [0, 1]})", "p.json: field 'gravity': expected three numbers"},
        {R"({"layers": {"40": "X"}})",
         "p.json: field 'layers.40': a layer index must be a whole number in 0..31"},
        {R"({"layers": {"3": 5}})", "p.json: field 'layers.3': expected a layer name"},
        {R"({"ignoreCollisions": [["Sphere", "Nope"]]})",
         "p.json: field 'ignoreCollisions[0]': unknown layer 'Nope'"},
        {R"({"fixedTimestep": 0})",
         "p.json: field 'fixedTimestep': expected a positive number of seconds"},
    };
    for (auto& c : cases) {
        try {
            Physics::ApplySettings(nlohmann::json::parse(c.doc), "p.json");
            // Reached only when a bad document is accepted without an exception; it then fails the
            // test and prints the document.
            ADD_FAILURE() << c.doc;
        } catch (const std::invalid_argument& e) {
            // Compares the whole message, including document name and field path, so rewording an
            // error means changing this table as well.
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // Nothing of a rejected document is applied.
    EXPECT_THROW(Physics::ApplySettings(
                     nlohmann::json::parse(R"({"gravity": [1, 2, 3], "layers": {"x": "Y"}})"), "p"),
                 std::invalid_argument);
    // The gravity in that document is well formed, but the layer key "x" is not, so the value from
    // the first document must still stand.
    EXPECT_EQ(Physics::Gravity(), glm::vec3(0, -20, 0));
}

TEST_F(PhysicsTest, PenetrationBetweenCollidersAtGivenPoses) {
    auto& a = Box("a", {100, 0, 0}, {1, 1, 1});  // own transform does not matter, scale does
    auto& b = Box("b", {-100, 0, 0}, {2, 2, 2});
    auto& s = Sphere("s", {50, 50, 50}, 0.5f, 0);
    const glm::quat id(1, 0, 0, 0);
    const auto& ca = *a.GetComponent<Collider>();
    const auto& cb = *b.GetComponent<Collider>();
    const auto& cs = *s.GetComponent<Collider>();
    glm::vec3 dir;
    float dist = 0;

    // Half sizes 0.5 and 1 touch at a distance of 1.5, so at 1.3 they overlap by 0.2. The
    // direction is the way the first collider must move to get free, here +x.
    ASSERT_TRUE(Physics::ComputePenetration(ca, {1.3f, 0, 0}, id, cb, {0, 0, 0}, id, dir, dist));
    EXPECT_NEAR(dist, 0.2f, 1e-3f);
    EXPECT_NEAR(dir.x, 1.0f, 1e-3f);
    ASSERT_TRUE(Physics::ComputePenetration(ca, {0, -1.4f, 0}, id, cb, {0, 0, 0}, id, dir, dist));
    EXPECT_NEAR(dist, 0.1f, 1e-3f);
    EXPECT_NEAR(dir.y, -1.0f, 1e-3f);
    EXPECT_FALSE(Physics::ComputePenetration(ca, {1.6f, 0, 0}, id, cb, {0, 0, 0}, id, dir, dist));

    // Box against sphere, both ways.
    ASSERT_TRUE(Physics::ComputePenetration(cs, {0, 1.3f, 0}, id, cb, {0, 0, 0}, id, dir, dist));
    EXPECT_NEAR(dist, 0.2f, 1e-3f);
    EXPECT_NEAR(dir.y, 1.0f, 1e-3f);
    // The box comes first this time and the sphere lies at +z, so the way out for the box is -z.
    ASSERT_TRUE(Physics::ComputePenetration(cb, {0, 0, 0}, id, cs, {0, 0, 1.3f}, id, dir, dist));
    EXPECT_NEAR(dist, 0.2f, 1e-3f);
    EXPECT_NEAR(dir.z, -1.0f, 1e-3f);

    // A rotated box: 45 degrees about Y puts a corner at sqrt(2) * 0.5 along x.
    glm::quat yaw = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0));
    // At 1.6 the unrotated boxes are apart, as checked above; the turned corner reaches 0.707
    // instead of 0.5 and makes them overlap by about 0.107.
    ASSERT_TRUE(Physics::ComputePenetration(ca, {1.6f, 0, 0}, yaw, cb, {0, 0, 0}, id, dir, dist));
    EXPECT_NEAR(dist, 1.0f + 0.70711f - 1.6f, 2e-3f);
}

TEST_F(PhysicsTest, BoundsAndClosestPoint) {
    auto& box = Box("box", {1, 2, 3}, {2, 1, 1});
    auto* bc = box.GetComponent<BoxCollider>();
    bc->SetCenter({0, 1, 0});
    box.GetTransform().SetLocalScale({1, 2, 1});
    Bounds bb = bc->GetBounds();
    // Object y 2 plus centre offset 1 times scale 2 gives 4. The half height 0.5 doubles to 1.
    EXPECT_NEAR(bb.center.y, 4.0f, 1e-5f);  // centre is scaled with the object
    EXPECT_NEAR(bb.extents.x, 1.0f, 1e-5f);
    EXPECT_NEAR(bb.extents.y, 1.0f, 1e-5f);
    box.GetTransform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
    bb = bc->GetBounds();
    EXPECT_NEAR(bb.extents.x, 1.0f, 1e-4f);
    EXPECT_NEAR(bb.extents.y, 1.0f, 1e-4f);
    // The quarter turn about z swings the scaled offset from {0, 2, 0} to {-2, 0, 0}, so the
    // centre moves to 1 - 2 along x.
    EXPECT_NEAR(bb.center.x, 1.0f - 2.0f, 1e-4f);

    auto& s = Sphere("s", {0, 0, 0}, 1.0f, 0);
    auto* sc = s.GetComponent<SphereCollider>();
    glm::vec3 p = sc->ClosestPoint({3, 0, 0});
    EXPECT_NEAR(p.x, 1.0f, 1e-5f);
    EXPECT_EQ(sc->ClosestPoint({0.2f, 0.1f, 0}),
              glm::vec3(0.2f, 0.1f, 0));  // inside: the point itself
    // Bounds are a box with its faces included: the corner {1, 1, 1} counts although it lies
    // outside the sphere itself.
    EXPECT_TRUE(sc->GetBounds().Contains({1, 1, 1}));
    EXPECT_FALSE(sc->GetBounds().Contains({1.01f, 0, 0}));

    auto& g = Box("ground", {0, 0, 0}, {4, 1, 4});
    // The pose passed in replaces the object's own, which is at the origin. x 0.5 is within the
    // half width and stays, while z 9 is cut to the half size of 2.
    p = Physics::ClosestPoint({0.5f, 3, 9}, *g.GetComponent<Collider>(), {0, 10, 0},
                              glm::quat(1, 0, 0, 0));
    EXPECT_NEAR(p.y, 9.5f, 1e-5f);  // onto the underside of the box placed at y 10
    EXPECT_NEAR(p.z, 2.0f, 1e-5f);
}

TEST_F(PhysicsTest, ForceModesScaleByMassAndTime) {
    struct Case {
        ForceMode mode;
        // Force and Acceleration are gathered until the next step and show nothing yet; the other
        // two change the velocity immediately.
        float atOnce;     // velocity change before any step
        float afterStep;  // after one 0.02 s step
    } cases[] = {
        {ForceMode::Force, 0.0f, 10.0f / 2.0f * 0.02f},
        {ForceMode::Acceleration, 0.0f, 10.0f * 0.02f},
        {ForceMode::Impulse, 5.0f, 5.0f},
        {ForceMode::VelocityChange, 10.0f, 10.0f},
    };
    for (auto& c : cases) {
        auto& o = h.Make("body");
        auto* b = o.AddComponent<Rigidbody>();
        b->SetMass(2.0f);
        b->SetUseGravity(false);
        b->AddForce({10, 0, 0}, c.mode);
        EXPECT_NEAR(b->Velocity().x, c.atOnce, 1e-5f) << static_cast<int>(c.mode);
        h.Step();  // exactly one fixed step at this delta
        EXPECT_NEAR(b->Velocity().x, c.afterStep, 1e-4f) << static_cast<int>(c.mode);
        // Removes the body at the end of the next frame, so the cases do not pile up in the world.
        Object::Destroy(&o);
    }
}

TEST_F(PhysicsTest, TriggerRestingOnGroundStaysAndReportsPenetration) {
    // The soft body's set-up: a kinematic trigger box sunk a little into a static ground box.
    auto& ground = Box("ground", {0, -0.5f, 0}, {10, 1, 10});
    auto& jelly = Box("jelly", {0, 0.45f, 0}, {1, 1, 1}, true);
    jelly.AddComponent<Rigidbody>()->SetIsKinematic(true);
    jelly.AddComponent<TriggerProbe>();
    h.Step(3);
    EXPECT_EQ(Count("jelly enter ground"), 1);
    // Three stays in three steps: the step that reports the enter reports a stay as well.
    EXPECT_EQ(Count("jelly stay ground"), 3);
    glm::vec3 dir;
    float dist = 0;
    auto& t = jelly.GetTransform();
    ASSERT_TRUE(Physics::ComputePenetration(*jelly.GetComponent<Collider>(), t.Position(),
                                            t.Rotation(), *ground.GetComponent<Collider>(),
                                            ground.GetTransform().Position(),
                                            ground.GetTransform().Rotation(), dir, dist));
    // The trigger's underside is at 0.45 - 0.5 = -0.05 and the ground's top at 0, so the way out
    // is up by 0.05.
    EXPECT_NEAR(dir.y, 1.0f, 1e-3f);
    EXPECT_NEAR(dist, 0.05f, 1e-3f);
    EXPECT_TRUE(ground.GetComponent<Collider>()->GetBounds().Contains({0.5f, -0.01f, 0.5f}));
    // Lifted clear: one exit.
    t.SetPosition({0, 2, 0});
    h.Step();
    EXPECT_EQ(Count("jelly exit ground"), 1);
}
