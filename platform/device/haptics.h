#pragma once
// Vibration. Each call is recorded with the game time it was made at; a platform with a vibrator
// (Android) gets it passed on through the backend, the desktop and tests only record.

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

class Engine;

struct VibrationCall {
    double gameTime = 0;  // scaled seconds since start
    std::int64_t durationMs = 0;
    int amplitude = 0;  // after clamping
};

class Haptics {
public:
    // The platform's amplitude range.
    static constexpr int kMinAmplitude = 1;
    static constexpr int kMaxAmplitude = 255;

    explicit Haptics(Engine& engine) : engine_(engine) {}

    // Non-positive durations are skipped; the amplitude is clamped into the range.
    void Vibrate(std::int64_t durationMs, int amplitude);
    const std::vector<VibrationCall>& Calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }
    using Backend = std::function<void(std::int64_t durationMs, int amplitude)>;
    void SetBackend(Backend b) { backend_ = std::move(b); }

    // The current engine's haptics (made on first use); null without an engine.
    static Haptics* Get();

private:
    Engine& engine_;
    std::vector<VibrationCall> calls_;
    Backend backend_;
};

}  // namespace platform
