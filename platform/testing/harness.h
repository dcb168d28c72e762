#pragma once
// Headless test harness: an engine on a virtual clock, frame stepping, log capture, a fresh
// temporary data folder for the preference store (removed again with the harness), and a fixed
// device rating, so no test's outcome depends on how fast or how busy the machine is.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/log/log.h"
#include "platform/loop/engine.h"

namespace platform::testing {

class Harness {
public:
    // The rating DeviceBenchmark::Run answers in a harness's run, a mid-range device's (Medium
    // under the shipped bounds); a test that wants another (or a measured one, with -1) sets its
    // own override.
    static constexpr float kDeviceScore = 100.0f;

    explicit Harness(double delta = 1.0 / 60.0);
    ~Harness();

    Engine& engine() { return *engine_; }
    VirtualClock& clock() { return *clock_; }
    LogCapture& log() { return log_; }
    const std::filesystem::path& DataFolder() const { return data_folder_; }

    void Step(int frames = 1) { engine_->Steps(frames); }
    // Steps with a different delta for these frames only.
    void StepWith(double delta, int frames = 1);
    // Steps until `seconds` of unscaled time have passed.
    void StepSeconds(double seconds);
    std::int64_t Frame() const { return engine_->FrameCount(); }

    SceneObject& Make(const std::string& name = "Object", bool active = true);

private:
    LogCapture log_;
    std::filesystem::path data_folder_;
    VirtualClock* clock_;
    std::unique_ptr<Engine> engine_;
};

}  // namespace platform::testing
