#pragma once
// Named quality levels ("Low", "Medium", "High", "Ultra", in that order) with their
// anti-aliasing counts, the current level, the vertical-sync count and the target frame rate.
// Switching levels leaves vsync and the frame rate alone. Each level also says how the directional
// light's shadows are drawn: not at all, hard only (a soft light's shadows drawn hard, which costs
// one shadow-map fetch a pixel instead of four), or as the light asks; with the shadow map's size
// and how far from the camera shadows reach.

#include <string>
#include <vector>

namespace platform {

enum class ShadowQuality { Disable = 0, HardOnly = 1, All = 2 };

class QualitySettings {
public:
    static const std::vector<std::string>& Names();
    static int GetQualityLevel();
    // Throws std::out_of_range naming the index when no level has it.
    static void SetQualityLevel(int index);
    // The anti-aliasing sample count of the current level (0 = off).
    static int AntiAliasing();
    static int AntiAliasingOf(int index);
    // The current level's shadows.
    static ShadowQuality Shadows();
    static int ShadowResolution();
    static float ShadowDistance();
    // 0 = no vsync, 1 = every vblank, 2 = every second.
    static int VSyncCount();
    static void SetVSyncCount(int n);
    // -1 = the platform's default pacing.
    static int TargetFrameRate();
    static void SetTargetFrameRate(int fps);
    static void Reset();
};

}  // namespace platform
