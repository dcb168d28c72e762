/*
 * Plain coordinate records that convert to glm vectors, and stateless helpers that compare
 * vectors, draw a float from a range held in a vec2, and drop or zero one axis of a vec3.
 */
#pragma once
// Serializable vector records and small vector helpers.

#include <cmath>
#include <glm/glm.hpp>

#include "platform/random/random.h"

namespace Nimbrel::Common::Misc {

struct SerializableVector2 {
    float x = 0;
    float y = 0;
    glm::vec2 ToVector2() const { return {x, y}; }
};

struct SerializableVector3 {
    float x = 0;
    float y = 0;
    float z = 0;
    glm::vec3 ToVector3() const { return {x, y, z}; }
};

}  // namespace Nimbrel::Common::Misc

namespace Nimbrel::Common::Extensions {

struct Vector2Extension {
    static bool ApproxEq(glm::vec2 a, glm::vec2 b, float sigma) {
        // The tolerance holds for each axis alone and includes its edge: with sigma 0.5, (0, 0)
        // and (0.5, 0.5) match although they lie about 0.71 apart.
        return std::fabs(a.x - b.x) <= sigma && std::fabs(a.y - b.y) <= sigma;
    }
    // A float draw between range.x and range.y, both included.
    static float RandomInRange(glm::vec2 range) {
        return platform::Random::Range(range.x, range.y);
    }
};

struct Vector3Extension {
    // The z value lands in the result's y: (1, 2, 3) gives (1, 3).
    static glm::vec2 GetXZ(glm::vec3 s) { return {s.x, s.z}; }
    static glm::vec3 GetX0Z(glm::vec3 s) { return {s.x, 0.0f, s.z}; }
    static glm::vec3 GetXY0(glm::vec3 s) { return {s.x, s.y, 0.0f}; }
    static bool ApproxEq(glm::vec3 a, glm::vec3 b, float sigma) {
        return std::fabs(a.x - b.x) <= sigma && std::fabs(a.y - b.y) <= sigma &&
               std::fabs(a.z - b.z) <= sigma;
    }
};

}  // namespace Nimbrel::Common::Extensions
