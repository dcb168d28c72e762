#pragma once
// The device's graphics quality tier: read from the preferences, or rated once on first launch,
// applied to the engine's named quality level and the frame rate, and published through CQM.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "core/contract.h"
#include "platform/content/dictionary.h"
#include "platform/content/document.h"
#include "platform/object/component.h"
#include "platform/object/delegate.h"
#include "platform/object/scene_object.h"
#include "platform/rx/disposable.h"
#include "platform/rx/reactive_property.h"

namespace Vantor::GameGraphics {

enum class Quality : std::int32_t { Low = 0, Medium = 1, High = 2, Ultra = 3 };
enum class GeneralDownsample : std::int32_t { Native = 0, Downsample2x2 = 1, Downsample4x4 = 2 };
enum class AntiAliasing : std::int32_t {
    None = 1,
    Multisampling2x = 2,
    Multisampling4x = 4,
    Multisampling8x = 8
};
enum class TargetFps : std::int32_t { Fps30 = 30, Fps60 = 60 };

// "Low", "Medium", "High", "Ultra"; the number as text for any other value.
std::string QualityName(Quality quality);

struct QualityData {
    ::Vantor::GameGraphics::GeneralDownsample GeneralDownsample =
        ::Vantor::GameGraphics::GeneralDownsample::Native;
    // Kept for authoring; the render target takes its samples from the engine's quality level.
    AntiAliasing GeneralAntiAliasing = AntiAliasing::None;
    TargetFps GeneralTargetFps = TargetFps::Fps30;
    bool PostProcessEnabled = true;

    friend bool operator==(const QualityData&, const QualityData&) = default;
};

using QualitySettingsDict = platform::SerializableDictionary<std::string, QualityData>;

class QualityConfig : public platform::Asset {
    PLATFORM_TYPE(QualityConfig, platform::Asset, "Vantor.GameGraphics.QualityConfig")
public:
    QualityConfig() = default;

    QualitySettingsDict qualitySettingsDict;
};

class IQualityManager {
public:
    using Callback = platform::Delegate<void()>;
    virtual ~IQualityManager() = default;

    virtual Quality GetQuality() const = 0;
    // Points into the quality configuration; null until InitManager applied a tier's data.
    virtual QualityData* CurrentQualityData() const = 0;
    virtual void InitManager() = 0;
    virtual void SetQuality(Quality quality) = 0;
    virtual void AddOnQualityChanged(const Callback& callback) = 0;
    virtual void RemoveOnQualityChanged(const Callback& callback) = 0;
};

// A quality manager as the contract hands it out: empty once the manager's object is destroyed,
// so a late reader never reaches a dead manager.
using QualityManagerHandle = platform::InterfaceRef<IQualityManager>;

class CQM : public Nimbrel::Common::Contract<CQM> {
    PLATFORM_TYPE(CQM, Nimbrel::Common::Contract<CQM>, "Vantor.GameGraphics.CQM")
public:
    // Output.
    platform::ReactiveProperty<QualityManagerHandle> QualityManager;
};

class QualityManager : public platform::Behaviour, public IQualityManager {
    PLATFORM_TYPE(QualityManager, platform::Behaviour, "Vantor.GameGraphics.QualityManager")
public:
    static constexpr const char* QualityFileName = "qualitySettings";

    QualityManager() = default;

    float _lowMaxScores = 0;
    float _mediumMaxScores = 0;
    float _highMaxScores = 0;
    platform::Ref<platform::SceneObject> _qualityCamera;
    platform::Ref<QualityConfig> _qualityConfig;

    Quality GetQuality() const override { return quality_; }
    QualityData* CurrentQualityData() const override;
    void InitManager() override;
    void SetQuality(Quality quality) override;
    void AddOnQualityChanged(const Callback& callback) override { OnQualityChanged += callback; }
    void RemoveOnQualityChanged(const Callback& callback) override { OnQualityChanged -= callback; }
    virtual void Dispose();

    Quality GetAndroidRecommendedQuality();

    platform::Multicast<void()> OnQualityChanged;

    // Test seam: whether the Android-only steps run (the desktop build answers no).
    static void SetAndroidOverrideForTest(int on);  // -1 = the platform's answer

protected:
    void OnEnabled() override;

private:
    Quality GetRecommendedQuality() { return GetAndroidRecommendedQuality(); }
    void ReadQuality();
    void ApplyQualityData();
    static void SetEngineQualityLevel(const std::string& name);
    void RaiseQualityChanged();

    Quality quality_ = Quality::Low;
    // The tier's entry in the configuration; the config is kept by _qualityConfig.
    QualityData* current_ = nullptr;
    std::shared_ptr<CQM> _contract;
    platform::CompositeDisposable _lifetimeDisposables;
};

}  // namespace Vantor::GameGraphics
