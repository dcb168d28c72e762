#pragma once
// Draws the canvas UI's draw list through the UI painter.

#include <memory>
#include <string>

namespace platform {

struct UiDrawList;
class UiPainter;
class Texture2D;

// Paints every canvas back to front. Coordinates scale when the list was built for another
// screen size than the painter's target.
void PaintUiDrawList(const UiDrawList& list, UiPainter& painter);

// The texture of a sprite's image file, loaded once per path (as given, else under the
// project's assets folder). Null when it cannot be read; the error names the file, once.
std::shared_ptr<Texture2D> SpriteTexture(const std::string& path);

}  // namespace platform
