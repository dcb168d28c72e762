/*
 * Drives the graphics helpers on a headless harness: the switch that turns heavy content on or off
 * by quality level, the shader warm-up, the series of collection shots and the screenshot keys.
 * Frames are stepped by hand, so an effect that belongs to a frame is checked after Step, while
 * the effect of an event or of enabling is checked at once. Quality level, time scale and capture
 * folders are static state that outlives the harness, so the tests that change them put them back.
 */
#include "graphics/graphics_tools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/container.h"
#include "core/vantor_log.h"
#include "platform/content/document.h"
#include "platform/device/preferences.h"
#include "platform/device/screen.h"
#include "platform/input/input.h"
#include "platform/loop/time.h"
#include "platform/object/transform.h"
#include "platform/render/capture.h"
#include "platform/render/graphics_device.h"
#include "platform/render/quality.h"
#include "platform/render/render_system.h"
#include "platform/testing/harness.h"

using namespace Vantor::GameGraphics;
using platform::testing::Harness;

namespace {

struct Heavy : platform::Behaviour {
    PLATFORM_TYPE(Heavy, platform::Behaviour, "Tests.Graphics.Heavy")
};

// The config stays empty, which is enough because these tests change tier with SetQuality and do
// not call InitManager, the step that looks up a config entry.
struct QualityDependentTest : ::testing::Test {
    Harness h;
    std::unique_ptr<QualityConfig> config = std::make_unique<QualityConfig>();
    void SetUp() override { platform::QualitySettings::Reset(); }
    void TearDown() override { platform::QualitySettings::Reset(); }
    QualityManager& MakeManager() {
        auto* m = h.Make("Quality").AddComponent<QualityManager>();
        m->_qualityConfig = config.get();
        return *m;
    }
    struct Rig {
        QualityDependent* qd;
        Heavy* script;
        std::vector<platform::SceneObject*> objects;
    };
    // The targets are filled in after AddComponent, so a test calls this before its first Step,
    // the frame on which the switch first acts. Script and objects all start switched on.
    Rig MakeRig() {
        Rig r;
        auto& o = h.Make("Switch");
        r.script = h.Make("Script").AddComponent<Heavy>();
        r.qd = o.AddComponent<QualityDependent>();
        r.qd->_heavyScript = r.script;
        for (int i = 0; i < 2; ++i) {
            r.objects.push_back(&h.Make("Heavy" + std::to_string(i)));
            r.qd->_heavyObjects.emplace_back(r.objects.back());
        }
        return r;
    }
    // Demands that the script and both objects agree, so a half-switched rig fails for on as well
    // as for off.
    static bool AllOn(const Rig& r, bool on) {
        bool ok = r.script->Enabled() == on;
        for (auto* o : r.objects) ok = ok && o->ActiveSelf() == on;
        return ok;
    }
};

// Level 1 is below the default minimum of 2, so the first frame turns the rig off. After that High
// turns it on and Low turns it off with no Step between, because the switch acts while
// OnQualityChanged is being raised.
TEST_F(QualityDependentTest, SwitchesOnFirstFrameAndFollowsTierChanges) {
    auto& m = MakeManager();
    platform::QualitySettings::SetQualityLevel(1);
    auto r = MakeRig();
    EXPECT_TRUE(AllOn(r, true)) << "nothing changes before the first frame";
    h.Step();
    EXPECT_TRUE(AllOn(r, false));
    m.SetQuality(Quality::High);
    EXPECT_TRUE(AllOn(r, true));
    m.SetQuality(Quality::Low);
    EXPECT_TRUE(AllOn(r, false));
}

// Turning the component off and on must leave one handler, not two. No frame is stepped, so the
// rig is still on from its creation, and a handler left behind would show as Low turning it off.
TEST_F(QualityDependentTest, SubscribesOnceAndLeavesWhenDestroyed) {
    auto& m = MakeManager();
    auto r = MakeRig();
    r.qd->SetEnabled(false);
    r.qd->SetEnabled(true);
    EXPECT_EQ(m.OnQualityChanged.Count(), 1u);
    platform::Object::DestroyImmediate(r.qd);
    EXPECT_EQ(m.OnQualityChanged.Count(), 0u);
    m.SetQuality(Quality::Low);
    EXPECT_TRUE(AllOn(r, true)) << "a destroyed switch no longer follows";
}

// No manager exists on the first frame, so the level alone decides. The manager made later reaches
// the switch without another Step, since Ultra turns the rig on straight away.
TEST_F(QualityDependentTest, WithoutContractSwitchesOnFirstFrameOnly) {
    platform::QualitySettings::SetQualityLevel(0);
    auto r = MakeRig();
    h.Step();
    EXPECT_TRUE(AllOn(r, false)) << "level 0 is below the default minimum of 2";
    auto& m = MakeManager();  // a contract arriving later is still taken
    m.SetQuality(Quality::Ultra);
    EXPECT_TRUE(AllOn(r, true));
}

TEST(ShaderWarmUp, WarmsOnEnableAndOnRequestOnlyWhenCold) {
    Harness h;
    Vantor::Utils::VantorLogPassScope pass;
    platform::GraphicsDevice::InitHeadless(16, 16);
    auto svc = std::make_shared<platform::ShaderVariantCollection>();
    svc->Add(platform::Shader::Find("Unlit"));
    svc->Add(platform::Shader::Find("Lit"), {"_ALPHATEST_ON"});
    // Created inactive so that Shaders can be set before the helper is enabled; on an active
    // object the warm-up would run with the field still empty.
    auto& o = h.Make("WarmUp", false);
    auto* w = o.AddComponent<MShadersWarmUpHelper>();
    w->Shaders = platform::Ref<platform::ShaderVariantCollection>(svc.get());
    o.SetActive(true);
    EXPECT_TRUE(svc->IsWarmedUp());
    EXPECT_TRUE(h.log().ContainsSubstring("Shaders 2 with variants 2 were warmed. ("));
    // The contract's command asks for the same warm-up again; as the collection is already warm,
    // there must still be one log line that starts with "Shaders ".
    auto c = Nimbrel::Common::Modules::Modules::All().Resolve<CShadersWarmUpHelper>();
    ASSERT_TRUE(c);
    c->WarmUp.Execute();
    auto texts = h.log().Texts();
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const std::string& t) { return t.rfind("Shaders ", 0) == 0; }),
              1)
        << "an already warmed collection is not warmed again";
}

TEST(ShaderWarmUp, TheCollectionAndTheHelpersFieldAreAuthored) {
    Harness h;
    Vantor::Utils::VantorLogPassScope pass;
    platform::GraphicsDevice::InitHeadless(16, 16);
    using platform::Content;
    // Three variants are authored, but the last repeats Lit with _ALPHATEST_ON, so two remain.
    auto shaders = Content::Build(Content::Parse(R"({"type": "Platform.ShaderVariantCollection",
        "fields": {"variants": [{"shader": "Unlit"}, {"shader": "Lit", "keywords": ["_ALPHATEST_ON"]},
                                {"shader": "Lit", "keywords": ["_ALPHATEST_ON"]}]}})",
                                                 "Shaders/WarmUp"),
                                  "Shaders/WarmUp", nullptr);
    platform::Object* asset = shaders.asset.get();
    auto helper = Content::Build(Content::Parse(R"({"root": {"name": "WarmUp", "components": [
            {"type": "Vantor.GameGraphics.MShadersWarmUpHelper",
             "fields": {"Shaders": {"asset": "Shaders/WarmUp"}}}]}})",
                                                "Graphics/WarmUp"),
                                 "Graphics/WarmUp", [asset](const std::string& path, std::string&) {
                                     // Hands back the asset built above, so the pointer check
                                     // below can show that the instantiated copy refers to that
                                     // same object and not to a second collection.
                                     return path == "Shaders/WarmUp" ? asset : nullptr;
                                 });
    auto& copy = platform::SceneObject::Instantiate(*helper.roots.at(0));
    auto* w = copy.GetComponent<MShadersWarmUpHelper>();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->Shaders.Get(), asset);
    EXPECT_EQ(w->Shaders->ShaderCount(), 2);
    EXPECT_EQ(w->Shaders->VariantCount(), 2) << "the same variant twice counts once";
    EXPECT_TRUE(w->Shaders->IsWarmedUp()) << "warmed when the helper was enabled";
}

TEST(RenderToTextureTool, CollectionSeriesShowsOneItemAtATime) {
    Harness h;
    // Replaces the photo itself with a record of the name asked for and of how many items were
    // active at that moment.
    struct Probe : RenderToTexture {
        std::vector<std::string> names;
        std::vector<int> active;
        void TakePhoto(const std::string& n) override {
            names.push_back(n);
            int on = 0;
            for (int i = 0; i < _collection->ChildCount(); ++i)
                on += _collection->GetChild(i).Owner().ActiveSelf();
            active.push_back(on);
        }
    };
    auto& root = h.Make("Collection");
    for (auto n : {"a", "b", "c"}) h.Make(n).GetTransform().SetParent(&root.GetTransform());
    auto* p = h.Make("Tool").AddComponent<Probe>();
    p->_collection = &root.GetTransform();
    p->_nameFilesAccordingToObjectsNames = false;
    p->_customCollectionShotNameWithIterator = "item";
    auto task = p->TakeCollectionShots();
    // The task advances with the frames; the limit of 20 turns a series that never ends into a
    // failed assertion instead of a hang.
    for (int i = 0; i < 20 && !task.IsCompleted(); ++i) h.Step();
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(p->names, (std::vector<std::string>{"item(1)", "item(2)", "item(3)"}));
    EXPECT_EQ(p->active, (std::vector<int>{1, 1, 1}));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(root.GetTransform().GetChild(i).Owner().ActiveSelf());
    EXPECT_TRUE(h.log().Contains("[RenderToTexture]: All collection items were shot."));

    auto* bare = h.Make("Bare").AddComponent<RenderToTexture>();
    bare->TakeCollectionShots();
    EXPECT_TRUE(h.log().Contains("Collection object not set."));
}

// A press takes effect on the Step after KeyDown, and the key is released for a frame before it is
// pressed again, hence the pairs of KeyUp and Step. The first saved file carries number 2, after
// the one refused attempt.
TEST(ScreenshotTool, SpacePausesAndReturnWritesNumberedCaptures) {
    Harness h;
    platform::GraphicsDevice::InitHeadless(16, 16);
    platform::RenderSystem rs(h.engine());
    auto& input = h.engine().GetService<platform::InputSystem>();
    platform::Screen::Set({1080, 1920}, 420);
    h.Make("Shots").AddComponent<Screenshot>();
    h.Step();
    // Without a data folder the capture is refused, and nothing claims it was saved.
    input.KeyDown(platform::KeyCode::Return);
    h.Step();
    input.KeyUp(platform::KeyCode::Return);
    EXPECT_FALSE(h.log().ContainsSubstring(" saved."));
    EXPECT_TRUE(h.log().ContainsSubstring("refused"));
    platform::ScreenCapture::SetDataFolder(h.DataFolder().string());
    input.KeyDown(platform::KeyCode::Space);
    h.Step();
    EXPECT_EQ(platform::Time::TimeScale(), 0);
    input.KeyUp(platform::KeyCode::Space);
    h.Step();
    input.KeyDown(platform::KeyCode::Space);
    h.Step();
    EXPECT_EQ(platform::Time::TimeScale(), 1);
    for (int i = 0; i < 2; ++i) {
        input.KeyUp(platform::KeyCode::Return);
        h.Step();
        input.KeyDown(platform::KeyCode::Return);
        h.Step();
    }
    std::vector<std::string> saved;
    for (auto& t : h.log().Texts())
        if (t.rfind("Screenshot ", 0) == 0) saved.push_back(t);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].rfind("Screenshot Screen2_1080x1920_", 0), 0u) << saved[0];
    EXPECT_EQ(saved[1].rfind("Screenshot Screen3_1080x1920_", 0), 0u) << saved[1];
    // Cuts the file name out of the log line: "Screenshot " is 11 characters and " saved." is 7,
    // so "Screenshot X saved." with its 19 characters gives substr(11, 1), which is X.
    std::string file = saved[0].substr(11, saved[0].size() - 11 - 7);
    EXPECT_TRUE(std::filesystem::exists(platform::ScreenCapture::ResolvePath(file))) << file;
    platform::ScreenCapture::ResetFolders();
    platform::Time::SetTimeScale(1);
}

}  // namespace
