#pragma once
// A short CPU rating of the device: a fixed mix of integer, floating-point and memory work, run
// synchronously (a few tens of milliseconds), scored as work per second. The score is 0 when no
// rating could be made.

namespace platform {

class DeviceBenchmark {
public:
    // Runs the rating now and keeps its score.
    static void Run();
    // The last rating's score; 0 before the first.
    static float AverageScore();
    // For tests: the score the next Run answers instead of measuring (a negative value measures).
    static void SetScoreOverride(float score);
};

}  // namespace platform
