#pragma once
// Textures: plain RGBA8 images (Texture2D) and render targets (RenderTexture) with depth,
// multisampling (resolved whenever the texture is read) and a pool of temporary targets.
// Assets are shared: whoever draws with one holds a std::shared_ptr; Object::DestroyImmediate
// frees its GPU memory at once and leaves the object dead ("engine null").

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/object/object.h"
#include "platform/render/gl.h"

namespace platform {

enum class FilterMode { Point, Bilinear };

class Texture : public Object {
    PLATFORM_TYPE(Texture, Object, "Platform.Texture")
public:
    ~Texture() override = default;
    int Width() const { return width_; }
    int Height() const { return height_; }
    FilterMode Filter() const { return filter_; }
    void SetFilter(FilterMode f);
    // The GL texture to sample, uploading or resolving first as needed; 0 when there is none.
    virtual GLuint BindableTexture() = 0;

protected:
    Texture() = default;
    void ApplyFilter(GLuint tex) const;
    int width_ = 0;
    int height_ = 0;
    FilterMode filter_ = FilterMode::Bilinear;
    bool filter_dirty_ = true;
};

class Texture2D : public Texture {
    PLATFORM_TYPE(Texture2D, Texture, "Platform.Texture2D")
public:
    static std::shared_ptr<Texture2D> Create(int width, int height,
                                             glm::u8vec4 fill = {255, 255, 255, 255});
    // PNG/JPEG through stb_image; throws std::runtime_error naming the file when it cannot be read.
    static std::shared_ptr<Texture2D> Load(const std::string& path);
    // One opaque white pixel, the default of every texture slot.
    static const std::shared_ptr<Texture2D>& White();
    ~Texture2D() override;

    glm::u8vec4 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, glm::u8vec4 c);
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
    // Replaces every pixel (RGBA8, rows bottom-up); the size must match.
    void SetPixels(std::vector<std::uint8_t> rgba);
    // Sends the pixels to the GPU on the next draw.
    void Apply() { dirty_ = true; }
    // Copies a rectangle of the active render target (the back buffer when none) into this
    // texture at (destX, destY), as the engine's read-back does.
    void ReadPixels(int x, int y, int width, int height, int destX, int destY);

    GLuint BindableTexture() override;

protected:
    void DestroyNow() override;

private:
    Texture2D() = default;
    std::vector<std::uint8_t> pixels_;
    GLuint tex_ = 0;
    std::uint64_t generation_ = 0;
    bool dirty_ = true;
};

class RenderTexture : public Texture {
    PLATFORM_TYPE(RenderTexture, Texture, "Platform.RenderTexture")
public:
    // depth is 0, 16 or 24 bits; samples is 1 (none), 2, 4 or 8. Throws std::invalid_argument on
    // anything else, naming the value.
    static std::shared_ptr<RenderTexture> Create(int width, int height, int depth = 24,
                                                 int samples = 1);
    ~RenderTexture() override;

    int Depth() const { return depth_; }
    int AntiAliasing() const { return samples_; }
    // Changing the sample count of a created target re-creates it.
    void SetAntiAliasing(int samples);
    // Creates the GPU side now (it is also created lazily on first use). Without a graphics device
    // (headless logic, tests) it answers false and the target waits for its first use, as a
    // texture's pixels wait for theirs; using it still needs a device.
    bool CreateTarget();
    bool IsCreated() const;
    // Frees the GPU side; the texture stays usable and is re-created on next use.
    void Release();

    // The target to draw into (the multisampled one when samples > 1).
    GLuint DrawFramebuffer();
    // The single-sampled framebuffer holding the resolved picture.
    GLuint ResolvedFramebuffer();
    // Marks the drawn picture as newer than the resolved one.
    void MarkDrawn() { needs_resolve_ = samples_ > 1; }
    GLuint BindableTexture() override;
    // RGBA8 pixels of the resolved picture, rows bottom-up.
    std::vector<std::uint8_t> ReadPixels();

    // The engine's current render target; none means the screen.
    static std::shared_ptr<RenderTexture> Active();
    static void SetActive(std::shared_ptr<RenderTexture> rt);

    // A pooled target of exactly this description; hand it back with ReleaseTemporary.
    static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depth = 0,
                                                       int samples = 1);
    static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& rt);
    // Pooled targets not in use; the pool drops them after a few frames without use.
    static std::size_t PooledFreeCount();
    static void TrimPool(std::int64_t frame);

protected:
    void DestroyNow() override;

private:
    RenderTexture() = default;
    // Creates the GPU side if it is missing; throws when no graphics device exists.
    bool MakeTarget();
    void Resolve();
    void FreeGpu();
    static void CheckSamples(int samples);

    int depth_ = 24;
    int samples_ = 1;
    GLuint tex_ = 0;
    GLuint fbo_ = 0;       // resolved (texture) framebuffer
    GLuint depth_rb_ = 0;  // depth of the single-sampled target
    GLuint ms_fbo_ = 0;    // multisampled framebuffer
    GLuint ms_color_ = 0;
    GLuint ms_depth_ = 0;
    std::uint64_t generation_ = 0;
    bool needs_resolve_ = false;
};

}  // namespace platform
