#pragma once
// Authored lists of (id, colour) and (id, sprite) pairs looked up by id; plain values held as
// fields of other components.

#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/sprite.h"

namespace Vantor::UI {

struct ColorData {
    std::string Id;
    glm::vec4 Color{1, 1, 1, 1};
};

class ColorsMap {
public:
    // The colour of the first entry with exactly this id; else logs "No color with key: <id>" and
    // answers `defaultColor`, or white without one.
    glm::vec4 GetColor(const std::string& id,
                       std::optional<glm::vec4> defaultColor = std::nullopt) const;
    glm::vec4 operator[](const std::string& key) const { return GetColor(key); }

    std::vector<ColorData> _colorsMap;
    bool _foldout = false;
};

struct SpriteData {
    std::string Id;
    std::shared_ptr<const platform::Sprite> Sprite;
};

class SpritesMap {
public:
    // The sprite of the first entry with exactly this id; else warns "No sprite with key: <id>"
    // and answers none.
    std::shared_ptr<const platform::Sprite> GetSprite(const std::string& id) const;
    std::shared_ptr<const platform::Sprite> operator[](const std::string& key) const {
        return GetSprite(key);
    }

    std::vector<SpriteData> _spritesMap;
    bool _foldout = false;
};

}  // namespace Vantor::UI
