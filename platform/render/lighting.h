#pragma once
// The directional light and the scene-wide render settings (ambient, skybox, fog, shadow colour).

#include <glm/glm.hpp>
#include <memory>

#include "platform/object/component.h"
#include "platform/render/render_registry.h"

namespace platform {

class Material;

enum class LightType { Spot = 0, Directional = 1, Point = 2 };
enum class LightShadows { None = 0, Hard = 1, Soft = 2 };
enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };
enum class AmbientMode { Skybox = 0, Flat = 3 };

class Light : public Behaviour {
    PLATFORM_TYPE(Light, Behaviour, "Platform.Light")
public:
    Light() = default;
    ~Light() override;

    // The brightest enabled directional light in the loaded scenes; null when none.
    static Light* Sun();

    LightType Type() const { return type_; }
    void SetType(LightType t) { type_ = t; }
    glm::vec4 Color() const { return color_; }
    void SetColor(glm::vec4 c) { color_ = c; }
    float Intensity() const { return intensity_; }
    void SetIntensity(float i) { intensity_ = i; }
    // The indirect (bounce) multiplier.
    float BounceIntensity() const { return bounce_; }
    void SetBounceIntensity(float b) { bounce_ = b; }
    LightShadows Shadows() const { return shadows_; }
    void SetShadows(LightShadows s) { shadows_ = s; }
    float ShadowStrength() const { return shadow_strength_; }
    void SetShadowStrength(float s) { shadow_strength_ = s; }

protected:
    void OnAttached() override;
    void OnComponentDestroying() override;

private:
    RenderRegistry::Link link_;
    LightType type_ = LightType::Directional;
    glm::vec4 color_{1.0f, 0.956f, 0.839f, 1.0f};
    float intensity_ = 1;
    float bounce_ = 1;
    LightShadows shadows_ = LightShadows::None;
    float shadow_strength_ = 1;
};

// Scene-wide settings; plain process state, like the engine's own render settings.
class RenderSettings {
public:
    static AmbientMode GetAmbientMode();
    static void SetAmbientMode(AmbientMode m);
    static glm::vec4 AmbientLight();
    static void SetAmbientLight(glm::vec4 c);
    static float AmbientIntensity();
    static void SetAmbientIntensity(float i);
    static std::shared_ptr<Material> Skybox();
    static void SetSkybox(std::shared_ptr<Material> m);
    static glm::vec4 SubtractiveShadowColor();
    static void SetSubtractiveShadowColor(glm::vec4 c);

    static bool Fog();
    static void SetFog(bool on);
    static glm::vec4 FogColor();
    static void SetFogColor(glm::vec4 c);
    static FogMode GetFogMode();
    static void SetFogMode(FogMode m);
    static float FogDensity();
    static void SetFogDensity(float d);
    static float FogStartDistance();
    static void SetFogStartDistance(float d);
    static float FogEndDistance();
    static void SetFogEndDistance(float d);

    // Recomputes the ambient colour that lit materials receive. In skybox mode the skybox's
    // colours are sampled only here, so changing the skybox shows in ambient after a refresh.
    static void RefreshEnvironment();
    // The ambient term the lit shader gets (colour x intensity).
    static glm::vec3 EffectiveAmbient();

    // Back to the defaults (tests).
    static void Reset();
};

}  // namespace platform

// In the header, so that any class may hold these kinds as authored fields.
PLATFORM_ENUM(platform::LightShadows, "Platform.LightShadows",
              {platform::LightShadows::None, "None"}, {platform::LightShadows::Hard, "Hard"},
              {platform::LightShadows::Soft, "Soft"})
PLATFORM_ENUM(platform::FogMode, "Platform.FogMode", {platform::FogMode::Linear, "Linear"},
              {platform::FogMode::Exponential, "Exponential"},
              {platform::FogMode::ExponentialSquared, "ExponentialSquared"})
