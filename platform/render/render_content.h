#pragma once
// Authored render content: material assets, and the scene-wide environment as a component, so
// scenes and templates can hold cameras, lights, mesh renderers and their lighting.
//
// In documents a mesh is a primitive's name ("Cube", "Sphere", ...); a material is either
// {"asset": "<path>"} to a Platform.MaterialAsset (shared by everything that names it) or the
// same fields inline (a material of its own).

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/content/dictionary.h"
#include "platform/content/document.h"
#include "platform/object/component.h"
#include "platform/render/lighting.h"

namespace platform {

class Material;

class MaterialAsset : public Asset {
    PLATFORM_TYPE(MaterialAsset, Asset, "Platform.MaterialAsset")
public:
    MaterialAsset() = default;

    std::string shader = "Lit";
    int renderQueue = -1;
    glm::vec4 color{1, 1, 1, 1};
    // An image file for "_MainTex"; empty for none.
    std::string texture;
    SerializableDictionary<std::string, float> floats;
    SerializableDictionary<std::string, glm::vec4> colors;
    std::vector<std::string> keywords;

    // The material, built on first use and then shared. Throws std::invalid_argument naming the
    // asset when the shader is unknown.
    std::shared_ptr<Material> Get();

private:
    std::shared_ptr<Material> built_;
};

// Applies fog, ambient light, skybox and shadow colour to the render settings when enabled, then
// refreshes the environment lighting.
class EnvironmentSettings : public Behaviour {
    PLATFORM_TYPE(EnvironmentSettings, Behaviour, "Platform.EnvironmentSettings")
public:
    EnvironmentSettings() = default;

    bool fog = false;
    glm::vec4 fogColor{0.5f, 0.5f, 0.5f, 1};
    FogMode fogMode = FogMode::ExponentialSquared;
    float fogDensity = 0.01f;
    float fogStart = 0;
    float fogEnd = 300;
    AmbientMode ambientMode = AmbientMode::Skybox;
    glm::vec4 ambientLight{0.212f, 0.227f, 0.259f, 1};
    float ambientIntensity = 1;
    std::shared_ptr<Material> skybox;
    glm::vec4 subtractiveShadowColor{0.42f, 0.478f, 0.627f, 1};

    void Apply() const;
    void OnEnabled() override { Apply(); }
};

}  // namespace platform
