/*
 * Measures wall-clock frame deltas and answers time queries from the TimeState of the engine
 * current on the calling thread. The accessors go through T(), so reading a time while no engine
 * runs throws std::logic_error. During a fixed step, the delta and scaled-time queries switch to
 * their fixed counterparts.
 */
#include "platform/loop/time.h"

#include <stdexcept>

#include "platform/loop/engine.h"

namespace platform {

RealClock::RealClock() : last_(std::chrono::steady_clock::now()) {}

double RealClock::NextDelta() {
    auto now = std::chrono::steady_clock::now();
    double d = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    // The first call has no earlier frame to measure from, so it answers a nominal 1/60 s; `last_`
    // is already updated, so the second call measures from here.
    if (first_) {
        first_ = false;
        return 1.0 / 60.0;
    }
    return d;
}

namespace {
TimeState& T() {
    Engine* e = Engine::Current();
    if (!e) throw std::logic_error("No engine is running; time is unavailable");
    return e->TimeValues();
}
}  // namespace

double Time::DeltaTime() {
    auto& t = T();
    return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
double Time::UnscaledDeltaTime() {
    auto& t = T();
    return t.inFixedStep ? t.fixedDeltaTime : t.unscaledDeltaTime;
}
double Time::SmoothDeltaTime() { return T().smoothDeltaTime; }
double Time::FixedDeltaTime() { return T().fixedDeltaTime; }
void Time::SetFixedDeltaTime(double v) {
    // Negated so that NaN, which fails every comparison, is refused as well.
    if (!(v > 0)) throw std::invalid_argument("The fixed delta time must be positive");
    T().fixedDeltaTime = v;
}
double Time::TimeSinceStart() {
    auto& t = T();
    return t.inFixedStep ? t.fixedTime : t.time;
}
double Time::UnscaledTime() { return T().unscaledTime; }
double Time::RealtimeSinceStartup() { return T().realtimeSinceStartup; }
double Time::FixedTime() { return T().fixedTime; }
std::int64_t Time::FrameCount() { return T().frameCount; }
double Time::TimeScale() { return T().timeScale; }
void Time::SetTimeScale(double s) {
    if (s < 0) throw std::invalid_argument("The time scale cannot be negative");
    T().timeScale = s;
}
bool Time::InFixedStep() { return T().inFixedStep; }

}  // namespace platform
