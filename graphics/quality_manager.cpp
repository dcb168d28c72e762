/*
 * Settles on a graphics tier, remembers it in the preferences and pushes it to the engine.
 * InitManager drives the start: ReadQuality fixes quality_, ApplyQualityData then finds that
 * tier's entry in the configuration and leaves current_ pointing into it, and the quality camera's
 * object receives its ImageEffects. The tier's name ties the parts together, as it selects both
 * the engine level and the configuration entry. Enabling publishes the manager through the
 * contract separately from InitManager, so a reader can hold the manager while its tier data is
 * still null.
 */
#include "graphics/quality_manager.h"

#include <algorithm>
#include <stdexcept>

#include "core/container.h"
#include "core/vantor_log.h"
#include "graphics/image_effects.h"
#include "platform/content/fields.h"
#include "platform/device/application.h"
#include "platform/device/benchmark.h"
#include "platform/device/preferences.h"
#include "platform/device/screen.h"
#include "platform/render/quality.h"

// These texts double as lookup keys: QualityName passes them to the engine's level names and to
// qualitySettingsDict, so a renamed tier must be renamed in both places too.
PLATFORM_ENUM(Vantor::GameGraphics::Quality, "Vantor.GameGraphics.Quality",
              {Vantor::GameGraphics::Quality::Low, "Low"},
              {Vantor::GameGraphics::Quality::Medium, "Medium"},
              {Vantor::GameGraphics::Quality::High, "High"},
              {Vantor::GameGraphics::Quality::Ultra, "Ultra"})
PLATFORM_ENUM(Vantor::GameGraphics::GeneralDownsample, "Vantor.GameGraphics.GeneralDownsample",
              {Vantor::GameGraphics::GeneralDownsample::Native, "Native"},
              {Vantor::GameGraphics::GeneralDownsample::Downsample2x2, "Downsample2x2"},
              {Vantor::GameGraphics::GeneralDownsample::Downsample4x4, "Downsample4x4"})
PLATFORM_ENUM(Vantor::GameGraphics::AntiAliasing, "Vantor.GameGraphics.AntiAliasing",
              {Vantor::GameGraphics::AntiAliasing::None, "None"},
              {Vantor::GameGraphics::AntiAliasing::Multisampling2x, "Multisampling2x"},
              {Vantor::GameGraphics::AntiAliasing::Multisampling4x, "Multisampling4x"},
              {Vantor::GameGraphics::AntiAliasing::Multisampling8x, "Multisampling8x"})
PLATFORM_ENUM(Vantor::GameGraphics::TargetFps, "Vantor.GameGraphics.TargetFps",
              {Vantor::GameGraphics::TargetFps::Fps30, "Fps30"},
              {Vantor::GameGraphics::TargetFps::Fps60, "Fps60"})

PLATFORM_RECORD(Vantor::GameGraphics::QualityData, "Vantor.GameGraphics.QualityData", f) {
    using D = Vantor::GameGraphics::QualityData;
    f.Field("GeneralDownsample", &D::GeneralDownsample);
    f.Field("GeneralAntiAliasing", &D::GeneralAntiAliasing);
    f.Field("GeneralTargetFps", &D::GeneralTargetFps);
    f.Field("PostProcessEnabled", &D::PostProcessEnabled);
}
PLATFORM_FIELDS(Vantor::GameGraphics::QualityConfig, f) {
    f.Field("qualitySettingsDict", &Vantor::GameGraphics::QualityConfig::qualitySettingsDict);
}
PLATFORM_FIELDS(Vantor::GameGraphics::QualityManager, f) {
    using M = Vantor::GameGraphics::QualityManager;
    f.Field("_lowMaxScores", &M::_lowMaxScores);
    f.Field("_mediumMaxScores", &M::_mediumMaxScores);
    f.Field("_highMaxScores", &M::_highMaxScores);
    f.Field("_qualityCamera", &M::_qualityCamera);
    f.Field("_qualityConfig", &M::_qualityConfig);
}

namespace Vantor::GameGraphics {

using Utils::VantorLog;

namespace {
// Negative asks the platform, 0 forces "not Android", and any positive value forces "Android".
int g_androidOverride = -1;

bool IsAndroid() {
    return g_androidOverride < 0 ? platform::Application::IsAndroid() : g_androidOverride != 0;
}
}  // namespace

std::string QualityName(Quality quality) { return platform::EnumName(quality); }

void QualityManager::SetAndroidOverrideForTest(int on) { g_androidOverride = on; }

QualityData* QualityManager::CurrentQualityData() const {
    // The entry lives in the configuration; a configuration gone means no data.
    return _qualityConfig.Get() ? current_ : nullptr;
}

void QualityManager::OnEnabled() {
    _contract = Nimbrel::Common::Extensions::ContractExtension::Get<CQM>(this, "");
    // Set before the registration, so the contract already carries the manager when it is
    // registered.
    _contract->QualityManager.SetValue(this);
    Nimbrel::Common::Modules::Modules::All().Register(_contract);
}

// ReadQuality must come first because ApplyQualityData looks its entry up by quality_. If that
// lookup throws, the tier is already stored but the camera gets no ImageEffects.
void QualityManager::InitManager() {
    ReadQuality();
    ApplyQualityData();
    VantorLog::Log("Quality level: " + QualityName(quality_));
    if (auto* cam = _qualityCamera.Get()) cam->AddComponent<ImageEffects>();
}

void QualityManager::ReadQuality() {
    auto& prefs = platform::Preferences::Store();
    bool known = false;
    if (prefs.HasKey(QualityFileName)) {
        int stored = prefs.GetInt(QualityFileName);
        // A value no tier has (a damaged or foreign store) is rated afresh, like a first launch.
        if (stored >= 0 && stored <= 3) {
            // The range test guarantees a real tier here: a stored 2 becomes High, while 7 or -1
            // leaves known false and falls through to the rating.
            quality_ = static_cast<Quality>(stored);
            known = true;
        }
    }
    if (!known) {
        quality_ = GetRecommendedQuality();
        // Saved at once so that the next start skips the benchmark. A failed rating is stored as
        // Low in the same way.
        prefs.SetInt(QualityFileName, static_cast<int>(quality_));
        prefs.Save();
    }
    SetEngineQualityLevel(QualityName(quality_));
    // During the first InitManager this runs before ApplyQualityData, so a listener can read
    // GetQuality here but gets null from CurrentQualityData.
    RaiseQualityChanged();
}

// Compares the average score with three inclusive ceilings, which must ascend for every tier to be
// reachable. With ceilings of 10, 20 and 30, a score of 20 gives Medium, 20.5 gives High and 31
// gives Ultra.
Quality QualityManager::GetAndroidRecommendedQuality() {
    platform::DeviceBenchmark::Run();
    float score = platform::DeviceBenchmark::AverageScore();
    if (score == 0) {
        VantorLog::Log("Can't calculate Device Rating");
        return Quality::Low;
    }
    VantorLog::Log("Device Rating: " + platform::ToText(score));
    if (score <= _lowMaxScores) return Quality::Low;
    if (score <= _mediumMaxScores) return Quality::Medium;
    if (score <= _highMaxScores) return Quality::High;
    return Quality::Ultra;
}

// The engine level is the name's position in the engine's own list, not the enum's number: with
// the names "Ultra", "High", the High tier selects level 1. An unknown name is logged and the
// current level stays.
void QualityManager::SetEngineQualityLevel(const std::string& name) {
    const auto& names = platform::QualitySettings::Names();
    auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) {
        VantorLog::LogError("There is no engine quality configuration named \"" + name +
                            "\", so the quality configuration \"" + name + "\" can't be set");
        return;
    }
    platform::QualitySettings::SetQualityLevel(static_cast<int>(it - names.begin()));
}

// Both failures throw before current_ or the frame rate changes, so the earlier settings stay in
// force.
void QualityManager::ApplyQualityData() {
    QualityConfig* config = _qualityConfig.Get();
    if (!config)
        throw std::invalid_argument("QualityManager \"" + ObjectName() +
                                    "\": field _qualityConfig is not set");
    std::string key = QualityName(quality_);
    QualityData* data = config->qualitySettingsDict.Find(key);
    if (!data)
        throw std::out_of_range("QualityConfig \"" + config->Name() +
                                "\": qualitySettingsDict has no entry \"" + key + "\"");
    // Points at the dictionary's own entry, not a copy, so the entry must stay in place while this
    // is in use.
    current_ = data;
    VantorLog::LogFormat("Target frame rate: {0}", platform::EnumName(data->GeneralTargetFps));
    // The enum's values are the rates themselves: Fps60 passes 60.
    platform::QualitySettings::SetTargetFrameRate(static_cast<int>(data->GeneralTargetFps));
    platform::QualitySettings::SetVSyncCount(0);
    // Very dense Android screens don't render at native size; exactly 640 dpi still does. The
    // change goes into the configuration entry itself, so readers of CurrentQualityData see it,
    // and a repeated call finds nothing left to change.
    if (IsAndroid() && platform::Screen::Dpi() > 640 &&
        data->GeneralDownsample == GeneralDownsample::Native)
        data->GeneralDownsample = GeneralDownsample::Downsample2x2;
}

// Listeners run last, when GetQuality and the preferences already hold the new tier. Setting the
// current tier again still saves and notifies.
void QualityManager::SetQuality(Quality quality) {
    quality_ = quality;
    auto& prefs = platform::Preferences::Store();
    prefs.SetInt(QualityFileName, static_cast<int>(quality_));
    prefs.Save();
    SetEngineQualityLevel(QualityName(quality_));
    RaiseQualityChanged();
}

void QualityManager::RaiseQualityChanged() {
    if (!OnQualityChanged.Empty()) OnQualityChanged();
}

void QualityManager::Dispose() { _lifetimeDisposables.Clear(); }

}  // namespace Vantor::GameGraphics
