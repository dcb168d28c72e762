/*
 * Keeps renderers registered for drawing and turns each one into a mesh, GPU buffers, materials
 * and a world placement. A renderer joins the registry when attached and leaves it when destroyed.
 * Plain meshes come from the filter beside them, skinned ones are deformed on the CPU when a
 * weight is set, and particles are rebuilt as quads for each camera. For particles
 * PrepareForCamera has to run before DrawMesh and DrawBuffers, which read the state it leaves
 * behind.
 */
#include "platform/render/renderer.h"

#include <algorithm>
#include <stdexcept>

#include "platform/anim/particle_system.h"
#include "platform/object/scene_object.h"
#include "platform/render/camera.h"

namespace platform {

Renderer::~Renderer() { RenderRegistry::Leave(*this, link_); }

void Renderer::OnAttached() {
    Component::OnAttached();
    RenderRegistry::Join(*this, link_);
}

// The destructor calls Leave on the same link again, so Leave has to accept a link that has
// already left.
void Renderer::OnComponentDestroying() {
    Component::OnComponentDestroying();
    RenderRegistry::Leave(*this, link_);
}

glm::mat4 Renderer::ModelMatrix() const { return GetTransform().LocalToWorldMatrix(); }

const Renderer::Placement& Renderer::CurrentPlacement() {
    const Transform& t = GetTransform();
    if (placement_valid_ && !t.ChangedSince(placement_stamp_)) return placement_;
    // The stamp is taken before the matrix is read, so a later transform change still counts as
    // newer than it.
    placement_stamp_ = Transform::LatestChange();
    placement_valid_ = true;
    const glm::mat4 m = ModelMatrix();
    placement_.model = m;
    // The inverse transpose keeps normals perpendicular under uneven scale: a scale of (2, 1, 1)
    // gives (0.5, 1, 1) on the diagonal.
    placement_.normal = glm::transpose(glm::inverse(glm::mat3(m)));
    // The column lengths are the axis scales, so a scale of (2, 3, 1) yields 3.
    placement_.maxScale = std::max(
        {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
    return placement_;
}

bool Renderer::IsVisible() const { return enabled_ && OwnerPtr() && Owner().ActiveInHierarchy(); }

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> m) {
    shared_ = std::move(m);
    own_ = false;
}
// Replaces slot 0 only and keeps the others. With own_ cleared, the next Materials() call copies
// every non-null slot again.
void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    if (shared_.empty())
        shared_.push_back(std::move(m));
    else
        shared_[0] = std::move(m);
    own_ = false;
}

const std::vector<std::shared_ptr<Material>>& Renderer::Materials() {
    if (!own_) {
        // The copies overwrite shared_ itself, so SharedMaterials() returns them too from here on.
        // Null slots stay null, which keeps the indices stable.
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
    // Taken as the renderer's own without copying, so edits also reach other holders of these
    // materials.
    shared_ = std::move(m);
    own_ = true;
}
void Renderer::SetMaterial(std::shared_ptr<Material> m) {
    SetSharedMaterial(std::move(m));
    // Has to follow SetSharedMaterial, which clears the flag.
    own_ = true;
}

Mesh* MeshRenderer::DrawMesh() {
    MeshFilter* f = filter_.Get();
    if (!f && OwnerPtr()) {
        f = Owner().GetComponent<MeshFilter>();
        filter_ = Ref<MeshFilter>(f);
    }
    // The mesh is read through the filter on each call, so a mesh swapped on the filter shows at
    // the next draw.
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
    // Weights restart at zero, one per shape of the new mesh.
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
    // The mesh may have gained shapes since it was assigned; without the resize the write below
    // would run past the end.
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
    // With all weights zero the mesh's own buffers serve, and dirty_ stays as it is for the next
    // non-zero weight.
    if (!any) return &m->Upload();
    if (dirty_ || !gpu_.vao) {
        m->ApplyBlendShapes(weights_, pos_, nrm_);
        m->UploadDeformed(gpu_, pos_, nrm_, generation_);
        dirty_ = false;
    }
    return &gpu_;
}

ParticleSystemRenderer::ParticleSystemRenderer() {
    // One material shared by all particle renderers, built on first use; Materials() gives a
    // renderer its own copy.
    static const std::shared_ptr<Material> fade = [] {
        auto m = Material::Create(Shader::Find("Unlit"), "Default particle");
        m->SetInt("_SrcBlend", 5);
        m->SetInt("_DstBlend", 10);
        m->SetInt("_ZWrite", 0);
        m->SetInt("_Cull", 0);
        m->EnableKeyword("_ALPHABLEND_ON");
        m->SetRenderQueue(3000);
        return m;
    }();
    shared_ = {fade};
}

void ParticleSystemRenderer::PrepareForCamera(const Camera& camera) {
    auto* ps = OwnerPtr() ? Owner().GetComponent<ParticleSystem>() : nullptr;
    empty_ = !ps || ps->ParticleCount() == 0;
    // The old quads stay in mesh_, but empty_ makes DrawMesh answer null.
    if (empty_) return;
    if (!mesh_) mesh_ = Mesh::Create(ObjectName() + " particles");
    const Transform& cam = camera.GetTransform();
    // Half extents: size 0.25 gives 0.125, and a particle whose SizeOf is 2 becomes a quad 0.5
    // wide.
    const glm::vec3 right = cam.Right() * (size * 0.5f), up = cam.Up() * (size * 0.5f);
    const glm::vec3 n = -cam.Forward();
    std::vector<glm::vec3> pos, nrm;
    std::vector<glm::vec2> uv;
    std::vector<glm::vec4> col;
    std::vector<std::uint32_t> idx;
    for (const auto& p : ps->Particles()) {
        auto base = static_cast<std::uint32_t>(pos.size());
        const float k = ps->SizeOf(p);
        const glm::vec3 r = right * k, u = up * k;
        // Corners wound so the quad faces the camera.
        pos.insert(pos.end(), {p.position - r - u, p.position - r + u, p.position + r + u,
                               p.position + r - u});
        nrm.insert(nrm.end(), 4, n);
        uv.insert(uv.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        // Age 1 of lifetime 4 gives 0.75 opacity, and an age past the lifetime gives 0. A lifetime
        // of zero skips the division and does not fade.
        float life = p.lifetime > 0 ? 1.0f - std::min(p.age / p.lifetime, 1.0f) : 1.0f;
        col.insert(col.end(), 4, glm::vec4(glm::vec3(color * p.color), color.a * p.color.a * life));
        // Two triangles over four corners; the second particle has base 4 and adds 4, 5, 6 and 4,
        // 6, 7.
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    mesh_->SetVertices(std::move(pos));
    mesh_->SetNormals(std::move(nrm));
    mesh_->SetUV(std::move(uv));
    mesh_->SetColors(std::move(col));
    mesh_->SetTriangles(std::move(idx));
}

Mesh* ParticleSystemRenderer::DrawMesh() { return empty_ || !mesh_ ? nullptr : mesh_.get(); }

Mesh::Gpu* ParticleSystemRenderer::DrawBuffers() {
    Mesh* m = DrawMesh();
    return m ? &m->Upload() : nullptr;
}

}  // namespace platform
