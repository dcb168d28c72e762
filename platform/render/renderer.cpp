#include "platform/render/renderer.h"

#include <stdexcept>

#include "platform/object/scene_object.h"

namespace platform {

Renderer::~Renderer() = default;

bool Renderer::IsVisible() const { return enabled_ && OwnerPtr() && Owner().ActiveInHierarchy(); }

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> m) {
    shared_ = std::move(m);
    own_ = false;
}
void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    if (shared_.empty())
        shared_.push_back(std::move(m));
    else
        shared_[0] = std::move(m);
    own_ = false;
}

const std::vector<std::shared_ptr<Material>>& Renderer::Materials() {
    if (!own_) {
        for (auto& m : shared_)
            if (m) {
                auto copy = Material::Copy(*m);
                copy->SetName(m->Name() + " (Instance)");
                m = copy;
            }
        own_ = true;
    }
    return shared_;
}
std::shared_ptr<Material> Renderer::GetMaterial() {
    auto& m = Materials();
    return m.empty() ? nullptr : m[0];
}
void Renderer::SetMaterials(std::vector<std::shared_ptr<Material>> m) {
    shared_ = std::move(m);
    own_ = true;
}
void Renderer::SetMaterial(std::shared_ptr<Material> m) {
    SetSharedMaterial(std::move(m));
    own_ = true;
}

Mesh* MeshRenderer::DrawMesh() {
    auto* f = OwnerPtr() ? Owner().GetComponent<MeshFilter>() : nullptr;
    if (!f || !f->SharedMesh() || f->SharedMesh()->IsDestroyed()) return nullptr;
    return f->SharedMesh().get();
}
Mesh::Gpu* MeshRenderer::DrawBuffers() {
    Mesh* m = DrawMesh();
    return m ? &m->Upload() : nullptr;
}

SkinnedMeshRenderer::~SkinnedMeshRenderer() { Mesh::FreeGpu(gpu_, generation_); }

void SkinnedMeshRenderer::SetSharedMesh(std::shared_ptr<Mesh> m) {
    mesh_ = std::move(m);
    weights_.assign(mesh_ ? static_cast<std::size_t>(mesh_->BlendShapeCount()) : 0, 0.0f);
    dirty_ = true;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= weights_.size()) return 0.0f;
    return weights_[static_cast<std::size_t>(index)];
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    int count = mesh_ ? mesh_->BlendShapeCount() : 0;
    if (index < 0 || index >= count)
        throw std::out_of_range("SkinnedMeshRenderer on '" + ObjectName() +
                                "': blend shape index " + std::to_string(index) +
                                " out of range (the mesh has " + std::to_string(count) + ")");
    if (weights_.size() < static_cast<std::size_t>(count))
        weights_.resize(static_cast<std::size_t>(count), 0.0f);
    if (weights_[static_cast<std::size_t>(index)] != weight) dirty_ = true;
    weights_[static_cast<std::size_t>(index)] = weight;
}

Mesh* SkinnedMeshRenderer::DrawMesh() {
    return mesh_ && !mesh_->IsDestroyed() ? mesh_.get() : nullptr;
}

Mesh::Gpu* SkinnedMeshRenderer::DrawBuffers() {
    Mesh* m = DrawMesh();
    if (!m) return nullptr;
    bool any = false;
    for (float w : weights_) any = any || w != 0.0f;
    if (!any) return &m->Upload();
    if (dirty_ || !gpu_.vao) {
        m->ApplyBlendShapes(weights_, pos_, nrm_);
        m->UploadDeformed(gpu_, pos_, nrm_, generation_);
        dirty_ = false;
    }
    return &gpu_;
}

}  // namespace platform
