/*
 * Draws a frame: it builds the UI list, renders each camera with its shadow map, then paints the
 * overlays onto the back buffer. Engine hooks start this once per frame through OnRender.
 * Per-camera values travel in the run's FrameUniforms, which RenderCamera and RenderShadows fill
 * and Graphics::BindMaterial uploads for each material, so they must be set before anything is
 * bound. GL state is global and is not restored on leaving, so each pass sets the framebuffer,
 * viewport and masks it depends on. Time spent in GL calls is gathered apart from the rest for the
 * statistics.
 */
#include "platform/render/render_system.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <set>
#include <stdexcept>

#include "platform/log/log.h"
#include "platform/loop/per_run.h"
#include "platform/object/scene_object.h"
#include "platform/render/camera.h"
#include "platform/render/capture.h"
#include "platform/render/graphics_device.h"
#include "platform/render/lighting.h"
#include "platform/render/material.h"
#include "platform/render/quality.h"
#include "platform/render/render_registry.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"
#include "platform/render/thread_time.h"
#include "platform/render/ui_draw.h"
#include "platform/render/ui_painter.h"
#include "platform/ui/draw_list.h"

namespace platform {

namespace {
// One copy per run, overwritten by each camera in turn. Blit reads it too, and so sees the values
// of the camera drawn last.
struct FrameUniforms {
    glm::mat4 viewProj{1};
    glm::mat4 invViewProj{1};
    glm::vec3 cameraPos{0};
    glm::vec3 lightDir{0, 0, 1};
    glm::vec3 lightColor{0};
    glm::vec3 ambient{0};
    glm::vec4 fogColor{0};
    // Mode, density, start and end distance, in that order; all zero when fog is off.
    glm::vec4 fogParams{0};
    glm::mat4 shadowMatrix{1};
    // Strength, 2 for soft or 1 for hard edges, one over the map size, and 2.5 texels in world
    // units. All zero means no shadows.
    glm::vec4 shadowParams{0};
    glm::vec3 shadowColor{0};
    GLuint shadowTex = 0;
};

// The texture unit the shadow map sits on, past those materials use.
constexpr int kShadowUnit = 15;

// The render state of one run, a service of its engine: the system that draws it, this camera's
// values that every material bind reads, the shaders whose compile error was already reported (so
// a broken shader logs once, not per frame; by instance id, not address: a new shader made where
// a reported one was freed has its own) and the blit material.
struct RenderRun {
    RenderSystem* system = nullptr;
    FrameUniforms frame;
    std::set<std::uint64_t> reportedShaders;
    std::shared_ptr<Material> blit;
};

RenderRun& Run() { return RunService<RenderRun>(); }

// Sets blending, depth writes and culling from the material's properties. One without them is
// drawn opaque: no blending, depth written, back faces culled. Every state is set on each call, so
// nothing leaks in from the material bound before.
void ApplyRenderState(const Material& m) {
    int src = static_cast<int>(m.GetFloat("_SrcBlend"));
    int dst = static_cast<int>(m.GetFloat("_DstBlend"));
    // Presence is tested separately because a stored zero is a valid factor and must not be taken
    // for a missing property.
    if (!m.HasProperty("_SrcBlend")) src = 1;
    if (!m.HasProperty("_DstBlend")) dst = 0;
    if (src == 1 && dst == 0) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        // Alpha accumulates "over", so blended pixels on an opaque target stay opaque.
        glBlendFuncSeparate(ToGlBlend(src), ToGlBlend(dst), GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    bool zwrite = !m.HasProperty("_ZWrite") || m.GetFloat("_ZWrite") != 0.0f;
    glDepthMask(zwrite ? GL_TRUE : GL_FALSE);
    int cull = m.HasProperty("_Cull") ? static_cast<int>(m.GetFloat("_Cull")) : 2;
    if (cull == 0) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(cull == 1 ? GL_FRONT : GL_BACK);
    }
}

// Finds a uniform's value, first match wins: the call's overrides, the material's own value, the
// shader globals, then the shader's default. Null when none has it. An override is returned
// through `scratch`, so that result holds only until the next call with the same scratch.
const ShaderValue* Resolve(
    const Material& m, const std::string& name,
    const std::vector<std::pair<std::string, std::shared_ptr<Texture>>>& overrides,
    ShaderValue& scratch) {
    for (auto& [n, t] : overrides)
        if (n == name) {
            scratch = {ShaderValue::Texture, glm::vec4(0), t};
            return &scratch;
        }
    if (auto* v = m.FindOwn(name)) return v;
    if (auto* v = Shader::FindGlobal(name)) return v;
    auto it = m.GetShader()->Defaults().find(name);
    return it == m.GetShader()->Defaults().end() ? nullptr : &it->second;
}

// The six planes of a view-projection matrix, normals pointing inwards.
std::array<glm::vec4, 6> FrustumPlanes(const glm::mat4& m) {
    // glm stores columns, so a row is gathered by taking the same element from each of the four.
    auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    // A point is inside when -w <= x, y, z <= w in clip space. Each bound becomes a plane: x >=
    // -w, for instance, is row 3 plus row 0 being at least zero.
    std::array<glm::vec4, 6> p = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
                                  row(3) - row(1), row(3) + row(2), row(3) - row(2)};
    // Unit normals make the dot product in SphereInFrustum a true distance that can be compared
    // with a radius. The floor avoids dividing by zero for a degenerate matrix.
    for (auto& q : p) q /= std::max(glm::length(glm::vec3(q)), 1e-20f);
    return p;
}

// A bounding sphere test: conservative, so nothing visible is ever dropped.
bool SphereInFrustum(const std::array<glm::vec4, 6>& planes, glm::vec3 c, float maxScale,
                     const Bounds& b) {
    // The half diagonal of the box, enlarged by the largest scale: extents of 0.5 on each axis at
    // scale 2 give about 1.73. The small addition absorbs rounding.
    float r = glm::length(b.extents) * maxScale + 1e-4f;
    // Dropped as soon as it lies wholly behind one plane. A sphere just outside a corner can pass
    // all six and is then drawn needlessly, which costs time but no correctness.
    for (auto& p : planes)
        if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
    return true;
}

// Adds the CPU time until it ends to a counter: wraps the spans that do nothing but issue GL
// calls, so the render phase's own work can be told from the driver's.
class GlSpan {
public:
    // Keeps a reference, so the counter must outlive the span. Spans on one counter must not nest,
    // or the inner time would be added twice.
    explicit GlSpan(double& micros) : micros_(micros), start_(ThreadMicros()) {}
    ~GlSpan() { micros_ += ThreadMicros() - start_; }
    // A copy would add the same stretch of time a second time when it was destroyed.
    GlSpan(const GlSpan&) = delete;
    GlSpan& operator=(const GlSpan&) = delete;

private:
    double& micros_;
    double start_;
};

#ifndef NDEBUG
// Where the driver offers no debug-output callback, errors are read back once per frame.
void ReportGlErrors(const char* where) {
    if (GraphicsDevice::Get() && GraphicsDevice::Get()->HasDebugOutput()) return;
    // glGetError hands out one recorded error per call, so it is read until none is left.
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(e));
        Log::Error(std::string("GL error ") + code + " in " + where);
    }
}
#endif
}  // namespace

// Makes the material's program current and uploads frame values, material values and render state.
// The model and normal matrices are left to the caller, as they change with each object. Returns
// false, with nothing bound, when the shader variant cannot be had; the caller must then skip its
// draw.
bool Graphics::BindMaterial(
    Material& m, const std::vector<std::pair<std::string, std::shared_ptr<Texture>>>& overrides,
    const glm::mat4& viewProj) {
    RenderRun& run = Run();
    const FrameUniforms& frame = run.frame;
    Shader& shader = *m.GetShader();
    Shader::Program* prog = nullptr;
    try {
        prog = &shader.Variant(m.VariantMask());
    } catch (const std::exception& e) {
        // insert reports true only the first time an id goes in, which limits the log to one line
        // per shader.
        if (run.reportedShaders.insert(shader.InstanceId()).second) Log::Error(e.what());
        return false;
    }
    glUseProgram(prog->id);
    // A negative location means the linked program does not use that uniform, so the upload is
    // skipped.
    if (prog->viewProj >= 0)
        glUniformMatrix4fv(prog->viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    if (prog->invViewProj >= 0)
        glUniformMatrix4fv(prog->invViewProj, 1, GL_FALSE, glm::value_ptr(frame.invViewProj));
    if (prog->cameraPos >= 0) glUniform3fv(prog->cameraPos, 1, glm::value_ptr(frame.cameraPos));
    if (prog->lightDir >= 0) glUniform3fv(prog->lightDir, 1, glm::value_ptr(frame.lightDir));
    if (prog->lightColor >= 0) glUniform3fv(prog->lightColor, 1, glm::value_ptr(frame.lightColor));
    if (prog->ambient >= 0) glUniform3fv(prog->ambient, 1, glm::value_ptr(frame.ambient));
    if (prog->fogColor >= 0) glUniform4fv(prog->fogColor, 1, glm::value_ptr(frame.fogColor));
    if (prog->fogParams >= 0) glUniform4fv(prog->fogParams, 1, glm::value_ptr(frame.fogParams));
    if (prog->shadowParams >= 0)
        glUniform4fv(prog->shadowParams, 1, glm::value_ptr(frame.shadowParams));
    if (prog->shadowMatrix >= 0)
        glUniformMatrix4fv(prog->shadowMatrix, 1, GL_FALSE, glm::value_ptr(frame.shadowMatrix));
    if (prog->shadowColor >= 0)
        glUniform3fv(prog->shadowColor, 1, glm::value_ptr(frame.shadowColor));
    if (prog->shadowMap >= 0) {
        // A fixed unit, because material textures below are numbered upwards from 0 and their
        // count varies from shader to shader.
        glActiveTexture(GL_TEXTURE0 + kShadowUnit);
        glBindTexture(GL_TEXTURE_2D, frame.shadowTex);
        glUniform1i(prog->shadowMap, kShadowUnit);
    }
    int unit = 0;
    ShaderValue scratch;
    for (auto& u : prog->uniforms) {
        const ShaderValue* v = Resolve(m, u.name, overrides, scratch);
        switch (u.type) {
            case GL_SAMPLER_2D: {
                GLuint tex = 0;
                // A sampler with no value, a destroyed texture or nothing bindable gets the white
                // texture, so it does not sample whatever an earlier draw left on that unit.
                if (v && v->tex && !v->tex->IsDestroyed()) tex = v->tex->BindableTexture();
                if (!tex) tex = Texture2D::White()->BindableTexture();
                glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
                glBindTexture(GL_TEXTURE_2D, tex);
                glUniform1i(u.location, unit);
                ++unit;
                break;
            }
            case GL_FLOAT:
                if (v) glUniform1f(u.location, v->v.x);
                break;
            case GL_INT:
                if (v) glUniform1i(u.location, static_cast<int>(v->v.x));
                break;
            case GL_FLOAT_VEC2:
                if (v) glUniform2fv(u.location, 1, glm::value_ptr(v->v));
                break;
            case GL_FLOAT_VEC3:
                if (v) glUniform3fv(u.location, 1, glm::value_ptr(v->v));
                break;
            case GL_FLOAT_VEC4:
                if (v) glUniform4fv(u.location, 1, glm::value_ptr(v->v));
                break;
            default:
                break;
        }
    }
    // Later code binds textures without choosing a unit and expects unit 0 to be active.
    glActiveTexture(GL_TEXTURE0);
    // Comes last, so a caller that needs other depth, blend or cull state must set it after this
    // function returns.
    ApplyRenderState(m);
    return true;
}

namespace {
// Drops the canvas items under the topmost opaque full-screen plain quad, and the quad itself,
// whose colour goes to `fill`: a clear paints it for a fraction of a shaded quad's cost. True when
// there is one.
bool DropHiddenUi(UiDrawList& list, glm::vec4& fill) {
    const glm::vec2 screen(list.screenSize);
    if (screen.x <= 0 || screen.y <= 0) return false;
    // An item qualifies only if nothing beneath it could show: a plain quad at full alpha, without
    // a material of its own, whose sprite, if any, reports itself solid.
    auto covers = [&](const UiDrawItem& it) {
        if (it.kind != UiDrawItem::Kind::Quad || it.color.a < 1.0f || it.material) return false;
        if (it.sprite && !it.sprite->IsSolid()) return false;
        // Axis-aligned: its corners are those of its bounds.
        const glm::vec2 box[4] = {it.min, {it.min.x, it.max.y}, it.max, {it.max.x, it.min.y}};
        for (int i = 0; i < 4; ++i)
            if (glm::any(glm::greaterThan(
                    glm::abs(it.corners[static_cast<std::size_t>(i)] - box[i]), glm::vec2(0.01f))))
                return false;
        // The bounds must reach all four screen edges within 0.01. On a 1920 by 1080 screen a quad
        // ending at x = 1919 fails, since 1919 is less than 1919.99.
        return it.min.x <= 0.01f && it.min.y <= 0.01f && it.max.x >= screen.x - 0.01f &&
               it.max.y >= screen.y - 0.01f;
    };
    // The topmost cover: canvases go back to front, items too.
    for (std::size_t c = list.canvases.size(); c-- > 0;) {
        auto& items = list.canvases[c].items;
        // Counts down from the last item to 0; the decrement in the test keeps the unsigned index
        // from wrapping inside the body.
        for (std::size_t i = items.size(); i-- > 0;)
            if (covers(items[i])) {
                fill = items[i].color;
                // Removes items 0 to i inclusive. With five items and the cover at index 2, items
                // 3 and 4 remain; canvases below lose all their items and those above keep theirs.
                items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(i + 1));
                for (std::size_t k = 0; k < c; ++k) list.canvases[k].items.clear();
                return true;
            }
    }
    return false;
}
}  // namespace

// Takes over the run's system slot, remembering who held it so the destructor can hand it back.
// The hooks and the overlay capture `this`, so the object must stay at its address until it is
// destroyed.
RenderSystem::RenderSystem(Engine& engine) : engine_(engine) {
    GraphicsDevice::Require();
    painter_ = std::make_unique<UiPainter>();
    RenderRun& run = engine_.GetService<RenderRun>();
    previous_ = run.system;
    run.system = this;
    render_hook_ = engine_.AddHook(Phase::Render, 0, [this] { OnRender(); });
    capture_hook_ =
        engine_.AddHook(Phase::EndOfFrame, 100, [] { ScreenCapture::ProcessPending(); });
    // The overlay canvases of the loaded scenes, drawn over every camera; the list is built
    // before the cameras render (see OnRender).
    AddOverlay(0, [this](UiPainter& p) { PaintUiDrawList(ui_list_, p); });
}

RenderSystem::~RenderSystem() {
    // Its GL objects are made in the device's one context, which outlives every engine.
    if (GraphicsDevice::Get()) {
        if (shadow_fbo_) glDeleteFramebuffers(1, &shadow_fbo_);
        if (shadow_tex_) glDeleteTextures(1, &shadow_tex_);
        if (shadow_dummy_) glDeleteTextures(1, &shadow_dummy_);
    }
    // The render hook calls into this object, so it must not outlive it.
    engine_.RemoveHook(render_hook_);
    engine_.RemoveHook(capture_hook_);
    if (auto* run = engine_.FindService<RenderRun>()) {
        // The slot is handed back only if this system still holds it; one that has taken over
        // since is left in place.
        if (run->system == this) run->system = previous_;
        // Its shadow textures are gone: no later bind may name them.
        GLuint& bound = run->frame.shadowTex;
        if (bound && (bound == shadow_tex_ || bound == shadow_dummy_)) bound = 0;
    }
}

// Null without a current engine, before the run's state exists, or while no system holds the slot.
RenderSystem* RenderSystem::Current() {
    Engine* e = Engine::Current();
    auto* run = e ? e->FindService<RenderRun>() : nullptr;
    return run ? run->system : nullptr;
}

// The id, not the position, identifies an overlay, since sorting moves entries. The stable sort
// keeps equal orders in the order they were added: the scene's UI goes in first at order 0, so
// another overlay at 0 paints over it and one at -1 paints beneath it.
RenderSystem::OverlayId RenderSystem::AddOverlay(int order, std::function<void(UiPainter&)> paint) {
    OverlayId id = next_overlay_++;
    overlays_.push_back({id, order, std::move(paint)});
    std::stable_sort(overlays_.begin(), overlays_.end(),
                     [](auto& a, auto& b) { return a.order < b.order; });
    return id;
}

// An id that is not in the list changes nothing.
void RenderSystem::RemoveOverlay(OverlayId id) {
    overlays_.erase(
        std::remove_if(overlays_.begin(), overlays_.end(), [&](auto& o) { return o.id == id; }),
        overlays_.end());
}

// Runs one frame. The UI list has to exist before the cameras, because its contents decide whether
// they are drawn at all, and it is painted after them by the overlay added in the constructor.
void RenderSystem::OnRender() {
    const double start = ThreadMicros();
    current_ = Stats{};
    gl_micros_ = 0;
    BuildUiDrawList(ui_list_, &engine_);
    // A loading screen or an opaque backdrop hides the world: its pixels would all be painted
    // over, and on a software rasteriser each costs CPU.
    current_.camerasHidden = DropHiddenUi(ui_list_, cover_fill_);
    if (!current_.camerasHidden) RenderCameras();
    RenderOverlays();
    RenderTexture::TrimPool(engine_.FrameCount());
#ifndef NDEBUG
    ReportGlErrors("the render phase");
#endif
    current_.renderMicros = ThreadMicros() - start;
    // What remains after the GL spans and the painter's flushes are taken off is the render
    // phase's own work.
    current_.engineMicros = current_.renderMicros - gl_micros_;
    // Published only when the frame is complete, so the previous frame's figures stay readable
    // while this one is being counted.
    last_ = current_;
}

void RenderSystem::RenderCameras() {
    // A pre-render hook may render the cameras itself; that nested pass gets its own list.
    std::vector<Camera*> nested;
    // The outer pass reuses a member vector to keep its memory from frame to frame.
    std::vector<Camera*>& cams = rendering_cameras_ ? nested : cameras_;
    const bool outer = !rendering_cameras_;
    rendering_cameras_ = true;
    Camera::AllCameras(cams);
    for (std::size_t i = 0; i < cams.size(); ++i) {
        // Hooks run between cameras and may destroy some of them, so each is held by a checked
        // reference instead of the raw pointer in the list.
        Ref<Camera> ref(cams[i]);
        if (!ref.IsAlive()) continue;
        // Only behaviours of the camera's own object hear about it.
        pre_render_.clear();
        // Gathered before any hook is called, because a hook may add or remove components and so
        // disturb the list being walked.
        for (auto& c : ref->Owner().Components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) pre_render_.emplace_back(b);
        for (std::size_t k = 0; k < pre_render_.size(); ++k) {
            Ref<Behaviour> br = pre_render_[k];
            Behaviour* b = br.Get();
            if (b && b->IsActiveAndEnabled()) Engine::Guard(b, [&] { br->OnPreRender(); });
        }
        // Asked again after the hooks, since one of them may have destroyed or disabled this very
        // camera.
        if (!ref.IsAlive() || !ref->IsActiveAndEnabled()) continue;
        RenderCamera(*ref);
    }
    if (outer) rendering_cameras_ = false;
}

// Draws one camera: frame values, shadow map, target and clear, then gathering, sorting and
// drawing. The matrices come first because RenderShadows works back from invViewProj to the view's
// corners.
void RenderSystem::RenderCamera(Camera& cam) {
    FrameUniforms& frame = Run().frame;
    auto& device = GraphicsDevice::Require();
    auto target = cam.TargetTexture();
    int w = cam.PixelWidth(), h = cam.PixelHeight();
    ++current_.cameras;

    glm::mat4 view = cam.ViewMatrix(), proj = cam.ProjectionMatrix();
    // The view is applied first, then the projection, as glm multiplies column vectors from the
    // right.
    frame.viewProj = proj * view;
    frame.invViewProj = glm::inverse(frame.viewProj);
    frame.cameraPos = cam.GetTransform().Position();
    Light* sun = Light::Sun();
    if (sun) {
        frame.lightDir = glm::normalize(sun->GetTransform().Forward());
        frame.lightColor = glm::vec3(sun->Color()) * sun->Intensity();
    } else {
        // The direction is left alone: with a black light it adds nothing.
        frame.lightColor = glm::vec3(0);
    }
    // The shadow map goes first: it binds a framebuffer of its own.
    RenderShadows(cam, sun);
    {
        GlSpan gl(gl_micros_);
        if (target)
            glBindFramebuffer(GL_FRAMEBUFFER, target->DrawFramebuffer());
        else
            device.BindBackBuffer();
        // Set after the shadow pass, which leaves its own framebuffer and viewport behind.
        glViewport(0, 0, w, h);
    }
    frame.ambient = RenderSettings::EffectiveAmbient();
    frame.fogColor = RenderSettings::FogColor();
    frame.fogParams =
        RenderSettings::Fog()
            ? glm::vec4(static_cast<float>(RenderSettings::GetFogMode()),
                        RenderSettings::FogDensity(), RenderSettings::FogStartDistance(),
                        RenderSettings::FogEndDistance())
            : glm::vec4(0);

    glm::vec4 bg = cam.BackgroundColor();
    auto sky = RenderSettings::Skybox();
    {
        GlSpan gl(gl_micros_);
        // glClear obeys the scissor rectangle and the write masks, so state left by an earlier
        // pass would otherwise leave parts of the target uncleared.
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        switch (cam.ClearFlags()) {
            // The skybox mode clears to the background colour too, which is what remains visible
            // when there is no sky material or it cannot be bound.
            case CameraClearFlags::Skybox:
            case CameraClearFlags::SolidColor:
                glClearColor(bg.r, bg.g, bg.b, bg.a);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                break;
            case CameraClearFlags::Depth:
                glClear(GL_DEPTH_BUFFER_BIT);
                break;
            case CameraClearFlags::Nothing:
                break;
        }
        glEnable(GL_DEPTH_TEST);
        // Equality must pass for the sky: it lies at the far plane, at the same depth the clear
        // wrote.
        glDepthFunc(GL_LEQUAL);
        glFrontFace(GL_CW);
    }

    std::vector<DrawItem>& items = items_;
    items.clear();
    std::uint32_t mask = cam.CullingMask();
    const auto frustum = FrustumPlanes(frame.viewProj);
    if (auto* registry = RenderRegistry::Current())
        for (auto* r : registry->Renderers()) {
            // Masking with 31 keeps the shift inside the 32-bit mask. Layer 3 tests the value 8.
            if (!r->IsVisible() || !(mask & (1u << (r->Owner().Layer() & 31)))) continue;
            // Called before the mesh, placement and bounds are read, so whatever it changes for
            // this camera is taken into account.
            r->PrepareForCamera(cam);
            Mesh* mesh = r->DrawMesh();
            if (!mesh || r->SharedMaterials().empty()) continue;
            const Renderer::Placement& place = r->CurrentPlacement();
            const Bounds& bounds = mesh->GetBounds();
            // The centre of the bounds in world space serves both the culling test and the sorting
            // distance.
            const glm::vec3 centre = glm::vec3(place.model * glm::vec4(bounds.center, 1));
            if (r->CullByBounds() && !SphereInFrustum(frustum, centre, place.maxScale, bounds))
                continue;
            // Asked for only after culling, so a renderer out of view does not cause a mesh
            // upload.
            Mesh::Gpu* gpu = r->DrawBuffers();
            if (!gpu || gpu->ranges.empty()) continue;
            float dist = glm::length(centre - frame.cameraPos);
            const auto& mats = r->SharedMaterials();
            for (std::size_t i = 0; i < mats.size(); ++i) {
                Material* m = mats[i].get();
                if (!m || m->IsDestroyed()) continue;
                // Materials past the last sub-mesh draw the last one again.
                auto range = gpu->ranges[std::min(i, gpu->ranges.size() - 1)];
                if (range.second == 0) continue;
                // One item per material. It points into the renderer's placement instead of
                // copying the matrices, so the placements must stay put until the drawing loop is
                // done. The item's index is kept as the final tie-breaker.
                items.push_back({r, m, gpu, range.first, range.second, m->RenderQueue(),
                                 static_cast<std::uint32_t>(items.size()),
                                 m->GetShader()->InstanceId(), m->InstanceId(), dist, &place.model,
                                 &place.normal});
            }
        }
    // std::sort is not stable; comparing the gathering order last makes the outcome unique and
    // keeps equal draws in registry order.
    std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        // The queue decides first, and 2500 is the last one treated as opaque: 2000 comes before
        // 2450, which comes before 3000, and only the 3000 items are sorted back to front.
        if (a.queue != b.queue) return a.queue < b.queue;
        // Transparent queues draw back to front.
        if (a.queue > 2500) {
            if (a.distance != b.distance) return a.distance > b.distance;
            return a.order < b.order;
        }
        // Opaque ones group by shader, material and mesh, so each is bound once, then go near to
        // far so depth testing rejects hidden pixels early. Ids, not addresses: the order
        // repeats from run to run.
        if (a.shaderId != b.shaderId) return a.shaderId < b.shaderId;
        if (a.materialId != b.materialId) return a.materialId < b.materialId;
        if (a.gpu->vao != b.gpu->vao) return a.gpu->vao < b.gpu->vao;
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.order < b.order;
    });

    GlSpan drawing(gl_micros_);
    // The sky goes after the opaque queues, at the far plane and without writing depth, so only
    // the pixels nothing covers run its shader; transparent queues then blend over it.
    bool skyDrawn = cam.ClearFlags() != CameraClearFlags::Skybox || !sky;
    // These three mirror what GL has bound, letting the loop skip repeated binds. Anything that
    // binds behind their back must reset them, as drawSky does.
    Material* bound = nullptr;
    Shader::Program* variant = nullptr;
    GLuint vao = 0;
    auto drawSky = [&] {
        // Marked as drawn even if the bind fails, so a broken sky shader is tried once per camera
        // and not before every transparent item.
        skyDrawn = true;
        bound = nullptr;
        if (!Graphics::BindMaterial(*sky, {}, frame.viewProj)) return;
        ++current_.stateChanges;
        // These override the state BindMaterial has just applied from the sky material, so they
        // have to follow it.
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        UiPainter::DrawFullScreenQuad();
        vao = 0;  // the quad leaves no vertex array bound
        ++current_.drawCalls;
    };
    for (auto& it : items) {
        // With items in queues 2000, 2450 and 3000, the sky is drawn just before the third.
        if (!skyDrawn && it.queue > 2500) drawSky();
        if (it.material != bound) {
            bound = it.material;
            // A failed bind leaves `variant` null while `bound` still names the material, so its
            // remaining items are skipped without another attempt.
            variant = Graphics::BindMaterial(*bound, {}, frame.viewProj)
                          ? &bound->GetShader()->Variant(bound->VariantMask())
                          : nullptr;
            ++current_.stateChanges;
        }
        if (!variant) continue;
        if (variant->model >= 0)
            glUniformMatrix4fv(variant->model, 1, GL_FALSE, glm::value_ptr(*it.model));
        if (variant->normalMatrix >= 0)
            glUniformMatrix3fv(variant->normalMatrix, 1, GL_FALSE, glm::value_ptr(*it.normal));
        if (it.gpu->vao != vao) {
            vao = it.gpu->vao;
            glBindVertexArray(vao);
            ++current_.stateChanges;
        }
        // The last argument is an offset into the bound index buffer, in bytes: first index 36
        // gives 144, at four bytes an index.
        glDrawElements(
            GL_TRIANGLES, static_cast<GLsizei>(it.count), GL_UNSIGNED_INT,
            reinterpret_cast<void*>(static_cast<std::uintptr_t>(it.first) * sizeof(std::uint32_t)));
        ++current_.drawCalls;
    }
    glBindVertexArray(0);
    // Still due when no item lay in a transparent queue, including when there were no items at
    // all.
    if (!skyDrawn) drawSky();
    // The sky or a transparent material may have turned depth writes off, and a later depth clear
    // would then do nothing.
    glDepthMask(GL_TRUE);
    if (target) target->MarkDrawn();
}

// Makes the placeholder texture once, and the real map whenever a new positive size is asked for.
// Size 0 asks for the placeholder alone and keeps an existing map for later. It may leave the
// shadow framebuffer bound, so callers must bind their own target afterwards.
void RenderSystem::EnsureShadowTargets(int size) {
    auto depthTexture = [](GLuint& tex, int n) {
        // An existing name is kept and its storage replaced, so going from 1024 to 2048 reuses the
        // same texture object.
        if (!tex) glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, n, n, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // With comparison on, a shadow sampler returns the result of "reference <= stored depth"
        // and not the depth itself.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    };
    // Lit shaders always find a depth texture on the shadow unit, also with shadows off.
    if (!shadow_dummy_) {
        depthTexture(shadow_dummy_, 1);
        // The largest depth value, which reads as 1.0: every reference in range compares as not
        // behind it, so the placeholder shadows nothing.
        const GLuint one = 0xFFFFFFFFu;
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, &one);
    }
    if (size <= 0 || size == shadow_size_) return;
    depthTexture(shadow_tex_, size);
    if (!shadow_fbo_) glGenFramebuffers(1, &shadow_fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_tex_, 0);
    // The framebuffer has depth only, so drawing to and reading from colour buffers must be
    // switched off for it to be usable.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    shadow_size_ = size;
}

// Draws the depth map for one camera and fills in the shadow part of the frame values. Shadows
// start out switched off and are switched on at the very end, so each early return leaves the
// camera drawing without them.
void RenderSystem::RenderShadows(Camera& cam, Light* sun) {
    FrameUniforms& frame = Run().frame;
    GlSpan gl(gl_micros_);
    frame.shadowParams = glm::vec4(0);
    const ShadowQuality quality = QualitySettings::Shadows();
    const bool wanted = sun && sun->Shadows() != LightShadows::None &&
                        sun->ShadowStrength() > 0.0f && quality != ShadowQuality::Disable &&
                        cam.CullingMask() != 0;
    EnsureShadowTargets(wanted ? QualitySettings::ShadowResolution() : 0);
    frame.shadowTex = shadow_dummy_;
    if (!wanted || !shadow_tex_) return;
    auto* registry = RenderRegistry::Current();
    if (!registry) return;

    // The slice of the view that gets shadows, from the near plane to the shadow distance.
    const Transform& ct = cam.GetTransform();
    const glm::vec3 eye = ct.Position(), fwd = glm::normalize(ct.Forward());
    // At "High" the distance is 30: a far plane at 1000 gives a reach of 30, one at 20 gives 20.
    const float reach = std::min(QualitySettings::ShadowDistance(), cam.FarClipPlane());
    std::array<glm::vec3, 8> corners;
    for (int i = 0; i < 4; ++i) {
        // The two low bits of i pick the corner: 0 is (-1, -1), 1 is (1, -1), 2 is (-1, 1) and 3
        // is (1, 1).
        const glm::vec2 ndc((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f);
        // Takes clip-space points on the near (-1) and far (1) planes back to the world; dividing
        // by w undoes the projection.
        glm::vec4 n = frame.invViewProj * glm::vec4(ndc, -1, 1);
        glm::vec4 f = frame.invViewProj * glm::vec4(ndc, 1, 1);
        const glm::vec3 nearP = glm::vec3(n) / n.w, farP = glm::vec3(f) / f.w;
        // Dividing by the cosine between ray and view axis puts the corner on the plane at depth
        // `reach`, not on a sphere. With a cosine of 0.5 and a reach of 30, the point lies 60
        // along the ray and 30 ahead of the eye.
        const glm::vec3 dir = glm::normalize(farP - eye);
        corners[static_cast<std::size_t>(i)] = nearP;
        corners[static_cast<std::size_t>(i + 4)] =
            eye + dir * (reach / std::max(glm::dot(dir, fwd), 1e-3f));
    }
    // The light looks along its forward axis, as the cameras do along theirs.
    const glm::mat4 lightView = glm::inverse(glm::mat4_cast(sun->GetTransform().Rotation()));
    // Starting from inverted extremes lets the first corner set both ends.
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (auto& c : corners) {
        const glm::vec3 p = glm::vec3(lightView * glm::vec4(c, 1));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // Casters between the light and the slice count too.
    lo.z -= 60.0f;
    // Whole texels, so the map does not shimmer as the camera moves.
    const float size = static_cast<float>(shadow_size_);
    // The longer side is used for both axes, so the map is square like its texture and its texels
    // are too.
    const float extent = std::max(hi.x - lo.x, hi.y - lo.y);
    const float texel = extent / size;
    // With an extent of 40 and 1024 texels, a texel is 0.0390625. A left edge at 10.03 is 256.77
    // texels, which floors to 256 and moves to 10.0; the right edge follows at 50.
    lo.x = std::floor(lo.x / texel) * texel;
    lo.y = std::floor(lo.y / texel) * texel;
    hi.x = lo.x + texel * size;
    hi.y = lo.y + texel * size;
    // Left-handed, as the light looks along positive z, with depth from -1 to 1 as OpenGL's clip
    // space has it.
    const glm::mat4 lightProj = glm::orthoLH_NO(lo.x, hi.x, lo.y, hi.y, lo.z, hi.z);
    const glm::mat4 lightViewProj = lightProj * lightView;
    const auto planes = FrustumPlanes(lightViewProj);

    auto caster = Shader::Find("Hidden/ShadowCaster");
    Shader::Program* prog = nullptr;
    try {
        prog = &caster->Variant(0);
    } catch (const std::exception& e) {
        if (Run().reportedShaders.insert(caster->InstanceId()).second) Log::Error(e.what());
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
    glViewport(0, 0, shadow_size_, shadow_size_);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Both faces write depth, so a one-sided surface such as a plane casts a shadow whichever way
    // it faces the light.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth slightly away from the light, so that a surface does not shadow
    // itself through rounding.
    glPolygonOffset(2.0f, 4.0f);
    glUseProgram(prog->id);
    if (prog->viewProj >= 0)
        glUniformMatrix4fv(prog->viewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
    const std::uint32_t mask = cam.CullingMask();
    for (auto* r : registry->Renderers()) {
        // The camera's mask applies here too: what this camera cannot show casts no shadow in its
        // picture.
        if (!r->IsVisible() || !(mask & (1u << (r->Owner().Layer() & 31)))) continue;
        Mesh* mesh = r->DrawMesh();
        if (!mesh || r->SharedMaterials().empty()) continue;
        const Renderer::Placement& place = r->CurrentPlacement();
        const Bounds& bounds = mesh->GetBounds();
        const glm::vec3 centre = glm::vec3(place.model * glm::vec4(bounds.center, 1));
        // Tested against the light's box and not the camera's view, so an object off screen can
        // still throw its shadow into it.
        if (!SphereInFrustum(planes, centre, place.maxScale, bounds)) continue;
        Mesh::Gpu* gpu = r->DrawBuffers();
        if (!gpu || gpu->ranges.empty()) continue;
        const auto& mats = r->SharedMaterials();
        // The matrix is shared by all of a renderer's sub-meshes, so it is uploaded once, at the
        // first one that really draws.
        bool drawnModel = false;
        for (std::size_t i = 0; i < mats.size(); ++i) {
            Material* m = mats[i].get();
            // Opaque surfaces cast; blended ones (particles, fades) do not.
            if (!m || m->IsDestroyed() || m->RenderQueue() > 2500) continue;
            auto range = gpu->ranges[std::min(i, gpu->ranges.size() - 1)];
            if (range.second == 0) continue;
            if (!drawnModel && prog->model >= 0) {
                glUniformMatrix4fv(prog->model, 1, GL_FALSE, glm::value_ptr(place.model));
                drawnModel = true;
            }
            // Bound for every caster: uploading a mesh above rebinds vertex arrays.
            glBindVertexArray(gpu->vao);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(range.second), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<std::uintptr_t>(range.first) *
                                                   sizeof(std::uint32_t)));
            ++current_.drawCalls;
            ++current_.shadowCasters;
        }
    }
    glBindVertexArray(0);
    // Left on, the offset would shift the depth of the camera's own drawing as well.
    glDisable(GL_POLYGON_OFFSET_FILL);

    // Soft edges need both the light and the quality level to ask for them: at "Low" a soft light
    // is drawn hard.
    const bool soft = sun->Shadows() == LightShadows::Soft && quality == ShadowQuality::All;
    glBindTexture(GL_TEXTURE_2D, shadow_tex_);
    // Compared with filtering, so even a hard edge steps smoothly across one texel.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Scales first, then shifts, so -1, 0 and 1 become 0, 0.5 and 1. Depth is converted as well,
    // since it is compared with stored values from 0 to 1.
    const glm::mat4 toTexture =
        glm::translate(glm::mat4(1), glm::vec3(0.5f)) * glm::scale(glm::mat4(1), glm::vec3(0.5f));
    frame.shadowMatrix = toTexture * lightViewProj;
    frame.shadowParams = glm::vec4(std::min(sun->ShadowStrength(), 1.0f), soft ? 2.0f : 1.0f,
                                   1.0f / size, texel * 2.5f);
    frame.shadowColor = glm::vec3(RenderSettings::SubtractiveShadowColor());
    frame.shadowTex = shadow_tex_;
    current_.shadowsDrawn = true;
}

void RenderSystem::RenderOverlays() {
    auto& device = GraphicsDevice::Require();
    {
        GlSpan gl(gl_micros_);
        // Needed even after cameras have drawn, as the last one may have left a render texture's
        // framebuffer bound.
        device.BindBackBuffer();
        if (current_.camerasHidden) {
            glDisable(GL_SCISSOR_TEST);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            // Stands in for the quad DropHiddenUi removed, so the items that were above it are
            // painted over its colour.
            glClearColor(cover_fill_.r, cover_fill_.g, cover_fill_.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    }
    painter_->Begin(device.Width(), device.Height());
    // By id, so a painter may add or remove overlays while they run.
    overlay_ids_.clear();
    for (auto& o : overlays_) overlay_ids_.push_back(o.id);
    for (OverlayId id : overlay_ids_) {
        auto it = std::find_if(overlays_.begin(), overlays_.end(),
                               [&](const Overlay& o) { return o.id == id; });
        // An overlay removed by an earlier painter is skipped. One added during the loop is not
        // among the ids collected and waits for the next frame.
        if (it == overlays_.end()) continue;
        auto& paint = it->paint;
        Engine::Guard(nullptr, [&] { paint(*painter_); });
    }
    // Submits what is still batched, and must come before the painter's counters are read below.
    painter_->Flush();
    // The painter flushes whenever its texture or material changes, while painting too.
    gl_micros_ += painter_->FlushMicros();
    current_.uiBatches += painter_->BatchesDrawn();
    current_.drawCalls += painter_->BatchesDrawn();
}

// Draws the source over the whole destination. No destination means the back buffer, and no
// material means a plain copy with a shared material made on first need.
void Graphics::Blit(const std::shared_ptr<Texture>& source,
                    const std::shared_ptr<RenderTexture>& dest,
                    const std::shared_ptr<Material>& material) {
    auto& device = GraphicsDevice::Require();
    std::shared_ptr<Material> mat = material;
    if (!mat) {
        auto& blit = Run().blit;
        if (!blit) blit = Material::Create(Shader::Find("Blit"), "Blit");
        mat = blit;
    }
    // Resolve the source before binding the destination: resolving rebinds framebuffers.
    if (source && !source->IsDestroyed()) source->BindableTexture();
    RenderTexture::SetActive(dest);
    int w = dest ? dest->Width() : device.Width();
    int h = dest ? dest->Height() : device.Height();
    if (dest)
        glBindFramebuffer(GL_FRAMEBUFFER, dest->DrawFramebuffer());
    else
        device.BindBackBuffer();
    glViewport(0, 0, w, h);
    // The quad must cover every pixel, whatever depth the target already holds.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    // The override comes before the material's own "_MainTex" in Resolve. A null source still
    // counts as an override, and BindMaterial then falls back to white.
    if (BindMaterial(*mat, {{"_MainTex", source}}, glm::mat4(1))) {
        // Follows the bind, which sets culling from the material and could otherwise discard the
        // quad.
        glDisable(GL_CULL_FACE);
        UiPainter::DrawFullScreenQuad();
    }
    // Depth testing and depth writes are switched back on, as the material may have turned the
    // latter off.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    if (dest) dest->MarkDrawn();
}

}  // namespace platform
