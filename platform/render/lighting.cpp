/*
 * Keeps lights findable through the RenderRegistry and holds the scene-wide lighting values. A
 * light joins on attachment and leaves on destruction, and Sun searches the lights registered at
 * that moment. The RenderSettings accessors share one Settings object, fetched for the current
 * run. Ambient light takes two steps: RefreshEnvironment stores a colour taken from the sky, and
 * EffectiveAmbient later picks that or the flat colour and scales it.
 */
#include "platform/render/lighting.h"

#include "platform/loop/engine.h"
#include "platform/loop/per_run.h"
#include "platform/object/scene_object.h"
#include "platform/render/material.h"

namespace platform {

// Covers a light that dies without OnComponentDestroying. After a normal teardown, Leave runs a
// second time with the same link_.
Light::~Light() { RenderRegistry::Leave(*this, link_); }

void Light::OnAttached() {
    Behaviour::OnAttached();
    RenderRegistry::Join(*this, link_);
}

void Light::OnComponentDestroying() {
    Behaviour::OnComponentDestroying();
    RenderRegistry::Leave(*this, link_);
}

// The comparison is strict, so on a tie the light met first wins: intensities 1, 2, 2 give the
// second. Without a current registry the result is null.
Light* Light::Sun() {
    Light* best = nullptr;
    if (auto* r = RenderRegistry::Current())
        for (auto* l : r->Lights())
            if (l->IsActiveAndEnabled() && l->type_ == LightType::Directional &&
                (!best || l->intensity_ > best->intensity_))
                best = l;
    return best;
}

namespace {
// ambientLight and bakedSkyAmbient start with the same RGB, so both ambient modes agree until
// something is set or refreshed.
struct Settings {
    AmbientMode ambientMode = AmbientMode::Skybox;
    glm::vec4 ambientLight{0.212f, 0.227f, 0.259f, 1.0f};
    float ambientIntensity = 1;
    std::shared_ptr<Material> skybox;
    glm::vec4 shadowColor{0.42f, 0.478f, 0.627f, 1.0f};
    bool fog = false;
    glm::vec4 fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    FogMode fogMode = FogMode::ExponentialSquared;
    float fogDensity = 0.01f;
    float fogStart = 0;
    float fogEnd = 300;
    // The ambient colour as of the last refresh (skybox mode).
    glm::vec3 bakedSkyAmbient{0.212f, 0.227f, 0.259f};
};
// The lighting of the run: a service of its engine, so a run starts from the defaults.
Settings& S() { return RunService<Settings>(); }
}  // namespace

AmbientMode RenderSettings::GetAmbientMode() { return S().ambientMode; }
void RenderSettings::SetAmbientMode(AmbientMode m) { S().ambientMode = m; }
glm::vec4 RenderSettings::AmbientLight() { return S().ambientLight; }
void RenderSettings::SetAmbientLight(glm::vec4 c) { S().ambientLight = c; }
float RenderSettings::AmbientIntensity() { return S().ambientIntensity; }
void RenderSettings::SetAmbientIntensity(float i) { S().ambientIntensity = i; }
std::shared_ptr<Material> RenderSettings::Skybox() {
    // A reference into the settings, so the reset also drops the stored pointer to a destroyed
    // material, and callers get null.
    auto& s = S().skybox;
    if (s && s->IsDestroyed()) s.reset();
    return s;
}
void RenderSettings::SetSkybox(std::shared_ptr<Material> m) { S().skybox = std::move(m); }
glm::vec4 RenderSettings::SubtractiveShadowColor() { return S().shadowColor; }
void RenderSettings::SetSubtractiveShadowColor(glm::vec4 c) { S().shadowColor = c; }
bool RenderSettings::Fog() { return S().fog; }
void RenderSettings::SetFog(bool on) { S().fog = on; }
glm::vec4 RenderSettings::FogColor() { return S().fogColor; }
void RenderSettings::SetFogColor(glm::vec4 c) { S().fogColor = c; }
FogMode RenderSettings::GetFogMode() { return S().fogMode; }
void RenderSettings::SetFogMode(FogMode m) { S().fogMode = m; }
float RenderSettings::FogDensity() { return S().fogDensity; }
void RenderSettings::SetFogDensity(float d) { S().fogDensity = d; }
float RenderSettings::FogStartDistance() { return S().fogStart; }
void RenderSettings::SetFogStartDistance(float d) { S().fogStart = d; }
float RenderSettings::FogEndDistance() { return S().fogEnd; }
void RenderSettings::SetFogEndDistance(float d) { S().fogEnd = d; }

void RenderSettings::RefreshEnvironment() {
    auto sky = Skybox();
    if (!sky) {
        // Without a skybox, skybox mode falls back to the flat colour as it is now; later
        // SetAmbientLight calls need another refresh to show there.
        S().bakedSkyAmbient = glm::vec3(S().ambientLight);
        return;
    }
    // A gradient sky lights the scene roughly with the mean of its three bands.
    auto col = [&](const char* n) { return glm::vec3(sky->GetColor(n)); };
    // The horizon counts twice, so the weights 1 + 2 + 1 are divided by 4. Channel values 0.2, 0.6
    // and 0.4 give (0.2 + 1.2 + 0.4) * 0.25 = 0.45.
    S().bakedSkyAmbient =
        (col("_TopColor") + col("_HorizonColor") * 2.0f + col("_BottomColor")) * 0.25f;
}

glm::vec3 RenderSettings::EffectiveAmbient() {
    glm::vec3 base =
        S().ambientMode == AmbientMode::Skybox ? S().bakedSkyAmbient : glm::vec3(S().ambientLight);
    // Intensity is applied on reading and is not baked in, so changing it needs no refresh.
    return base * S().ambientIntensity;
}

// Also releases the settings' hold on the skybox material.
void RenderSettings::Reset() { S() = Settings{}; }

}  // namespace platform
