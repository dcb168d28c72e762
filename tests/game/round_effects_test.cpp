// The round's effects on the shipped physics layers: the end-of-round particles, the hand's
// "Walking" flag and punch, the death impulse, the camera's turns and holds, and the lose contact
// that a walking player never makes.

#include <glm/gtc/quaternion.hpp>

#include "platform/anim/animator.h"
#include "platform/anim/particle_system.h"
#include "platform/physics/trigger_streams.h"
#include "round_fixture.h"

namespace GameTests {

namespace {

// Steps until `done` holds, at most `frames` frames; answers whether it held.
template <class F>
bool StepUntil(platform::testing::Harness& h, F done, int frames = 60 * 20) {
    for (int i = 0; i < frames && !done(); ++i) h.Step();
    return done();
}

// Idle <-> Walk on the bool "Walking", as the hand's authored controller has it.
std::unique_ptr<platform::AnimatorController> HandController() {
    using PT = platform::AnimatorControllerParameterType;
    auto c = std::make_unique<platform::AnimatorController>();
    c->SetName("Hand");
    c->parameters = {{"Walking", PT::Bool}};
    c->clips = {{"idle", 1.0f, true}};
    c->states = {{"Idle", "idle"}};
    return c;
}

}  // namespace

// Every end-of-round effect of the level plays when the round is won; nothing plays on a loss.
TEST_F(RoundFixture, EndOfRoundParticlesPlayTogetherOnAWinOnly) {
    for (bool win : {true, false}) {
        SCOPED_TRACE(win ? "won" : "lost");
        auto& level = Level(win ? std::vector<PlatformSpec>{{0, 0, {}}}
                                : std::vector<PlatformSpec>{{0, 0, {5}}});
        std::vector<Ref<platform::ParticleSystem>> systems;
        for (int i = 0; i < 2; ++i) {
            auto& fx = level.CreateChild("EndFx" + std::to_string(i));
            auto* ps = fx.AddComponent<platform::ParticleSystem>();
            ps->playOnAwake = false;
            fx.AddComponent<CFXEndGame>()->particles = {Ref<platform::ParticleSystem>(ps)};
            systems.emplace_back(ps);
        }
        Settle();
        int wins = 0, losses = 0;
        auto won = game->WinConditionReached.Subscribe([&] { ++wins; });
        auto lost = game->LoseConditionReached.Subscribe([&] { ++losses; });
        for (auto& s : systems) EXPECT_FALSE(s->IsPlaying());
        StartRound();
        ASSERT_TRUE(StepUntil(h, [&] { return wins + losses > 0; }));
        h.Step();
        EXPECT_EQ(wins, win ? 1 : 0);
        for (auto& s : systems) EXPECT_EQ(s->IsPlaying(), win);
        won.Dispose();
        lost.Dispose();
        platform::Object::Destroy(&level);
        h.Step();
    }
}

// The hand's animator flag follows the player's walking while an enemy lives, and a press
// punches the hand out and back to its round-start rest; the dead enemy is knocked away from the
// player.
TEST_F(RoundFixture, TheHandFollowsWalkingAndPunchesAndTheDeadEnemyIsKnockedAway) {
    auto& level = Level({{0, 0, {1}}, {1, 8, {9}}});
    Settle();
    CPlayer* player = Player();
    ASSERT_NE(player, nullptr);
    auto controller = HandController();
    auto* animator = player->hand->AddComponent<platform::Animator>();
    animator->SetRuntimeAnimatorController(controller.get());
    player->handAnimator = Ref<platform::Animator>(animator);
    const glm::vec3 rest = player->hand->GetTransform().LocalPosition();
    StartRound();
    h.Step(2);
    EXPECT_FALSE(animator->GetBool("Walking"));

    auto* p0 = level.Find("Platform0")->GetComponent<CPlatform>();
    Ref<CEnemy> enemy = p0->Enemies[0];
    enemy->agent->SetEnabled(false);  // where it stands, so the press finds it
    PressAt(enemy->Spheres[0]->GetTransform().Position());
    ASSERT_FALSE(enemy->Owner().Layer() == Layer("Enemy")) << "the press killed it";
    h.Step(6);
    EXPECT_GT(glm::distance(player->hand->GetTransform().LocalPosition(), rest), 1e-3f)
        << "punched out";
    const glm::vec3 away = enemy->GetTransform().Position() - player->GetTransform().Position();
    const glm::vec3 v = enemy->Rigidbody->Velocity();
    EXPECT_GT(
        glm::dot(glm::normalize(glm::vec2(v.x, v.z)), glm::normalize(glm::vec2(away.x, away.z))),
        0.95f)
        << "knocked away from the player";
    h.StepSeconds(0.5);
    EXPECT_LT(glm::distance(player->hand->GetTransform().LocalPosition(), rest), 1e-4f)
        << "back at rest";

    // The platform clears; the player walks to the next one, the flag with it, then stands.
    ASSERT_TRUE(StepUntil(h, [&] { return player->IsWalking.Value(); }));
    EXPECT_TRUE(animator->GetBool("Walking"));
    ASSERT_TRUE(StepUntil(h, [&] { return !player->IsWalking.Value(); }));
    EXPECT_FALSE(animator->GetBool("Walking"));
}

// Once the followed platform is cleared the camera holds still while the player stands, turns
// towards the next platform as soon as the player walks, and after the won round stays still.
TEST_F(RoundFixture, TheCameraHoldsStillOverAClearedPlatformUntilThePlayerWalks) {
    auto& level = Level({{0, 0, {1}}, {1, 8, {}}});
    Settle();
    CPlayer* player = Player();
    ASSERT_NE(player, nullptr);
    auto* cam = platform::Camera::Main();
    ASSERT_NE(cam, nullptr);
    auto* p0 = level.Find("Platform0")->GetComponent<CPlatform>();
    Ref<CEnemy> enemy = p0->Enemies[0];
    int wins = 0;
    auto won = game->WinConditionReached.Subscribe([&] { ++wins; });
    StartRound();
    h.StepSeconds(0.5);  // arrived on the first platform: the camera follows it
    enemy->agent->SetEnabled(false);
    const glm::quat before = cam->GetTransform().Rotation();
    h.Step(10);
    EXPECT_GT(glm::angle(before * glm::inverse(cam->GetTransform().Rotation())), 1e-4f)
        << "turning towards the enemy";

    PressAt(enemy->Spheres[0]->GetTransform().Position());
    ASSERT_TRUE(StepUntil(h, [&] { return p0->Cleared.Value(); }));
    h.Step();
    ASSERT_FALSE(player->IsWalking.Value());
    const glm::quat held = cam->GetTransform().Rotation();
    h.StepSeconds(0.3);  // the walk starts 0.5 s after the clearing
    ASSERT_FALSE(player->IsWalking.Value());
    EXPECT_EQ(cam->GetTransform().Rotation(), held) << "still while the player stands";

    ASSERT_TRUE(StepUntil(h, [&] { return player->IsWalking.Value(); }));
    h.Step(5);
    EXPECT_GT(glm::angle(held * glm::inverse(cam->GetTransform().Rotation())), 1e-4f)
        << "turns as the player walks";

    ASSERT_TRUE(StepUntil(h, [&] { return wins > 0; }));
    h.Step(3);
    const glm::quat end = cam->GetTransform().Rotation();
    h.StepSeconds(1.0);
    EXPECT_EQ(cam->GetTransform().Rotation(), end) << "still after the win";
    won.Dispose();
}

// An enemy-layer body that the walking player passes into never loses the round, even when the
// player stops inside it.
TEST_F(RoundFixture, NoLossFromAContactMadeWhileThePlayerWalks) {
    auto& level = Level({{0, 0, {}}, {1, 6, {}}});
    // A standing body on the second platform's player spot, on the enemy layer.
    auto& body = level.CreateChild("Obstacle");
    body.SetLayer(Layer("Enemy"));
    body.GetTransform().SetLocalPosition({0, 1, 6});
    body.AddComponent<platform::Rigidbody>()->SetIsKinematic(true);
    body.AddComponent<platform::BoxCollider>()->SetSize({1, 2, 1});
    Settle();
    CPlayer* player = Player();
    ASSERT_NE(player, nullptr);
    int contacts = 0, losses = 0, wins = 0;
    auto touched = platform::TriggerStreams::OnTriggerEnter(*player->loseCollider)
                       .Subscribe([&](platform::Collider* c) {
                           if (c && &c->Owner() == &body) ++contacts;
                       });
    auto lost = game->LoseConditionReached.Subscribe([&] { ++losses; });
    auto won = game->WinConditionReached.Subscribe([&] { ++wins; });
    StartRound();
    ASSERT_TRUE(StepUntil(h, [&] { return wins > 0; }));
    h.StepSeconds(1.0);
    EXPECT_GE(contacts, 1) << "the player's lose trigger met the body while walking";
    EXPECT_FALSE(player->IsWalking.Value());
    EXPECT_EQ(losses, 0);
    touched.Dispose();
    lost.Dispose();
    won.Dispose();
}

}  // namespace GameTests
