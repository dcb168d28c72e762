/*
 * Checks access to animation clips by index, the removal of finished particle effects by
 * destruction or return to a pool, and the muting of an animator by its scene object. Objects
 * whose setup matters are made inactive, given their components and then activated, so that the
 * settings are in place by then. Cleanup happens over frames, so those tests step the harness and
 * look at the object through a Ref or the pool.
 */
#include <gtest/gtest.h>

#include "core/animation_extensions.h"
#include "core/base_scene_object.h"
#include "core/particle_cleanup.h"
#include "platform/anim/animator.h"
#include "platform/testing/harness.h"

using namespace platform;
using Nimbrel::Common::DespawnAfterPlay;
using Nimbrel::Common::DestroyAfterPlay;
using platform::testing::Harness;

TEST(AnimationExtensionsTest, ClipsByIndex) {
    Harness h;
    AnimationClip a, b;
    a.SetName("a");
    a.length = 1.0f;
    b.SetName("b");
    b.length = 1.0f;
    auto& o = h.Make("Anim", false);
    auto* anim = o.AddComponent<Animation>();
    // Without this the activation could start a clip itself, and the playing checks would not
    // depend on the index calls alone.
    anim->SetPlayAutomatically(false);
    anim->AddClip(&a);
    anim->AddClip(&b);
    o.SetActive(true);
    EXPECT_EQ(AnimationExtensions::GetClipByIndex(*anim, 1)->Name(), "b");
    // With two clips the valid indices are 0 and 1. Looking up another index gives null, but
    // playing one throws.
    EXPECT_EQ(AnimationExtensions::GetClipByIndex(*anim, 2), nullptr);
    EXPECT_EQ(AnimationExtensions::GetClipByIndex(*anim, -1), nullptr);
    EXPECT_TRUE(AnimationExtensions::PlayClipByIndex(*anim, 1));
    EXPECT_TRUE(AnimationExtensions::IsPlayingByIndex(*anim, 1));
    EXPECT_FALSE(AnimationExtensions::IsPlayingByIndex(*anim, 0));
    AnimationExtensions::PlayClipByIndex(*anim, 0, PlayMode::StopAll);
    EXPECT_FALSE(AnimationExtensions::IsPlayingByIndex(*anim, 1));
    EXPECT_THROW(AnimationExtensions::PlayClipByIndex(*anim, 5), std::out_of_range);
}

namespace {
// A system that never starts counts as finished, so the cleanup components act within a few frames
// instead of after a real effect.
ParticleSystem* Quiet(SceneObject& o) {
    auto* ps = o.AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    return ps;
}
}  // namespace

TEST(ParticleCleanupTest, FinishedEffectsAreRemoved) {
    Harness h;
    auto& done = h.Make("Done", false);
    Quiet(done);
    done.AddComponent<DestroyAfterPlay>();
    done.SetActive(true);
    auto& bare = h.Make("Bare");
    bare.AddComponent<DestroyAfterPlay>();
    bare.AddComponent<DespawnAfterPlay>();
    Ref<SceneObject> doneRef(&done), bareRef(&bare);
    h.Step(3);
    EXPECT_FALSE(doneRef.IsAlive());
    EXPECT_TRUE(bareRef.IsAlive());  // no particle system: never removed
}

TEST(ParticleCleanupTest, WithoutThePoolDespawnDestroysOnceAndSaysSo) {
    Harness h;
    auto& fx = h.Make("Fx", false);
    Quiet(fx);
    fx.AddComponent<DespawnAfterPlay>();
    fx.SetActive(true);
    Ref<SceneObject> ref(&fx);
    h.Step(3);
    EXPECT_FALSE(ref.IsAlive());
    EXPECT_EQ(h.log().Count(LogType::Error), 1u);
}

TEST(ParticleCleanupTest, DespawnGoesBackIntoTheParticlePool) {
    Harness h;
    auto tmpl = SceneObject::CreateTemplate("Spark");
    Quiet(*tmpl);
    tmpl->AddComponent<DespawnAfterPlay>();
    auto& poolObj = h.Make("Pools", false);
    auto* pool = poolObj.AddComponent<TemplatePool>();
    // The despawn component looks for the pool under this name; without such a pool it would
    // destroy the spark and log an error.
    pool->poolName = DespawnAfterPlay::kParticlePoolName;
    pool->AddTemplate(*tmpl);
    poolObj.SetActive(true);
    Transform* spark = pool->Spawn("Spark");
    ASSERT_NE(spark, nullptr);
    EXPECT_TRUE(pool->IsSpawned(spark->Owner()));
    h.Step(2);
    EXPECT_FALSE(pool->IsSpawned(spark->Owner()));
}

namespace {
class Panel : public BaseSceneObject {
    PLATFORM_TYPE(Panel, BaseSceneObject, "Tests.Core.Panel")
};
}  // namespace

TEST(ParticleCleanupTest, BaseSceneObjectSilencesItsAnimator) {
    Harness h;
    auto& o = h.Make("Panel", false);
    auto* animator = o.AddComponent<Animator>();
    o.AddComponent<Panel>();
    EXPECT_TRUE(animator->LogWarnings());
    o.SetActive(true);
    EXPECT_FALSE(animator->LogWarnings());
}
