/*
 * Keeps images on the CPU and the GPU and hands out GL names that are valid for the current
 * device. Texture2D holds its pixels in memory and uploads them when asked for a bindable texture,
 * so it can be rebuilt after a device change; a RenderTexture has GPU storage alone and comes back
 * cleared. Both note the device generation that made their GL objects and compare it before using
 * or deleting them. A multisampled target is drawn to in renderbuffers and must be resolved into
 * its texture before it is sampled or read. The current target and the pool of temporary targets
 * belong to the run.
 */
#include "platform/render/texture.h"

#include <algorithm>
#include <stdexcept>

#include "platform/loop/engine.h"
#include "platform/loop/per_run.h"
#include "platform/render/graphics_device.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace platform {

namespace {
// GL names mean something only in the context that made them. A false answer tells the caller to
// forget its names without deleting them, as the same numbers may belong to other objects by now.
bool LiveGeneration(std::uint64_t gen) {
    auto* d = GraphicsDevice::Get();
    return d && gen == d->Generation();
}

// The pool keeps its own reference to the target while it is handed out, so an entry can be
// matched by pointer when it comes back.
struct PoolEntry {
    std::shared_ptr<RenderTexture> rt;
    bool inUse = false;
    // Frame of the last hand-out or return, which TrimPool measures the idle time from.
    std::int64_t lastUsed = 0;
};
// The temporary targets and the current target of a run: a service of its engine, so that a run's
// targets are released with it and the next run starts drawing to the screen.
struct TargetsOfRun {
    std::vector<PoolEntry> pool;
    std::shared_ptr<RenderTexture> active;
};
std::vector<PoolEntry>& Pool() { return RunService<TargetsOfRun>().pool; }
std::shared_ptr<RenderTexture>& ActiveTarget() { return RunService<TargetsOfRun>().active; }
// Without a running engine the frame counts as 0.
std::int64_t FrameNow() {
    auto* e = Engine::Current();
    return e ? e->FrameCount() : 0;
}
}  // namespace

// Just records the wish, so it needs no device; BindableTexture applies it the next time the
// texture is used.
void Texture::SetFilter(FilterMode f) {
    if (f != filter_) filter_dirty_ = true;
    filter_ = f;
}

// Binds the texture to the active unit and leaves it bound. Both settings matter for images with a
// single level and no mipmaps: GL's default minifying filter expects mipmaps and would make the
// texture incomplete, and its default wrap mode repeats.
void Texture::ApplyFilter(GLuint tex) const {
    GLint f = filter_ == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// ---------------------------------------------------------------------------------------------

std::shared_ptr<Texture2D> Texture2D::Create(int width, int height, glm::u8vec4 fill) {
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("Texture2D: size " + std::to_string(width) + "x" +
                                    std::to_string(height) + " must be positive");
    auto t = std::shared_ptr<Texture2D>(new Texture2D());
    t->width_ = width;
    t->height_ = height;
    // The cast comes first so that the product is worked out in size_t and not in int, which a
    // very large image would overflow.
    t->pixels_.resize(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < t->pixels_.size(); i += 4) {
        t->pixels_[i] = fill.r;
        t->pixels_[i + 1] = fill.g;
        t->pixels_[i + 2] = fill.b;
        t->pixels_[i + 3] = fill.a;
    }
    return t;
}

std::shared_ptr<Texture2D> Texture2D::Load(const std::string& path) {
    int w = 0, h = 0, n = 0;
    stbi_set_flip_vertically_on_load(1);  // GL rows run bottom-up
    // Asking for 4 channels makes stb_image expand grey or RGB files to RGBA, matching the four
    // bytes per pixel used throughout; n receives the file's own channel count and is not used.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data)
        throw std::runtime_error("Cannot read image '" + path + "': " + stbi_failure_reason());
    auto t = Create(w, h);
    // Create sized the buffer to exactly w * h * 4 bytes, so the copy fills it.
    std::copy(data, data + static_cast<std::size_t>(w) * h * 4, t->pixels_.begin());
    stbi_image_free(data);
    t->SetName(path);
    return t;
}

// One shared pixel for the process. It outlives any single device; BindableTexture uploads it
// again when the generation changes.
const std::shared_ptr<Texture2D>& Texture2D::White() {
    static const std::shared_ptr<Texture2D> white = [] {
        auto t = Create(1, 1);
        t->SetName("White");
        return t;
    }();
    return white;
}

// The call is qualified because a destructor does not dispatch to derived classes.
Texture2D::~Texture2D() { Texture2D::DestroyNow(); }

// Setting tex_ to 0 lets this run again from the destructor after an explicit destroy without
// deleting twice. The CPU pixels are kept, but BindableTexture gives 0 from here on.
void Texture2D::DestroyNow() {
    if (tex_ && LiveGeneration(generation_)) glDeleteTextures(1, &tex_);
    tex_ = 0;
    MarkDead();
}

// Coordinates outside the image read the nearest edge pixel: x = -3 reads column 0. In an image 4
// wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
glm::u8vec4 Texture2D::GetPixel(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const auto* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Unlike GetPixel, a position outside the image is ignored, as clamping would paint over the edge.
// This changes the CPU copy; the GPU sees it at the next upload.
void Texture2D::SetPixel(int x, int y, glm::u8vec4 c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    auto* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

// The size must match exactly, because the upload and the pixel accessors index the buffer by
// width_ and height_ without further checks.
void Texture2D::SetPixels(std::vector<std::uint8_t> rgba) {
    if (rgba.size() != pixels_.size())
        throw std::invalid_argument("Texture2D '" + Name() + "': " + std::to_string(rgba.size()) +
                                    " bytes given for a " + std::to_string(width_) + "x" +
                                    std::to_string(height_) + " RGBA image");
    pixels_ = std::move(rgba);
}

// Copies a rectangle of the current target, or of the back buffer when there is none, into the CPU
// pixels. Parts that fall outside either image are left out, and the matching pixels here keep
// their old values. The source is left bound as the read framebuffer.
void Texture2D::ReadPixels(int x, int y, int width, int height, int destX, int destY) {
    auto& device = GraphicsDevice::Require();
    auto active = RenderTexture::Active();
    // glReadPixels cannot read a multisampled framebuffer, so a render texture hands over its
    // resolved one.
    GLuint fbo = active ? active->ResolvedFramebuffer() : device.BackBufferFramebuffer();
    // Clip both rectangles so a stray rectangle can never read or write outside either image.
    int srcW = active ? active->Width() : device.Width();
    int srcH = active ? active->Height() : device.Height();
    // x - destX is the source column that would land in column 0 here. Reading x = -2, width 8 to
    // destX = 1 in a texture 4 wide gives x0 = max(-2, 0, -3) = 0 and x1 = min(6, srcW, 1) = 1, so
    // one column is left.
    int x0 = std::max({x, 0, x - destX}), y0 = std::max({y, 0, y - destY});
    int x1 = std::min({x + width, srcW, x + (width_ - destX)}),
        y1 = std::min({y + height, srcH, y + (height_ - destY)});
    if (x1 <= x0 || y1 <= y0) return;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(x1 - x0) * (y1 - y0) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    // The row copy below expects rows with no padding between them.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x0, y0, x1 - x0, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    for (int row = 0; row < y1 - y0; ++row) {
        // Whatever was clipped off the start moves the destination by the same amount. In the
        // example above dx = 1 + (0 - -2) = 3, the last column.
        int dy = destY + (y0 - y) + row;
        int dx = destX + (x0 - x);
        std::copy_n(&px[static_cast<std::size_t>(row) * (x1 - x0) * 4], (x1 - x0) * 4,
                    &pixels_[(static_cast<std::size_t>(dy) * width_ + dx) * 4]);
    }
}

// Brings the GPU copy up to date and returns its name, or 0 once destroyed. It may change the 2D
// binding of the active texture unit, so call it before setting up bindings that must hold.
GLuint Texture2D::BindableTexture() {
    if (IsDestroyed()) return 0;
    auto& device = GraphicsDevice::Require();
    // A fresh name has neither pixels nor parameters, so both flags are raised to send everything
    // again. An old name from another generation is overwritten and not deleted.
    if (!tex_ || generation_ != device.Generation()) {
        glGenTextures(1, &tex_);
        generation_ = device.Generation();
        dirty_ = true;
        filter_dirty_ = true;
    }
    if (dirty_) {
        glBindTexture(GL_TEXTURE_2D, tex_);
        // Rows in pixels_ are tightly packed.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels_.data());
        dirty_ = false;
    }
    if (filter_dirty_) {
        ApplyFilter(tex_);
        filter_dirty_ = false;
    }
    return tex_;
}

// ---------------------------------------------------------------------------------------------

void RenderTexture::CheckSamples(int samples) {
    if (samples != 1 && samples != 2 && samples != 4 && samples != 8)
        throw std::invalid_argument("RenderTexture: anti-aliasing " + std::to_string(samples) +
                                    " is not one of 1, 2, 4, 8");
}

// Checks and records the description only; the GL objects are made by MakeTarget on first use, so
// no device is needed here.
std::shared_ptr<RenderTexture> RenderTexture::Create(int width, int height, int depth,
                                                     int samples) {
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("RenderTexture: size " + std::to_string(width) + "x" +
                                    std::to_string(height) + " must be positive");
    // 0 means no depth buffer, 16 depth alone, and 24 depth together with an 8-bit stencil, as
    // MakeTarget chooses the formats.
    if (depth != 0 && depth != 16 && depth != 24)
        throw std::invalid_argument("RenderTexture: depth " + std::to_string(depth) +
                                    " is not one of 0, 16, 24");
    CheckSamples(samples);
    auto rt = std::shared_ptr<RenderTexture>(new RenderTexture());
    rt->width_ = width;
    rt->height_ = height;
    rt->depth_ = depth;
    rt->samples_ = samples;
    return rt;
}

// No need to look at the current target here: that slot shares ownership, so a target held there
// is not yet being destructed.
RenderTexture::~RenderTexture() { FreeGpu(); }

void RenderTexture::DestroyNow() {
    FreeGpu();
    if (ActiveTarget().get() == this) ActiveTarget().reset();
    MarkDead();
}

// The sample count is fixed in the GL storage, so a change throws away the objects and their
// contents; the next use builds them anew.
void RenderTexture::SetAntiAliasing(int samples) {
    CheckSamples(samples);
    if (samples == samples_) return;
    FreeGpu();
    samples_ = samples;
}

bool RenderTexture::IsCreated() const { return fbo_ != 0 && LiveGeneration(generation_); }

// Safe to repeat: zero names are skipped, and all names end as zero whether they were deleted or
// belonged to an earlier device.
void RenderTexture::FreeGpu() {
    if (LiveGeneration(generation_)) {
        if (tex_) glDeleteTextures(1, &tex_);
        if (fbo_) glDeleteFramebuffers(1, &fbo_);
        if (depth_rb_) glDeleteRenderbuffers(1, &depth_rb_);
        if (ms_fbo_) glDeleteFramebuffers(1, &ms_fbo_);
        if (ms_color_) glDeleteRenderbuffers(1, &ms_color_);
        if (ms_depth_) glDeleteRenderbuffers(1, &ms_depth_);
    }
    tex_ = fbo_ = depth_rb_ = ms_fbo_ = ms_color_ = ms_depth_ = 0;
    needs_resolve_ = false;
}

// The target stays usable, and drawing to it or binding it later creates new, cleared storage.
void RenderTexture::Release() { FreeGpu(); }

bool RenderTexture::CreateTarget() {
    // Answers false here so that a caller without a device does not get as far as Require.
    if (!GraphicsDevice::Get()) return false;
    return MakeTarget();
}

// Does nothing for a target that already exists on this device. When it does build one, it leaves
// the target's framebuffer bound and the viewport at its full size, and throws if GL reports the
// framebuffer as incomplete.
bool RenderTexture::MakeTarget() {
    if (IsDestroyed()) return false;
    if (IsCreated()) return true;
    auto& device = GraphicsDevice::Require();
    // Must come before generation_ is updated: it still compares the old generation, so stale
    // names are cleared without a delete. The other way round it would delete objects of the new
    // device that happen to carry those numbers.
    FreeGpu();
    generation_ = device.Generation();
    GLenum depthFormat = depth_ == 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH24_STENCIL8;
    GLenum depthAttach = depth_ == 16 ? GL_DEPTH_ATTACHMENT : GL_DEPTH_STENCIL_ATTACHMENT;

    glGenTextures(1, &tex_);
    glBindTexture(GL_TEXTURE_2D, tex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    ApplyFilter(tex_);
    filter_dirty_ = false;
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex_, 0);
    // With multisampling the depth test happens in the multisampled framebuffer, which gets its
    // own depth buffer below; this one just receives the resolved colour.
    if (depth_ && samples_ == 1) {
        glGenRenderbuffers(1, &depth_rb_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_rb_);
        glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, depthAttach, GL_RENDERBUFFER, depth_rb_);
    }
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok && samples_ > 1) {
        GLint maxSamples = 1;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        // The driver may offer fewer samples: 8 asked with a limit of 4 gives 4. samples_ keeps
        // the requested 8, so GetTemporary still matches the target by what was asked for.
        int s = std::min(samples_, static_cast<int>(maxSamples));
        glGenFramebuffers(1, &ms_fbo_);
        glGenRenderbuffers(1, &ms_color_);
        glBindRenderbuffer(GL_RENDERBUFFER, ms_color_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_RGBA8, width_, height_);
        glBindFramebuffer(GL_FRAMEBUFFER, ms_fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, ms_color_);
        // Depth needs the same sample count as the colour buffer, or the framebuffer is
        // incomplete.
        if (depth_) {
            glGenRenderbuffers(1, &ms_depth_);
            glBindRenderbuffer(GL_RENDERBUFFER, ms_depth_);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, depthFormat, width_, height_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, depthAttach, GL_RENDERBUFFER, ms_depth_);
        }
        ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    if (!ok) {
        // Frees whatever was made so far, so IsCreated stays false and a later call starts from
        // nothing.
        FreeGpu();
        throw std::runtime_error("RenderTexture '" + Name() + "': framebuffer incomplete");
    }
    // A fresh target reads as transparent black rather than whatever memory held.
    glBindFramebuffer(GL_FRAMEBUFFER, samples_ > 1 ? ms_fbo_ : fbo_);
    glViewport(0, 0, width_, height_);
    glClearColor(0, 0, 0, 0);
    // A depth mask left off by earlier drawing would make the clear skip the depth buffer.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The clear went to the multisampled buffers, so the texture itself has no defined content
    // until the first resolve.
    needs_resolve_ = samples_ > 1;
    return true;
}

GLuint RenderTexture::DrawFramebuffer() {
    MakeTarget();
    return samples_ > 1 ? ms_fbo_ : fbo_;
}

// Averages the samples into the texture; depth is not carried over. Afterwards framebuffer 0 is
// bound, so a caller that goes on drawing must bind its target again.
void RenderTexture::Resolve() {
    if (!needs_resolve_ || !ms_fbo_) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, ms_fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
    // Source and destination rectangles are equal because a multisampled blit may not scale.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    needs_resolve_ = false;
}

GLuint RenderTexture::ResolvedFramebuffer() {
    MakeTarget();
    Resolve();
    return fbo_;
}

// Creating or resolving the target changes the framebuffer binding, so fetch the texture before
// binding the framebuffer to draw into.
GLuint RenderTexture::BindableTexture() {
    if (IsDestroyed()) return 0;
    MakeTarget();
    Resolve();
    if (filter_dirty_) {
        ApplyFilter(tex_);
        filter_dirty_ = false;
    }
    return tex_;
}

std::vector<std::uint8_t> RenderTexture::ReadPixels() {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(width_) * height_ * 4);
    // ResolvedFramebuffer runs before the bind, so the binding left by Resolve is replaced by the
    // right one. Rows come back bottom first, as GL stores them.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, ResolvedFramebuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

// Drops a destroyed target on the way, so null means drawing goes to the back buffer.
std::shared_ptr<RenderTexture> RenderTexture::Active() {
    auto& a = ActiveTarget();
    if (a && a->IsDestroyed()) a.reset();
    return a;
}

void RenderTexture::SetActive(std::shared_ptr<RenderTexture> rt) {
    if (rt && rt->IsDestroyed()) rt.reset();
    ActiveTarget() = std::move(rt);
}

// Reuses a free pooled target with exactly the same size, depth and samples, or adds a new one. A
// reused target keeps what was last drawn into it; clear it if the old picture matters. Give it
// back with ReleaseTemporary, as an entry in use is not handed out again.
std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depth,
                                                           int samples) {
    for (auto& e : Pool()) {
        auto& rt = *e.rt;
        if (!e.inUse && !rt.IsDestroyed() && rt.width_ == width && rt.height_ == height &&
            rt.depth_ == depth && rt.samples_ == samples) {
            e.inUse = true;
            e.lastUsed = FrameNow();
            return e.rt;
        }
    }
    auto rt = Create(width, height, depth, samples);
    rt->SetName("TempBuffer " + std::to_string(Pool().size()));
    Pool().push_back({rt, true, FrameNow()});
    return rt;
}

// The target and its GL storage stay in the pool for the next request. One that did not come from
// the pool matches no entry and is left alone.
void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& rt) {
    for (auto& e : Pool())
        if (e.rt == rt) {
            e.inUse = false;
            e.lastUsed = FrameNow();
        }
}

std::size_t RenderTexture::PooledFreeCount() {
    return static_cast<std::size_t>(
        std::count_if(Pool().begin(), Pool().end(), [](auto& e) { return !e.inUse; }));
}

// Drops destroyed entries, and free ones idle for more than 15 frames: a target returned in frame
// 100 stays through 115 and goes at 116. Targets in use are kept however old they are. Erasing
// gives up the pool's reference, so a target someone still holds lives on.
void RenderTexture::TrimPool(std::int64_t frame) {
    auto& pool = Pool();
    pool.erase(std::remove_if(pool.begin(), pool.end(),
                              [&](const PoolEntry& e) {
                                  return e.rt->IsDestroyed() ||
                                         (!e.inUse && frame - e.lastUsed > 15);
                              }),
               pool.end());
}

}  // namespace platform

#include "platform/render/capture.h"

namespace platform {
// Uses the stb_image functions that STB_IMAGE_STATIC makes local to this source file. The result
// is RGBA with the bottom row first, the same layout as Texture2D and the read-back functions, so
// images can be compared byte by byte. An unreadable file answers false and leaves rgba as it was.
bool ScreenCapture::ReadPng(const std::string& path, int& width, int& height,
                            std::vector<std::uint8_t>& rgba) {
    int n = 0;
    stbi_set_flip_vertically_on_load(1);
    unsigned char* data = stbi_load(path.c_str(), &width, &height, &n, 4);
    if (!data) return false;
    rgba.assign(data, data + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(data);
    return true;
}
}  // namespace platform
