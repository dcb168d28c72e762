#pragma once
// Draws the frame. Created once a graphics device exists; it plugs into the engine's Render phase
// (order 0: every camera by depth, then the screen overlays such as canvases) and its
// EndOfFrame phase (order 100: screen captures).

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/loop/engine.h"
#include "platform/render/mesh.h"
#include "platform/ui/draw_list.h"

namespace platform {

class Camera;
class Light;
class Material;
class Renderer;
class RenderTexture;
class Texture;
class UiPainter;

class RenderSystem {
public:
    // Needs GraphicsDevice; throws std::logic_error when none exists.
    explicit RenderSystem(Engine& engine);
    ~RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // The system of the current engine (the newest made for it that still lives); null when none.
    static RenderSystem* Current();

    // Screen-space painters drawn after all cameras, lower order first. The canvas UI's draw list
    // is one of them, at order 0.
    using OverlayId = std::uint64_t;
    OverlayId AddOverlay(int order, std::function<void(UiPainter&)> paint);
    void RemoveOverlay(OverlayId id);

    // Renders every camera now, as the Render phase does.
    void RenderCameras();
    void RenderCamera(Camera& camera);
    void RenderOverlays();

    struct Stats {
        int cameras = 0;
        int drawCalls = 0;
        int uiBatches = 0;
        // Material binds (program, uniforms, textures, blend/depth/cull) and mesh binds of the
        // camera draws.
        int stateChanges = 0;
        // Whether an opaque full-screen quad of the canvases hid the cameras, which then did not
        // draw.
        bool camerasHidden = false;
        // Whether the directional light's shadow map was drawn, and its casters' draws.
        bool shadowsDrawn = false;
        int shadowCasters = 0;
        // Time of the render phase on the CPU, and the part of it spent outside the spans that
        // only issue GL calls (clears, material binds, draw submission, the UI flush).
        double renderMicros = 0;
        double engineMicros = 0;
    };
    const Stats& LastFrame() const { return last_; }

    UiPainter& Painter() { return *painter_; }

private:
    struct Overlay {
        OverlayId id;
        int order;
        std::function<void(UiPainter&)> paint;
    };
    void OnRender();
    // Draws the shadow map of `sun` for what `cam` sees, or switches shadows off for its draws.
    void RenderShadows(Camera& cam, Light* sun);
    void EnsureShadowTargets(int size);
    // One camera's draw list; kept in the system so frames reuse its storage.
    struct DrawItem {
        Renderer* renderer;
        Material* material;
        Mesh::Gpu* gpu;
        std::uint32_t first, count;
        int queue;
        // Collection order: the last key, so the sort needs no stable buffer.
        std::uint32_t order;
        std::uint64_t shaderId, materialId;
        float distance;
        // The renderer's own, unchanged until the next frame's collection.
        const glm::mat4* model;
        const glm::mat3* normal;
    };
    Engine& engine_;
    std::vector<Camera*> cameras_;
    std::vector<Ref<Behaviour>> pre_render_;
    std::vector<DrawItem> items_;
    std::vector<OverlayId> overlay_ids_;
    UiDrawList ui_list_;
    // The colour of the opaque full-screen quad that hid the cameras this frame.
    glm::vec4 cover_fill_{0, 0, 0, 1};
    bool rendering_cameras_ = false;
    // Time inside GL-only spans during the current frame, in microseconds.
    double gl_micros_ = 0;
    HookId render_hook_ = 0;
    HookId capture_hook_ = 0;
    std::vector<Overlay> overlays_;
    OverlayId next_overlay_ = 1;
    Stats last_;
    Stats current_;
    std::unique_ptr<UiPainter> painter_;
    // The shadow map (a depth texture with comparison) and the 1 x 1 stand-in that lit shaders
    // sample when shadows are off.
    GLuint shadow_fbo_ = 0, shadow_tex_ = 0, shadow_dummy_ = 0;
    int shadow_size_ = 0;
    RenderSystem* previous_ = nullptr;
    friend class UiPainter;
};

// Full-screen copies.
class Graphics {
public:
    // Copies `source` into `dest` (the screen when null) with bilinear scaling, through
    // `material` (the blit shader when null) whose "_MainTex" is the source. `dest` becomes the
    // active render target.
    static void Blit(const std::shared_ptr<Texture>& source,
                     const std::shared_ptr<RenderTexture>& dest,
                     const std::shared_ptr<Material>& material = nullptr);
    // Binds a material's program and properties for drawing; answers false when its shader does
    // not compile (the error is logged once per shader). Internal to the renderer and the UI.
    static bool BindMaterial(
        Material& material,
        const std::vector<std::pair<std::string, std::shared_ptr<Texture>>>& textureOverrides,
        const glm::mat4& viewProj);
};

}  // namespace platform
