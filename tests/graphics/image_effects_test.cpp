/*
 * Tests the component that sends the main camera into a render texture sized by the quality tier
 * and copies that texture to the screen through a second camera. The fixture makes both cameras
 * and a configuration with four tiers; Init stores a tier in the preferences and lets the quality
 * manager set up the component on the quality camera. Later tier changes reach the component
 * through the manager. Tests that draw frames first set the screen to the size of the headless
 * device.
 */
#include "graphics/image_effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "core/vantor_log.h"
#include "platform/device/preferences.h"
#include "platform/device/screen.h"
#include "platform/render/graphics_device.h"
#include "platform/render/quality.h"
#include "platform/render/render_system.h"
#include "platform/render/shader.h"
#include "platform/testing/harness.h"

using namespace Vantor::GameGraphics;
using platform::testing::Harness;

namespace {

// The manager stays null until a test asks for it, so a test can also see how the component
// behaves before any manager exists.
struct ImageEffectsTest : ::testing::Test {
    static constexpr int kW = 64, kH = 64;
    Harness h;
    Vantor::Utils::VantorLogPassScope pass;
    std::unique_ptr<platform::RenderSystem> rs;
    std::unique_ptr<QualityConfig> config = std::make_unique<QualityConfig>();
    platform::SceneObject* fxObject = nullptr;
    platform::Camera* main = nullptr;
    QualityManager* manager = nullptr;

    void SetUp() override {
        platform::GraphicsDevice::InitHeadless(kW, kH);
        platform::QualitySettings::Reset();
        platform::Shader::ClearGlobals();
        platform::RenderTexture::SetActive(nullptr);
        platform::Screen::Set({1080, 1920}, 420);
        rs = std::make_unique<platform::RenderSystem>(h.engine());
        // The downsample setting divides each side of the screen: by 1 for Native, 2 for
        // Downsample2x2 and 4 for Downsample4x4. Low is the only tier with post-processing off.
        config->qualitySettingsDict = {
            {"Low", {GeneralDownsample::Native, AntiAliasing::None, TargetFps::Fps30, false}},
            {"Medium",
             {GeneralDownsample::Downsample2x2, AntiAliasing::None, TargetFps::Fps30, true}},
            {"High",
             {GeneralDownsample::Downsample4x4, AntiAliasing::None, TargetFps::Fps60, true}},
            {"Ultra", {GeneralDownsample::Native, AntiAliasing::None, TargetFps::Fps60, true}}};
        auto& camObj = h.Make("Main Camera");
        camObj.SetTag("MainCamera");
        main = camObj.AddComponent<platform::Camera>();
        main->SetClearFlags(platform::CameraClearFlags::SolidColor);
        // Pure red is easy to recognise when a test reads the screen back.
        main->SetBackgroundColor({1, 0, 0, 1});
        fxObject = &h.Make("QualityCamera");
        fxObject->AddComponent<platform::Camera>();
    }
    void MakeManager() {
        auto& q = h.Make("Quality");
        manager = q.AddComponent<QualityManager>();
        manager->_qualityCamera = fxObject;
        manager->_qualityConfig = config.get();
    }
    void TearDown() override {
        // The render system was built on the harness's engine, so it has to go while that engine
        // still exists.
        rs.reset();
        platform::QualitySettings::Reset();
    }
    // The tier reaches the manager only through the preference, so it must be written before
    // InitManager runs. Repeated calls reuse the one manager.
    ImageEffects& Init(Quality tier) {
        platform::Preferences::SetInt("qualitySettings", static_cast<int>(tier));
        if (!manager) MakeManager();
        manager->InitManager();
        auto* fx = fxObject->GetComponent<ImageEffects>();
        EXPECT_NE(fx, nullptr);
        return *fx;
    }
    static glm::ivec2 Size(const ImageEffects& fx) {
        return {fx.MainCameraRT()->Width(), fx.MainCameraRT()->Height()};
    }
};

TEST_F(ImageEffectsTest, TargetSizeFollowsTierDownsampling) {
    struct Case {
        glm::ivec2 screen;
        Quality tier;
        glm::ivec2 want;
    };
    // Medium halves 1080x1920 to 540x960 and High quarters it to 270x480. The odd width 1081 shows
    // that the division rounds down: 1081 / 2 gives 540.
    const Case cases[] = {{{1080, 1920}, Quality::Ultra, {1080, 1920}},
                          {{1080, 1920}, Quality::Medium, {540, 960}},
                          {{1080, 1920}, Quality::High, {270, 480}},
                          {{1081, 1920}, Quality::Medium, {540, 960}}};
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << " " << static_cast<int>(c.tier));
        platform::Screen::Set(c.screen, 420);
        auto& fx = Init(c.tier);
        ASSERT_TRUE(fx.MainCameraRT());
        EXPECT_EQ(Size(fx), c.want);
        EXPECT_EQ(main->TargetTexture(), fx.MainCameraRT());
        EXPECT_EQ(fx.MainCameraRT()->Name(), "Main Camera RT");
        // An existing component keeps the screen size of its first initialisation, so it is
        // removed to let the next case start with a new one.
        platform::Object::DestroyImmediate(&fx);
    }
}

TEST_F(ImageEffectsTest, EffectsCameraCopiesTargetToScreenAndPublishesSampler) {
    platform::Screen::Set({kW, kH}, 420);
    auto& fx = Init(Quality::Medium);
    EXPECT_TRUE(h.log().Contains("ImageEffects initialized."));
    auto* fxCam = fxObject->GetComponent<platform::Camera>();
    // The effects camera draws no scene objects and clears nothing; its output is the copied
    // texture alone.
    EXPECT_EQ(fxCam->CullingMask(), 0u);
    EXPECT_EQ(fxCam->ClearFlags(), platform::CameraClearFlags::Nothing);
    h.Step();
    auto pixels = platform::GraphicsDevice::Require().ReadBackBuffer();
    // Four bytes per pixel, row by row: the centre pixel is (32 * 64 + 32) * 4 = 8320, where red
    // is stored, with green in the next byte.
    std::size_t mid = (static_cast<std::size_t>(kH / 2) * kW + kW / 2) * 4;
    EXPECT_GE(pixels[mid], 250) << "the main camera's red reaches the screen through the copy";
    EXPECT_LE(pixels[mid + 1], 5);
    // A higher depth draws later, so the copy runs once the main camera has filled the texture.
    EXPECT_EQ(fxCam->Depth(), main->Depth() + 1);
    // Medium halves the 64 pixel screen to 32; the vector holds width, height and their
    // reciprocals.
    EXPECT_EQ(platform::Shader::GetGlobalVector("_InputSampler0Size"),
              glm::vec4(32, 32, 1.0f / 32, 1.0f / 32));
    EXPECT_EQ(platform::Shader::GetGlobalTexture("_InputSampler0"), fx.MainCameraRT());
}

TEST_F(ImageEffectsTest, TierChangesRebuildKeepOriginAndCanSwitchOff) {
    auto& fx = Init(Quality::Medium);
    EXPECT_TRUE(fx.Subscribed());
    platform::Screen::Set({1920, 1080}, 420);  // rotated after the first initialisation
    // The edited Medium entry and the High tier now both ask for 4x4, so the original 1080x1920
    // becomes 270x480. Using the rotated screen would give 480x270.
    config->qualitySettingsDict["Medium"].GeneralDownsample = GeneralDownsample::Downsample4x4;
    manager->SetQuality(Quality::High);  // rebuilds from the data InitManager applied
    EXPECT_EQ(fx.ScreenSizeOrigin(), glm::vec2(1080, 1920));
    EXPECT_EQ(Size(fx), glm::ivec2(270, 480));

    config->qualitySettingsDict["Medium"].PostProcessEnabled = false;
    manager->SetQuality(Quality::Low);
    EXPECT_FALSE(fx.Enabled());
    EXPECT_FALSE(fxObject->GetComponent<platform::Camera>()->Enabled());
    // With effects off the main camera must draw straight to the screen again, since nothing would
    // copy its texture there.
    EXPECT_EQ(main->TargetTexture(), nullptr);
    EXPECT_FALSE(fx.Subscribed());
    EXPECT_FALSE(fx.MainCameraRT());
}

TEST_F(ImageEffectsTest, MainCameraSwapAndEnabledFlagApplyAtNextDraw) {
    platform::Screen::Set({kW, kH}, 420);
    auto& fx = Init(Quality::Ultra);
    h.Step();
    // AddComponent returns a pointer, and [0] simply dereferences it.
    auto& other = h.Make("Other").AddComponent<platform::Camera>()[0];
    // Both are plain fields, so assigning them does nothing by itself; the next drawn frame moves
    // the texture to the new camera and applies the flag to it.
    fx.MainCamera = &other;
    fx.mainCameraEnabled = false;
    h.Step();
    EXPECT_EQ(main->TargetTexture(), nullptr);
    EXPECT_EQ(other.TargetTexture(), fx.MainCameraRT());
    EXPECT_FALSE(other.Enabled());
}

TEST_F(ImageEffectsTest, WaitsForContractAndADestroyedOneNeverStarts) {
    auto& early = h.Make("Early");
    early.AddComponent<platform::Camera>();
    auto* fx = early.AddComponent<ImageEffects>();
    auto& gone = h.Make("Gone");
    gone.AddComponent<platform::Camera>();
    // Destroyed while still waiting for a manager, so its pending start must be dropped with it.
    platform::Object::DestroyImmediate(gone.AddComponent<ImageEffects>());
    h.Step();
    EXPECT_FALSE(fx->MainCameraRT()) << "no contract yet: waiting";
    EXPECT_EQ(main->TargetTexture(), nullptr);
    MakeManager();  // publishes the contract; the waiting component starts
    ASSERT_TRUE(fx->MainCameraRT());
    // InitManager has not run, so no downsampling is known and the target takes the full screen
    // size.
    EXPECT_EQ(Size(*fx), glm::ivec2(1080, 1920)) << "no tier data yet: full size";
    EXPECT_TRUE(fx->Subscribed());
    auto texts = h.log().Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "ImageEffects initialized."), 1)
        << "the destroyed component never starts";
}

TEST(ImageEffectsColour, NormalizeColor) {
    // The mean of 0.2, 0.4 and 0.6 is 0.4, and each channel divided by it gives 0.5, 1 and 1.5.
    // Alpha comes out as 1 whatever the input.
    EXPECT_EQ(ImageEffects::NormalizeColor({0.2f, 0.4f, 0.6f, 0.5f}), glm::vec4(0.5f, 1, 1.5f, 1));
    // Black has a mean of 0, which cannot be divided by; the expected result is white.
    EXPECT_EQ(ImageEffects::NormalizeColor({0, 0, 0, 0.3f}), glm::vec4(1, 1, 1, 1));
}

}  // namespace
