#pragma once
// State that the system treats as process-wide (static instances, registries, caches) but that
// must start fresh with every engine run, so that one test's leftovers never reach the next.

#include <cstdint>
#include <optional>

#include "platform/loop/engine.h"

namespace platform {

// The id of the running engine's run, 0 when no engine runs.
inline std::uint64_t CurrentRunId() {
    Engine* e = Engine::Current();
    return e ? e->RunId() : 0;
}

// One `State` per run: created on first use in a run, replaced when a new run first uses it.
// Each distinct `State` type has its own slot.
template <class State>
State& PerRun() {
    static std::optional<State> state;
    static std::uint64_t run = 0;
    const std::uint64_t now = CurrentRunId();
    if (!state || run != now) {
        state.reset();
        state.emplace();
        run = now;
    }
    return *state;
}

}  // namespace platform
