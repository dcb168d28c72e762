#pragma once
// What the renderer draws of the canvas UI: every enabled overlay canvas (and every nested canvas
// that overrides sorting) becomes one batch, batches ordered back to front by sorting order, and
// inside a batch the graphics in hierarchy order (a later child draws above an earlier one).
// Coordinates are screen pixels, (0, 0) at the lower left.

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/sprite.h"
#include "platform/ui/text_anchor.h"

namespace platform {

class Engine;
class Material;

struct UiDrawItem {
    enum class Kind { Quad, Text };
    Kind kind = Kind::Quad;
    // Instance id of the graphic component.
    std::uint64_t graphicId = 0;
    // Screen-space corners: lower-left, upper-left, upper-right, lower-right. They differ from
    // `min`/`max` only for rotated rectangles.
    std::array<glm::vec2, 4> corners{};
    glm::vec2 min{0, 0};
    glm::vec2 max{0, 0};
    // The graphic's colour times its selectable tint, alpha multiplied by every canvas group
    // above it.
    glm::vec4 color{1, 1, 1, 1};
    // Quads: the sprite (null: plain white, so the quad shows `color`). A solid sprite's colour
    // is already folded into `color`.
    std::shared_ptr<const Sprite> sprite;
    // Text runs: the string (rich-text tags already removed when the text supports them), its
    // pixel size (font size times the canvas scale), alignment inside the rectangle and wrapping.
    std::string text;
    float fontSize = 0;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    // The graphic's material override; null draws with the default UI material. Effects such as
    // desaturation live in the material's properties ("_Desaturate").
    std::shared_ptr<Material> material;
};

struct UiDrawCanvas {
    std::uint64_t canvasId = 0;
    int sortingOrder = 0;
    // Extra texture-coordinate channels the canvas passes to its shaders (bit 0..2 = TexCoord1..3).
    std::uint32_t additionalShaderChannels = 0;
    std::vector<UiDrawItem> items;
};

struct UiDrawList {
    glm::ivec2 screenSize{0, 0};
    // Back to front.
    std::vector<UiDrawCanvas> canvases;
};

// Builds the list from the scenes loaded in `engine` (the current engine when null). Fully
// transparent graphics are left out.
UiDrawList BuildUiDrawList(const Engine* engine = nullptr);
// The same into `list`, reusing its storage (the renderer's per-frame list).
void BuildUiDrawList(UiDrawList& list, const Engine* engine);

}  // namespace platform
