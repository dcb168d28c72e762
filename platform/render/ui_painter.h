#pragma once
// Screen-space 2D drawing for canvases: coloured and textured quads and text, batched in
// submission order. Coordinates are pixels with (0, 0) at the bottom left of the back buffer.

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/text_anchor.h"

namespace platform {

class Font;
class Material;
class Texture;

struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;
};

class UiPainter {
public:
    UiPainter();
    ~UiPainter();

    // A quad; `material` null means the UI shader. `uv` is (u0, v0, u1, v1).
    void Quad(UiRect rect, glm::vec4 color, const std::shared_ptr<Texture>& texture = nullptr,
              glm::vec4 uv = {0, 0, 1, 1}, const std::shared_ptr<Material>& material = nullptr);
    // An arbitrary convex quad given by its corners (bottom-left, top-left, top-right,
    // bottom-right), for rotated or scaled rectangles.
    void QuadCorners(const glm::vec2 corners[4], glm::vec4 color,
                     const std::shared_ptr<Texture>& texture = nullptr, glm::vec4 uv = {0, 0, 1, 1},
                     const std::shared_ptr<Material>& material = nullptr);
    // Text laid out inside `rect`: lines break at '\n' and, when `wrap`, at spaces past the width.
    void Text(const std::string& utf8, UiRect rect, float pixelSize, glm::vec4 color,
              TextAnchor anchor = TextAnchor::UpperLeft, bool wrap = true, Font* font = nullptr,
              const std::shared_ptr<Material>& material = nullptr);

    // Starts a frame of painting into a target of this size.
    void Begin(int width, int height);
    // Draws what was submitted.
    void Flush();
    int BatchesDrawn() const { return batches_; }
    // CPU time spent in Flush (GL calls only) since Begin.
    double FlushMicros() const { return flush_micros_; }
    int TargetWidth() const { return width_; }
    int TargetHeight() const { return height_; }

    // Draws a quad covering the whole viewport (a_Position in -1..1, a_UV in 0..1) with whatever
    // program is bound: blits and the skybox.
    static void DrawFullScreenQuad();

private:
    struct Vertex {
        glm::vec3 pos;
        glm::vec2 uv;
        glm::vec4 color;
    };
    void Push(const glm::vec2 c[4], glm::vec4 uv, glm::vec4 color,
              const std::shared_ptr<Texture>& tex, const std::shared_ptr<Material>& mat);
    void FlushBatch();
    std::vector<Vertex> vertices_;
    // Text layout scratch: the decoded text and its lines as ranges of it.
    struct TextLine {
        std::size_t begin, end;
        float width;
    };
    std::vector<std::uint32_t> text_cps_;
    std::vector<TextLine> text_lines_;
    std::shared_ptr<Texture> batch_tex_;
    std::shared_ptr<Material> batch_mat_;
    std::shared_ptr<Material> default_mat_;
    // Made on the first flush, deleted with the painter (that is, with its render system).
    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
    std::size_t ibo_quads_ = 0;
    int width_ = 1, height_ = 1;
    int batches_ = 0;
    double flush_micros_ = 0;
};

}  // namespace platform
