#pragma once
// Overlap tests and world rectangles of UI rectangles. The rectangle of a rect transform starts
// at its lower-left world corner and has the width and height of its local rectangle (not scaled
// to the world).

#include <glm/glm.hpp>

#include "platform/ui/rect_transform.h"

namespace Nimbrel::Common::Extensions {

struct UiRectExtension {
    static platform::UiRectF RectOf(const platform::RectTransform& rt) {
        auto corners = rt.WorldCorners();
        platform::UiRectF local = rt.Rect();
        return {corners[0].x, corners[0].y, local.width, local.height};
    }
    // Rectangles that only share an edge do not overlap.
    static bool CheckOverlap(const platform::RectTransform& source,
                             const platform::RectTransform& target) {
        return RectOf(source).Overlaps(RectOf(target));
    }
    static bool CheckCenterOverlap(const platform::RectTransform& source,
                                   const platform::RectTransform& target) {
        glm::vec3 p = source.Position();
        return platform::UiRectF{p.x, p.y, 1.0f, 1.0f}.Overlaps(RectOf(target));
    }
    static platform::UiRectF GetWorldRect(const platform::RectTransform& rt, glm::vec2 scale) {
        auto c = rt.WorldCorners();
        glm::vec2 size = glm::vec2(c[2] - c[0]) * scale;
        return {c[0].x, c[0].y, size.x, size.y};
    }
};

}  // namespace Nimbrel::Common::Extensions
