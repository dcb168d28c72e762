/*
 * Turns the engine's scheduling calls into tasks. Every wait goes through Wait, where the
 * scheduled callback and the token compete to settle one completion source.
 */
#include "platform/async/awaitables.h"

#include <stdexcept>

namespace platform {

namespace {

// Wait is no coroutine, so this throws straight out of the call, before any task exists.
Engine& RequireEngine() {
    Engine* e = Engine::Current();
    if (!e) throw std::logic_error("No engine is running; frame-loop waits need one");
    return *e;
}

// Schedules with `schedule(fn)`; the token fails the wait early.
template <class Schedule>
Task<> Wait(const CancellationToken& token, Schedule schedule) {
    Engine& e = RequireEngine();
    TaskCompletionSource<> src;
    if (token.IsCancellationRequested()) {
        src.TrySetCanceled();
        return src.GetTask();
    }
    // The callback needs a registration that does not exist yet, so both share this slot, filled
    // in below. Disposing it on completion keeps a long-lived token from collecting finished
    // waits.
    auto reg = std::make_shared<Disposable>();
    schedule(e, [src, reg] {
        reg->Dispose();
        src.TrySetResult();
    });
    // Registered after scheduling: the timer owns one copy of the source, the token another.
    *reg = token.Register([src] { src.TrySetCanceled(); });
    return src.GetTask();
}

}  // namespace

Task<> Delay(TimeSpan span, TimeKind kind, CancellationToken token) {
    // Capturing by reference is enough: Wait calls this lambda before it returns, and only fn
    // outlives the call.
    return Wait(token, [&](Engine& e, std::function<void()> fn) {
        e.ScheduleAfter(kind, span.TotalSeconds(), std::move(fn));
    });
}

Task<> Delay(double seconds, TimeKind kind, CancellationToken token) {
    return Wait(token, [&](Engine& e, std::function<void()> fn) {
        e.ScheduleAfter(kind, seconds, std::move(fn));
    });
}

Task<> NextFrame(CancellationToken token) { return Frames(1, std::move(token)); }

Task<> Frames(int frames, CancellationToken token) {
    return Wait(token, [&](Engine& e, std::function<void()> fn) {
        e.ScheduleFrames(frames, std::move(fn));
    });
}

Task<> EndOfFrame(CancellationToken token) {
    return Wait(token,
                [&](Engine& e, std::function<void()> fn) { e.ScheduleEndOfFrame(std::move(fn)); });
}

Task<> NextFixedStep(CancellationToken token) {
    return Wait(token, [&](Engine& e, std::function<void()> fn) {
        e.ScheduleNextFixedStep(std::move(fn));
    });
}

}  // namespace platform
