#pragma once
// Waits on the frame loop, as tasks. Each wait is scheduled when called and, like every engine
// wait, never completes in the frame it was made, however short. A cancelled token fails the
// wait with CancellationError synchronously inside Cancel().

#include "platform/async/cancellation.h"
#include "platform/async/task.h"
#include "platform/loop/engine.h"
#include "platform/types/time_span.h"

namespace platform {

Task<> Delay(double seconds, TimeKind kind = TimeKind::Scaled, CancellationToken token = {});
Task<> Delay(TimeSpan span, TimeKind kind = TimeKind::Scaled, CancellationToken token = {});
inline Task<> DelayUnscaled(double seconds, CancellationToken token = {}) {
    return Delay(seconds, TimeKind::Unscaled, std::move(token));
}
inline Task<> DelayReal(double seconds, CancellationToken token = {}) {
    return Delay(seconds, TimeKind::Real, std::move(token));
}
// The Timers phase of the next frame.
Task<> NextFrame(CancellationToken token = {});
// The Timers phase `frames` frames from now (at least one).
Task<> Frames(int frames, CancellationToken token = {});
// The end of this frame (of the next one when this frame's end is past).
Task<> EndOfFrame(CancellationToken token = {});
// After the physics of the next fixed step.
Task<> NextFixedStep(CancellationToken token = {});

// `co_await span`: a one-shot timer of that length in scaled time; even one tick resumes on a
// later frame.
inline async_detail::TaskAwaiter<void> operator co_await(TimeSpan span) {
    return Delay(span).operator co_await();
}

// Wraps a callback-style operation: `start` receives the function to call with the result.
template <class T, class Start>
Task<T> FromCallback(Start start) {
    TaskCompletionSource<T> src;
    if constexpr (std::is_void_v<T>)
        start([src] { src.TrySetResult(); });
    else
        start([src](T v) { src.TrySetResult(std::move(v)); });
    return src.GetTask();
}

}  // namespace platform
