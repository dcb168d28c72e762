#pragma once
// The one home of per-run state: the current engine's services. State that belongs to one run
// (the engine layer's slots and managers, and the statics of the system's classes) is a service
// of the current engine, made on first use in the run and destroyed with the engine (after its
// scenes, newest first, while it is still current; see Engine::GetService), so one run's
// leftovers never reach the next.
// Code that runs with no engine (a class used on its own in a test) gets one process-level
// instance per type instead, made on first use without an engine and kept until the process
// ends; no engine ever sees it.

#include "platform/loop/engine.h"

namespace platform {

// The current engine's service `T`, or with no engine the process-level one.
template <class T>
T& RunService() {
    if (Engine* e = Engine::Current()) return e->GetService<T>();
    static T outside;
    return outside;
}

// A static of a class that lives for one run: the current engine's `State`, or with no engine
// the process-level one.
template <class State>
State& PerRun() {
    struct Slot {
        State state;
    };
    return RunService<Slot>().state;
}

}  // namespace platform
