/*
 * Exercises path finding and agent movement on a small level of two platforms and a one-way link.
 * The fixture builds level objects with sources under a surface; an agent then takes a
 * destination, gets its path in that same call, and moves its object as frames are stepped. Tests
 * compare positions, speeds and remaining distance with hand-worked values, with a tolerance where
 * the mesh or the frame step makes them inexact. Where the agent must not write the transform, the
 * comparison is exact.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_world.h"
#include "platform/physics/collider.h"
#include "platform/testing/harness.h"

using namespace platform;
using platform::testing::Harness;

namespace {

// Two 10 x 10 platforms (tops at y 0) with a 10-unit gap along x, joined by one link.
struct NavTest : ::testing::Test {
    Harness h;
    SceneObject* level = nullptr;

    // The boxes are 1 high and centred at y -0.5, which puts their tops at 0. A spans x from -5 to
    // 5 and B from 15 to 25, so the link starts and ends one unit inside the edges.
    NavTest() {
        level = &h.Make("Level");
        level->AddComponent<NavMeshSurface>();
        Platform("A", {0, -0.5f, 0});
        Platform("B", {20, -0.5f, 0});
        auto& link = h.Make("Link");
        link.SetParent(level);
        auto* l = link.AddComponent<OffMeshLink>();
        l->startPoint = {4.0f, 0, 0};
        l->endPoint = {16.0f, 0, 0};
        // The link leads from A to B only.
        l->bidirectional = false;
    }
    void Platform(const std::string& name, glm::vec3 at) {
        auto& p = h.Make(name);
        p.SetParent(level);
        p.GetTransform().SetPosition(at);
        p.AddComponent<NavMeshSource>()->size = {10, 1, 10};
    }
    // The position is set before the component is added, so the agent starts out there.
    NavMeshAgent& Agent(glm::vec3 at) {
        auto& o = h.Make("Agent");
        o.GetTransform().SetPosition(at);
        return *o.AddComponent<NavMeshAgent>();
    }
    // Leaves height out, since an agent may stand slightly above or below the platform top.
    static float Flat(glm::vec3 a, glm::vec3 b) {
        return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
    }
};

}  // namespace

TEST_F(NavTest, RemainingDistanceIsRightAfterSetDestinationEvenWhileStopped) {
    auto& a = Agent({-3, 0, 1});
    ASSERT_TRUE(a.SetDestination({3, 0, 1}));
    // The path is complete when SetDestination returns, so the distance can be read without a
    // step.
    EXPECT_FALSE(a.PathPending());
    EXPECT_TRUE(a.HasPath());
    EXPECT_NEAR(a.RemainingDistance(), 6.0f, 0.2f);

    auto& b = Agent({-3, 0, -2});
    b.SetIsStopped(true);
    ASSERT_TRUE(b.SetDestination({2, 0, -2}));
    EXPECT_NEAR(b.RemainingDistance(), 5.0f, 0.2f);
    h.Step(30);
    EXPECT_LT(Flat(b.GetTransform().Position(), {-3, 0, -2}), 0.05f);
    EXPECT_NEAR(b.RemainingDistance(), 5.0f, 0.2f);
    // The first agent has been walking meanwhile; its remaining distance follows it.
    EXPECT_NEAR(a.RemainingDistance(), Flat(a.GetTransform().Position(), {3, 0, 1}), 0.05f);
    // The agent started 6 units away and has walked for 30 frames, so an unchanged value would
    // fail.
    EXPECT_LT(a.RemainingDistance(), 5.0f);
}

TEST_F(NavTest, ArrivesWithinStoppingDistanceFacingItsWay) {
    auto& a = Agent({-4, 0, 0});
    a.SetStoppingDistance(0.5f);
    a.SetSpeed(4.0f);
    // The way is about 8.5 units long; 240 frames at 60 a second give 4 s, ample at 4 units a
    // second.
    ASSERT_TRUE(a.SetDestination({4, 0, 3}));
    float maxSpeed = 0;
    for (int i = 0; i < 240; ++i) {
        h.Step();
        maxSpeed = std::max(maxSpeed, glm::length(a.Velocity()));
    }
    EXPECT_LE(a.RemainingDistance(), 0.5f);
    EXPECT_LE(Flat(a.GetTransform().Position(), {4, 0, 3}), 0.5f + 0.05f);
    EXPECT_NEAR(glm::length(a.Velocity()), 0.0f, 0.05f);
    EXPECT_LE(maxSpeed, 4.0f + 1e-3f);
    EXPECT_GT(maxSpeed, 3.5f);
    EXPECT_NEAR(a.GetTransform().Position().y, 0.0f, 0.15f);
    // It turned towards its motion: mostly +x.
    EXPECT_GT(a.GetTransform().Forward().x, 0.7f);

    // With rotation updates off the agent never turns.
    auto& b = Agent({-4, 0, -3});
    b.SetUpdateRotation(false);
    b.SetDestination({4, 0, -3});
    h.Step(30);
    EXPECT_GT(b.GetTransform().Position().x, -3.0f);
    EXPECT_EQ(b.GetTransform().Rotation(), glm::quat(1, 0, 0, 0));
}

TEST_F(NavTest, IsStoppedBrakesAndKeepsThePath) {
    auto& a = Agent({-4, 0, 0});
    a.SetSpeed(3.0f);
    a.SetAcceleration(6.0f);
    a.SetDestination({4, 0, 0});
    // Full speed takes 3 / 6 = 0.5 s, or 30 frames. After 60 frames the agent has gone about 2.25
    // of its 8 units and is not yet slowing for the goal.
    h.Step(60);
    ASSERT_NEAR(glm::length(a.Velocity()), 3.0f, 0.05f);
    a.SetIsStopped(true);
    float previous = glm::length(a.Velocity());
    int frames = 0;
    // The frame limit ends the loop even if the agent never comes to rest.
    while (glm::length(a.Velocity()) > 1e-3f && frames < 120) {
        h.Step();
        ++frames;
        float v = glm::length(a.Velocity());
        EXPECT_LE(v, previous + 1e-4f);
        // At 60 frames a second, one frame may take off at most 6 / 60 = 0.1.
        EXPECT_GE(v, previous - 6.0f / 60.0f - 1e-3f);  // no faster than the acceleration
        previous = v;
    }
    EXPECT_NEAR(frames, 30, 2);  // 3 m/s at 6 m/s^2
    glm::vec3 rest = a.GetTransform().Position();
    h.Step(30);
    EXPECT_LT(glm::distance(rest, a.GetTransform().Position()), 1e-3f);
    EXPECT_TRUE(a.HasPath());
    EXPECT_NEAR(a.RemainingDistance(), Flat(rest, {4, 0, 0}), 0.05f);

    a.SetIsStopped(false);
    h.Step(180);
    EXPECT_LE(a.RemainingDistance(), 0.06f);
}

TEST_F(NavTest, HaltsAtOffMeshLinkUntilCompleted) {
    auto& a = Agent({-2, 0, 0});
    a.SetAutoTraverseOffMeshLink(false);
    ASSERT_TRUE(a.SetDestination({22, 0, 0}));
    // From x -2 to 22 is 24 units in a straight line, with the gap included.
    EXPECT_GT(a.RemainingDistance(), 23.0f);  // the link counts as a straight segment

    int frames = 0;
    while (!a.IsOnOffMeshLink() && frames < 300) {
        h.Step();
        ++frames;
    }
    ASSERT_TRUE(a.IsOnOffMeshLink());
    // A copy, so its end point can still be used after the agent's own data has become invalid.
    OffMeshLinkData link = a.CurrentOffMeshLinkData();
    ASSERT_TRUE(link.valid);
    EXPECT_NEAR(link.startPos.x, 4.0f, 0.3f);
    EXPECT_NEAR(link.endPos.x, 16.0f, 0.3f);
    glm::vec3 halted = a.GetTransform().Position();
    EXPECT_LT(Flat(halted, link.startPos), 1.5f);

    // The game moves the object while it is on the link; the agent does not fight it.
    h.Step(20);
    EXPECT_TRUE(a.IsOnOffMeshLink());
    EXPECT_EQ(a.GetTransform().Position(), halted);
    // A point in mid-air over the gap, where there is no mesh; the agent must not pull the object
    // back.
    a.GetTransform().SetPosition({10, 3, 0});
    h.Step(5);
    EXPECT_EQ(a.GetTransform().Position(), glm::vec3(10, 3, 0));

    // Puts the agent at the far end of the link, wherever the object was, and lets it go on along
    // the same path.
    a.CompleteOffMeshLink();
    EXPECT_FALSE(a.IsOnOffMeshLink());
    EXPECT_FALSE(a.CurrentOffMeshLinkData().valid);
    EXPECT_LT(glm::distance(a.GetTransform().Position(), link.endPos), 1e-3f);
    h.Step(180);
    EXPECT_LE(a.RemainingDistance(), 0.06f);
    EXPECT_LT(Flat(a.GetTransform().Position(), {22, 0, 0}), 0.1f);
}

TEST_F(NavTest, CrossesLinkItselfWhenAutoTraversing) {
    auto& a = Agent({-2, 0, 0});
    a.SetDestination({22, 0, 0});
    bool sawLink = false;
    for (int i = 0; i < 600; ++i) {
        h.Step();
        // Being on the link is a passing state, so it is remembered across frames.
        sawLink = sawLink || a.IsOnOffMeshLink();
    }
    EXPECT_TRUE(sawLink);
    EXPECT_LT(Flat(a.GetTransform().Position(), {22, 0, 0}), 0.1f);
}

TEST_F(NavTest, DisabledAgentNeitherMovesNorWritesTheTransform) {
    auto& a = Agent({-4, 0, 0});
    a.SetDestination({4, 0, 0});
    h.Step(10);
    a.SetEnabled(false);
    // Well above the mesh, so any write by the agent would show in the exact comparison below.
    a.GetTransform().SetPosition({-1, 5, -1});
    h.Step(30);
    EXPECT_EQ(a.GetTransform().Position(), glm::vec3(-1, 5, -1));
    EXPECT_FALSE(a.SetDestination({4, 0, 0}));
}

TEST_F(NavTest, FollowsItsObjectWhenMovedAndWarps) {
    // Spawned at a template pose and then moved, as instantiation does.
    auto& a = Agent({0, 0, 0});
    // This is on platform B while the agent was added on A. A distance near 3 shows that the path
    // starts from the object's present position, not from where it was added.
    a.GetTransform().SetPosition({21, 0.3f, 2});
    a.SetBaseOffset(0.5f);
    ASSERT_TRUE(a.SetDestination({24, 0, 2}));
    EXPECT_NEAR(a.RemainingDistance(), 3.0f, 0.2f);
    h.Step();
    EXPECT_NEAR(a.GetTransform().Position().y, 0.5f, 0.15f);  // base offset above the mesh

    ASSERT_TRUE(a.Warp({-3, 0, -3}));
    // Warp drops the path that was set above.
    EXPECT_FALSE(a.HasPath());
    EXPECT_LT(Flat(a.GetTransform().Position(), {-3, 0, -3}), 1e-3f);
    // With no mesh near the target, Warp reports failure.
    EXPECT_FALSE(a.Warp({100, 0, 100}));  // far off the mesh
}

TEST(NavSurfaceTest, NoSurfaceOrNoSourcesMeansNoMesh) {
    Harness h;
    auto& o = h.Make("Agent");
    auto* agent = o.AddComponent<NavMeshAgent>();
    EXPECT_FALSE(agent->SetDestination({1, 0, 1}));
    auto& level = h.Make("Empty Level");
    level.AddComponent<NavMeshSurface>();
    EXPECT_FALSE(agent->SetDestination({1, 0, 1}));
    EXPECT_TRUE(
        h.log().ContainsSubstring("navigation surface 'Empty Level' has no walkable sources"));
    // Destroying the level leaves agents harmless.
    Object::Destroy(&level);
    // Destruction takes effect at the end of a frame, so the agent is stepped both with the level
    // and without it.
    h.Step(2);
    EXPECT_FALSE(agent->SetDestination({1, 0, 1}));
}

TEST_F(NavTest, AgentsWalkingAtAStandingAgentDoNotShoveIt) {
    auto& player = Agent({2, 0, 0});
    // Lets the agent settle on the mesh first, so that spot is its resting position.
    h.Step();
    glm::vec3 spot = player.GetTransform().Position();
    auto& enemy = Agent({-3, 0, 0});
    enemy.SetDestination(spot);
    h.Step(150);
    EXPECT_LT(glm::distance(player.GetTransform().Position(), spot), 1e-3f);
    // The walker reaches the occupied spot: agents neither push nor block one another.
    EXPECT_LT(Flat(enemy.GetTransform().Position(), spot), 0.1f);
}

TEST(NavSurfaceTest, SourceCanTakeItsBoxFromTheCollider) {
    Harness h;
    auto& level = h.Make("Level");
    level.AddComponent<NavMeshSurface>();
    auto& ground = h.Make("Ground");
    ground.SetParent(&level);
    auto* box = ground.AddComponent<BoxCollider>();
    box->SetSize({6, 1, 6});
    // The box spans x from 7 to 13 and z from -3 to 3 with its top at 0, so both path ends lie on
    // it.
    box->SetCenter({10, -0.5f, 0});
    ground.AddComponent<NavMeshSource>()->fromCollider = true;
    // A source without a collider is reported in the log, and the path over the other source still
    // works.
    auto& bare = h.Make("Bare");
    bare.SetParent(&level);
    bare.AddComponent<NavMeshSource>()->fromCollider = true;
    auto& o = h.Make("Agent");
    o.GetTransform().SetPosition({9, 0, 0});
    auto* agent = o.AddComponent<NavMeshAgent>();
    ASSERT_TRUE(agent->SetDestination({11.5f, 0, 1}));
    // The offsets are 2.5 and 1, a straight distance of about 2.69.
    EXPECT_NEAR(agent->RemainingDistance(), std::sqrt(2.5f * 2.5f + 1.0f), 0.2f);
    EXPECT_TRUE(h.log().ContainsSubstring(
        "NavMeshSource on 'Bare' has fromCollider set but its object has no BoxCollider"));
}
