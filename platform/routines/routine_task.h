#pragma once
// A routine's end as a task, for asynchronous code that waits on a routine.

#include "platform/async/awaitables.h"
#include "platform/routines/routine.h"

namespace platform {

// Completes when the routine ends, inside the step that ends it; at once for an empty or ended
// handle. The result is true when the routine ran to its end, false when it was stopped.
inline Task<bool> RoutineEnd(const RoutineHandle& routine) {
    return FromCallback<bool>([routine](auto done) {
        if (!routine.IsSet())
            done(false);
        else
            routine.OnEnd(done);
    });
}

}  // namespace platform
