#pragma once
// A critically damped spring towards a target with a carried speed (the classic smoothing step
// from "Game Programming Gems 4"): never overshoots, reaches the target in about smoothTime.

#include <algorithm>
#include <limits>

namespace platform {

inline float SmoothDamp(float current, float target, float& velocity, float smoothTime,
                        float deltaTime, float maxSpeed = std::numeric_limits<float>::infinity()) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float wanted = target;
    float maxChange = maxSpeed * smoothTime;
    change = std::clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // Never past the target.
    if ((wanted - current > 0.0f) == (out > wanted)) {
        out = wanted;
        velocity = deltaTime > 0 ? (out - wanted) / deltaTime : 0.0f;
    }
    return out;
}

}  // namespace platform
