#pragma once
// A casual player's reactions, for judging whether a round can be won by a person: it looks at
// the nearest sphere it can see, taps it only once it has been on screen for a human reaction
// time, taps no faster than a finger comfortably repeats, and hits the sphere's disc with a small
// random offset. It plays through the AutoPlayer's taps, so everything a person's touch goes
// through (the GUI, the camera's ray, the reach) applies.

#include <cstdint>
#include <glm/glm.hpp>
#include <random>
#include <unordered_map>
#include <vector>

#include "autoplay/auto_player.h"

namespace Vantor::Quillet::Scripts::Components {
class CSphere;
}

namespace quillet::autoplay {

struct ReactionModel {
    // From a sphere's first frame on screen to the tap on it.
    double reactionSeconds = 0.35;
    double maxTapsPerSecond = 3.0;
    // The tap lands within this share of the sphere's projected radius from its centre.
    float aimSpread = 0.5f;
    std::uint32_t seed = 1;
};

// A pressable sphere as the camera shows it.
struct SphereOnScreen {
    Vantor::Quillet::Scripts::Components::CSphere* sphere = nullptr;
    glm::vec2 centre{0.0f};  // pixels, origin at the lower left
    float radius = 0.0f;     // pixels
    float depth = 0.0f;      // metres in front of the camera
};

class ReactionPlayer {
public:
    enum class Outcome { Won, Lost, Stuck };

    ReactionPlayer(AutoPlayer& player, ReactionModel model);

    // Active spheres of live enemies anywhere in the level whose centre is on the screen, in
    // front of the camera and not under the GUI; nearest first.
    static std::vector<SphereOnScreen> VisibleSpheres();

    // Plays the round under way (the game screen shows) until its result screen shows.
    Outcome PlayRound(int maxFrames = kRoundFrames);
    int Taps() const { return static_cast<int>(taps_.size()); }

    // Each tap of the last round: when it was made and when its sphere was first seen, in
    // unscaled seconds.
    struct Tap {
        double at = 0, seen = 0;
    };
    const std::vector<Tap>& TapLog() const { return taps_; }

private:
    // One frame of looking; taps (two frames) when a tap is due, else steps one frame.
    void Look();

    AutoPlayer& player_;
    ReactionModel model_;
    std::mt19937 rng_;
    // When each sphere was first seen, in unscaled seconds.
    std::unordered_map<const void*, double> firstSeen_;
    double lastTap_ = -1e9;
    std::vector<Tap> taps_;
};

}  // namespace quillet::autoplay
