#pragma once
// Materials: a shader, a render queue (-1 = the shader's), named float/int/colour/vector/texture
// properties and keywords. Ints are kept as floats, as shaders see them.

#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/shader.h"

namespace platform {

class Texture;

class Material : public Object {
    PLATFORM_TYPE(Material, Object, "Platform.Material")
public:
    // Throws std::invalid_argument when the shader is missing.
    static std::shared_ptr<Material> Create(std::shared_ptr<Shader> shader,
                                            const std::string& name = "");
    // A new material with the same shader, queue, properties and keywords.
    static std::shared_ptr<Material> Copy(const Material& source);

    const std::shared_ptr<Shader>& GetShader() const { return shader_; }
    void SetShader(std::shared_ptr<Shader> shader);

    // The effective queue: the material's own, or the shader's when the own one is -1.
    int RenderQueue() const { return queue_ >= 0 ? queue_ : shader_->RenderQueue(); }
    int RawRenderQueue() const { return queue_; }
    void SetRenderQueue(int queue) { queue_ = queue; }

    bool HasProperty(const std::string& name) const;
    void SetFloat(const std::string& name, float v);
    float GetFloat(const std::string& name) const;
    void SetInt(const std::string& name, int v) { SetFloat(name, static_cast<float>(v)); }
    int GetInt(const std::string& name) const { return static_cast<int>(GetFloat(name)); }
    void SetColor(const std::string& name, glm::vec4 c) { SetVector(name, c); }
    glm::vec4 GetColor(const std::string& name) const { return GetVector(name); }
    void SetVector(const std::string& name, glm::vec4 v);
    glm::vec4 GetVector(const std::string& name) const;
    void SetTexture(const std::string& name, std::shared_ptr<Texture> tex);
    std::shared_ptr<Texture> GetTexture(const std::string& name) const;
    // "_Color" and "_MainTex".
    glm::vec4 Color() const { return GetColor("_Color"); }
    void SetMainColor(glm::vec4 c) { SetColor("_Color", c); }

    void EnableKeyword(const std::string& k);
    void DisableKeyword(const std::string& k);
    bool IsKeywordEnabled(const std::string& k) const;
    const std::vector<std::string>& ShaderKeywords() const { return keywords_; }

    // The material's own value of a property, or null to fall back to globals and defaults.
    const ShaderValue* FindOwn(const std::string& name) const;
    // The variant mask of the enabled keywords for the current shader.
    std::uint32_t VariantMask() const;

private:
    Material() = default;
    const ShaderValue* Lookup(const std::string& name) const;
    std::shared_ptr<Shader> shader_;
    int queue_ = -1;
    std::map<std::string, ShaderValue> props_;
    std::vector<std::string> keywords_;
    mutable std::uint32_t mask_ = 0;
    mutable bool mask_dirty_ = true;
};

}  // namespace platform
