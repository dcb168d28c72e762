#pragma once
// The device screen: size in pixels, density and safe area. One state with the UI's screen, so
// the canvases and the game read the same numbers; settable for headless runs and tests.

#include <glm/glm.hpp>

#include "platform/types/rect.h"

namespace platform {

class Screen {
public:
    static int Width();
    static int Height();
    static float Dpi();
    // In pixels, origin bottom-left; the whole screen unless set.
    static UiRectF SafeArea();
    static void Set(glm::ivec2 size, float dpi);
    static void SetSafeArea(UiRectF area);
};

}  // namespace platform
