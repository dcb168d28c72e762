/*
 * Replays a finished UI draw list through a painter, scaling from the list's screen size to the
 * painter's target. Items go out in list order, canvas by canvas, and quads fetch their sprite
 * images through a cache keyed by path that lasts for the whole process.
 */
#include "platform/render/ui_draw.h"

#include <filesystem>
#include <map>
#include <set>

#include "platform/identity/app_identity.h"
#include "platform/log/log.h"
#include "platform/render/texture.h"
#include "platform/render/ui_painter.h"
#include "platform/ui/draw_list.h"

namespace platform {

std::shared_ptr<Texture2D> SpriteTexture(const std::string& path) {
    static std::map<std::string, std::shared_ptr<Texture2D>> cache;
    static std::set<std::string> failed;
    auto it = cache.find(path);
    // A cached texture that was destroyed since is not returned; the code falls through and loads
    // it again.
    if (it != cache.end() && !it->second->IsDestroyed()) return it->second;
    // A path that failed once is never tried again, so a missing image costs one log entry rather
    // than a disk search on every draw.
    if (failed.count(path)) return nullptr;
    // The path as given wins over the same path below the content root.
    std::vector<std::string> candidates = {path};
    if (auto& content = CurrentAppIdentity().contentRoot; !content.empty())
        candidates.push_back((content / path).string());
    for (auto& c : candidates) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(c, ec)) continue;
        try {
            auto t = Texture2D::Load(c);
            cache[path] = t;
            return t;
        } catch (const std::exception& e) {
            Log::Error(e.what());
            // An existing file that cannot be decoded ends the search; later candidates are not
            // tried.
            failed.insert(path);
            return nullptr;
        }
    }
    Log::Error("Sprite image '" + path + "' not found");
    failed.insert(path);
    return nullptr;
}

void PaintUiDrawList(const UiDrawList& list, UiPainter& painter) {
    glm::vec2 scale(1.0f);
    // A list made for 1920x1080 on a 960x540 target gives 0.5 on both axes, so corner (200, 100)
    // lands at (100, 50). Without usable sizes the scale stays 1.
    if (list.screenSize.x > 0 && list.screenSize.y > 0 && painter.TargetWidth() > 0)
        scale = glm::vec2(
            static_cast<float>(painter.TargetWidth()) / static_cast<float>(list.screenSize.x),
            static_cast<float>(painter.TargetHeight()) / static_cast<float>(list.screenSize.y));
    for (const auto& canvas : list.canvases)
        for (const auto& item : canvas.items) {
            if (item.kind == UiDrawItem::Kind::Quad) {
                glm::vec2 c[4];
                for (int i = 0; i < 4; ++i)
                    c[i] = item.corners[static_cast<std::size_t>(i)] * scale;
                std::shared_ptr<Texture> tex;
                glm::vec4 uv(0, 0, 1, 1);
                glm::vec4 color = item.color;
                // Solid or absent sprites keep a null texture and the full uv range.
                if (item.sprite && !item.sprite->IsSolid()) {
                    tex = SpriteTexture(item.sprite->texturePath);
                    uv = item.sprite->uv;
                }
                painter.QuadCorners(c, color, tex, uv, item.material);
            } else if (!item.text.empty()) {
                // The painter takes origin and size, so the scaled corners are turned into a width
                // and height; the font follows the vertical scale alone.
                glm::vec2 lo = item.min * scale, hi = item.max * scale;
                painter.Text(item.text, {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y},
                             item.fontSize * scale.y, item.color, item.alignment, item.wrap,
                             nullptr, item.material);
            }
        }
}

}  // namespace platform
