#pragma once
// A short rating of the device as the game will load it: what a full-screen frame's pixels cost.
// It draws a small fixed off-screen scene (lit, fogged, blended layers) a few times and scales
// the cost of one pixel to a 1080 x 1920 frame of three such layers; the score is the frames a
// second that frame would run at. A software rasteriser (named by the GL renderer string) draws
// with the CPU, so its cost is the process's CPU time, which other programs' load barely moves;
// a GPU is timed by the wall clock up to glFinish. The score is 0 when no rating could be made:
// no graphics device, or the scene could not be drawn.

#include <string>

namespace platform {

class DeviceBenchmark {
public:
    // Runs the rating now and keeps its score.
    static void Run();
    // The last rating's score; 0 before the first.
    static float AverageScore();
    // For tests: the score the next Run answers instead of measuring (a negative value measures).
    static void SetScoreOverride(float score);
    // Whether a GL renderer string names a software rasteriser.
    static bool IsSoftwareRenderer(const std::string& glRenderer);
};

}  // namespace platform
