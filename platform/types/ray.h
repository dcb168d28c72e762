#pragma once
// A ray in world space; one type for camera rays and physics queries.

#include <glm/glm.hpp>

namespace platform {

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
    Ray() = default;
    Ray(glm::vec3 o, glm::vec3 d) : origin(o), direction(d) {}
    glm::vec3 GetPoint(float distance) const {
        return origin + glm::normalize(direction) * distance;
    }
};

}  // namespace platform
