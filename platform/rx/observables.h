#pragma once
// Streams driven by the frame loop: per-frame, per-fixed-step and per-late-frame ticks, timers,
// and a value watch polled once per frame. All need a running Engine at subscription.
// A subscriber that throws is reported like any callback the loop runs (to the engine log) and
// the source goes on: the other subscribers still get the tick, a timer still completes, an
// interval keeps its rhythm.

#include <cstdint>

#include "platform/loop/engine.h"
#include "platform/rx/observable.h"
#include "platform/types/time_span.h"

namespace platform {

class Observables {
public:
    // The frame count, once per frame in the Frame phase (after OnFrame), from the next such
    // phase on.
    static Observable<std::int64_t> EveryFrame();
    // Once per fixed step, after OnFixedStep and before physics.
    static Observable<std::int64_t> EveryFixedStep();
    // Once per frame in the Late phase, after OnLateFrame.
    static Observable<std::int64_t> EveryLateFrame();

    // One value, then completion, once `span` passed on the clock of `kind`. Like every engine
    // wait it never fires in the frame it was started, however short.
    static Observable<Unit> Timer(TimeSpan span, TimeKind kind = TimeKind::Scaled);
    static Observable<Unit> Timer(double seconds, TimeKind kind = TimeKind::Scaled) {
        return Timer(TimeSpan::FromSeconds(seconds), kind);
    }
    // One value after `frames` frames (at least one).
    static Observable<Unit> TimerFrames(int frames);
    // 0, 1, 2, ... every `period`, until disposed.
    static Observable<std::int64_t> Interval(TimeSpan period, TimeKind kind = TimeKind::Scaled);

    // Emits getter() at subscription, then polls it once per frame and emits when it differs
    // from the last value emitted. Completes when `owner` (if given) is destroyed.
    template <class F>
    static auto ObserveEveryValueChanged(F getter, Ref<Object> owner = {})
        -> Observable<std::decay_t<std::invoke_result_t<F&>>>;

private:
    static Engine& RequireEngine();
};

template <class F>
auto Observables::ObserveEveryValueChanged(F getter, Ref<Object> owner)
    -> Observable<std::decay_t<std::invoke_result_t<F&>>> {
    using V = std::decay_t<std::invoke_result_t<F&>>;
    const bool bound = owner.IsSet();
    return Observable<V>([getter, owner, bound](Observer<V> down) mutable {
        auto d = std::make_shared<Observer<V>>(std::move(down));
        if (bound && !owner.IsAlive()) {
            d->Completed();
            return Disposable::Empty();
        }
        auto last = std::make_shared<V>(getter());
        auto ticks = std::make_shared<SerialDisposable>();
        auto stopped = std::make_shared<bool>(false);
        d->Next(*last);
        if (*stopped) return Disposable::Empty();
        ticks->Set(EveryFrame().Subscribe(
            [d, last, getter, owner, bound, ticks, stopped](std::int64_t) mutable {
                if (*stopped) return;
                if (bound && !owner.IsAlive()) {
                    *stopped = true;
                    ticks->Dispose();
                    d->Completed();
                    return;
                }
                V now = getter();
                if (rx_detail::SameValue(now, *last)) return;
                *last = now;
                d->Next(now);
            }));
        return Disposable::Create([ticks, stopped] {
            *stopped = true;
            ticks->Dispose();
        });
    });
}

}  // namespace platform
