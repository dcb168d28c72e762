/*
 * Gathers quads and laid-out text as vertices in pixel coordinates and draws them in batches that
 * share one texture and one material. Quad, QuadCorners and Text feed their corners to Push, which
 * flushes the pending batch first when the texture or material changes, so submission order is
 * kept on screen. Begin sets the target size that the projection uses and resets the counters, so
 * it comes before painting. The last batch stays pending until the caller calls Flush. The
 * full-screen quad stands apart: it shares no state with a painter and keeps its buffers in a
 * service of the run.
 */
#include "platform/render/ui_painter.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/loop/per_run.h"
#include "platform/render/font.h"
#include "platform/render/graphics_device.h"
#include "platform/render/material.h"
#include "platform/render/render_system.h"
#include "platform/render/texture.h"
#include "platform/render/thread_time.h"

namespace platform {

namespace {
// The full-screen quad's GL objects: a service of the run, made on its first copy and deleted with
// its engine, in the device's context (one for the process, which outlives every engine).
struct FullScreenQuad {
    GLuint vao = 0, vbo = 0;
    FullScreenQuad() = default;
    ~FullScreenQuad() {
        // A zero vao means the quad was never drawn, so there is nothing to delete. Without a
        // device there is no context to make the GL calls in.
        if (!vao || !GraphicsDevice::Get()) return;
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vbo);
    }
    // A copy would hold the same GL names, and its destructor would delete them a second time.
    FullScreenQuad(const FullScreenQuad&) = delete;
    FullScreenQuad& operator=(const FullScreenQuad&) = delete;
};
}  // namespace

void UiPainter::DrawFullScreenQuad() {
    GraphicsDevice::Require();
    // The bindings refer to the service's own fields, so the names generated below are still there
    // on the next call.
    auto& [vao, vbo] = RunService<FullScreenQuad>();
    if (!vao) {
        // Five floats a vertex, x, y, z, u, v, for two triangles. A position of -1 pairs with
        // texture coordinate 0 and 1 with 1.
        const float quad[] = {-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, 1,  1, 0, 1, 1,
                              -1, -1, 0, 0, 0, 1, 1,  0, 1, 1, -1, 1, 0, 0, 1};
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                              reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                              reinterpret_cast<void*>(3 * sizeof(float)));
    }
    glBindVertexArray(vao);
    // Attributes the quad lacks read as white and as a normal facing the viewer.
    glVertexAttrib4f(3, 1, 1, 1, 1);
    glVertexAttrib3f(1, 0, 0, -1);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(0);
}

UiPainter::UiPainter() = default;
UiPainter::~UiPainter() {
    if (vao_ && GraphicsDevice::Get()) {
        GLuint vao = vao_, bufs[2] = {vbo_, ibo_};
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(2, bufs);
    }
}

// Quads submitted but not flushed are dropped here. The painter also lets go of the last batch's
// texture and material, which a flush leaves in place.
void UiPainter::Begin(int width, int height) {
    width_ = width;
    height_ = height;
    batches_ = 0;
    flush_micros_ = 0;
    vertices_.clear();
    batch_tex_.reset();
    batch_mat_.reset();
}

// Adds exactly four vertices, which FlushBatch relies on when it divides the count by four.
// Corners run bottom-left, top-left, top-right, bottom-right.
void UiPainter::Push(const glm::vec2 c[4], glm::vec4 uv, glm::vec4 color,
                     const std::shared_ptr<Texture>& tex, const std::shared_ptr<Material>& mat) {
    // The flush has to come before the batch pointers change, because it draws with them. Quads
    // with textures A, A, B, A therefore make three batches, the last one drawn by the final
    // Flush.
    if (!vertices_.empty() && (tex != batch_tex_ || mat != batch_mat_)) Flush();
    // Most pushes continue the batch: skip the shared pointers' atomic count updates then.
    if (batch_tex_ != tex) batch_tex_ = tex;
    if (batch_mat_ != mat) batch_mat_ = mat;
    vertices_.push_back({{c[0], 0}, {uv.x, uv.y}, color});
    vertices_.push_back({{c[1], 0}, {uv.x, uv.w}, color});
    vertices_.push_back({{c[2], 0}, {uv.z, uv.w}, color});
    vertices_.push_back({{c[3], 0}, {uv.z, uv.y}, color});
}

void UiPainter::Quad(UiRect r, glm::vec4 color, const std::shared_ptr<Texture>& texture,
                     glm::vec4 uv, const std::shared_ptr<Material>& material) {
    // y grows upwards: a rectangle at (10, 20) of size 30 by 40 gives (10, 20), (10, 60), (40,
    // 60), (40, 20).
    glm::vec2 c[4] = {
        {r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
    Push(c, uv, color, texture, material);
}

void UiPainter::QuadCorners(const glm::vec2 corners[4], glm::vec4 color,
                            const std::shared_ptr<Texture>& texture, glm::vec4 uv,
                            const std::shared_ptr<Material>& material) {
    Push(corners, uv, color, texture, material);
}

void UiPainter::Text(const std::string& utf8, UiRect rect, float size, glm::vec4 color,
                     TextAnchor anchor, bool wrap, Font* font,
                     const std::shared_ptr<Material>& material) {
    if (utf8.empty() || size <= 0) return;
    Font& f = font ? *font : Font::Default();
    // Lines are ranges of one decoded buffer (a wrapped word's tail is already where the next
    // line starts), kept between calls: text is laid out again every frame.
    Font::DecodeUtf8(utf8, text_cps_);
    std::vector<std::uint32_t>& cps = text_cps_;
    text_lines_.clear();
    // There is at least one line from the start, so back() is valid below. A trailing newline
    // leaves an empty last line that still counts in the block's height.
    text_lines_.push_back({0, 0, 0.0f});
    std::size_t lastSpace = std::string::npos;  // in the current line
    for (std::size_t k = 0; k < cps.size(); ++k) {
        const std::uint32_t cp = cps[k];
        if (cp == '\n') {
            text_lines_.push_back({k + 1, k + 1, 0.0f});
            lastSpace = std::string::npos;
            continue;
        }
        TextLine* line = &text_lines_.back();
        float adv = f.GetGlyph(cp, size).advance;
        // Requiring a non-empty line keeps a glyph wider than the rectangle from being pushed down
        // forever. A space does not start a new line; it may hang past the edge.
        if (wrap && rect.width > 0 && line->width + adv > rect.width && line->end > line->begin &&
            cp != ' ') {
            TextLine next{line->end, line->end, 0.0f};
            // With a space in the line, the word's tail moves down and the space falls between the
            // two ranges; without one, the word is cut before the current character. Take "ab cd"
            // with advances of 10 and a width of 40: at 'd' the line is [0, 4) and lastSpace is 2,
            // so it shrinks to [0, 2) and the next line starts as [3, 4), which 'd' then extends
            // to [3, 5).
            if (lastSpace != std::string::npos) {
                next.begin = line->begin + lastSpace + 1;
                line->end = line->begin + lastSpace;
            }
            float w = 0;
            for (std::size_t i = line->begin; i < line->end; ++i)
                w += f.GetGlyph(cps[i], size).advance;
            line->width = w;
            w = 0;
            for (std::size_t i = next.begin; i < next.end; ++i)
                w += f.GetGlyph(cps[i], size).advance;
            next.width = w;
            text_lines_.push_back(next);
            // push_back may have moved the lines, so the old pointer must not be used again. The
            // moved tail holds no space, since it began after the last one.
            line = &text_lines_.back();
            lastSpace = std::string::npos;
        }
        // Stored relative to the line's start, as the wrap above adds line->begin back.
        if (cp == ' ') lastSpace = line->end - line->begin;
        line->end = k + 1;
        line->width += adv;
    }
    const auto& lines = text_lines_;
    float lineH = f.LineHeight(size);
    float blockH = lineH * static_cast<float>(lines.size());
    // The anchor's value counts along rows of three: 5 gives column 2 and row 1, right-aligned and
    // vertically centred.
    int col = static_cast<int>(anchor) % 3, row = static_cast<int>(anchor) / 3;
    float top = rect.y + rect.height;
    // Half the block goes above the middle: in a rectangle from 0 to 100, a block 40 high starts
    // at 70 and ends at 30.
    if (row == 1) top = rect.y + rect.height * 0.5f + blockH * 0.5f;
    if (row == 2) top = rect.y + blockH;
    auto atlas = std::static_pointer_cast<Texture>(f.Atlas());
    for (std::size_t li = 0; li < lines.size(); ++li) {
        float x = rect.x;
        if (col == 1) x = rect.x + (rect.width - lines[li].width) * 0.5f;
        if (col == 2) x = rect.x + rect.width - lines[li].width;
        float baseline = top - f.Ascent(size) - lineH * static_cast<float>(li);
        std::uint32_t prev = 0;
        for (std::size_t k = lines[li].begin; k < lines[li].end; ++k) {
            const std::uint32_t cp = cps[k];
            if (prev) x += f.Kerning(prev, cp, size);
            const auto& g = f.GetGlyph(cp, size);
            // A glyph without width, as a space may be, adds no quad but still advances the pen.
            if (g.x1 > g.x0) {
                glm::vec2 c[4] = {{x + g.x0, baseline + g.y0},
                                  {x + g.x0, baseline + g.y1},
                                  {x + g.x1, baseline + g.y1},
                                  {x + g.x1, baseline + g.y0}};
                Push(c, g.uv, color, atlas, material);
            }
            x += g.advance;
            prev = cp;
        }
    }
}

void UiPainter::Flush() {
    if (vertices_.empty()) return;
    const double start = ThreadMicros();
    FlushBatch();
    flush_micros_ += ThreadMicros() - start;
}

void UiPainter::FlushBatch() {
    GraphicsDevice::Require();
    if (!default_mat_) default_mat_ = Material::Create(Shader::Find("UI"), "Default UI");
    if (!vao_) {
        GLuint vao = 0, bufs[2] = {0, 0};
        glGenVertexArrays(1, &vao);
        glGenBuffers(2, bufs);
        vao_ = vao;
        vbo_ = bufs[0];
        ibo_ = bufs[1];
        // The new index buffer is empty, so the growth check below must fill it.
        ibo_quads_ = 0;
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        const GLsizei stride = sizeof(Vertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex, pos)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex, uv)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex, color)));
        // The vertex array remembers this binding, so the draw needs only the vertex array bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    }
    glBindVertexArray(vao_);
    std::size_t quads = vertices_.size() / 4;
    // The indices depend only on the quad's number, so the buffer is rebuilt only to grow, at
    // least doubling: with room for 10, a batch of 12 makes room for 20. Quad 1 uses 4, 5, 6 and
    // 4, 6, 7.
    if (quads > ibo_quads_) {
        std::vector<std::uint32_t> idx;
        std::size_t n = std::max(quads, ibo_quads_ * 2);
        idx.reserve(n * 6);
        for (std::uint32_t q = 0; q < n; ++q) {
            std::uint32_t b = q * 4;
            idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)), idx.data(),
                     GL_STATIC_DRAW);
        ibo_quads_ = n;
    }
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    glm::mat4 proj = glm::ortho(0.0f, static_cast<float>(width_), 0.0f, static_cast<float>(height_),
                                -1.0f, 1.0f);
    // A material destroyed after it was submitted falls back to the default one.
    Material& mat = batch_mat_ && !batch_mat_->IsDestroyed() ? *batch_mat_ : *default_mat_;
    glDisable(GL_DEPTH_TEST);
    std::vector<std::pair<std::string, std::shared_ptr<Texture>>> over;
    if (batch_tex_) over.emplace_back("_MainTex", batch_tex_);
    // When binding fails, the batch is dropped without being counted. The vertex array is bound
    // again so that the draw does not depend on what BindMaterial left bound.
    if (Graphics::BindMaterial(mat, over, proj)) {
        glBindVertexArray(vao_);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
        ++batches_;
    }
    glBindVertexArray(0);
    glEnable(GL_DEPTH_TEST);
    vertices_.clear();
}

}  // namespace platform
