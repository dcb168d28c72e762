/*
 * Chooses a colour scheme as levels load and paints it onto the scene. The registrations at the
 * top give the fields of the configs, tags and manager their content names. MColorSchemes waits
 * for the data, round and level managers, captures the scene's own lighting, and only then listens
 * for loaded levels and wins; its choice goes into CurrentScheme. BSColorScheme subscribes to that
 * property and writes a non-null scheme to the light, the render settings and the registered tags.
 * The capture has to come before the first choice, because applying a scheme overwrites the very
 * values the defaults are read from.
 */
#include "app/color_schemes.h"

#include "app/m_data.h"
#include "app/round_flow.h"
#include "platform/content/fields.h"
#include "platform/random/random.h"
#include "platform/render/material_codec.h"

using namespace Vantor::Quillet::Configs;
using namespace Vantor::Quillet::Components;
using Vantor::Quillet::AppManagers::MColorSchemes;
using Vantor::Quillet::Systems::BSColorScheme;

// Pairs each value with its text name. A new enumerator needs a row here and also a case in
// ChooseScheme, whose switch has no default branch and would keep the previous index.
PLATFORM_ENUM(ColorSchemeChangeLogic, "Vantor.Quillet.Configs.ColorSchemeChangeLogic",
              {ColorSchemeChangeLogic::RandomEveryLevel, "RandomEveryLevel"},
              {ColorSchemeChangeLogic::RandomEveryXCompletedLevels, "RandomEveryXCompletedLevels"},
              {ColorSchemeChangeLogic::ChangeWithLevelProgression, "ChangeWithLevelProgression"})

PLATFORM_RECORD(LightSettings, "Vantor.Quillet.Configs.LightSettings", f) {
    // The key is a string of its own: renaming the C++ member leaves it alone, while changing the
    // string changes the name the field goes by in content.
    f.Field("LightColor", &LightSettings::LightColor);
    f.Field("LightAngle", &LightSettings::LightAngle);
    f.Field("LightIntensity", &LightSettings::LightIntensity);
    f.Field("LightIndirectMultiplier", &LightSettings::LightIndirectMultiplier);
}
PLATFORM_RECORD(EnvironmentLightSettings, "Vantor.Quillet.Configs.EnvironmentLightSettings", f) {
    f.Field("SkyBoxMaterial", &EnvironmentLightSettings::SkyBoxMaterial);
    f.Field("AmbientIntensity", &EnvironmentLightSettings::AmbientIntensity);
}
PLATFORM_RECORD(ShadowsSettings, "Vantor.Quillet.Configs.ShadowsSettings", f) {
    f.Field("ShadowsType", &ShadowsSettings::ShadowsType);
    f.Field("ShadowsColor", &ShadowsSettings::ShadowsColor);
    f.Field("ShadowsStrength", &ShadowsSettings::ShadowsStrength);
}
PLATFORM_RECORD(FogSettings, "Vantor.Quillet.Configs.FogSettings", f) {
    f.Field("Fog", &FogSettings::Fog);
    f.Field("FogColor", &FogSettings::FogColor);
    f.Field("FogMode", &FogSettings::FogMode);
    f.Field("FogDensity", &FogSettings::FogDensity);
    f.Field("FogStart", &FogSettings::FogStart);
    f.Field("FogEnd", &FogSettings::FogEnd);
}
PLATFORM_RECORD(ImageColorScheme, "Vantor.Quillet.Configs.ImageColorScheme", f) {
    f.Field("_id", &ImageColorScheme::_id);
    f.Field("_color", &ImageColorScheme::_color);
}
PLATFORM_RECORD(TextColorScheme, "Vantor.Quillet.Configs.TextColorScheme", f) {
    f.Field("_id", &TextColorScheme::_id);
    f.Field("_color", &TextColorScheme::_color);
}
PLATFORM_RECORD(RendererColorScheme, "Vantor.Quillet.Configs.RendererColorScheme", f) {
    f.Field("_id", &RendererColorScheme::_id);
    f.Field("_materials", &RendererColorScheme::_materials);
}
PLATFORM_FIELDS(ColorSchemeConfig, f) {
    // Each flag is registered beside its record, so a scheme can keep authored values even while
    // its flag makes Apply use the scene's defaults instead.
    f.Field("_useDefaultLight", &ColorSchemeConfig::_useDefaultLight);
    f.Field("_lightSettings", &ColorSchemeConfig::_lightSettings);
    f.Field("_useDefaultEnvironmentLight", &ColorSchemeConfig::_useDefaultEnvironmentLight);
    f.Field("_environmentLightSettings", &ColorSchemeConfig::_environmentLightSettings);
    f.Field("_useDefaultShadows", &ColorSchemeConfig::_useDefaultShadows);
    f.Field("_shadowsSettings", &ColorSchemeConfig::_shadowsSettings);
    f.Field("_useDefaultFog", &ColorSchemeConfig::_useDefaultFog);
    f.Field("_fogSettings", &ColorSchemeConfig::_fogSettings);
    f.Field("_imageColorSchemes", &ColorSchemeConfig::_imageColorSchemes);
    f.Field("_textColorSchemes", &ColorSchemeConfig::_textColorSchemes);
    f.Field("_rendererColorSchemes", &ColorSchemeConfig::_rendererColorSchemes);
}
PLATFORM_FIELDS(ColorSchemesConfig, f) {
    f.Field("changeLogic", &ColorSchemesConfig::changeLogic);
    f.Field("interval", &ColorSchemesConfig::interval);
    f.Field("_colorSchemes", &ColorSchemesConfig::_colorSchemes);
}
PLATFORM_FIELDS(CColorScheme, f) { f.Field("_id", &CColorScheme::_id); }
PLATFORM_FIELDS(CImageColorScheme, f) { f.Field("_targetImage", &CImageColorScheme::_targetImage); }
PLATFORM_FIELDS(CTextColorScheme, f) { f.Field("_targetText", &CTextColorScheme::_targetText); }
PLATFORM_FIELDS(CRendererColorScheme, f) {
    f.Field("_targetRenderer", &CRendererColorScheme::_targetRenderer);
}
PLATFORM_FIELDS(MColorSchemes, f) {
    // Both references are required: ManagerInitialization aborts the registration when either is
    // empty.
    f.Field("_schemesConfig", &MColorSchemes::_schemesConfig);
    f.Field("_directionalLight", &MColorSchemes::_directionalLight);
}

namespace Vantor::Quillet::AppManagers {

using Nimbrel::Common::ManagersCore::Managers;
namespace Flow = Vantor::Quillet::Managers;

// Divides first, then wraps. With interval 3 and count 2, levels 0 to 2 give 0, levels 3 to 5 give
// 1, and level 6 gives 6 / 3 % 2 = 0 again. A count of 0 returns 0, which also avoids a modulo by
// zero, so the caller must still check that there is a scheme to index.
int MColorSchemes::ProgressionIndex(int level, int interval, int count) {
    if (count <= 0) return 0;
    int i = level / std::max(interval, 1) % count;
    // In C++ the remainder takes the sign of the dividend: level -4 with interval 1 and count 3
    // gives -1, which becomes 2.
    return i < 0 ? i + count : i;
}

// Dereferences the config, so callers test _schemesConfig first.
int MColorSchemes::Interval() const { return std::max(_schemesConfig->interval, 1); }

// Checks the references, resolves the three managers one after the other, captures the defaults
// and subscribes last. Any early exit leaves the manager without subscriptions, so no scheme is
// ever chosen.
platform::Task<> MColorSchemes::ManagerInitialization() {
    bool missing = false;
    if (!_schemesConfig) {
        LogError("[ColorSchemesManager]: Schemes config is not stated");
        missing = true;
    }
    if (!_directionalLight) {
        LogError("[ColorSchemesManager]: Directional light is not stated");
        missing = true;
    }
    // Acts only after both checks, so a single run reports both missing references.
    if (missing) {
        AbortRegistration();
        co_return;
    }
    co_await platform::BindOwner(this);
    _data = co_await Managers::ResolveAsync<MData>();
    if (!Available(_data, "MData")) co_return;
    _game = co_await Flow::ResolveRoundsAsync();
    if (!Available(Flow::AsRounds(_game), "MGame")) co_return;
    _world = co_await Flow::ResolveLevelsAsync();
    if (!Available(Flow::AsLevels(_world), "MWorld")) co_return;
    // Tested again because the awaits above give the scene time to change, and CaptureDefaults
    // dereferences the light.
    if (!_directionalLight) {
        LogError("[ColorSchemesManager]: Directional light is not stated");
        AbortRegistration();
        co_return;
    }
    // Must run before the subscriptions. A subscription hears the current value at once, so an
    // already loaded level chooses a scheme right there, and a capture made later could record
    // that scheme's lighting as the defaults.
    CaptureDefaults();
    Flow::AsLevels(_world)
        ->LevelLoadedProperty()
        .Subscribe([this](bool loaded) {
            // A false value only says that no level is loaded, so it leaves the current scheme in
            // place.
            if (loaded) ChooseScheme();
        })
        .AddTo(LifetimeDisposables);
    // Wins are merely counted here; the scheme changes at the next level load, not in the middle
    // of a finished round.
    Flow::AsRounds(_game)
        ->WinConditionReachedEvent()
        .Subscribe([this](platform::Unit) { CountWin(); })
        .AddTo(LifetimeDisposables);
}

// Reads exactly the values that Apply writes, so a setting added to one must be added to the other
// or the use-default flags cannot restore it.
void MColorSchemes::CaptureDefaults() {
    using platform::RenderSettings;
    platform::Light& light = *_directionalLight;
    _defaultLightSettings.LightAngle = light.GetTransform().EulerAngles();
    _defaultLightSettings.LightColor = platform::Color::FromVec4(light.Color());
    _defaultLightSettings.LightIntensity = light.Intensity();
    _defaultLightSettings.LightIndirectMultiplier = light.BounceIntensity();
    // Shadow settings come from two places: the colour is a global render setting, while strength
    // and type belong to the light. Apply splits them the same way.
    _defaultShadowsSettings.ShadowsColor =
        platform::Color::FromVec4(RenderSettings::SubtractiveShadowColor());
    _defaultShadowsSettings.ShadowsStrength = light.ShadowStrength();
    _defaultShadowsSettings.ShadowsType = light.Shadows();
    _defaultEnvironmentLightSettings.SkyBoxMaterial = RenderSettings::Skybox();
    _defaultEnvironmentLightSettings.AmbientIntensity = RenderSettings::AmbientIntensity();
    _defaultFogSettings.Fog = RenderSettings::Fog();
    _defaultFogSettings.FogColor = platform::Color::FromVec4(RenderSettings::FogColor());
    _defaultFogSettings.FogDensity = RenderSettings::FogDensity();
    _defaultFogSettings.FogMode = RenderSettings::GetFogMode();
    _defaultFogSettings.FogStart = RenderSettings::FogStartDistance();
    _defaultFogSettings.FogEnd = RenderSettings::FogEndDistance();
}

// Runs on each level load and turns the configured logic into an index. Returning early leaves
// CurrentScheme as it is, so nothing is repainted.
void MColorSchemes::ChooseScheme() {
    if (!_schemesConfig || !_data) return;
    const auto& schemes = _schemesConfig->ColorSchemes();
    // Nothing to choose from: the current look stays.
    const int n = static_cast<int>(schemes.size());
    if (n == 0) return;
    switch (_schemesConfig->changeLogic) {
        case ColorSchemeChangeLogic::ChangeWithLevelProgression:
            // Depends only on the level number, so replaying a level under the same config gives
            // the same scheme.
            _currentSchemeIndex = ProgressionIndex(_data->Level.Value(), Interval(), n);
            break;
        case ColorSchemeChangeLogic::RandomEveryXCompletedLevels:
            // Until enough wins have been counted, the load keeps the present scheme. With
            // interval 3, loads after the first and second win return here and the load after the
            // third draws a new one. Before the first draw CurrentScheme is null and the scene
            // keeps its own look.
            if (!_updateSchemeOnProgress) return;
            // Flag and counter are cleared together, so the next interval counts from zero.
            // Clearing only the flag would set it again on the very next win.
            _updateSchemeOnProgress = false;
            _completedLevelInterval = 0;
            _currentSchemeIndex = platform::Random::Range(0, n);
            break;
        case ColorSchemeChangeLogic::RandomEveryLevel:
            // The draw is used directly as an index and may repeat the scheme already shown.
            _currentSchemeIndex = platform::Random::Range(0, n);
            break;
    }
    // Publishing through the property is what triggers the repaint; the manager itself never
    // touches the light or the tags.
    CurrentScheme = schemes[static_cast<std::size_t>(_currentSchemeIndex)];
}

void MColorSchemes::CountWin() {
    if (!_schemesConfig) return;
    // Counted under every change logic, though only RandomEveryXCompletedLevels reads the result.
    // The counter may run past the interval if more wins arrive before a load, hence the >= test.
    ++_completedLevelInterval;
    if (_completedLevelInterval >= Interval()) _updateSchemeOnProgress = true;
}

}  // namespace Vantor::Quillet::AppManagers

namespace Vantor::Quillet::Systems {

// Waits for the scheme manager before subscribing. Tags registered during that wait are passed
// over by OnInfoRegistered and picked up by the first Apply.
platform::Task<> BSColorScheme::OnSystemEnable() {
    co_await platform::BindOwner(this);
    _colorSchemes = co_await Nimbrel::Common::ManagersCore::Managers::ResolveAsync<
        AppManagers::MColorSchemes>();
    if (!_colorSchemes) {
        platform::Log::Error("[BSColorScheme]: MColorSchemes unavailable", this);
        co_return;
    }
    // The current value is delivered at once, so a scheme chosen before this system was ready
    // still gets applied. The property starts out null, hence the test in the callback.
    _colorSchemes->CurrentScheme
        .Subscribe([this](const platform::Ref<ColorSchemeConfig>& scheme) {
            if (scheme) Apply(*scheme);
        })
        .AddTo(LifetimeDisposables);
}

// Covers tags that appear after a scheme was applied. Only the new tag is coloured; the lighting
// is already in place.
void BSColorScheme::OnInfoRegistered(CColorScheme* info) {
    if (!info || !_colorSchemes) return;
    const auto& current = _colorSchemes->CurrentScheme.Value();
    if (current) ApplyTo(*current, *info);
}

// Each of the four groups falls back to the captured defaults on its own flag, so a scheme may
// change the fog alone. Defaults are written out rather than skipped, because the previous scheme
// may have changed those settings.
void BSColorScheme::Apply(const ColorSchemeConfig& scheme) {
    using platform::RenderSettings;
    platform::Log::Info(platform::Format("Scheme changed: {0}", scheme.ToString()));
    AppManagers::MColorSchemes& m = *_colorSchemes;
    // Without a light only its own settings are skipped; sky, fog and tags are still applied.
    if (platform::Light* light = m.DirectionalLight()) {
        const LightSettings& l =
            scheme.UseDefaultLight() ? m.DefaultLightSettings() : scheme.LightSettings();
        light->GetTransform().SetEulerAngles(l.LightAngle);
        light->SetColor(l.LightColor.ToVec4());
        light->SetIntensity(l.LightIntensity);
        light->SetBounceIntensity(l.LightIndirectMultiplier);
    }
    const EnvironmentLightSettings& e = scheme.UseDefaultEnvironmentLight()
                                            ? m.DefaultEnvironmentLightSettings()
                                            : scheme.EnvironmentLightSettings();
    RenderSettings::SetSkybox(e.SkyBoxMaterial);
    RenderSettings::SetAmbientIntensity(e.AmbientIntensity);
    const ShadowsSettings& s =
        scheme.UseDefaultShadows() ? m.DefaultShadowsSettings() : scheme.ShadowsSettings();
    RenderSettings::SetSubtractiveShadowColor(s.ShadowsColor.ToVec4());
    if (platform::Light* light = m.DirectionalLight()) {
        light->SetShadowStrength(s.ShadowsStrength);
        light->SetShadows(s.ShadowsType);
    }
    const FogSettings& f = scheme.UseDefaultFog() ? m.DefaultFogSettings() : scheme.FogSettings();
    RenderSettings::SetFog(f.Fog);
    RenderSettings::SetFogColor(f.FogColor.ToVec4());
    RenderSettings::SetFogDensity(f.FogDensity);
    RenderSettings::SetFogMode(f.FogMode);
    RenderSettings::SetFogStartDistance(f.FogStart);
    RenderSettings::SetFogEndDistance(f.FogEnd);
    // Comes after the skybox, ambient, shadow colour and fog writes, so the refresh sees the
    // complete new environment.
    RenderSettings::RefreshEnvironment();
    // A snapshot: recolouring must not depend on the registry staying as it is meanwhile.
    std::vector<platform::Ref<platform::Object>> infos;
    for (CColorScheme* info : Info0List()) infos.emplace_back(info);
    for (auto& ref : infos)
        if (auto* info = dynamic_cast<CColorScheme*>(ref.Get())) ApplyTo(scheme, *info);
}

// The first row with the tag's id wins and later duplicates are ignored. If no row matches, the
// target keeps the colour or materials it has, including those set by an earlier scheme.
void BSColorScheme::ApplyTo(const ColorSchemeConfig& scheme, CColorScheme& info) {
    // By exact class: a plain tag, or any other subclass, gets nothing.
    const platform::TypeInfo& type = info.GetType();
    if (&type == &CImageColorScheme::StaticType()) {
        auto& tag = static_cast<CImageColorScheme&>(info);
        for (auto& row : scheme.ImageColorSchemes())
            if (row.ID() == tag.ID()) {
                // A tag without a target still ends the search, since its row has been found.
                if (tag.TargetImage()) tag.TargetImage()->SetColor(row.Color().ToVec4());
                return;
            }
    } else if (&type == &CTextColorScheme::StaticType()) {
        auto& tag = static_cast<CTextColorScheme&>(info);
        for (auto& row : scheme.TextColorSchemes())
            if (row.ID() == tag.ID()) {
                if (tag.TargetText()) tag.TargetText()->SetColor(row.Color().ToVec4());
                return;
            }
    } else if (&type == &CRendererColorScheme::StaticType()) {
        auto& tag = static_cast<CRendererColorScheme&>(info);
        for (auto& row : scheme.RendererColorSchemes())
            if (row.ID() == tag.ID()) {
                // Hands over the row's whole material list rather than single slots, so the row's
                // order has to match the renderer's.
                if (tag.TargetRenderer()) tag.TargetRenderer()->SetSharedMaterials(row.Materials());
                return;
            }
    }
}

}  // namespace Vantor::Quillet::Systems
