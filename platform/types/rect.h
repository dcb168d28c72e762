#pragma once
// A plain rectangle, shared by the UI and the device's safe area without either pulling in the
// other.

#include <glm/glm.hpp>

namespace platform {

// An axis-aligned rectangle: position of the minimum corner and size.
struct UiRectF {
    float x = 0, y = 0, width = 0, height = 0;

    glm::vec2 Min() const { return {x, y}; }
    glm::vec2 Max() const { return {x + width, y + height}; }
    glm::vec2 Size() const { return {width, height}; }
    glm::vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(glm::vec2 p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    // Strict: rectangles that only share an edge do not overlap.
    bool Overlaps(const UiRectF& o) const {
        return o.x < x + width && o.x + o.width > x && o.y < y + height && o.y + o.height > y;
    }
    friend bool operator==(const UiRectF&, const UiRectF&) = default;
};

}  // namespace platform
