#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/agent_link_move.h"
#include "game/soft_body.h"
#include "platform/loop/time.h"
#include "platform/nav/nav_mesh.h"
#include "platform/object/scene_object.h"
#include "platform/physics/physics.h"
#include "platform/testing/harness.h"

using Vantor::Quillet::Scripts::Components::SoftBody;
using Vantor::Quillet::Scripts::Utils::AgentLinkMove;

// Spring force on the first mass: along the spring, stiffness times stretch plus damping times the
// relative speed along it; world up for coincident masses.
TEST(SoftBodyFormulas, SpringForce) {
    struct Case {
        glm::vec3 pa, pb, va, vb;
        float rest;
        glm::vec3 expected;
    };
    const Case cases[] = {
        {{0, 0, 0}, {2, 0, 0}, {0, 0, 0}, {0, 0, 0}, 1, {50, 0, 0}},      // stretched: pulls a to b
        {{0, 0, 0}, {0.5f, 0, 0}, {0, 0, 0}, {0, 0, 0}, 1, {-25, 0, 0}},  // compressed: pushes
        {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {2, 5, 0}, 1, {3, 0, 0}},       // damping along only
        {{1, 1, 1}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, 1, {0, -50, 0}},     // coincident: up
    };
    for (const auto& c : cases) {
        glm::vec3 f = SoftBody::SpringForce(c.pa, c.pb, c.va, c.vb, c.rest, 50.0f, 1.5f);
        EXPECT_NEAR(glm::distance(f, c.expected), 0.0f, 1e-4f) << f.x << "," << f.y << "," << f.z;
    }
}

// Contacts keep 99 % of the sliding speed; an inward mass bounces back with 5 % of its normal
// speed, an outward one keeps it.
TEST(SoftBodyFormulas, ContactVelocity) {
    glm::vec3 up(0, 1, 0);
    glm::vec3 in = SoftBody::ContactVelocity({2, -4, 0}, up, 0.99f, 0.05f);
    EXPECT_NEAR(in.x, 1.98f, 1e-5f);
    EXPECT_NEAR(in.y, 0.2f, 1e-5f);
    glm::vec3 out = SoftBody::ContactVelocity({2, 4, 0}, up, 0.99f, 0.05f);
    EXPECT_NEAR(out.x, 1.98f, 1e-5f);
    EXPECT_NEAR(out.y, 4.0f, 1e-5f);
}

// Tables: 40 springs, every face edge twice (once per face, in both directions), faces wound
// outwards, rest lengths from the placed masses.
TEST(SoftBodyFormulas, TablesAndCreation) {
    platform::testing::Harness h;
    auto& o = h.Make("Jelly", false);
    o.GetTransform().SetPosition({0, 3, 0});
    o.GetTransform().SetLocalScale({2, 1, 1});
    o.AddComponent<platform::BoxCollider>()->SetIsTrigger(true);
    auto* body = o.AddComponent<SoftBody>();
    o.SetActive(true);
    EXPECT_FLOAT_EQ(body->RestVolume(), 2.0f);
    EXPECT_NEAR(body->Positions()[0].x, 1.0f, 1e-5f);
    EXPECT_NEAR(body->Positions()[6].y, 2.5f, 1e-5f);
    int edgeUses[8][8] = {};
    for (int s = 0; s < 24; ++s) {
        auto m = SoftBody::SpringMasses(s);
        ++edgeUses[std::min(m[0], m[1])][std::max(m[0], m[1])];
    }
    int edges = 0;
    for (auto& row : edgeUses)
        for (int n : row)
            if (n) {
                EXPECT_EQ(n, 2);
                ++edges;
            }
    EXPECT_EQ(edges, 12);
    EXPECT_FLOAT_EQ(body->RestLengths()[0], 1.0f);  // 3 -> 2 along z
    EXPECT_FLOAT_EQ(body->RestLengths()[1], 2.0f);  // 2 -> 1 along x
    EXPECT_FLOAT_EQ(body->RestLengths()[24], std::sqrt(6.0f));
    // After a fixed step the face normals point out of the box.
    h.StepSeconds(0.05);
    glm::vec3 centre = o.GetTransform().Position();
    for (int f = 0; f < SoftBody::kFaces; ++f) {
        glm::vec3 mid(0.0f);
        for (int k : SoftBody::FacePointMassIndexes()[f]) mid += body->Positions()[k] * 0.25f;
        EXPECT_GT(glm::dot(body->Normals()[f], mid - centre), 0.0f) << "face " << f;
    }
}

// Free fall keeps the shape (no pressure at the rest volume, no spring stretch); a non-finite
// state is reported and respawned; a flat box is switched off with a warning.
TEST(SoftBodyFormulas, RestShapeRespawnAndFlatBox) {
    platform::testing::Harness h;
    auto& o = h.Make("Jelly", false);
    o.GetTransform().SetPosition({0, 10, 0});
    o.AddComponent<platform::BoxCollider>()->SetIsTrigger(true);
    auto* body = o.AddComponent<SoftBody>();
    o.SetActive(true);
    h.StepSeconds(0.5);
    EXPECT_LT(o.GetTransform().Position().y, 9.0f);
    glm::vec3 s = o.GetTransform().LocalScale();
    EXPECT_NEAR(s.x * s.y * s.z, 1.0f, 1e-3f);

    body->SetVelocities(glm::vec3(std::numeric_limits<float>::infinity()));
    h.StepSeconds(0.03);
    EXPECT_TRUE(h.log().ContainsSubstring(
        "(no parent)>Jelly simulation destabilized, NaN detected, and will be respawned"));
    EXPECT_NEAR(o.GetTransform().Position().y, 10.0f, 0.05f);
    for (auto& v : body->Velocities()) EXPECT_LT(glm::length(v), 1.0f);

    auto& flat = h.Make("Flat", false);
    flat.GetTransform().SetLocalScale({1, 0, 1});
    auto* f = flat.AddComponent<SoftBody>();
    flat.SetActive(true);
    EXPECT_FALSE(f->Enabled());
    EXPECT_TRUE(h.log().ContainsSubstring("(no parent)>Flat has no positive rest volume"));
}

// The hop: on the line at both ends, h above its midpoint at t = 0.5, the line clamped.
TEST(LinkJump, ParabolaPoints) {
    struct Case {
        float t;
        glm::vec3 expected;
    };
    glm::vec3 s(0, 0, 0), e(4, 2, 0);
    const Case cases[] = {
        {0.0f, {0, 0, 0}}, {0.5f, {2, 1 + 3, 0}}, {0.25f, {1, 0.5f + 2.25f, 0}}, {1.0f, {4, 2, 0}}};
    for (const auto& c : cases) {
        glm::vec3 p = AgentLinkMove::HopPoint(s, e, 3.0f, c.t);
        EXPECT_NEAR(glm::distance(p, c.expected), 0.0f, 1e-5f) << c.t;
    }
}

// An agent crossing a link between two separate grounds hops over it in about its duration and
// peaks near the authored height; at time scale 0 the hop stands still.
TEST(LinkJump, AgentHopsAcrossALink) {
    platform::testing::Harness h;
    auto& level = h.Make("Level");
    level.AddComponent<platform::NavMeshSurface>();
    for (float z : {0.0f, 6.0f}) {
        auto& g = level.CreateChild("Ground");
        g.GetTransform().SetLocalPosition({0, -0.3f, z});
        g.AddComponent<platform::NavMeshSource>()->size = {3, 0.6f, 3};
    }
    auto* link = level.AddComponent<platform::OffMeshLink>();
    link->startPoint = {0, 0, 1.2f};
    link->endPoint = {0, 0, 4.8f};
    auto& a = h.Make("Agent", false);
    a.GetTransform().SetPosition({0, 0, -0.5f});
    auto* agent = a.AddComponent<platform::NavMeshAgent>();
    a.AddComponent<AgentLinkMove>();
    a.SetActive(true);
    h.Step();
    ASSERT_TRUE(agent->SetDestination({0, 0, 6.5f}));
    float peak = -1;
    int onLink = 0;
    bool paused = false;
    for (int i = 0; i < 60 * 6; ++i) {
        h.Step();
        if (!agent->IsOnOffMeshLink()) continue;
        ++onLink;
        peak = std::max(peak, a.GetTransform().Position().y);
        if (onLink == 20 && !paused) {
            // Halfway up: time stops, and so does the hop, still on the link.
            paused = true;
            platform::Time::SetTimeScale(0);
            h.Step();  // shows the point the last frame's time reached
            const glm::vec3 at = a.GetTransform().Position();
            h.Step(30);
            EXPECT_EQ(a.GetTransform().Position(), at);
            EXPECT_TRUE(agent->IsOnOffMeshLink());
            platform::Time::SetTimeScale(1);
        }
    }
    EXPECT_TRUE(paused);
    EXPECT_GT(peak, 2.5f);
    EXPECT_NEAR(onLink, 60, 4) << "the frames at time scale 0 not counted";
    EXPECT_NEAR(a.GetTransform().Position().z, 6.5f, 0.3f);
}
