#pragma once
// State that the system treats as process-wide (static instances, registries, caches) but that
// must start fresh with every engine run, so that one test's leftovers never reach the next.

#include <cstdint>
#include <memory>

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
    // A pointer, not an optional: g++ 12 at -O3 takes optional's reset-then-emplace of states
    // holding shared pointers for a read of uninitialised memory, and release builds fail.
    static std::unique_ptr<State> state;
    static std::uint64_t run = 0;
    const std::uint64_t now = CurrentRunId();
    if (!state || run != now) {
        state.reset();
        state = std::make_unique<State>();
        run = now;
    }
    return *state;
}

}  // namespace platform
