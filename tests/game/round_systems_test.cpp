#include <algorithm>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <string>
#include <vector>

#include "platform/loop/time.h"
#include "round_fixture.h"

namespace GameTests {

namespace {
struct Counter {
    int count = 0;
    platform::Disposable sub;
};
}  // namespace

// Enemies are spawned in spawn-point order under their platform, with the point's health, facing
// the player's spot; the player stands on the spot of order 0, under the level root.
TEST_F(RoundFixture, SpawnFillsPlatformsAndPlacesThePlayer) {
    auto& level = Level({{0, 0, {1, 2}}, {1, 6, {3}}}, false);
    Settle();
    auto* p0 = level.Find("Platform0")->GetComponent<CPlatform>();
    auto* p1 = level.Find("Platform1")->GetComponent<CPlatform>();
    ASSERT_EQ(p0->Enemies.Count(), 2u);
    ASSERT_EQ(p1->Enemies.Count(), 1u);
    EXPECT_EQ(p0->Enemies[0]->Health, 1);
    EXPECT_EQ(p0->Enemies[1]->Health, 2);
    EXPECT_EQ(p1->Enemies[0]->Health, 3);
    for (auto& e : p0->Enemies) {
        EXPECT_TRUE(e->Owner().IsChildOf(p0->Owner()));
        glm::vec3 to = p0->playerPositions[0]->Position() - e->GetTransform().Position();
        EXPECT_GT(glm::dot(glm::normalize(to), e->GetTransform().Forward()), 0.99f);
    }
    CPlayer* player = Player();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->Owner().Parent() == &level);
    EXPECT_NEAR(
        glm::distance(player->GetTransform().Position(), p0->playerPositions[0]->Position()), 0.0f,
        0.15f)
        << "placed on the navigation mesh, within its cell height";
    EXPECT_FALSE(player->hand->ActiveSelf());
}

// A spawn point without a template stops that platform's spawning with an error naming it; the
// player of order 0 is then not spawned either.
TEST_F(RoundFixture, SpawnPointWithoutTemplateSkipsTheRestOfItsPlatform) {
    auto* core = config->Core();
    Ref<SceneObject> savedRobot = core->enemyRobot;
    core->enemyRobot = Ref<SceneObject>();
    auto& level = Level({{0, 0, {1, 1}}});
    auto* p0 = level.Find("Platform0")->GetComponent<CPlatform>();
    p0->enemySpawnPoints[1]->enemyType = Utils::EnemyType::Robot;
    Settle();
    core->enemyRobot = savedRobot;
    EXPECT_EQ(p0->Enemies.Count(), 1u);
    EXPECT_EQ(Player(), nullptr);
    EXPECT_TRUE(h.log().ContainsSubstring("enemySpawnPoints[1] (Spawn1) has no enemy template"));
}

// The player visits the uncleared platforms by order, whatever their places, and the clearing of
// the last one wins once; the walk starts 0.5 s after a clearing and arrives when the agent stops.
TEST_F(RoundFixture, ProgressionVisitsPlatformsByOrderAndWins) {
    struct Case {
        std::vector<PlatformSpec> specs;
        std::vector<int> visits;
    };
    // Only order 0, no enemies: won one frame after the start.
    const std::vector<Case> cases = {
        {{{0, 0, {}}}, {0}},
        {{{0, 0, {}}, {5, 4, {}}, {2, 8, {}}}, {0, 2, 5}},
    };
    for (const auto& c : cases) {
        auto& level = Level(c.specs);
        Settle();
        CPlayer* player = Player();
        ASSERT_NE(player, nullptr);
        // Per platform: when it became the active one, when the player was sent towards its
        // spot, whether the player walked, and how the arrival found the player.
        struct Walk {
            double activeAt = -1, sentAt = -1;
            bool walked = false, walkingAtArrival = true;
            float distanceAtArrival = -1;
        };
        std::map<int, Walk> walks;
        auto spotOf = [&](const CPlatform& p) { return p.playerPositions[0]->Position(); };
        std::vector<int> visits;
        auto active = player->ActivePlatform.Subscribe([&](const Ref<CPlatform>& p) {
            if (p.IsAlive()) walks[p->order].activeAt = platform::Time::TimeSinceStart();
        });
        auto arrivals = player->OnReachActivePlatform.Subscribe([&](const Ref<CPlatform>& p) {
            visits.push_back(p->order);
            Walk& w = walks[p->order];
            w.walkingAtArrival = player->IsWalking.Value();
            w.distanceAtArrival = glm::distance(player->GetTransform().Position(), spotOf(*p));
        });
        int wins = 0;
        auto won = game->WinConditionReached.Subscribe([&] { ++wins; });
        StartRound();
        EXPECT_TRUE(visits.empty()) << "the first arrival waits for a later frame";
        h.Step();
        if (c.specs.size() == 1) {
            EXPECT_EQ(wins, 1);
            EXPECT_TRUE(player->IsWinning.Value());
        }
        for (int i = 0; i < 60 * 30 && wins == 0; ++i) {
            h.Step();
            CPlatform* q = player->ActivePlatform.Value().Get();
            if (!q) continue;
            Walk& w = walks[q->order];
            glm::vec3 d = player->agent->Destination() - spotOf(*q);
            if (w.sentAt < 0 && player->agent->HasPath() && glm::length(glm::vec2(d.x, d.z)) < 0.1f)
                w.sentAt = platform::Time::TimeSinceStart();
            w.walked = w.walked || player->IsWalking.Value();
        }
        EXPECT_EQ(visits, c.visits);
        EXPECT_EQ(wins, 1);
        for (std::size_t v = 1; v < c.visits.size(); ++v) {
            SCOPED_TRACE(::testing::Message() << "platform " << c.visits[v]);
            const Walk& w = walks[c.visits[v]];
            EXPECT_GE(w.sentAt - w.activeAt, 0.5 - 1e-6) << "the walk waits 0.5 s";
            EXPECT_LE(w.sentAt - w.activeAt, 0.5 + 2.0 / 60);
            EXPECT_TRUE(w.walked);
            EXPECT_FALSE(w.walkingAtArrival) << "arrives once the agent has stopped";
            EXPECT_LE(w.distanceAtArrival, player->agent->StoppingDistance() + 0.15f);
        }
        active.Dispose();
        arrivals.Dispose();
        won.Dispose();
        platform::Object::Destroy(&level);
        h.Step();
    }
}

// One killing press, in order: the sphere is pressed (off the sphere layer, not pressable), then
// the health falls, then the enemy dies: off the enemy layer, dynamic, its other spheres switched
// off without animation, agent off; it leaves its platform 0.3 s later, which clears it.
TEST_F(RoundFixture, KillingPressRunsInOrderAndClearsThePlatform) {
    auto& level = Level({{0, 0, {1}}});
    Settle();
    auto* p0 = level.Find("Platform0")->GetComponent<CPlatform>();
    Ref<CEnemy> enemy = p0->Enemies[0];
    ASSERT_EQ(enemy->Spheres.size(), 3u);
    int wins = 0;
    auto won = game->WinConditionReached.Subscribe([&] { ++wins; });
    StartRound();
    h.Step(2);
    // Keep the enemy where it is: this test is about the press.
    enemy->agent->SetEnabled(false);

    std::vector<std::string> order;
    CSphere* pressed = enemy->Spheres[1].Get();
    auto onPush = pressed->OnPush.Subscribe([&] {
        order.push_back("push active=" + std::to_string(pressed->sphereIsActive) +
                        " health=" + std::to_string(enemy->Health));
    });
    auto onDied = enemy->OnDied.Subscribe([&] {
        order.push_back("died health=" + std::to_string(enemy->Health) +
                        " listed=" + std::to_string(p0->Enemies.Contains(enemy)));
    });
    PressAt(pressed->GetTransform().Position());
    ASSERT_EQ(order,
              (std::vector<std::string>{"push active=0 health=1", "died health=0 listed=1"}));
    EXPECT_EQ(pressed->Owner().Layer(), Layer("DeathSphere"));
    EXPECT_EQ(enemy->Owner().Layer(), Layer("DeathEnemy"));
    EXPECT_FALSE(enemy->Rigidbody->IsKinematic());
    for (auto& s : enemy->Spheres) {
        EXPECT_FALSE(s->sphereIsActive);
        EXPECT_EQ(s->Owner().Layer(), Layer("DeathSphere"));
        if (s.Get() != pressed) {
            EXPECT_FLOAT_EQ(s->Mesh->GetBlendShapeWeight(0), 0.0f);
        }
    }
    EXPECT_FALSE(enemy->agent->Enabled());
    EXPECT_EQ(enemy->LifetimeDisposables.Count(), 0u);
    // Still listed until 0.3 s have passed.
    h.StepSeconds(0.25);
    EXPECT_TRUE(p0->Enemies.Contains(enemy));
    EXPECT_EQ(wins, 0);
    h.StepSeconds(0.1);
    EXPECT_FALSE(p0->Enemies.Contains(enemy));
    EXPECT_EQ(wins, 1);
    // The pressed shape overshoots, then settles at 100.
    h.StepSeconds(1.0);
    EXPECT_FLOAT_EQ(pressed->Mesh->GetBlendShapeWeight(0), 100.0f);
    // A second press on the dead enemy's sphere does nothing.
    PressAt(enemy->Spheres[0]->GetTransform().Position());
    EXPECT_EQ(order.size(), 2u);
}

// One touch runs the hit test once per live enemy, each cast seeing the layer change of the one
// before: of two active spheres on one ray, both are pressed with two live enemies and only the
// nearer with one. A tap on the pixel of the last one is a new touch and presses again.
TEST_F(RoundFixture, OneTouchCastsOncePerLiveEnemy) {
    struct Case {
        std::vector<int> healths;
        std::size_t afterFirstTap, afterSecondTap;
    };
    for (const Case& c : {Case{{3}, 1, 2}, Case{{3, 3}, 2, 2}}) {
        SCOPED_TRACE(c.healths.size());
        auto& level = Level({{0, 0, c.healths}});
        Settle();
        auto* p0 = level.Find("Platform0")->GetComponent<CPlatform>();
        Ref<CEnemy> enemy = p0->Enemies[0];
        StartRound();
        h.Step(2);
        for (auto& e : p0->Enemies) e->agent->SetEnabled(false);
        // Sphere 1 just behind sphere 0 as the camera sees it.
        glm::vec3 front = enemy->Spheres[0]->GetTransform().Position();
        glm::vec3 eye = platform::Camera::Main()->GetTransform().Position();
        enemy->Spheres[1]->GetTransform().SetPosition(front + glm::normalize(front - eye) * 0.8f);
        h.Step();
        auto pressed = [&] {
            return static_cast<std::size_t>(
                std::count_if(enemy->Spheres.begin(), enemy->Spheres.end(),
                              [](const Ref<CSphere>& s) { return !s->sphereIsActive; }));
        };
        ASSERT_EQ(pressed(), 0u);
        Tap(front);
        EXPECT_EQ(pressed(), c.afterFirstTap);
        EXPECT_EQ(enemy->Health, 3 - static_cast<int>(c.afterFirstTap));
        Tap(front);
        EXPECT_EQ(pressed(), c.afterSecondTap);
        platform::Object::Destroy(&level);
        h.Step();
    }
}

// The health watch and a non-killing press: the enemy's health goes to MGame.Health, and the
// enemy's yaw shakes and comes back.
TEST_F(RoundFixture, PressWithoutDeathShakesAndReportsHealth) {
    auto& level = Level({{0, 0, {3}}});
    Settle();
    auto* p0 = level.Find("Platform0")->GetComponent<CPlatform>();
    Ref<CEnemy> enemy = p0->Enemies[0];
    StartRound();
    h.Step(2);
    enemy->agent->SetEnabled(false);
    EXPECT_EQ(game->Health.Value(), 3);
    float yaw = enemy->GetTransform().EulerAngles().y;
    PressAt(enemy->Spheres[0]->GetTransform().Position());
    EXPECT_EQ(enemy->Health, 2);
    h.Step();
    EXPECT_EQ(game->Health.Value(), 2);
    float maxSwing = 0;
    for (int i = 0; i < 30; ++i) {
        h.Step();
        float d = std::abs(enemy->GetTransform().EulerAngles().y - yaw);
        maxSwing = std::max(maxSwing, std::min(d, 360.0f - d));
    }
    EXPECT_GT(maxSwing, 3.0f);
    float d = std::abs(enemy->GetTransform().EulerAngles().y - yaw);
    EXPECT_LT(std::min(d, 360.0f - d), 0.01f);
    EXPECT_EQ(enemy->Owner().Layer(), Layer("Enemy"));
}

// The camera keeps its target while the nearest enemy is nearer by a squared distance of 1.0 or
// less, and switches beyond that.
TEST_F(RoundFixture, CameraTargetHysteresis) {
    struct Case {
        float current, other;
        bool switches;
    };
    const Case cases[] = {{3.1f, 3.0f, false}, {3.2f, 3.0f, true}, {3.0f, 3.1f, false}};
    for (const auto& c : cases) {
        auto& pl = h.Make("Player");
        auto* player = pl.AddComponent<CPlayer>();
        auto& po = h.Make("Platform");
        auto* platform = po.AddComponent<CPlatform>();
        platform->playerPositions.emplace_back(&po.GetTransform());
        auto& a = h.Make("Current");
        a.GetTransform().SetPosition({0, 0, c.current});
        auto& b = h.Make("Other");
        b.GetTransform().SetPosition({0, 0, c.other});
        Ref<CEnemy> ea(a.AddComponent<CEnemy>()), eb(b.AddComponent<CEnemy>());
        platform->Enemies.Add(ea);
        platform->Enemies.Add(eb);
        player->CurrentTarget.SetValue(ea);
        camera->CameraTargetSelection(*platform, *player);
        EXPECT_TRUE(player->CurrentTarget.Value() == (c.switches ? eb : ea))
            << c.current << " vs " << c.other;
        // A target that left the list is replaced at once by the nearest.
        platform->Enemies.Remove(player->CurrentTarget.Value());
        camera->CameraTargetSelection(*platform, *player);
        EXPECT_TRUE(player->CurrentTarget.Value() == platform->Enemies[0]);
        platform->Enemies.Clear();
        camera->CameraTargetSelection(*platform, *player);
        EXPECT_FALSE(player->CurrentTarget.Value().IsAlive());
        for (auto* o : {&pl, &po, &a, &b}) platform::Object::Destroy(o);
        h.Step();
    }
}

// Arriving at a spot, the look target comes to lie under the player's feet; the camera must not
// swing towards wherever the last centimetres point.
TEST_F(RoundFixture, CameraHoldsStillWhenTheLookTargetIsAtThePlayersFeet) {
    Level({{0, 0, {}}});
    Settle();
    StartRound();
    CPlayer* player = Player();
    ASSERT_NE(player, nullptr);
    auto& po = h.Make("Next");
    auto* next = po.AddComponent<CPlatform>();
    auto& spot = po.CreateChild("PlayerPosition");
    spot.GetTransform().SetPosition(player->GetTransform().Position() + glm::vec3(0.1f, -0.3f, 0));
    next->playerPositions.emplace_back(&spot.GetTransform());
    player->ActivePlatform.SetValue(Ref<CPlatform>(next));
    player->IsWalking.SetValue(true);
    auto& cam = platform::Camera::Main()->GetTransform();
    cam.SetRotation(glm::quat(1, 0, 0, 0));
    for (int i = 0; i < 30; ++i) {
        h.Step();
        camera->CameraTargetSelection(*next, *player);
    }
    EXPECT_LT(glm::angle(cam.Rotation()), glm::radians(1.0f));
}

// An enemy that walks into the standing player loses the round, once.
TEST_F(RoundFixture, EnemyReachingTheStandingPlayerLoses) {
    Level({{0, 0, {5}}});
    Settle();
    int losses = 0;
    auto lost = game->LoseConditionReached.Subscribe([&] { ++losses; });
    StartRound();
    for (int i = 0; i < 60 * 10 && losses == 0; ++i) h.Step();
    EXPECT_EQ(losses, 1);
    h.StepSeconds(1.0);
    EXPECT_EQ(losses, 1);
}

}  // namespace GameTests
