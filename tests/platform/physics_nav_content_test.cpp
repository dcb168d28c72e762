/*
 * Runs physics and navigation from JSON documents instead of components built in code.
 * BuildTemplate turns the text into a template, Instantiate puts a copy in the scene, and the test
 * then queries or steps it through the Harness. One test follows an enemy across a gap between two
 * platforms; the other feeds in values out of range and checks both the log messages and the
 * replacements. The fixture has to name the layers first, since the documents refer to them by
 * name.
 */
#include <gtest/gtest.h>

#include "platform/content/document.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_mesh.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/testing/harness.h"

using namespace platform;
using platform::testing::Harness;

namespace {

// Hands over the first root and drops the rest of the built document, so the text must yield at
// least one root.
std::unique_ptr<SceneObject> BuildTemplate(const char* text) {
    auto doc = Content::Build(Json::parse(text), "test.json", nullptr);
    return std::move(doc.roots.front());
}

// Layer names are shared by the whole process, so they are reset before the two used here are set
// and again on the way out. The harness is a member, so it exists before the constructor body
// runs.
struct AuthoredPhysicsNavTest : ::testing::Test {
    Harness h;
    AuthoredPhysicsNavTest() {
        Layers::ResetToDefaults();
        Physics::ResetSettings();
        Layers::SetName(8, "Sphere");
        Layers::SetName(10, "Enemy");
    }
    ~AuthoredPhysicsNavTest() override { Layers::ResetToDefaults(); }
};

}  // namespace

TEST_F(AuthoredPhysicsNavTest, AuthoredEnemyAndLevelWork) {
    // Platform A spans x -4 to 4 with its top at y 0, and B spans 10 to 18. The one-way link
    // bridges the gap, and its ends lie 0.5 inside the edges, more than the agentRadius of 0.4.
    auto level = BuildTemplate(R"({"root": {"name": "Level", "components": [
        {"type": "Platform.NavMeshSurface", "fields": {"settings": {"agentRadius": 0.4}}}],
      "children": [
        {"name": "A", "transform": {"position": [0, -0.5, 0]},
         "components": [{"type": "Platform.NavMeshSource", "fields": {"size": [8, 1, 8]}},
                        {"type": "Platform.BoxCollider", "fields": {"size": [8, 1, 8]}}]},
        {"name": "B", "transform": {"position": [14, 0, 0]},
         "components": [{"type": "Platform.NavMeshSource", "fields": {"shape": "Plane", "size": [8, 0, 8]}}]},
        {"name": "Link", "components": [{"type": "Platform.OffMeshLink",
         "fields": {"startPoint": [3.5, 0, 0], "endPoint": [10.5, 0, 0], "bidirectional": false}}]}]}})");
    auto enemy = BuildTemplate(R"({"root": {"name": "Enemy", "layer": "Enemy", "components": [
        {"type": "Platform.Rigidbody", "fields": {"isKinematic": true, "mass": 3}},
        {"type": "Platform.CapsuleCollider", "fields": {"radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]}},
        {"type": "Platform.NavMeshAgent", "fields": {"speed": 5, "stoppingDistance": 0.5,
                                                      "autoTraverseOffMeshLink": false}}],
      "children": [{"name": "Sphere", "layer": "Sphere", "transform": {"position": [0, 2, 0]},
        "components": [{"type": "Platform.SphereCollider", "fields": {"radius": 0.25, "isTrigger": true}}]}]}})");

    SceneObject::Instantiate(*level);
    SceneObject& e =
        SceneObject::Instantiate(*enemy, nullptr, glm::vec3(-2, 0, 0), glm::quat(1, 0, 0, 0));
    auto* body = e.GetComponent<Rigidbody>();
    ASSERT_TRUE(body);
    EXPECT_TRUE(body->IsKinematic());
    EXPECT_EQ(body->Mass(), 3.0f);
    RaycastHit hit;
    // The child sphere is at (-2, 2, 0) with radius 0.25, so a ray from z -5 meets it after 5 -
    // 0.25 = 4.75. The mask holds just layer 8, which keeps the capsule on layer 10 out.
    ASSERT_TRUE(Physics::Raycast(Ray({-2, 2, -5}, {0, 0, 1}), hit, 10.0f, 1u << 8));
    EXPECT_EQ(hit.object()->Name(), "Sphere");
    EXPECT_NEAR(hit.distance, 4.75f, 1e-3f);

    auto* agent = e.GetComponent<NavMeshAgent>();
    ASSERT_TRUE(agent->SetDestination({16, 0, 0}));
    // The frame cap turns an agent that never gets to the link into a failed assertion instead of
    // an endless loop.
    int frames = 0;
    while (!agent->IsOnOffMeshLink() && frames++ < 200) h.Step();
    ASSERT_TRUE(agent->IsOnOffMeshLink());
    EXPECT_NEAR(agent->CurrentOffMeshLinkData().endPos.x, 10.5f, 0.3f);
    // With autoTraverseOffMeshLink off, the crossing is left to the caller, and this call ends it
    // so that the agent can walk on across B.
    agent->CompleteOffMeshLink();
    h.Step(120);
    EXPECT_LE(agent->RemainingDistance(), 0.5f);
    // The agent may stop up to 0.5 short of its goal because of stoppingDistance, so the tolerance
    // is slightly wider than that.
    EXPECT_NEAR(e.GetTransform().Position().x, 16.0f, 0.6f);
}

TEST_F(AuthoredPhysicsNavTest, BadAuthoredValuesAreReportedAndReplaced) {
    auto t = BuildTemplate(R"({"root": {"name": "Bad", "components": [
        {"type": "Platform.Rigidbody", "fields": {"mass": 0}},
        {"type": "Platform.CapsuleCollider", "fields": {"direction": 7}},
        {"type": "Platform.NavMeshAgent", "fields": {"radius": -1}}]}})");
    SceneObject& o = SceneObject::Instantiate(*t);
    EXPECT_TRUE(h.log().Contains(
        "Rigidbody on 'Bad(Clone)': field 'mass' must be positive, got 0.000000; using 1"));
    EXPECT_TRUE(
        h.log().Contains("NavMeshAgent on 'Bad(Clone)': field 'radius' must be positive, got "
                         "-1.000000; using 0.500000"));
    // An impulse of 2 gives a velocity of 2 only with mass 1, which shows that the replacement is
    // in use and not just reported.
    o.GetComponent<Rigidbody>()->AddForce({2, 0, 0}, ForceMode::Impulse);
    EXPECT_EQ(o.GetComponent<Rigidbody>()->Velocity().x, 2.0f);
    Bounds b = o.GetComponent<CapsuleCollider>()->GetBounds();
    EXPECT_NEAR(b.extents.y, 1.0f, 1e-5f);  // fell back to the Y axis
    EXPECT_TRUE(h.log().ContainsSubstring("field 'direction' must be 0, 1 or 2, got 7"));
}
