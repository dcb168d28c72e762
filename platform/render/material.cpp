/*
 * Creates materials and works out which value a named shader property has. Setters write to the
 * material's own props_, and getters go through Lookup, which tries props_ first and the shader's
 * defaults second. Shader and keyword changes mark the cached variant mask stale, and VariantMask
 * recomputes it on the next request.
 */
#include "platform/render/material.h"

#include <algorithm>
#include <stdexcept>

#include "platform/render/texture.h"

namespace platform {

std::shared_ptr<Material> Material::Create(std::shared_ptr<Shader> shader,
                                           const std::string& name) {
    // Lookup, HasProperty and VariantMask dereference shader_ unchecked, so a null shader is
    // refused here and in SetShader.
    if (!shader) throw std::invalid_argument("Material '" + name + "': no shader given");
    auto m = std::shared_ptr<Material>(new Material());
    m->shader_ = std::move(shader);
    // The shader argument was moved from above, so its name is read through m->shader_.
    m->SetName(name.empty() ? m->shader_->Name() + " material" : name);
    return m;
}

// The cached mask is not copied: the new material starts dirty and computes its own. Textures in
// the copied properties are shared, not duplicated.
std::shared_ptr<Material> Material::Copy(const Material& source) {
    auto m = std::shared_ptr<Material>(new Material());
    m->SetName(source.Name());
    m->shader_ = source.shader_;
    m->queue_ = source.queue_;
    m->props_ = source.props_;
    m->keywords_ = source.keywords_;
    return m;
}

void Material::SetShader(std::shared_ptr<Shader> shader) {
    if (!shader) throw std::invalid_argument("Material '" + Name() + "': no shader given");
    shader_ = std::move(shader);
    mask_dirty_ = true;
}

const ShaderValue* Material::FindOwn(const std::string& name) const {
    auto it = props_.find(name);
    return it == props_.end() ? nullptr : &it->second;
}

const ShaderValue* Material::Lookup(const std::string& name) const {
    if (auto* v = FindOwn(name)) return v;
    auto it = shader_->Defaults().find(name);
    return it == shader_->Defaults().end() ? nullptr : &it->second;
}

// Also true for a name that was set here but that the shader does not have.
bool Material::HasProperty(const std::string& name) const {
    return props_.count(name) || shader_->HasProperty(name);
}

void Material::SetFloat(const std::string& name, float v) {
    // Replaces an earlier value of whatever type. The number sits in x, so GetFloat on a vector
    // property returns its first component.
    props_[name] = {ShaderValue::Float, glm::vec4(v, 0, 0, 0), nullptr};
}
float Material::GetFloat(const std::string& name) const {
    auto* v = Lookup(name);
    return v ? v->v.x : 0.0f;
}
void Material::SetVector(const std::string& name, glm::vec4 v) {
    props_[name] = {ShaderValue::Vector, v, nullptr};
}
glm::vec4 Material::GetVector(const std::string& name) const {
    auto* v = Lookup(name);
    return v ? v->v : glm::vec4(0);
}
void Material::SetTexture(const std::string& name, std::shared_ptr<Texture> tex) {
    props_[name] = {ShaderValue::Texture, glm::vec4(0), std::move(tex)};
}
std::shared_ptr<Texture> Material::GetTexture(const std::string& name) const {
    auto* v = Lookup(name);
    // An own entry holding null still hides the shader's default, so the result is then null.
    if (!v || !v->tex || v->tex->IsDestroyed()) return nullptr;
    return v->tex;
}

void Material::EnableKeyword(const std::string& k) {
    if (!IsKeywordEnabled(k)) keywords_.push_back(k);
    mask_dirty_ = true;
}
void Material::DisableKeyword(const std::string& k) {
    keywords_.erase(std::remove(keywords_.begin(), keywords_.end(), k), keywords_.end());
    mask_dirty_ = true;
}
bool Material::IsKeywordEnabled(const std::string& k) const {
    return std::find(keywords_.begin(), keywords_.end(), k) != keywords_.end();
}

std::uint32_t Material::VariantMask() const {
    if (mask_dirty_) {
        mask_ = shader_->MaskOf(keywords_);
        mask_dirty_ = false;
    }
    return mask_;
}

}  // namespace platform
