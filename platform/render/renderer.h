#pragma once
// Renderers draw meshes with material arrays. `SharedMaterials` are the assets as assigned;
// `Materials` hands out the renderer's own copies (made on first call, then kept), so changing
// them touches this renderer only.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/object/component.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_registry.h"

namespace platform {

class Camera;

class Renderer : public Component {
    PLATFORM_TYPE(Renderer, Component, "Platform.Renderer")
public:
    ~Renderer() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool e) { enabled_ = e; }
    // Enabled and on an object active in the hierarchy.
    bool IsVisible() const;

    const std::vector<std::shared_ptr<Material>>& SharedMaterials() const { return shared_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> m);
    std::shared_ptr<Material> SharedMaterial() const {
        return shared_.empty() ? nullptr : shared_[0];
    }
    void SetSharedMaterial(std::shared_ptr<Material> m);
    // The renderer's own materials: copies of the shared ones, made once.
    const std::vector<std::shared_ptr<Material>>& Materials();
    std::shared_ptr<Material> GetMaterial();
    void SetMaterials(std::vector<std::shared_ptr<Material>> m);
    void SetMaterial(std::shared_ptr<Material> m);

    // The mesh to draw and its per-renderer GPU copy when it is deformed; null when none.
    virtual Mesh* DrawMesh() = 0;
    virtual Mesh::Gpu* DrawBuffers() = 0;
    // Called before each camera draws the renderer (camera-facing geometry).
    virtual void PrepareForCamera(const Camera&) {}
    // Whether the mesh's bounds enclose what is drawn, so a camera may skip it when they are out
    // of view.
    virtual bool CullByBounds() const { return true; }
    // Object to world; renderers whose geometry is already in world space answer identity. An
    // override may depend on the transform and its ancestors only (see `CurrentPlacement`).
    virtual glm::mat4 ModelMatrix() const;

    // The model matrix, its normal matrix and its largest axis scale, computed again only after
    // the transform or an ancestor changed (their change stamps tell).
    struct Placement {
        glm::mat4 model{1};
        glm::mat3 normal{1};
        float maxScale = 1;
    };
    const Placement& CurrentPlacement();

protected:
    Renderer() = default;
    void OnAttached() override;
    void OnComponentDestroying() override;
    bool enabled_ = true;
    std::vector<std::shared_ptr<Material>> shared_;
    bool own_ = false;

private:
    RenderRegistry::Link link_;
    Placement placement_;
    std::uint64_t placement_stamp_ = 0;
    bool placement_valid_ = false;
};

// Holds the mesh a MeshRenderer on the same object draws.
class MeshFilter : public Component {
    PLATFORM_TYPE(MeshFilter, Component, "Platform.MeshFilter")
public:
    MeshFilter() = default;
    const std::shared_ptr<Mesh>& SharedMesh() const { return mesh_; }
    void SetSharedMesh(std::shared_ptr<Mesh> m) { mesh_ = std::move(m); }

private:
    std::shared_ptr<Mesh> mesh_;
};

class MeshRenderer : public Renderer {
    PLATFORM_TYPE(MeshRenderer, Renderer, "Platform.MeshRenderer")
public:
    MeshRenderer() = default;
    Mesh* DrawMesh() override;
    Mesh::Gpu* DrawBuffers() override;

private:
    // The filter beside it, looked up again only once that one is gone.
    Ref<MeshFilter> filter_;
};

// Draws its own mesh with blend-shape weights (0..100 per shape) applied on the CPU.
class SkinnedMeshRenderer : public Renderer {
    PLATFORM_TYPE(SkinnedMeshRenderer, Renderer, "Platform.SkinnedMeshRenderer")
public:
    SkinnedMeshRenderer() = default;
    ~SkinnedMeshRenderer() override;
    const std::shared_ptr<Mesh>& SharedMesh() const { return mesh_; }
    void SetSharedMesh(std::shared_ptr<Mesh> m);
    float GetBlendShapeWeight(int index) const;
    // Throws std::out_of_range naming the object when the mesh has no such shape.
    void SetBlendShapeWeight(int index, float weight);
    Mesh* DrawMesh() override;
    Mesh::Gpu* DrawBuffers() override;
    // Blend shapes may move vertices past the rest pose's bounds.
    bool CullByBounds() const override { return false; }

private:
    std::shared_ptr<Mesh> mesh_;
    std::vector<float> weights_;
    Mesh::Gpu gpu_;
    std::uint64_t generation_ = 0;
    bool dirty_ = true;
    std::vector<glm::vec3> pos_, nrm_;
};

// Draws the particles of the ParticleSystem on its object as camera-facing quads that fade out
// over their lifetime. Without materials of its own it uses an unlit alpha-blended one.
class ParticleSystemRenderer : public Renderer {
    PLATFORM_TYPE(ParticleSystemRenderer, Renderer, "Platform.ParticleSystemRenderer")
public:
    ParticleSystemRenderer();

    float size = 0.25f;
    glm::vec4 color{1, 1, 1, 1};

    void PrepareForCamera(const Camera& camera) override;
    glm::mat4 ModelMatrix() const override { return glm::mat4(1); }
    Mesh* DrawMesh() override;
    Mesh::Gpu* DrawBuffers() override;

private:
    std::shared_ptr<Mesh> mesh_;
    bool empty_ = true;
};

}  // namespace platform
