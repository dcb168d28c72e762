#pragma once
// The process's GL context and its back buffer. Headless runs get an EGL surfaceless context and
// render the "screen" into an offscreen framebuffer; windowed runs adopt the context the window
// made current and draw to framebuffer 0. Everything GL happens on the main thread.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/gl.h"

namespace platform {

class GraphicsDevice {
public:
    // Creates (once per process) a surfaceless EGL context with a w x h offscreen back buffer.
    // Throws std::runtime_error naming the failing step when EGL or GLES 3 is not available.
    static GraphicsDevice& InitHeadless(int width, int height);
    // Adopts the GL context current on this thread (made by the window); the back buffer is
    // framebuffer 0 of the given drawable size.
    static GraphicsDevice& InitWithCurrentContext(int width, int height);
    // Null when no device exists yet.
    static GraphicsDevice* Get();
    static bool Exists() { return Get() != nullptr; }
    // The device or a std::logic_error saying that rendering needs one.
    static GraphicsDevice& Require();

    bool IsHeadless() const { return headless_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The back buffer changes size (window resize, or a test asking for another frame size).
    void Resize(int width, int height);

    // Binds the back buffer as the draw target.
    void BindBackBuffer();
    GLuint BackBufferFramebuffer() const { return back_fbo_; }
    // The back buffer's pixels, RGBA8, rows bottom-up as GL reads them.
    std::vector<std::uint8_t> ReadBackBuffer();

    // Bumped whenever GL objects made before became invalid (never, once a context exists; kept
    // so lazily uploaded resources can tell a stale handle from a live one).
    std::uint64_t Generation() const { return generation_; }

    const std::string& Renderer() const { return renderer_; }
    const std::string& Version() const { return version_; }
    // Debug builds have the driver report GL errors through the engine log as they happen, where
    // it offers a debug-output callback; without one the renderer reads errors back each frame.
    bool HasDebugOutput() const { return debug_output_; }

private:
    GraphicsDevice() = default;
    void MakeBackBuffer();
    void DescribeContext();

    bool headless_ = false;
    int width_ = 0;
    int height_ = 0;
    GLuint back_fbo_ = 0;
    GLuint back_color_ = 0;
    GLuint back_depth_ = 0;
    std::uint64_t generation_ = 1;
    std::string renderer_;
    std::string version_;
    bool debug_output_ = false;
    void* egl_display_ = nullptr;
    void* egl_context_ = nullptr;
};

}  // namespace platform
