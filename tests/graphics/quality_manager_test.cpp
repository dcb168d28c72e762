/*
 * Checks how QualityManager arrives at a tier and what it then applies. InitManager takes the
 * stored tier if it is valid and otherwise rates the device, sets the quality level and raises
 * OnQualityChanged, and after that looks up the config entry for frame rate and camera effects.
 * SetQuality stores the tier, sets the level and raises the event, but leaves the entry alone.
 * Preferences, level and the benchmark and Android overrides are static, so they are set before
 * InitManager runs, and the fixture resets the level and overrides at both ends.
 */
#include "graphics/quality_manager.h"

#include <gtest/gtest.h>

#include "core/container.h"
#include "core/vantor_log.h"
#include "graphics/image_effects.h"
#include "platform/device/benchmark.h"
#include "platform/device/preferences.h"
#include "platform/device/screen.h"
#include "platform/render/quality.h"
#include "platform/testing/harness.h"

using namespace Vantor::GameGraphics;
using platform::testing::Harness;

namespace {

struct QualityFixture : ::testing::Test {
    Harness h;
    Vantor::Utils::VantorLogPassScope pass;
    platform::SceneObject* cameraObject = nullptr;
    std::unique_ptr<QualityConfig> owned = std::make_unique<QualityConfig>();
    QualityConfig* config = owned.get();

    void SetUp() override {
        platform::QualitySettings::Reset();
        platform::DeviceBenchmark::SetScoreOverride(-1);
        platform::Screen::Set({1080, 1920}, 420);
        QualityManager::SetAndroidOverrideForTest(-1);
        cameraObject = &h.Make("QualityCamera");
        config->SetName("QualityConfig");
        // Keyed by tier name, which is how the manager finds its entry: Quality::High is looked up
        // as "High".
        config->qualitySettingsDict = {
            {"Low",
             {GeneralDownsample::Downsample4x4, AntiAliasing::None, TargetFps::Fps30, false}},
            {"Medium", {GeneralDownsample::Native, AntiAliasing::None, TargetFps::Fps30, true}},
            {"High", {GeneralDownsample::Native, AntiAliasing::None, TargetFps::Fps60, true}},
            {"Ultra", {GeneralDownsample::Native, AntiAliasing::None, TargetFps::Fps60, true}}};
    }
    void TearDown() override {
        platform::DeviceBenchmark::SetScoreOverride(-1);
        QualityManager::SetAndroidOverrideForTest(-1);
        platform::QualitySettings::Reset();
    }
    // Each score is the highest that still belongs to its tier. InitManager is left to the test,
    // which can first set preferences and overrides or subscribe to the event.
    QualityManager& MakeManager(float low = 100, float medium = 200, float high = 300) {
        auto& o = h.Make("Quality");
        auto* m = o.AddComponent<QualityManager>();
        m->_lowMaxScores = low;
        m->_mediumMaxScores = medium;
        m->_highMaxScores = high;
        m->_qualityCamera = cameraObject;
        m->_qualityConfig = config;
        return *m;
    }
};

// The bounds are inclusive: with 100, 200 and 300, a score of 100 is Low, 100.5 is Medium, 300 is
// High and 301 is Ultra. With all bounds at 0 even 0.01 lies above them and gives Ultra.
TEST_F(QualityFixture, RatingPicksTierOnFirstLaunchWithBoundsBelongingToLowerTier) {
    struct Case {
        float score, low, medium, high;
        Quality want;
    };
    const Case cases[] = {
        {0, 100, 200, 300, Quality::Low},         {100, 100, 200, 300, Quality::Low},
        {100.5f, 100, 200, 300, Quality::Medium}, {200, 100, 200, 300, Quality::Medium},
        {300, 100, 200, 300, Quality::High},      {301, 100, 200, 300, Quality::Ultra},
        {0.01f, 0, 0, 0, Quality::Ultra},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.score);
        // Makes every pass a first launch; without it the tier stored by the pass before would win
        // and no rating would run.
        platform::Preferences::DeleteAll();
        platform::DeviceBenchmark::SetScoreOverride(c.score);
        auto& m = MakeManager(c.low, c.medium, c.high);
        m.InitManager();
        EXPECT_EQ(m.GetQuality(), c.want);
        EXPECT_EQ(platform::Preferences::GetInt("qualitySettings", -1), static_cast<int>(c.want));
        EXPECT_EQ(platform::QualitySettings::GetQualityLevel(), static_cast<int>(c.want));
        platform::Object::DestroyImmediate(&m.Owner());
    }
    EXPECT_TRUE(h.log().Contains("Can't calculate Device Rating"));
    EXPECT_TRUE(h.log().Contains("Device Rating: 100.5"));
    // The file is written at once, not at the end of the frame.
    platform::PreferenceStore reread(h.DataFolder() / platform::PreferenceStore::kFileName);
    // A second store reads the file for itself; 3 is Ultra, the tier of the last case.
    EXPECT_EQ(reread.GetInt("qualitySettings", -1), 3);
}

// A score of 1 would rate as Low, so ending on High shows that the stored 2 was used. The handler
// is added before InitManager because the event is raised inside it.
TEST_F(QualityFixture, StoredTierWinsAndNoRatingRuns) {
    platform::Preferences::SetInt("qualitySettings", 2);
    platform::DeviceBenchmark::SetScoreOverride(1);
    auto& m = MakeManager();
    int raised = 0;
    m.OnQualityChanged += platform::Delegate<void()>::From([&] { ++raised; });
    m.InitManager();
    EXPECT_EQ(m.GetQuality(), Quality::High);
    EXPECT_FALSE(h.log().ContainsSubstring("Device Rating"));
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(m.CurrentQualityData(), config->qualitySettingsDict.Find("High"));
    EXPECT_EQ(platform::QualitySettings::TargetFrameRate(), 60);
    EXPECT_EQ(platform::QualitySettings::VSyncCount(), 0);
    EXPECT_TRUE(h.log().Contains("Quality level: High"));
    EXPECT_TRUE(h.log().Contains("Target frame rate: Fps60"));
    EXPECT_EQ(cameraObject->GetComponents<ImageEffects>().size(), 1u);
}

// The value 7 lies beyond the last tier, 3, so it is not used; the score 150 falls between 100 and
// 200, and Medium (1) replaces it in the store.
TEST_F(QualityFixture, StoredValueOutsideTiersIsRatedAfresh) {
    platform::Preferences::SetInt("qualitySettings", 7);
    platform::DeviceBenchmark::SetScoreOverride(150);
    auto& m = MakeManager();
    m.InitManager();
    EXPECT_EQ(m.GetQuality(), Quality::Medium);
    EXPECT_EQ(platform::Preferences::GetInt("qualitySettings"), 1);
}

// Enabling alone publishes the contract, so the subscriber is called without a frame being
// stepped.
TEST_F(QualityFixture, BeforeInitManagerTierIsLowAndContractIsPublished) {
    auto& m = MakeManager();
    EXPECT_EQ(m.GetQuality(), Quality::Low);
    EXPECT_EQ(m.CurrentQualityData(), nullptr);
    EXPECT_TRUE(cameraObject->GetComponents<ImageEffects>().empty());
    std::shared_ptr<CQM> got;
    Nimbrel::Common::Modules::Modules::All().ResolveAsync<CQM>().Subscribe(
        [&](const std::shared_ptr<CQM>& c) { got = c; });
    ASSERT_TRUE(got);
    EXPECT_EQ(got->QualityManager.Value().Get(), static_cast<IQualityManager*>(&m));
}

// The counter starts after InitManager, so the one event is SetQuality's own. CurrentQualityData
// still points at the High entry that InitManager chose.
TEST_F(QualityFixture, SetQualityFollowsStoreLevelAndEventButKeepsData) {
    platform::Preferences::SetInt("qualitySettings", 2);
    auto& m = MakeManager();
    m.InitManager();
    int raised = 0;
    m.OnQualityChanged += platform::Delegate<void()>::From([&] { ++raised; });
    m.SetQuality(Quality::Ultra);
    EXPECT_EQ(platform::Preferences::GetInt("qualitySettings"), 3);
    EXPECT_EQ(platform::QualitySettings::Names()[platform::QualitySettings::GetQualityLevel()],
              "Ultra");
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(m.CurrentQualityData(), config->qualitySettingsDict.Find("High"));
}

// The limit is exclusive: 640 dpi keeps Native and 641 gives Downsample2x2. The stored 2 selects
// High without a rating.
TEST_F(QualityFixture, AndroidDenseScreenDownsamplesNativeTier) {
    QualityManager::SetAndroidOverrideForTest(1);
    struct Case {
        float dpi;
        GeneralDownsample want;
    };
    for (auto c :
         {Case{640, GeneralDownsample::Native}, Case{641, GeneralDownsample::Downsample2x2}}) {
        SCOPED_TRACE(c.dpi);
        // InitManager writes the downsample into the config entry itself, so each pass restores it
        // first and does not depend on the one before.
        config->qualitySettingsDict["High"].GeneralDownsample = GeneralDownsample::Native;
        platform::Screen::Set({1080, 1920}, c.dpi);
        platform::Preferences::SetInt("qualitySettings", 2);
        auto& m = MakeManager();
        m.InitManager();
        EXPECT_EQ(m.CurrentQualityData()->GeneralDownsample, c.want);
        EXPECT_EQ(config->qualitySettingsDict["High"].GeneralDownsample, c.want)
            << "the configuration's own entry changes";
        platform::Object::DestroyImmediate(&m.Owner());
    }
}

// The lookup of the entry throws, and what is left shows the order inside InitManager: tier, level
// and event are done, while data, frame rate and camera effects are untouched.
TEST_F(QualityFixture, MissingEntryEndsInitAfterTierAndEvent) {
    config->qualitySettingsDict.Remove("Medium");
    platform::Preferences::SetInt("qualitySettings", 1);
    auto& m = MakeManager();
    int raised = 0;
    m.OnQualityChanged += platform::Delegate<void()>::From([&] { ++raised; });
    // The config's entries use 30 and 60, so finding 45 afterwards shows that no frame rate was
    // written.
    platform::QualitySettings::SetTargetFrameRate(45);
    try {
        m.InitManager();
        FAIL() << "a missing entry must fail";
    } catch (const std::out_of_range& e) {
        EXPECT_NE(std::string(e.what()).find("\"Medium\""), std::string::npos) << e.what();
    }
    EXPECT_EQ(m.GetQuality(), Quality::Medium);
    EXPECT_EQ(platform::QualitySettings::GetQualityLevel(), 1);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(m.CurrentQualityData(), nullptr);
    EXPECT_EQ(platform::QualitySettings::TargetFrameRate(), 45);
    EXPECT_TRUE(cameraObject->GetComponents<ImageEffects>().empty());
}

// AddComponent has already enabled the manager once, so switching it off and on registers a second
// time. The first registration survives the refusal and still leads to this manager.
TEST_F(QualityFixture, SecondEnablingMeetsDuplicateContractAndKeepsThisManager) {
    auto& m = MakeManager();
    m.SetEnabled(false);
    m.SetEnabled(true);
    // The contract is registered again on every enabling and never unregistered: the container
    // refuses the second registration, and the loop reports it.
    EXPECT_EQ(h.log().Texts(platform::LogType::Exception),
              std::vector<std::string>{"std::logic_error: Current type Vantor.GameGraphics.CQM of "
                                       "contract is exists in container"});
    auto c = Nimbrel::Common::Modules::Modules::All().Resolve<CQM>();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->QualityManager.Value().Get(), static_cast<IQualityManager*>(&m));
}

}  // namespace
