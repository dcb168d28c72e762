#pragma once
// A sprite: a solid colour (no texture; the graphic's colour is all there is) or a region of an
// image file. Sprites are shared, immutable assets.

#include <glm/glm.hpp>
#include <memory>
#include <string>

namespace platform {

struct Sprite {
    std::string name;
    // Empty for a solid sprite.
    std::string texturePath;
    // Region of the texture: u0, v0, u1, v1.
    glm::vec4 uv{0, 0, 1, 1};
    // Native size in pixels (what a layout asks as preferred size).
    glm::vec2 size{0, 0};
    // Multiplied into the graphic's colour; white unless the sprite is a plain colour swatch.
    glm::vec4 color{1, 1, 1, 1};

    bool IsSolid() const { return texturePath.empty(); }

    static std::shared_ptr<const Sprite> Solid(glm::vec4 color = {1, 1, 1, 1},
                                               glm::vec2 size = {0, 0}, std::string name = "") {
        auto s = std::make_shared<Sprite>();
        s->name = std::move(name);
        s->color = color;
        s->size = size;
        return s;
    }
    static std::shared_ptr<const Sprite> FromFile(std::string path, glm::vec2 size,
                                                  glm::vec4 uv = {0, 0, 1, 1},
                                                  std::string name = "") {
        auto s = std::make_shared<Sprite>();
        s->name = name.empty() ? path : std::move(name);
        s->texturePath = std::move(path);
        s->size = size;
        s->uv = uv;
        return s;
    }
};

}  // namespace platform
