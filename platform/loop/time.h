#pragma once
// Frame times. Read through the static accessors; the running Engine owns the values.

#include <chrono>
#include <cstdint>
#include <memory>

namespace platform {

// Which clock a timed operation follows: scaled game time, unscaled time, or real time.
enum class TimeKind { Scaled, Unscaled, Real };

// Where unscaled frame deltas come from.
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since the previous call (the first call answers the first frame's delta).
    virtual double NextDelta() = 0;
};

// Advances a fixed delta per frame and never sleeps: tests and headless runs.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(double delta = 1.0 / 60.0) : delta_(delta) {}
    double NextDelta() override { return delta_; }
    void SetDelta(double d) { delta_ = d; }
    double Delta() const { return delta_; }

private:
    double delta_;
};

// The wall clock, for the windowed runner.
class RealClock : public Clock {
public:
    RealClock();
    double NextDelta() override;

private:
    std::chrono::steady_clock::time_point last_;
    bool first_ = true;
};

struct TimeState {
    double deltaTime = 0;
    double unscaledDeltaTime = 0;
    double smoothDeltaTime = 0;
    double fixedDeltaTime = 0.02;
    double maximumDeltaTime = 1.0 / 3.0;
    double time = 0;  // scaled, since start
    double unscaledTime = 0;
    double realtimeSinceStartup = 0;
    double fixedTime = 0;
    double timeScale = 1;
    std::int64_t frameCount = 0;
    bool inFixedStep = false;
    double fixedAccumulator = 0;
};

class Time {
public:
    static double DeltaTime();
    static double UnscaledDeltaTime();
    static double SmoothDeltaTime();
    static double FixedDeltaTime();
    static void SetFixedDeltaTime(double v);
    static double TimeSinceStart();
    static double UnscaledTime();
    static double RealtimeSinceStartup();
    static double FixedTime();
    static std::int64_t FrameCount();
    static double TimeScale();
    static void SetTimeScale(double s);
    static bool InFixedStep();
};

}  // namespace platform
