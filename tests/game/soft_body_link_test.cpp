#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "game/agent_link_move.h"
#include "game/physics_settings.h"
#include "game/soft_body.h"
#include "platform/loop/time.h"
#include "platform/nav/nav_mesh.h"
#include "platform/object/scene_object.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/random/random.h"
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

// Dropped onto a lower collider the body lands (a higher one is no landing), rests on it with no
// mass inside it, kicks downwards once between 3 s and 4 s after the landing, and leaving the
// "Play Area" trigger puts it back at its start position and scale, still, its rotation kept.
TEST(SoftBodyContacts, LandingKickAndPlayAreaRespawn) {
    platform::testing::Harness h;
    platform::Random::InitState(1);  // the waits drawn at the landings

    Vantor::Quillet::Scripts::PhysicsProjectSettings::ApplyShipped();
    auto& area = h.Make("PlayArea");
    area.SetLayer(platform::Layers::NameToLayer("Play Area"));
    auto* areaBox = area.AddComponent<platform::BoxCollider>();
    areaBox->SetIsTrigger(true);
    areaBox->SetSize({20, 20, 20});
    auto& ground = h.Make("Ground");
    ground.GetTransform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<platform::BoxCollider>()->SetSize({10, 1, 10});
    auto& above = h.Make("Above");  // overlapped at the start, but higher: no landing
    above.GetTransform().SetPosition({0, 2.6f, 0});
    above.AddComponent<platform::BoxCollider>()->SetSize({0.2f, 0.2f, 0.2f});

    auto& o = h.Make("Jelly", false);
    o.GetTransform().SetPosition({0, 2, 0});
    const glm::quat turned = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0));
    o.GetTransform().SetRotation(turned);
    o.AddComponent<platform::BoxCollider>()->SetIsTrigger(true);
    // Trigger contacts need a body on one side: the jelly's is kinematic, moved by its masses.
    o.AddComponent<platform::Rigidbody>()->SetIsKinematic(true);
    auto* body = o.AddComponent<SoftBody>();
    o.SetActive(true);
    h.StepSeconds(0.2);
    EXPECT_EQ(body->LandedAt(), 0.0f) << "the higher collider is no landing";

    for (int i = 0; i < 60 * 3 && body->LandedAt() == 0.0f; ++i) h.Step();
    ASSERT_GT(body->LandedAt(), 0.0f);
    EXPECT_GE(body->Wait(), 3.0f);
    EXPECT_LE(body->Wait(), 4.0f);
    h.StepSeconds(1.0);
    for (const auto& p : body->Positions()) EXPECT_GT(p.y, -0.05f) << "pushed out of the ground";

    // The kick: every mass gets 8.5 units per second downwards, once, the drawn wait after the
    // last landing (a bounce lands again).
    int kicks = 0;
    for (int i = 0; i < 60 * 5; ++i) {
        std::array<glm::vec3, SoftBody::kMasses> before = body->Velocities();
        const float landedAt = body->LandedAt(), wait = body->Wait();
        h.Step();
        if (landedAt > 0.0f && body->LandedAt() == 0.0f) {
            ++kicks;
            const float after = static_cast<float>(platform::Time::TimeSinceStart()) - landedAt;
            EXPECT_GE(after, wait - 0.02f);
            EXPECT_LE(after, wait + 0.05f);
            float drop = 0;
            for (int m = 0; m < SoftBody::kMasses; ++m)
                drop += before[static_cast<std::size_t>(m)].y -
                        body->Velocities()[static_cast<std::size_t>(m)].y;
            EXPECT_GT(drop / SoftBody::kMasses, 4.0f) << "kicked downwards";
        }
    }
    EXPECT_EQ(kicks, 1);

    // Thrown out of the play area: back at the start, still, the rotation kept.
    body->SetVelocities({0, 0, 80});
    const char* left = "(no parent)>Jelly left the play area, and will be respawned";
    for (int i = 0; i < 30 && !h.log().ContainsSubstring(left); ++i) h.Step();
    ASSERT_TRUE(h.log().ContainsSubstring(left));
    EXPECT_LT(glm::distance(o.GetTransform().Position(), glm::vec3(0, 2, 0)), 0.1f);
    EXPECT_LT(glm::distance(o.GetTransform().LocalScale(), glm::vec3(1)), 0.05f);
    for (const auto& v : body->Velocities()) EXPECT_LT(glm::length(v), 1.0f);
    EXPECT_LT(glm::angle(o.GetTransform().Rotation() * glm::inverse(turned)), 1e-3f);
    platform::Physics::ResetSettings();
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
