/*
 * Records each vibration of positive length with the engine's game time, then passes it to the
 * backend if one is set.
 */
#include "platform/device/haptics.h"

#include <algorithm>

#include "platform/loop/engine.h"

namespace platform {

void Haptics::Vibrate(std::int64_t durationMs, int amplitude) {
    if (durationMs <= 0) return;
    // An amplitude of 0 becomes 1 and 300 becomes 255, in the record and for the backend alike.
    int a = std::clamp(amplitude, kMinAmplitude, kMaxAmplitude);
    calls_.push_back({engine_.TimeValues().time, durationMs, a});
    if (backend_) backend_(durationMs, a);
}

Haptics* Haptics::Get() {
    Engine* e = Engine::Current();
    return e ? &e->GetService<Haptics>() : nullptr;
}

}  // namespace platform
