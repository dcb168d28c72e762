/*
 * Sets up the data folder before the engine and the overrides after it. Teardown destroys the
 * engine before its folder goes, then restores the log settings.
 */
#include "platform/testing/harness.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/device/benchmark.h"
#include "platform/device/preferences.h"

namespace platform::testing {

Harness::Harness(double delta) {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillet-test-XXXXXX").string();
    // mkdtemp rewrites the trailing X's in place, so it needs a writable, null-terminated buffer.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()))
        data_folder_ = buf.data();
    else
        data_folder_ =
            std::filesystem::temp_directory_path() / ("quillet-test-" + std::to_string(::getpid()));
    Preferences::SetDataFolder(data_folder_);
    auto clock = std::make_unique<VirtualClock>(delta);
    // Taken before the move: the engine owns the clock, so this pointer is valid only while the
    // engine lives.
    clock_ = clock.get();
    engine_ = std::make_unique<Engine>(std::move(clock));
    // Per run: set after the engine, whose run it belongs to.
    DeviceBenchmark::SetScoreOverride(kDeviceScore);
    Log::SetStackTraceOverride(std::string("test stack trace"));
}

Harness::~Harness() {
    engine_.reset();
    Preferences::ResetDataFolder();
    // With an error_code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(data_folder_, ec);
    Log::SetStackTraceOverride(std::nullopt);
    Log::SetEnabled(true);
}

void Harness::StepWith(double delta, int frames) {
    double old = clock_->Delta();
    clock_->SetDelta(delta);
    Step(frames);
    clock_->SetDelta(old);
}

void Harness::StepSeconds(double seconds) {
    // Rounds up to whole frames: 0.25 s at 0.1 s takes 3. The tolerance keeps a quotient like
    // 3.0000000001 at 3.
    int frames = static_cast<int>(std::ceil(seconds / clock_->Delta() - 1e-9));
    Step(frames);
}

SceneObject& Harness::Make(const std::string& name, bool active) {
    SceneObject& o = SceneObject::Create(name);
    o.SetActive(active);
    return o;
}

}  // namespace platform::testing
