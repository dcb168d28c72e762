/*
 * Brings up the process's one graphics device and looks after the framebuffer that frames end in.
 * Both init functions fill in a device, let DescribeContext check the context's version, and store
 * the pointer last, so a step that throws leaves Get returning null. Headless, MakeBackBuffer then
 * builds a framebuffer from two renderbuffers and rebuilds it when the size changes. Windowed, the
 * framebuffer name stays 0 and Resize just records the new size. BindBackBuffer and ReadBackBuffer
 * work from the same name and size in either mode.
 */
#include "platform/render/graphics_device.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl32.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "platform/log/log.h"

namespace platform {

namespace {
// Never destroyed: textures held by statics free their GL names at exit and must still find it.
GraphicsDevice*& Instance() {
    static GraphicsDevice* device = nullptr;
    return device;
}

// eglGetError reports the most recent EGL call on this thread and resets it, so this must run
// right after the failing step, before another EGL call. A failed allocation (EGL_BAD_ALLOC), for
// example, ends the text with "(EGL error 0x3003)".
std::string EglErrorText(const char* step) {
    char buf[64];
    std::snprintf(buf, sizeof buf, " (EGL error 0x%04x)", static_cast<unsigned>(eglGetError()));
    return std::string("Headless rendering unavailable: ") + step + buf;
}
#ifndef NDEBUG
void GL_APIENTRY ReportDebugMessage(GLenum source, GLenum type, GLuint id, GLenum, GLsizei length,
                                    const GLchar* message, const void*) {
    // Compile errors are the shader's to report (once per shader, with its name).
    if (type != GL_DEBUG_TYPE_ERROR || source == GL_DEBUG_SOURCE_SHADER_COMPILER) return;
    // A negative length is taken to mean a null-terminated message; otherwise exactly that many
    // characters are copied.
    std::string text =
        length >= 0 ? std::string(message, static_cast<std::size_t>(length)) : std::string(message);
    Log::Error("GL error " + std::to_string(id) + ": " + text);
}
#endif
}  // namespace

GraphicsDevice* GraphicsDevice::Get() { return Instance(); }

GraphicsDevice& GraphicsDevice::Require() {
    if (auto* d = Get()) return *d;
    throw std::logic_error(
        "No graphics device: create one with GraphicsDevice::InitHeadless or a window first");
}

GraphicsDevice& GraphicsDevice::InitHeadless(int width, int height) {
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("GraphicsDevice: back buffer size must be positive");
    // A repeated headless call reuses the existing context and just resizes the back buffer.
    // References returned earlier therefore stay valid, and at an unchanged size the pixels stay
    // too.
    if (auto* d = Get()) {
        if (!d->headless_)
            throw std::logic_error("GraphicsDevice: a windowed device already exists");
        d->Resize(width, height);
        return *d;
    }
    // Mesa's software rasteriser hands each frame to as many worker threads as there are cores;
    // on a phone-sized frame the hand-offs cost more CPU than they save, and headless runs are
    // judged by CPU, not wall time. Drawing on the calling thread is its own setting, which a
    // caller may still override; other drivers ignore it.
    setenv("LP_NUM_THREADS", "0", 0);
    // This entry point belongs to an EGL extension, so it is looked up at run time instead of
    // being linked.
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
        throw std::runtime_error(EglErrorText("eglGetPlatformDisplayEXT missing"));
    EGLDisplay dpy =
        getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (dpy == EGL_NO_DISPLAY) throw std::runtime_error(EglErrorText("no surfaceless display"));
    EGLint major = 0, minor = 0;
    if (!eglInitialize(dpy, &major, &minor))
        throw std::runtime_error(EglErrorText("eglInitialize failed"));
    // Selects which client API eglCreateContext makes a context for, so it has to precede that
    // call.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) throw std::runtime_error(EglErrorText("eglBindAPI failed"));
    // Name and value pairs closed by EGL_NONE; the colour sizes are minimums, not exact matches.
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                    EGL_PBUFFER_BIT,
                                    EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_ES3_BIT,
                                    EGL_RED_SIZE,
                                    8,
                                    EGL_GREEN_SIZE,
                                    8,
                                    EGL_BLUE_SIZE,
                                    8,
                                    EGL_ALPHA_SIZE,
                                    8,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // Surfaceless contexts may have no matching config at all; EGL_KHR_no_config_context covers
    // that.
    if (!eglChooseConfig(dpy, configAttribs, &config, 1, &count) || count == 0)
        config = EGL_NO_CONFIG_KHR;
    // Version 3.0 is the least that is asked for. A driver may hand back a later compatible
    // version such as 3.2, which DescribeContext accepts as well.
    const EGLint ctxAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                 EGL_NONE};
    EGLContext ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, ctxAttribs);
    if (ctx == EGL_NO_CONTEXT)
        throw std::runtime_error(EglErrorText("cannot create an OpenGL ES 3 context"));
    // With no surface attached there is no usable default framebuffer, so drawing has no target
    // until MakeBackBuffer binds one.
    if (!eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx))
        throw std::runtime_error(EglErrorText("eglMakeCurrent without surface failed"));

    // The constructor is private, which rules out std::make_unique. The unique_ptr frees the
    // object if one of the steps below throws.
    auto device = std::unique_ptr<GraphicsDevice>(new GraphicsDevice());
    device->headless_ = true;
    device->egl_display_ = dpy;
    device->egl_context_ = ctx;
    device->width_ = width;
    device->height_ = height;
    // Both calls need the context made current above, and the version is checked before any
    // framebuffer object is made.
    device->DescribeContext();
    device->MakeBackBuffer();
    Instance() = device.release();
    return *Instance();
}

GraphicsDevice& GraphicsDevice::InitWithCurrentContext(int width, int height) {
    // Stricter than InitHeadless: any existing device, windowed or not, makes this throw.
    if (Get()) throw std::logic_error("GraphicsDevice: a device already exists");
    auto device = std::unique_ptr<GraphicsDevice>(new GraphicsDevice());
    device->headless_ = false;
    device->width_ = width;
    device->height_ = height;
    // No back buffer is made here; back_fbo_ keeps its initial 0, which is the window's own
    // framebuffer.
    device->DescribeContext();
    Instance() = device.release();
    return *Instance();
}

void GraphicsDevice::DescribeContext() {
    // glGetString returns null on error. That becomes an empty string, which then fails the
    // version test below instead of constructing a std::string from null.
    auto str = [](GLenum e) {
        const auto* s = reinterpret_cast<const char*>(glGetString(e));
        return std::string(s ? s : "");
    };
    renderer_ = str(GL_RENDERER);
    version_ = str(GL_VERSION);
    // rfind with position 0 can match at the very start alone, so this is a prefix test: "OpenGL
    // ES 3.2 ..." passes, "OpenGL ES 2.0 ..." throws.
    if (version_.rfind("OpenGL ES 3", 0) != 0)
        throw std::runtime_error("GraphicsDevice: OpenGL ES 3 required, the context reports '" +
                                 version_ + "'");
#ifndef NDEBUG
    // Core in ES 3.2; the KHR extension's entry point on older contexts.
    auto callback = reinterpret_cast<PFNGLDEBUGMESSAGECALLBACKPROC>(
        eglGetProcAddress("glDebugMessageCallback"));
    if (!callback)
        callback = reinterpret_cast<PFNGLDEBUGMESSAGECALLBACKPROC>(
            eglGetProcAddress("glDebugMessageCallbackKHR"));
    if (callback) {
        // Synchronous, so the report comes on the calling thread, inside the faulty call.
        glEnable(GL_DEBUG_OUTPUT);
        glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
        callback(&ReportDebugMessage, nullptr);
        // Finding an entry point does not prove that the context supports it, so the flag is set
        // only if no GL error is pending after the calls above.
        debug_output_ = glGetError() == GL_NO_ERROR;
    }
#endif
}

void GraphicsDevice::MakeBackBuffer() {
    if (!headless_) return;
    // On a resize the old objects go first. Deleting a bound framebuffer resets the binding to 0,
    // and the new one is bound further down.
    if (back_fbo_) {
        glDeleteFramebuffers(1, &back_fbo_);
        glDeleteRenderbuffers(1, &back_color_);
        glDeleteRenderbuffers(1, &back_depth_);
    }
    glGenFramebuffers(1, &back_fbo_);
    glGenRenderbuffers(1, &back_color_);
    glGenRenderbuffers(1, &back_depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, back_color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
    glBindRenderbuffer(GL_RENDERBUFFER, back_depth_);
    // One packed buffer serves depth and stencil, hence the combined attachment point below.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
    glBindFramebuffer(GL_FRAMEBUFFER, back_fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, back_color_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              back_depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        throw std::runtime_error("GraphicsDevice: the offscreen back buffer is incomplete");
    glViewport(0, 0, width_, height_);
    // New renderbuffer storage has undefined contents, so the buffer starts as opaque black. It
    // also stays bound, with the viewport covering all of it.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GraphicsDevice::Resize(int width, int height) {
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("GraphicsDevice: back buffer size must be positive");
    // An unchanged size keeps the current pixels; a new size in headless mode discards them along
    // with the old renderbuffers.
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    MakeBackBuffer();
}

void GraphicsDevice::BindBackBuffer() {
    glBindFramebuffer(GL_FRAMEBUFFER, back_fbo_);
    // The viewport belongs to the context, not to the framebuffer, so it must be set again after
    // drawing to a target of another size.
    glViewport(0, 0, width_, height_);
}

std::vector<std::uint8_t> GraphicsDevice::ReadBackBuffer() {
    // The cast makes the whole product a std::size_t computation. A 1080 x 1920 buffer takes
    // 8,294,400 bytes.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(width_) * height_ * 4);
    // Moves the read binding alone, so the current draw target is left as it was.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, back_fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

}  // namespace platform
