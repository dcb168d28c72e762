#include "platform/testing/harness.h"

#include <cmath>

namespace platform::testing {

Harness::Harness(double delta) {
    auto clock = std::make_unique<VirtualClock>(delta);
    clock_ = clock.get();
    engine_ = std::make_unique<Engine>(std::move(clock));
    Log::SetStackTraceOverride(std::string("test stack trace"));
}

Harness::~Harness() {
    engine_.reset();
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
    int frames = static_cast<int>(std::ceil(seconds / clock_->Delta() - 1e-9));
    Step(frames);
}

SceneObject& Harness::Make(const std::string& name, bool active) {
    SceneObject& o = SceneObject::Create(name);
    o.SetActive(active);
    return o;
}

}  // namespace platform::testing
