/*
 * Text is measured and rasterised from a TrueType file through stb_truetype, with each glyph drawn
 * into a shared atlas the first time it is asked for. Load parses the file and creates the atlas;
 * GetGlyph packs bitmaps into it row by row and caches their metrics by code point and rounded
 * size. MeasureWidth decodes UTF-8 and sums advances and kerning through the same caches, so
 * measuring text can also add glyphs to the atlas or even clear it.
 */
#include "platform/render/font.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unordered_map>

#include "platform/identity/app_identity.h"
#include "platform/log/log.h"
#include "platform/render/texture.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace platform {

namespace {
constexpr int kAtlasSize = 1024;
}

struct Font::Impl {
    // The parsed info keeps a pointer into these bytes, so they must stay in place, unchanged, for
    // as long as the font is used.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
    // Kerning in font units by pair: the font's kerning tables are searched glyph by glyph, and
    // text is laid out again every frame.
    std::unordered_map<std::uint64_t, int> kerning;
};

std::unique_ptr<Font> Font::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Font '" + path + "' cannot be opened");
    auto font = std::unique_ptr<Font>(new Font());
    font->impl_ = std::make_unique<Impl>();
    auto& d = font->impl_->data;
    d.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // An empty file is given -1 here, because stb would read the header bytes; it then fails with
    // the same error as a file of another format.
    int offset = d.empty() ? -1 : stbtt_GetFontOffsetForIndex(d.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&font->impl_->info, d.data(), offset))
        throw std::runtime_error("Font '" + path + "' is not a TrueType font");
    stbtt_GetFontVMetrics(&font->impl_->info, &font->impl_->ascent, &font->impl_->descent,
                          &font->impl_->lineGap);
    // White even where transparent, so filtering at a glyph's edge blends coverage without pulling
    // in a dark fringe.
    font->atlas_ = Texture2D::Create(kAtlasSize, kAtlasSize, {255, 255, 255, 0});
    font->atlas_->SetName(path + " atlas");
    // Glyph (0, 0) is a solid pixel so untextured quads could share the atlas.
    font->atlas_->SetPixel(0, 0, {255, 255, 255, 255});
    return font;
}

// The first candidate that opens is loaded, and if it does not parse, Load's exception leaves
// without trying the next. A throw leaves the static uninitialised, so the following call searches
// again.
Font& Font::Default() {
    static std::unique_ptr<Font> font = [] {
        const std::string candidates[] = {
            (CurrentAppIdentity().fontFolder / "DejaVuSans.ttf").string(), "fonts/DejaVuSans.ttf",
            "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
        for (auto& c : candidates) {
            std::ifstream probe(c, std::ios::binary);
            if (probe) return Load(c);
        }
        throw std::runtime_error(
            "Font 'DejaVuSans.ttf' not found beside the build nor in the system fonts");
    }();
    return *font;
}

// Defined here because unique_ptr needs the complete Impl to delete it.
Font::~Font() = default;

float Font::Ascent(float px) const {
    return static_cast<float>(impl_->ascent) * stbtt_ScaleForPixelHeight(&impl_->info, px);
}
float Font::Descent(float px) const {
    return static_cast<float>(impl_->descent) * stbtt_ScaleForPixelHeight(&impl_->info, px);
}
// Descent is negative, so subtracting it adds its depth. With ascent 1900, descent -500 and gap
// 100 at 24 px, the scale is 24 / 2400 = 0.01 and the line is 25 px high.
float Font::LineHeight(float px) const {
    return static_cast<float>(impl_->ascent - impl_->descent + impl_->lineGap) *
           stbtt_ScaleForPixelHeight(&impl_->info, px);
}
// The pair is cached in font units and scaled on return, so one entry serves every size. Pairs
// without kerning are cached too, as 0.
float Font::Kerning(std::uint32_t a, std::uint32_t b, float px) const {
    const std::uint64_t key = (static_cast<std::uint64_t>(a) << 32) | b;
    auto it = impl_->kerning.find(key);
    if (it == impl_->kerning.end())
        it = impl_->kerning
                 .emplace(key, stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(a),
                                                             static_cast<int>(b)))
                 .first;
    return static_cast<float>(it->second) * stbtt_ScaleForPixelHeight(&impl_->info, px);
}

const Font::Glyph& Font::GetGlyph(std::uint32_t cp, float pixelSize) {
    // 12.1 px gives 48 and is drawn at 12.0; 12.2 px gives 49 and is drawn at 12.25.
    int key = static_cast<int>(std::lround(pixelSize * 4));  // quarter-pixel sizes share glyphs
    auto it = glyphs_.find({cp, key});
    if (it != glyphs_.end()) return it->second;
    float px = static_cast<float>(key) / 4.0f;
    float scale = stbtt_ScaleForPixelHeight(&impl_->info, px);
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&impl_->info, static_cast<int>(cp), &adv, &lsb);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBox(&impl_->info, static_cast<int>(cp), scale, scale, &x0, &y0, &x1,
                                &y1);
    int w = x1 - x0, h = y1 - y0;
    Glyph g{};
    g.advance = static_cast<float>(adv) * scale;
    // Blank glyphs such as a space, and those too large for the atlas, keep their advance but get
    // an empty quad. The limit ensures that whatever passes fits into a freshly cleared atlas: at
    // most 1021 pixels, starting at 1.
    if (w > 0 && h > 0 && w < kAtlasSize - 2 && h < kAtlasSize - 2) {
        // Glyphs fill rows from the left with a one-pixel gap. At pen_x_ 1004 a glyph 20 wide
        // would reach 1025, so it opens a new row above the tallest glyph of the current one.
        if (pen_x_ + w + 1 >= kAtlasSize) {
            pen_x_ = 1;
            pen_y_ += row_h_ + 1;
            row_h_ = 0;
        }
        if (pen_y_ + h + 1 >= kAtlasSize) {
            // Full: start over. Glyphs handed out earlier keep stale coordinates only until the
            // next frame lays them out again.
            Log::Warning("Font atlas full; clearing it");
            glyphs_.clear();
            std::vector<std::uint8_t> clear(static_cast<std::size_t>(kAtlasSize) * kAtlasSize * 4,
                                            255);
            for (std::size_t i = 3; i < clear.size(); i += 4) clear[i] = 0;
            atlas_->SetPixels(std::move(clear));
            pen_x_ = pen_y_ = 1;
            row_h_ = 0;
        }
        std::vector<unsigned char> bmp(static_cast<std::size_t>(w) * h);
        stbtt_MakeCodepointBitmap(&impl_->info, bmp.data(), w, h, w, scale, scale,
                                  static_cast<int>(cp));
        // The atlas is bottom-up; stb rasterises top-down.
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col)
                atlas_->SetPixel(pen_x_ + col, pen_y_ + (h - 1 - row),
                                 {255, 255, 255, bmp[static_cast<std::size_t>(row) * w + col]});
        atlas_->Apply();
        float inv = 1.0f / kAtlasSize;
        g.x0 = static_cast<float>(x0);
        g.x1 = static_cast<float>(x1);
        // A stb box from -14 to 3 becomes y0 = -3 and y1 = 14, so y0 stays the lower edge and
        // pairs with the lower v.
        g.y0 = static_cast<float>(-y1);  // stb's y runs down
        g.y1 = static_cast<float>(-y0);
        g.uv = {static_cast<float>(pen_x_) * inv, static_cast<float>(pen_y_) * inv,
                static_cast<float>(pen_x_ + w) * inv, static_cast<float>(pen_y_ + h) * inv};
        pen_x_ += w + 1;
        row_h_ = std::max(row_h_, h);
    }
    // Inserted last, since clearing a full atlas above would have dropped the entry. Map nodes do
    // not move, so the returned reference survives later insertions, but not that clearing.
    return glyphs_.emplace(std::make_pair(cp, key), g).first->second;
}

// Returns the widest line. A newline resets prev, so no kerning is applied across lines; an empty
// string measures 0.
float Font::MeasureWidth(const std::string& utf8, float px) {
    float w = 0, best = 0;
    std::uint32_t prev = 0;
    for (auto cp : DecodeUtf8(utf8)) {
        if (cp == '\n') {
            best = std::max(best, w);
            w = 0;
            prev = 0;
            continue;
        }
        if (prev) w += Kerning(prev, cp, px);
        w += GetGlyph(cp, px).advance;
        prev = cp;
    }
    return std::max(best, w);
}

std::vector<std::uint32_t> Font::DecodeUtf8(const std::string& s) {
    std::vector<std::uint32_t> out;
    DecodeUtf8(s, out);
    return out;
}

void Font::DecodeUtf8(const std::string& s, std::vector<std::uint32_t>& out) {
    out.clear();
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the sequence length; 0 marks a stray continuation byte or
        // an impossible lead.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + static_cast<std::size_t>(len) > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask drops the length bits: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. E2 82 AC starts
        // as 2, becomes 0x82, then 0x20AC.
        std::uint32_t cp = len == 1 ? c : c & (0x7F >> len);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((cc >> 6) != 2) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        // After a broken sequence only the lead is skipped, so a valid character behind it
        // survives: C3 41 gives U+FFFD and then 'A'.
        i += ok ? static_cast<std::size_t>(len) : 1;
    }
}

}  // namespace platform
