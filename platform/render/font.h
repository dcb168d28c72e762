#pragma once
// TrueType fonts rasterised into a glyph atlas (white RGB, coverage in alpha) on demand.

#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Texture2D;

class Font {
public:
    struct Glyph {
        // Offsets from the pen position on the baseline, in pixels, y up.
        float x0, y0, x1, y1;
        float advance;
        glm::vec4 uv;  // u0, v0, u1, v1 in the atlas
    };

    // Throws std::runtime_error naming the file when it cannot be read or parsed.
    static std::unique_ptr<Font> Load(const std::string& path);
    // DejaVu Sans, from the copy beside the build (or the system's fonts); throws when missing.
    static Font& Default();
    ~Font();

    const Glyph& GetGlyph(std::uint32_t codepoint, float pixelSize);
    float Ascent(float pixelSize) const;
    float Descent(float pixelSize) const;  // negative, below the baseline
    float LineHeight(float pixelSize) const;
    float Kerning(std::uint32_t a, std::uint32_t b, float pixelSize) const;
    float MeasureWidth(const std::string& utf8, float pixelSize);
    const std::shared_ptr<Texture2D>& Atlas() const { return atlas_; }
    // Decodes UTF-8; invalid bytes become U+FFFD.
    static std::vector<std::uint32_t> DecodeUtf8(const std::string& s);
    // The same into `out`, reusing its storage.
    static void DecodeUtf8(const std::string& s, std::vector<std::uint32_t>& out);

private:
    Font() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::shared_ptr<Texture2D> atlas_;
    std::map<std::pair<std::uint32_t, int>, Glyph> glyphs_;
    int pen_x_ = 1, pen_y_ = 1, row_h_ = 0;
};

}  // namespace platform
