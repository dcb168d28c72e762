/*
 * Steps animators, legacy clips and particle systems through a harness, mostly at 0.1 s a frame,
 * and compares the results with values that can be worked out by hand. The animator tests share
 * one small controller, the clip tests share two linear curves, and the particle tests mostly
 * share a one-shot burst. Each fixture owns its harness and assets, so tests don't affect one
 * another.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/anim/particle_system.h"
#include "platform/object/scene_object.h"
#include "platform/object/transform.h"
#include "platform/testing/harness.h"

using namespace platform;
using platform::testing::Harness;

namespace {

using PT = AnimatorControllerParameterType;
using CM = AnimatorConditionMode;

// Idle (looping 1 s) --"open"--> Open (0.5 s) --exit time 1--> Idle; "Walking" switches to Walk.
std::unique_ptr<AnimatorController> GuiController() {
    auto c = std::make_unique<AnimatorController>();
    c->SetName("Gui");
    c->parameters = {{"open", PT::Trigger}, {"Walking", PT::Bool}, {"Speed", PT::Float}};
    c->clips = {{"idle", 1.0f, true}, {"open", 0.5f, false}, {"walk", 2.0f, true}};
    // States refer to clips by name. Walk also has its own speed of 2, which multiplies with the
    // animator's speed.
    c->states = {{"Idle", "idle"}, {"Open", "open"}, {"Walk", "walk", 2.0f}};
    // Each entry gives source, target, whether an exit time is awaited, that time, and the
    // conditions, which must all hold. An empty source lets the transition start from any state.
    c->transitions = {
        {"", "Open", false, 1.0f, {{CM::If, "open"}}},
        {"Open", "Idle", true, 1.0f, {}},
        {"Idle", "Walk", false, 1.0f, {{CM::If, "Walking"}, {CM::Greater, "Speed", 0.5f}}},
        {"Walk", "Idle", false, 1.0f, {{CM::IfNot, "Walking"}}},
    };
    return c;
}

struct AnimatorTest : ::testing::Test {
    Harness h{0.1};
    std::unique_ptr<AnimatorController> ctrl = GuiController();
    Animator* Make() {
        auto* a = h.Make("Dialog").AddComponent<Animator>();
        // The animator receives a raw pointer, so the fixture keeps ownership of the controller
        // while the test runs.
        a->SetRuntimeAnimatorController(ctrl.get());
        return a;
    }
};

TEST_F(AnimatorTest, TriggerStartsStateWhoseNormalizedTimeRunsToItsExit) {
    Animator* a = Make();
    auto info = a->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Idle"));
    // The name matches both on its own and with the layer's name in front.
    EXPECT_TRUE(info.IsName("Base Layer.Idle"));
    EXPECT_TRUE(info.loop);

    a->SetTrigger("open");
    h.Step();  // the transition is taken in this frame's animator step, then time advances
    info = a->GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(info.shortNameHash, Animator::StringToHash("Open"));
    EXPECT_FALSE(info.loop);
    EXPECT_FLOAT_EQ(info.length, 0.5f);
    // One step of 0.1 s in a 0.5 s clip is 0.2 of its length; three more steps bring it to 0.8.
    EXPECT_NEAR(info.normalizedTime, 0.2f, 1e-5);
    h.Step(3);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.8f, 1e-5);
    h.Step();  // checked at 0.8, then runs on to 1: the exit time is seen in the next step
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Open"));
    h.Step(2);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    // The trigger was consumed by its transition: it does not fire again.
    h.Step(3);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

TEST_F(AnimatorTest, SpeedsAndConditionsOnBoolsAndFloats) {
    Animator* a = Make();
    a->SetSpeed(2.0f);
    a->SetBool("Walking", true);
    h.Step();
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle")) << "Speed 0 is not above 0.5";
    // Set by hash here and by name above; both ways reach the same parameter.
    a->SetFloat(Animator::StringToHash("Speed"), 1.0f);
    h.Step();
    auto info = a->GetCurrentAnimatorStateInfo(0);
    ASSERT_TRUE(info.IsName("Walk"));
    // State speed 2 times animator speed 2 over a 2 s clip: 0.1 s advances 0.2.
    EXPECT_NEAR(info.normalizedTime, 0.2f, 1e-5);
    EXPECT_FLOAT_EQ(info.speed, 2.0f);
    EXPECT_FLOAT_EQ(info.speedMultiplier, 2.0f);
    EXPECT_TRUE(a->GetBool("Walking"));
    a->SetBool("Walking", false);
    // The way back has no exit time, so one step is enough although Walk is far from its end.
    h.Step();
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

TEST_F(AnimatorTest, DisabledAnimatorStandsStillAndRewindsOnReenabling) {
    Animator* a = Make();
    a->SetTrigger("open");
    h.Step();
    a->SetEnabled(false);
    h.Step(3);
    // Rewound at disabling: default state, time 0, and the trigger is gone.
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
    a->SetEnabled(true);
    h.Step();
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));

    // From here on, disabling must freeze the state instead of rewinding it.
    a->SetKeepAnimatorStateOnDisable(true);
    a->SetTrigger("open");
    h.Step();
    a->SetEnabled(false);
    h.Step(2);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Open"));
    // Still the 0.1 / 0.5 = 0.2 reached before disabling: the two steps since then added nothing.
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.2f, 1e-5);
}

TEST_F(AnimatorTest, StatesClipsAndPlay) {
    Animator* a = Make();
    EXPECT_TRUE(a->HasState(0, Animator::StringToHash("Open")));
    EXPECT_FALSE(a->HasState(0, Animator::StringToHash("Close")));
    // The controller has only layer 0; asking for another answers false.
    EXPECT_FALSE(a->HasState(1, Animator::StringToHash("Open")));
    ASSERT_EQ(a->AnimationClips().size(), 3u);
    EXPECT_EQ(a->AnimationClips()[1].name, "open");
    EXPECT_FLOAT_EQ(a->AnimationClips()[1].length, 0.5f);
    // Jumps to the state half way through its clip, and this shows at once, without a step.
    a->Play("Walk", 0, 0.5f);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Walk"));
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
}

TEST_F(AnimatorTest, WarningsOnlyWhileSwitchedOn) {
    Animator* a = Make();
    a->SetTrigger("nope");
    // A mismatched type is refused as well as logged, so the parameter stays unset, as the last
    // check of this group shows.
    a->SetBool("open", true);  // a trigger, not a bool
    EXPECT_TRUE(h.log().Contains("Parameter 'nope' does not exist."));
    EXPECT_TRUE(h.log().ContainsSubstring("does not match the parameter 'open'"));
    EXPECT_FALSE(a->GetBool("open"));

    // Comparing the number of entries catches a new message whatever its wording.
    auto before = h.log().Entries().size();
    a->SetLogWarnings(false);
    a->SetTrigger("nope");
    a->SetFloat(123, 1.0f);
    EXPECT_EQ(h.log().Entries().size(), before);
    // An animator without a controller tolerates the call, and its state information matches no
    // name.
    auto* bare = h.Make("Bare").AddComponent<Animator>();
    bare->SetLogWarnings(false);
    bare->SetTrigger("open");
    EXPECT_EQ(h.log().Entries().size(), before);
    EXPECT_FALSE(bare->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

TEST(AnimatorControllerTest, ValidateNamesEachBadElement) {
    AnimatorController c;
    c.SetName("Enemy");
    c.parameters = {{"hit", PT::Trigger}, {"n", PT::Int}};
    // A zero length is one of several deliberate errors. The others are an unknown clip, an
    // unknown source state, a comparison on a trigger and an unknown parameter.
    c.clips = {{"a", 0.0f}};
    c.states = {{"A", "a"}, {"B", "missing"}};
    c.transitions = {{"Z", "A", false, 1, {{CM::Greater, "hit"}, {CM::If, "ghost"}}}};
    auto p = c.Validate();
    // Searches all reported problems for a fragment, so the checks don't depend on their order or
    // number.
    auto has = [&](const std::string& s) {
        for (auto& x : p)
            if (x.find(s) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("animator controller \"Enemy\": clips[0] \"a\": length must be above 0"));
    EXPECT_TRUE(has("states[1] \"B\": unknown clip \"missing\""));
    EXPECT_TRUE(has("transitions[0]: from: unknown state \"Z\""));
    EXPECT_TRUE(has("conditions[0]: mode Greater does not fit the Trigger parameter \"hit\""));
    EXPECT_TRUE(has("conditions[1]: unknown parameter \"ghost\""));
    // The counterpart: the well-formed controller used above must give no problems.
    EXPECT_TRUE(GuiController()->Validate().empty());
}

// --- legacy clips

struct AnimationTest : ::testing::Test {
    // Members are initialised in the order they are declared. The harness has to come first
    // because root is made from it, and panel needs root as its parent.
    Harness h{0.1};
    AnimationClip open, close;
    void SetUp() override {
        open.SetName("open");
        // The first string is the path from the animated object to the target. "Panel" finds the
        // child made below, while the empty path in the other clip means the root itself.
        open.curves = {{"Panel", "localScale.x", AnimationCurve::Linear(0, 0, 1, 1)}};
        close.SetName("close");
        close.curves = {{"", "localPosition.y", AnimationCurve::Linear(0, 10, 0.5f, 20)}};
    }
    SceneObject& root = h.Make("Root");
    SceneObject& panel = [this]() -> SceneObject& {
        auto& p = h.Make("Panel");
        p.SetParent(&root);
        return p;
    }();
    Animation* Make() {
        auto* a = root.AddComponent<Animation>();
        // Keeps the component idle, so that only what a test plays is running.
        a->SetPlayAutomatically(false);
        a->AddClip(&open);
        a->AddClip(&close);
        return a;
    }
};

TEST_F(AnimationTest, StatesByIndexAndName) {
    Animation* a = Make();
    ASSERT_EQ(a->GetClipCount(), 2);
    EXPECT_EQ(a->StateAt(0)->Name(), "open");
    EXPECT_EQ(a->StateAt(1), a->GetState("close"));
    // An index past the end or below zero gives null.
    EXPECT_EQ(a->StateAt(2), nullptr);
    EXPECT_EQ(a->StateAt(-1), nullptr);
    // The lengths come from the last key of each curve, at 1 s and at 0.5 s.
    EXPECT_FLOAT_EQ(a->StateAt(0)->Length(), 1.0f);
    EXPECT_FLOAT_EQ(a->StateAt(1)->Length(), 0.5f);
    EXPECT_FALSE(a->Play("nope"));
    EXPECT_TRUE(h.log().Contains(
        "The animation state nope could not be played because it couldn't be found!"));
}

TEST_F(AnimationTest, PlayAdvancesWithTheClockAndOnceClipsStopAtTheirEnd) {
    Animation* a = Make();
    ASSERT_TRUE(a->Play("close"));
    EXPECT_TRUE(a->IsPlaying("close"));
    h.Step(2);
    // After 0.2 s of the 0.5 s clip the curve is at 0.4 of its way: 10 + 0.4 * 10 = 14.
    EXPECT_NEAR(root.GetTransform().LocalPosition().y, 14.0f, 1e-4);
    EXPECT_NEAR(a->GetState("close")->NormalizedTime(), 0.4f, 1e-5);
    h.Step(3);  // 0.5 s: writes the last pose, then stops
    EXPECT_NEAR(root.GetTransform().LocalPosition().y, 20.0f, 1e-4);
    EXPECT_FALSE(a->IsPlaying("close"));
    EXPECT_FALSE(a->IsPlaying());
}

TEST_F(AnimationTest, PlayModesStopSameLayerOrAll) {
    Animation* a = Make();
    // By default Play stops only states on the same layer, so separate layers let both clips run
    // together.
    a->GetState("close")->SetLayer(1);
    a->Play("open");
    a->Play("close");
    EXPECT_TRUE(a->IsPlaying("open")) << "another layer keeps playing";
    a->GetState("close")->SetLayer(0);
    // Now that both states are on layer 0, playing this one again stops the other.
    a->Play("close");
    EXPECT_FALSE(a->IsPlaying("open"));
    a->GetState("close")->SetLayer(1);
    // StopAll reaches across layers: it ends "close" on layer 1 although "open" is on layer 0.
    a->Play("open", PlayMode::StopAll);
    EXPECT_FALSE(a->IsPlaying("close"));
    EXPECT_TRUE(a->IsPlaying("open"));
}

TEST_F(AnimationTest, ManualSamplingIgnoresTheGameClock) {
    Animation* a = Make();
    // With the game clock stopped, only the explicit Sample can move the panel.
    h.engine().TimeValues().timeScale = 0.0;
    AnimationState* s = a->StateAt(0);
    s->SetNormalizedTime(0.25f);
    // The state is enabled with full weight just for the sample and disabled right after it, so
    // later frames leave the pose alone. The curve runs from 0 to 1 in 1 s, so a normalized time
    // of 0.25 gives a scale of 0.25.
    s->SetEnabled(true);
    s->SetWeight(1.0f);
    a->Sample();
    s->SetEnabled(false);
    EXPECT_NEAR(panel.GetTransform().LocalScale().x, 0.25f, 1e-5);
    h.Step(3);
    EXPECT_NEAR(panel.GetTransform().LocalScale().x, 0.25f, 1e-5) << "a disabled state never runs";
    EXPECT_FALSE(a->IsPlaying());
}

// --- particles

struct ParticleTest : ::testing::Test {
    Harness h{0.1};
    // A one-shot: one burst of 5 particles living 0.25 s, no rate.
    ParticleSystem* Burst(SceneObject& o) {
        // Callers pass an object that is inactive in the scene, so the settings are in place
        // before activation can start the system.
        auto* p = o.AddComponent<ParticleSystem>();
        p->looping = false;
        p->duration = 0.2f;
        p->rateOverTime = 0.0f;
        p->bursts = {{0.0f, 5}};
        p->startLifetimeMin = p->startLifetimeMax = 0.25f;
        return p;
    }
};

TEST_F(ParticleTest, OneShotIsAliveUntilItsLastParticleDies) {
    auto& o = h.Make("Fx", false);
    ParticleSystem* p = Burst(o);
    EXPECT_FALSE(p->IsAlive()) << "never played";
    o.SetActive(true);  // play on activation
    EXPECT_TRUE(p->IsAlive());
    EXPECT_TRUE(p->IsPlaying());
    h.Step();
    // At an age of 0.1 s all five are still within their 0.25 s lifetime.
    EXPECT_EQ(p->ParticleCount(), 5);
    h.Step();  // the 0.2 s duration is over
    // The end of the duration stops emission but not life, which lasts until the remaining
    // particles die.
    EXPECT_TRUE(p->IsAlive());
    EXPECT_FALSE(p->IsEmitting());
    h.Step();  // 0.3 s of age
    EXPECT_EQ(p->ParticleCount(), 0);
    EXPECT_FALSE(p->IsAlive());
    EXPECT_TRUE(p->IsStopped());
    p->Play();
    EXPECT_EQ(p->ParticleCount(), 5) << "a time-0 burst fires on Play";
}

TEST_F(ParticleTest, ChildrenKeepTheParentAliveOnlyWithChildren) {
    auto& parent = h.Make("Fx", false);
    auto& child = h.Make("Sparks");
    child.SetParent(&parent);
    ParticleSystem* p = Burst(parent);
    p->playOnAwake = false;
    ParticleSystem* c = Burst(child);
    c->playOnAwake = false;
    // The child's particles outlive the parent's by far: 1 s against 0.25 s. At 0.5 s the parent's
    // own are gone and only the child's remain.
    c->startLifetimeMin = c->startLifetimeMax = 1.0f;
    parent.SetActive(true);
    EXPECT_FALSE(p->IsAlive());
    p->Play();  // reaches the child too
    EXPECT_TRUE(c->IsPlaying());
    h.Step(5);
    EXPECT_FALSE(p->IsAlive(false));
    EXPECT_TRUE(p->IsAlive(true));
    // Now 1 s has passed, so the child's particles have died too.
    h.Step(5);
    EXPECT_FALSE(p->IsAlive(true));
}

TEST_F(ParticleTest, StopEndsEmissionAndClearingEndsLife) {
    auto& o = h.Make("Fx", false);
    auto* p = o.AddComponent<ParticleSystem>();
    // At 8 a second, a step of 0.125 s emits exactly one particle. Both numbers are exact in
    // binary, so rounding can't shift the count.
    p->rateOverTime = 8.0f;
    p->startLifetimeMin = p->startLifetimeMax = 0.45f;
    o.SetActive(true);
    h.StepWith(0.125, 8);
    EXPECT_TRUE(p->IsEmitting());
    EXPECT_EQ(p->ParticleCount(), 4) << "one per step, each living under four steps";
    p->Stop();
    EXPECT_TRUE(p->IsAlive());
    // A plain Stop lets living particles finish. Five steps make 0.5 s, longer than their 0.45 s
    // lifetime.
    h.Step(5);
    EXPECT_FALSE(p->IsAlive());
    p->Play();
    h.Step(3);
    // The clearing variant removes the particles at once, so no step is needed before the check.
    p->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_FALSE(p->IsAlive());
    p->Play();
    o.SetActive(false);
    EXPECT_FALSE(p->IsAlive()) << "deactivation drops the particles";
}

// A burst spreads within its cone, falls under gravity, takes its colours from the list and
// shrinks towards its end size; with no spread it keeps going straight up.
TEST_F(ParticleTest, ABurstSpreadsFallsAndShrinks) {
    struct Case {
        float spread;
        // The spread is the largest angle away from straight up: 60 degrees allows a cosine down
        // to 0.5, and 180 allows any direction. The small margins absorb rounding.
        float minCosine;  // of every direction with up
        bool someSideways;
    };
    const glm::vec4 orange(1.0f, 0.42f, 0.24f, 1.0f), gold(1.0f, 0.78f, 0.24f, 1.0f);
    for (const Case c :
         {Case{0.0f, 0.9999f, false}, Case{60.0f, 0.5f - 1e-4f, true}, Case{180.0f, -1.0f, true}}) {
        auto& o = h.Make("Fx", false);
        ParticleSystem* p = Burst(o);
        // A large burst makes it practically certain that both colours turn up and that some
        // particle leaves sideways when the cone is open.
        p->bursts = {{0.0f, 64}};
        p->maxParticles = 64;
        p->startSpeed = 2.0f;
        p->spreadAngle = c.spread;
        p->gravity = 10.0f;
        p->startSizeMin = 0.5f;
        p->startSizeMax = 1.5f;
        p->endSize = 0.2f;
        p->startColors = {orange, gold};
        p->startLifetimeMin = p->startLifetimeMax = 1.0f;
        p->playOnAwake = false;
        o.SetActive(true);
        p->Play();
        ASSERT_EQ(p->ParticleCount(), 64);
        bool sideways = false, sawOrange = false, sawGold = false;
        for (const Particle& q : p->Particles()) {
            glm::vec3 dir = glm::normalize(q.velocity);
            EXPECT_GE(dir.y, c.minCosine) << "spread " << c.spread;
            sideways |= std::abs(dir.x) > 0.1f || std::abs(dir.z) > 0.1f;
            EXPECT_GE(q.size, 0.5f);
            EXPECT_LE(q.size, 1.5f);
            // Exact comparison works because each particle takes one listed colour unchanged, not
            // a blend of the two.
            sawOrange |= q.color == orange;
            sawGold |= q.color == gold;
            EXPECT_TRUE(q.color == orange || q.color == gold);
            EXPECT_FLOAT_EQ(p->SizeOf(q), q.size) << "full size at birth";
        }
        EXPECT_EQ(sideways, c.someSideways) << "spread " << c.spread;
        EXPECT_TRUE(sawOrange && sawGold);
        // A copy, because the steps below change the living particles and the starting values are
        // still needed.
        const Particle first = p->Particles().front();
        h.Step(5);  // 0.5 s
        const Particle& later = p->Particles().front();
        // Gravity of 10 for 0.5 s takes 5 off the upward speed.
        EXPECT_NEAR(later.velocity.y, first.velocity.y - 5.0f, 1e-4f) << "gravity pulls down";
        EXPECT_NEAR(p->SizeOf(later), first.size * 0.6f, 1e-4f) << "halfway from 1 to 0.2";
        // Removes this case's object before the next one is made, so only one system is in the
        // scene at a time.
        platform::Object::Destroy(&o);
        h.Step();
    }
}

TEST_F(ParticleTest, LoopingFiresItsBurstEveryPass) {
    auto& o = h.Make("Fx", false);
    ParticleSystem* p = Burst(o);
    p->looping = true;
    p->duration = 0.25f;
    // Long enough that no particle dies during the test, so the count is the total emitted: three
    // passes of 5 make 15.
    p->startLifetimeMin = p->startLifetimeMax = 10.0f;
    o.SetActive(true);
    h.Step(6);  // 0.6 s: passes start at 0, 0.25 and 0.5
    EXPECT_EQ(p->ParticleCount(), 15);
    EXPECT_TRUE(p->IsAlive());
}

}  // namespace
