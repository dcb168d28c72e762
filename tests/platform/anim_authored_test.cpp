/*
 * Loads templates and controllers from JSON written by the tests, instantiates them, and checks
 * that the effect components work as they do when set up in code. Put writes a document under a
 * temporary asset root, Resources::Load builds the template with the assets it refers to, and
 * Instantiate makes the running copy. One test covers a complete enemy and the other a controller
 * with an error. Documents have to be written before the load that reads them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/anim/animator.h"
#include "platform/anim/particle_system.h"
#include "platform/audio/audio_source.h"
#include "platform/content/resources.h"
#include "platform/object/scene_object.h"
#include "platform/testing/harness.h"

using namespace platform;
using platform::testing::Harness;
namespace fs = std::filesystem;

namespace {

// Animators, particle systems and audio sources read from authored documents.
struct AuthoredEffectsTest : ::testing::Test {
    Harness h{0.1};
    // Declared after the harness because its initializer asks the harness for the data folder.
    fs::path root = h.DataFolder() / "assets";
    void SetUp() override {
        fs::create_directories(root);
        Resources::SetRoot(root);
    }
    // The resource root is global, so it is set back to the source assets for the tests that
    // follow.
    void TearDown() override { Resources::SetRoot(fs::path(QUILLET_SOURCE_DIR) / "assets"); }
    void Put(const std::string& path, const std::string& text) {
        fs::path file = root / (path + ".json");
        // Asset paths such as "Anim/Hit" contain folders, and an output stream does not create
        // them itself.
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
};

TEST_F(AuthoredEffectsTest, TemplateWithAnimatorParticlesAndSoundRuns) {
    // The empty "from" lets the trigger lead to Hit from whatever state is current, here Idle.
    Put("Anim/Hit", R"({"type": "Platform.AnimatorController", "fields": {
        "parameters": [{"name": "hit", "type": "Trigger"}],
        "clips": [{"name": "idle", "length": 1, "loop": true}, {"name": "hit", "length": 0.5}],
        "states": [{"name": "Idle", "clip": "idle"}, {"name": "Hit", "clip": "hit"}],
        "transitions": [{"from": "", "to": "Hit", "conditions": [{"mode": "If", "parameter": "hit"}]},
                        {"from": "Hit", "to": "Idle", "hasExitTime": true, "exitTime": 1}]}})");
    Put("Enemy", R"({"root": {"name": "Enemy", "components": [
        {"type": "Platform.Animator", "fields": {"controller": {"asset": "Anim/Hit"}}},
        {"type": "Platform.AudioSource", "fields": {"clip": {"asset": "Audio/Collision"}, "volume": 0.7}}],
        "children": [{"name": "Fx", "components": [{"type": "Platform.ParticleSystem", "fields": {
            "looping": false, "duration": 0.1, "rateOverTime": 0, "bursts": [{"time": 0, "count": 3}],
            "startLifetimeMin": 0.25, "startLifetimeMax": 0.25}}]}]}})");
    auto* tmpl = Resources::Load<SceneObject>("Enemy");
    ASSERT_NE(tmpl, nullptr) << ::testing::PrintToString(h.log().Texts());
    SceneObject& e = SceneObject::Instantiate(*tmpl);

    auto* anim = e.GetComponent<Animator>();
    ASSERT_NE(anim, nullptr);
    anim->SetTrigger("hit");
    h.Step();
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Hit"));

    auto* fx = e.Child(0).GetComponent<ParticleSystem>();
    ASSERT_NE(fx, nullptr);
    // One 0.1 s step has passed, so the three particles of the burst are still within their 0.25 s
    // life.
    EXPECT_EQ(fx->ParticleCount(), 3) << "played on activation";
    // The age is now 0.4 s, past both the 0.1 s duration and the 0.25 s lifetime, so nothing is
    // left to keep the system alive.
    h.Step(3);
    EXPECT_FALSE(fx->IsAlive());

    auto* snd = e.GetComponent<AudioSource>();
    ASSERT_NE(snd, nullptr);
    ASSERT_NE(snd->Clip(), nullptr) << "the generated sound resolves as an asset";
    EXPECT_FLOAT_EQ(snd->Volume(), 0.7f);
    snd->Play();
    EXPECT_TRUE(snd->IsPlaying());
}

TEST_F(AuthoredEffectsTest, BadControllerIsReportedWithItsName) {
    // The document has no clips at all, so the clip named by state A cannot be found.
    Put("Anim/Bad", R"({"type": "Platform.AnimatorController", "fields": {
        "states": [{"name": "A", "clip": "nope"}]}})");
    Put("Thing", R"({"root": {"name": "Thing", "components": [
        {"type": "Platform.Animator", "fields": {"controller": {"asset": "Anim/Bad"}}}]}})");
    auto* tmpl = Resources::Load<SceneObject>("Thing");
    // A faulty controller must not prevent the template from loading; the error is looked for in
    // the log.
    ASSERT_NE(tmpl, nullptr);
    SceneObject& t = SceneObject::Instantiate(*tmpl);
    h.Step();
    EXPECT_TRUE(h.log().ContainsSubstring("states[0] \"A\": unknown clip \"nope\""))
        << ::testing::PrintToString(h.log().Texts());
    (void)t;
}

}  // namespace
