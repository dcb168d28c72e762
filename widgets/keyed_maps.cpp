/*
 * Finds colours and sprites by id, scanning each list from the front, so when two entries share an
 * id the earlier one answers. A miss is logged and still returns: a fallback colour, or a null
 * sprite the caller must check for. The records at the end list the fields by name, among them the
 * vectors the lookups scan.
 */
#include "widgets/keyed_maps.h"

#include "core/vantor_log.h"
#include "platform/content/fields.h"
#include "platform/ui/sprite_codec.h"

namespace Vantor::UI {

glm::vec4 ColorsMap::GetColor(const std::string& id, std::optional<glm::vec4> defaultColor) const {
    for (const ColorData& c : _colorsMap)
        if (c.Id == id) return c.Color;
    // Logged even when the caller passed a default.
    Vantor::Utils::VantorLog::LogError("No color with key: " + id);
    return defaultColor.value_or(glm::vec4(1, 1, 1, 1));
}

std::shared_ptr<const platform::Sprite> SpritesMap::GetSprite(const std::string& id) const {
    for (const SpriteData& s : _spritesMap)
        if (s.Id == id) return s.Sprite;
    // An entry that matches but holds a null sprite returns above, without this warning.
    Vantor::Utils::VantorLog::LogWarningFormat("No sprite with key: {0}", id);
    return nullptr;
}

}  // namespace Vantor::UI

PLATFORM_RECORD(Vantor::UI::ColorData, "Vantor.UI.ColorData", f) {
    f.Field("Id", &Vantor::UI::ColorData::Id);
    f.Field("Color", &Vantor::UI::ColorData::Color);
}
PLATFORM_RECORD(Vantor::UI::ColorsMap, "Vantor.UI.ColorsMap", f) {
    f.Field("_colorsMap", &Vantor::UI::ColorsMap::_colorsMap);
    f.Field("_foldout", &Vantor::UI::ColorsMap::_foldout);
}
PLATFORM_RECORD(Vantor::UI::SpriteData, "Vantor.UI.SpriteData", f) {
    f.Field("Id", &Vantor::UI::SpriteData::Id);
    f.Field("Sprite", &Vantor::UI::SpriteData::Sprite);
}
PLATFORM_RECORD(Vantor::UI::SpritesMap, "Vantor.UI.SpritesMap", f) {
    f.Field("_spritesMap", &Vantor::UI::SpritesMap::_spritesMap);
    f.Field("_foldout", &Vantor::UI::SpritesMap::_foldout);
}
