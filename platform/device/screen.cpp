/*
 * Forwards the calls to UiScreen and keeps no state of its own, so there is no second copy to hold
 * in step.
 */
#include "platform/device/screen.h"

#include "platform/ui/canvas.h"

namespace platform {

int Screen::Width() { return UiScreen::Width(); }
int Screen::Height() { return UiScreen::Height(); }
float Screen::Dpi() { return UiScreen::Dpi(); }
UiRectF Screen::SafeArea() { return UiScreen::SafeArea(); }
void Screen::Set(glm::ivec2 size, float dpi) { UiScreen::Set(size, dpi); }
void Screen::SetSafeArea(UiRectF area) { UiScreen::SetSafeArea(area); }

}  // namespace platform
