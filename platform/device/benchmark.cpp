/*
 * Times a small blended scene drawn off screen and turns the cheapest sample into the score of a
 * reference frame. Run either takes the override or calls RenderScore, which builds a Scene, draws
 * one untimed frame, times the samples and then puts GL state back for the renderer. The score and
 * the override live in a per-run state, and AverageScore only reads what the last Run left there.
 * Measuring blocks the caller and needs the graphics device's GL context to be current.
 */
#include "platform/device/benchmark.h"

#include <time.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "platform/loop/per_run.h"
#include "platform/render/gl_program.h"
#include "platform/render/graphics_device.h"

namespace platform {

namespace {

struct BenchState {
    float score = 0.0f;
    // Negative means measure; zero is a valid override and gives a score of 0.
    float override = -1.0f;
};
BenchState& S() { return RunService<BenchState>(); }

constexpr int kSize = 256;   // the off-screen target, square
constexpr int kLayers = 3;   // blended full-target layers a frame: the game's usual overdraw
constexpr int kFrames = 6;   // frames a sample
constexpr int kSamples = 3;  // the cheapest sample counts: the least disturbed one
// The pixels shaded in one reference frame: 1080 x 1920 x 3 = 6,220,800.
constexpr double kReferencePixels = 1080.0 * 1920.0 * kLayers;

// The position is passed straight through as clip coordinates, so the quad fills the target
// whatever its size. u_Layer changes only the world depth, which feeds the fog.
const char* kVS = R"(#version 300 es
in vec2 a_Position;
out vec3 v_WorldPos;
out vec3 v_Normal;
out vec2 v_UV;
uniform float u_Layer;
void main() {
    v_WorldPos = vec3(a_Position * 4.0, 3.0 + u_Layer);
    v_Normal = normalize(vec3(a_Position * 0.5, -1.0));
    v_UV = a_Position * 0.5 + 0.5;
    gl_Position = vec4(a_Position, 0.0, 1.0);
}
)";

// The lit surface's work: a texture fetch, a normalised normal, one light, ambient and fog.
const char* kFS = R"(#version 300 es
precision highp float;
in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_UV;
uniform sampler2D u_Tex;
uniform vec3 u_LightDir;
out vec4 o_Color;
void main() {
    vec4 albedo = texture(u_Tex, v_UV) * vec4(0.8, 0.6, 0.4, 0.6);
    vec3 n = normalize(v_Normal);
    float diffuse = max(dot(n, -u_LightDir), 0.0);
    vec3 rgb = albedo.rgb * (vec3(0.3) + vec3(1.0, 0.95, 0.85) * diffuse);
    float fog = clamp(exp(-0.02 * length(v_WorldPos)), 0.0, 1.0);
    o_Color = vec4(mix(vec3(0.7, 0.8, 0.9), rgb, fog), albedo.a);
}
)";

// Adds up the CPU time of all the process's threads, so a rasteriser's worker threads are counted
// along with the calling one.
double ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// A steady clock, so that a change of the system time during a sample cannot distort it.
double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The GL objects of one rating, freed whatever happens.
struct Scene {
    // Zero is no GL object, so the destructor frees just what Build got round to making, even when
    // Build stopped halfway.
    GLuint program = 0, fbo = 0, color = 0, tex = 0, vao = 0, vbo = 0;
    ~Scene() {
        if (program) glDeleteProgram(program);
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (color) glDeleteTextures(1, &color);
        if (tex) glDeleteTextures(1, &tex);
        if (vao) glDeleteVertexArrays(1, &vao);
        if (vbo) glDeleteBuffers(1, &vbo);
    }

    // On success the framebuffer and the vertex array stay bound, and DrawFrames relies on that.
    // On false nothing may be drawn.
    bool Build() {
        try {
            program = LinkProgram("Device rating", kVS, kFS);
        } catch (const std::runtime_error&) {
            return false;  // nothing drawn: the render score stays 0
        }

        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        std::uint8_t texels[4 * 4 * 4];
        // Alternates two levels over texels and channels: texel 0 starts 200, 255 and texel 1
        // starts 255, 200, so neighbouring texels differ.
        for (int i = 0; i < 16; ++i)
            for (int c = 0; c < 4; ++c)
                texels[i * 4 + c] = static_cast<std::uint8_t>(((i + c) & 1) ? 255 : 200);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        // Only level 0 is uploaded. The default minifying filter expects mipmaps, and without them
        // the texture would be incomplete and sample as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

        glGenTextures(1, &color);
        glBindTexture(GL_TEXTURE_2D, color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;

        // Four corners in strip order make two triangles that cover the whole target.
        const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        return glGetError() == GL_NO_ERROR;
    }

    // Needs the program in use and Build's objects bound. Each call ends with a readback, so a
    // timed call includes the finished drawing.
    void DrawFrames(int frames) {
        const GLint layer = glGetUniformLocation(program, "u_Layer");
        for (int f = 0; f < frames; ++f) {
            glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            for (int l = 0; l < kLayers; ++l) {
                // The uniform runs 0, 1, 2 in even frames and 1, 2, 3 in odd ones, so consecutive
                // frames are not identical.
                glUniform1f(layer, static_cast<float>(l + f % 2));
                glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            }
        }
        // One pixel read back: the frames are finished, not merely queued.
        std::uint8_t px[4];
        glReadPixels(kSize / 2, kSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    }
};

float RenderScore(GraphicsDevice& device) {
    const bool software = DeviceBenchmark::IsSoftwareRenderer(device.Renderer());
    float score = 0.0f;
    {
        // Lives in an inner block so that its GL objects are freed before the device's back buffer
        // is bound again.
        Scene scene;
        if (scene.Build()) {
            // The renderer may have left any state behind. A leftover scissor box, for instance,
            // would clip both the clear and the layers and make the pixels look cheaper than they
            // are.
            glViewport(0, 0, kSize, kSize);
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_CULL_FACE);
            glDisable(GL_SCISSOR_TEST);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glUseProgram(scene.program);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, scene.tex);
            glUniform1i(glGetUniformLocation(scene.program, "u_Tex"), 0);
            glUniform3f(glGetUniformLocation(scene.program, "u_LightDir"), 0.3f, -0.8f, 0.5f);
            // The first frame compiles the driver's code for the state; it is not timed.
            scene.DrawFrames(1);
            double best = 0;
            for (int s = 0; s < kSamples; ++s) {
                const double t0 = software ? ProcessCpuSeconds() : WallSeconds();
                scene.DrawFrames(kFrames);
                const double t = (software ? ProcessCpuSeconds() : WallSeconds()) - t0;
                // A clock too coarse to show any time gives 0 and is skipped; best stays 0 until a
                // sample counts.
                if (t > 0 && std::isfinite(t) && (best == 0 || t < best)) best = t;
            }
            if (best > 0 && glGetError() == GL_NO_ERROR) {
                // A sample shades 256 x 256 x 3 x 6 = 1,179,648 pixels, and the reference frame
                // has about 5.27 times as many. A best of 10 ms therefore means about 52.7 ms a
                // frame and a score near 19.
                const double perPixel =
                    best / (static_cast<double>(kSize) * kSize * kLayers * kFrames);
                score = static_cast<float>(1.0 / (perPixel * kReferencePixels));
            }
        }
        glUseProgram(0);
        glBindVertexArray(0);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
    }
    device.BindBackBuffer();
    // Empties GL's error flags so that errors raised by the rating are not blamed on later
    // rendering code.
    while (glGetError() != GL_NO_ERROR) {
    }
    return score;
}

}  // namespace

// Matches anywhere in the string and in any case, so "llvmpipe" is found even when the driver adds
// version details around it.
bool DeviceBenchmark::IsSoftwareRenderer(const std::string& glRenderer) {
    std::string r = glRenderer;
    std::transform(r.begin(), r.end(), r.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* name : {"llvmpipe", "softpipe", "swiftshader", "software", "swrast"})
        if (r.find(name) != std::string::npos) return true;
    return false;
}

// An override is copied into the score only here, so setting one does not change AverageScore
// until the next Run.
void DeviceBenchmark::Run() {
    auto& s = S();
    if (s.override >= 0.0f) {
        s.score = s.override;
        return;
    }
    auto* device = GraphicsDevice::Get();
    s.score = device ? RenderScore(*device) : 0.0f;
}

float DeviceBenchmark::AverageScore() { return S().score; }

void DeviceBenchmark::SetScoreOverride(float score) { S().override = score; }

}  // namespace platform
