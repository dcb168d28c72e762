/*
 * Declares the data and the two classes that carry a scheme from content to the screen. A
 * ColorSchemesConfig lists the schemes and says when to change; MColorSchemes holds the choice in
 * a reactive property next to the captured defaults, and BSColorScheme reads both when it applies
 * a scheme. Tags know only their id and target, and a scheme knows only ids, so the two meet
 * through equal strings.
 */
#pragma once
// Colour schemes: authored looks that may override the scene's directional light, environment
// light, shadows and fog, and recolour tagged images, texts and renderers by id. The manager
// captures the scene's own lighting as the defaults and picks a scheme whenever a level has
// loaded; the info system applies it to the scene and to every tag, also to tags that appear later.

#include <memory>
#include <string>
#include <vector>

#include "core/managers.h"
#include "infosystems/base_system.h"
#include "platform/content/document.h"
#include "platform/render/lighting.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/rx/reactive_property.h"
#include "platform/types/color.h"
#include "platform/ui/graphic.h"

namespace Vantor::Quillet::Configs {

// Values for the directional light. The same record serves for authored schemes and for the
// captured defaults, so both can be applied by one piece of code.
struct LightSettings {
    platform::Color LightColor = platform::Color::White();
    // Euler angles, written to the light's transform as they are.
    glm::vec3 LightAngle{0.0f};
    float LightIntensity = 1.0f;
    // Applied as the light's bounce intensity.
    float LightIndirectMultiplier = 1.0f;
};

struct EnvironmentLightSettings {
    // May be null: Apply passes it to SetSkybox unchanged, so a scheme with its own environment
    // light and no material sets a null skybox.
    std::shared_ptr<platform::Material> SkyBoxMaterial;
    float AmbientIntensity = 1.0f;
};

struct ShadowsSettings {
    platform::LightShadows ShadowsType = platform::LightShadows::Soft;
    // Goes to the global subtractive shadow colour, not to the light; the other two fields are set
    // on the light.
    platform::Color ShadowsColor{0.42f, 0.478f, 0.627f, 1.0f};
    float ShadowsStrength = 1.0f;
};

// All six values are written together whatever the mode, so switching between schemes leaves no
// value of the previous one behind.
struct FogSettings {
    bool Fog = false;
    platform::Color FogColor = platform::Color::Grey();
    platform::FogMode FogMode = platform::FogMode::ExponentialSquared;
    float FogDensity = 0.01f;
    float FogStart = 0.0f;
    float FogEnd = 300.0f;
};

struct ImageColorScheme {
    // Placeholder text; the row takes effect only for a tag whose id is exactly the same string.
    std::string _id = "New image id";
    platform::Color _color = platform::Color::White();
    const std::string& ID() const { return _id; }
    const platform::Color& Color() const { return _color; }
};

struct TextColorScheme {
    std::string _id = "New text id";
    platform::Color _color = platform::Color::White();
    const std::string& ID() const { return _id; }
    const platform::Color& Color() const { return _color; }
};

struct RendererColorScheme {
    std::string _id = "New renderer id";
    // Replaces the renderer's shared materials as one list. The materials are shared by pointer,
    // not copied for each renderer.
    std::vector<std::shared_ptr<platform::Material>> _materials;
    const std::string& ID() const { return _id; }
    const std::vector<std::shared_ptr<platform::Material>>& Materials() const { return _materials; }
};

// One colour scheme. A use-default flag means: the scene's own setting, not the record.
class ColorSchemeConfig : public platform::Asset {
    PLATFORM_TYPE(ColorSchemeConfig, platform::Asset, "Vantor.Quillet.Configs.ColorSchemeConfig")
public:
    ColorSchemeConfig() = default;

    bool UseDefaultLight() const { return _useDefaultLight; }
    // Within the class the plain name LightSettings means this accessor, so the record type has to
    // be written as Configs::LightSettings. The same holds for the other three groups.
    const Configs::LightSettings& LightSettings() const { return _lightSettings; }
    bool UseDefaultEnvironmentLight() const { return _useDefaultEnvironmentLight; }
    const Configs::EnvironmentLightSettings& EnvironmentLightSettings() const {
        return _environmentLightSettings;
    }
    bool UseDefaultShadows() const { return _useDefaultShadows; }
    const Configs::ShadowsSettings& ShadowsSettings() const { return _shadowsSettings; }
    bool UseDefaultFog() const { return _useDefaultFog; }
    const Configs::FogSettings& FogSettings() const { return _fogSettings; }
    const std::vector<ImageColorScheme>& ImageColorSchemes() const { return _imageColorSchemes; }
    const std::vector<TextColorScheme>& TextColorSchemes() const { return _textColorSchemes; }
    const std::vector<RendererColorScheme>& RendererColorSchemes() const {
        return _rendererColorSchemes;
    }

    // The authoring tool's validation: the fog never ends before it starts.
    void OnValidate() {
        // Start 50 with end 20 moves the end to 50.01. The start is never changed, and equal
        // values are left alone.
        if (_fogSettings.FogStart > _fogSettings.FogEnd)
            _fogSettings.FogEnd = _fogSettings.FogStart + 0.01f;
    }

private:
    // The settings have no setters; this friendship is what opens the private fields to the type
    // system.
    friend struct platform::TypeAccess;
    // The four flags start as true, so a new scheme leaves the scene's lighting as captured until
    // a flag is switched off.
    bool _useDefaultLight = true;
    Configs::LightSettings _lightSettings;
    bool _useDefaultEnvironmentLight = true;
    Configs::EnvironmentLightSettings _environmentLightSettings;
    bool _useDefaultShadows = true;
    Configs::ShadowsSettings _shadowsSettings;
    bool _useDefaultFog = true;
    Configs::FogSettings _fogSettings;
    // Each list starts with one placeholder row, so a new asset shows an example entry instead of
    // an empty list.
    std::vector<ImageColorScheme> _imageColorSchemes{ImageColorScheme{}};
    std::vector<TextColorScheme> _textColorSchemes{TextColorScheme{}};
    std::vector<RendererColorScheme> _rendererColorSchemes{RendererColorScheme{}};
};

// RandomEveryLevel ignores the interval. The other two read it, one as a number of wins between
// draws, the other as a number of levels per scheme.
enum class ColorSchemeChangeLogic {
    RandomEveryLevel = 0,
    RandomEveryXCompletedLevels = 1,
    ChangeWithLevelProgression = 2,
};

class ColorSchemesConfig : public platform::Asset {
    PLATFORM_TYPE(ColorSchemesConfig, platform::Asset, "Vantor.Quillet.Configs.ColorSchemesConfig")
public:
    ColorSchemesConfig() = default;

    ColorSchemeChangeLogic changeLogic = ColorSchemeChangeLogic::RandomEveryLevel;
    // Values below 1 are read as 1, so the stored number may be zero or negative without causing a
    // division by zero.
    int interval = 1;
    const std::vector<platform::Ref<ColorSchemeConfig>>& ColorSchemes() const {
        return _colorSchemes;
    }

private:
    friend struct platform::TypeAccess;
    // Order matters under ChangeWithLevelProgression, which walks the list from front to back and
    // starts over. An empty list means no scheme is ever chosen.
    std::vector<platform::Ref<ColorSchemeConfig>> _colorSchemes;
};

}  // namespace Vantor::Quillet::Configs

namespace Vantor::Quillet::Components {

// A tag: recoloured by the schemes' rows whose id equals its own. Every subclass registers
// under this class.
class CColorScheme : public Nimbrel::Common::InfoSystems::BaseInfo<CColorScheme> {
    PLATFORM_TYPE(CColorScheme, Nimbrel::Common::InfoSystems::BaseInfo<CColorScheme>,
                  "Vantor.Quillet.Components.CColorScheme")
public:
    CColorScheme() = default;
    // Compared exactly, case included. Several tags may share an id and are then all recoloured by
    // the same row.
    const std::string& ID() const { return _id; }

private:
    friend struct platform::TypeAccess;
    std::string _id;
};

// Needs its own PLATFORM_TYPE, because BSColorScheme::ApplyTo compares the exact type. A class
// derived from this one would match no branch there; a new kind of tag needs a branch of its own.
class CImageColorScheme : public CColorScheme {
    PLATFORM_TYPE(CImageColorScheme, CColorScheme, "Vantor.Quillet.Components.CImageColorScheme")
public:
    CImageColorScheme() = default;
    // Null when no image is assigned; ApplyTo tests for that before it sets the colour.
    platform::Image* TargetImage() const { return _targetImage.Get(); }

private:
    friend struct platform::TypeAccess;
    platform::Ref<platform::Image> _targetImage;
};

class CTextColorScheme : public CColorScheme {
    PLATFORM_TYPE(CTextColorScheme, CColorScheme, "Vantor.Quillet.Components.CTextColorScheme")
public:
    CTextColorScheme() = default;
    platform::Text* TargetText() const { return _targetText.Get(); }

private:
    friend struct platform::TypeAccess;
    platform::Ref<platform::Text> _targetText;
};

class CRendererColorScheme : public CColorScheme {
    PLATFORM_TYPE(CRendererColorScheme, CColorScheme,
                  "Vantor.Quillet.Components.CRendererColorScheme")
public:
    CRendererColorScheme() = default;
    platform::Renderer* TargetRenderer() const { return _targetRenderer.Get(); }

private:
    friend struct platform::TypeAccess;
    platform::Ref<platform::Renderer> _targetRenderer;
};

}  // namespace Vantor::Quillet::Components

namespace Vantor::Quillet::AppManagers {

// Only a reference to it is held here, so the declaration is enough and users of this header need
// not include the data manager.
class MData;

// Decides which scheme is current but applies nothing itself. Its captured defaults are meaningful
// only once initialization has finished; before that they hold the records' built-in values.
class MColorSchemes : public Nimbrel::Common::ManagersCore::Manager<MColorSchemes> {
    PLATFORM_TYPE(MColorSchemes, Nimbrel::Common::ManagersCore::Manager<MColorSchemes>,
                  "Vantor.Quillet.AppManagers.MColorSchemes")
public:
    MColorSchemes() = default;

    // None until a level load chooses a scheme.
    platform::ReactiveProperty<platform::Ref<Configs::ColorSchemeConfig>> CurrentScheme{
        platform::Ref<Configs::ColorSchemeConfig>()};

    // Can be null, so callers test the result at each use.
    platform::Light* DirectionalLight() const { return _directionalLight.Get(); }
    const Configs::LightSettings& DefaultLightSettings() const { return _defaultLightSettings; }
    const Configs::EnvironmentLightSettings& DefaultEnvironmentLightSettings() const {
        return _defaultEnvironmentLightSettings;
    }
    const Configs::ShadowsSettings& DefaultShadowsSettings() const {
        return _defaultShadowsSettings;
    }
    const Configs::FogSettings& DefaultFogSettings() const { return _defaultFogSettings; }

    // The scheme index of level `level` under ChangeWithLevelProgression: whole intervals of
    // levels (an interval below 1 counts as 1) wrapped over `count` schemes, never negative.
    static int ProgressionIndex(int level, int interval, int count);

protected:
    platform::Task<> ManagerInitialization() override;

private:
    friend struct platform::TypeAccess;
    void CaptureDefaults();
    void ChooseScheme();
    void CountWin();
    int Interval() const;

    platform::Ref<Configs::ColorSchemesConfig> _schemesConfig;
    platform::Ref<platform::Light> _directionalLight;
    // Kept between loads, though each change logic computes it afresh before publishing.
    int _currentSchemeIndex = 0;
    // Wins since the last draw; together with the flag below it is reset only when
    // RandomEveryXCompletedLevels draws a scheme. Neither is saved here, so counting restarts with
    // each new manager.
    int _completedLevelInterval = 0;
    bool _updateSchemeOnProgress = false;
    platform::Ref<MData> _data;
    // The round manager (MGame) and the level manager (MWorld).
    platform::Ref<Nimbrel::Common::ManagersCore::Manager<>> _game;
    // Both are held through the common manager base and converted with Flow::AsRounds or
    // Flow::AsLevels where they are used, which keeps their concrete types out of this header.
    platform::Ref<Nimbrel::Common::ManagersCore::Manager<>> _world;
    Configs::LightSettings _defaultLightSettings;
    Configs::EnvironmentLightSettings _defaultEnvironmentLightSettings;
    Configs::ShadowsSettings _defaultShadowsSettings;
    Configs::FogSettings _defaultFogSettings;
};

}  // namespace Vantor::Quillet::AppManagers

namespace Vantor::Quillet::Systems {

// Paints the current scheme from two directions: a changed scheme goes to all registered tags, a
// newly registered tag gets the current scheme.
class BSColorScheme : public Nimbrel::Common::InfoSystems::BaseSystem<Components::CColorScheme> {
    using Base = Nimbrel::Common::InfoSystems::BaseSystem<Components::CColorScheme>;
    PLATFORM_TYPE(BSColorScheme, Base, "Vantor.Quillet.Systems.BSColorScheme")
public:
    BSColorScheme() = default;

protected:
    platform::Task<> OnSystemEnable() override;
    // Nothing to undo here: the subscription is tied to LifetimeDisposables, and the last applied
    // look stays on the scene.
    void OnSystemDisable() override {}
    void OnInfoRegistered(Components::CColorScheme* info) override;

private:
    void Apply(const Configs::ColorSchemeConfig& scheme);
    // Static because it works only on its arguments; both the full repaint and the single new tag
    // go through it.
    static void ApplyTo(const Configs::ColorSchemeConfig& scheme, Components::CColorScheme& info);

    // Empty until OnSystemEnable has resolved the manager, which is why OnInfoRegistered tests it.
    platform::Ref<AppManagers::MColorSchemes> _colorSchemes;
};

}  // namespace Vantor::Quillet::Systems
