#include "platform/rx/observables.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "platform/log/log.h"
#include "platform/rx/subject.h"

namespace platform {

void ReportUnhandledError(std::exception_ptr e) {
    if (!e) return;
    Log::Exception(e);
}

namespace rx_detail {
std::exception_ptr NoElementsError() {
    return std::make_exception_ptr(std::logic_error("Sequence contains no elements"));
}
}  // namespace rx_detail

Engine& Observables::RequireEngine() {
    Engine* e = Engine::Current();
    if (!e) throw std::logic_error("No engine is running; frame-driven streams need one");
    return *e;
}

namespace {

// One subject per engine and phase, published by a hook. The hook owns the subject, so it goes
// with its engine; the slot only remembers it weakly.
struct PhaseSlot {
    std::weak_ptr<Subject<std::int64_t>> subject;
    Engine* engine = nullptr;
};

Observable<std::int64_t> PhaseStream(Phase phase, PhaseSlot& slot) {
    return Observable<std::int64_t>([phase, &slot](Observer<std::int64_t> o) {
        Engine* e = Engine::Current();
        if (!e) throw std::logic_error("No engine is running; frame-driven streams need one");
        auto subject = slot.subject.lock();
        if (!subject || slot.engine != e) {
            subject = std::make_shared<Subject<std::int64_t>>();
            e->AddHook(phase, 100, [subject] { subject->OnNext(Time::FrameCount()); });
            slot.subject = subject;
            slot.engine = e;
        }
        return subject->Subscribe(std::move(o));
    });
}

}  // namespace

Observable<std::int64_t> Observables::EveryFrame() {
    static PhaseSlot slot;
    return PhaseStream(Phase::Frame, slot);
}

Observable<std::int64_t> Observables::EveryFixedStep() {
    static PhaseSlot slot;
    return PhaseStream(Phase::FixedStep, slot);
}

Observable<std::int64_t> Observables::EveryLateFrame() {
    static PhaseSlot slot;
    return PhaseStream(Phase::Late, slot);
}

namespace {
// A timer's one value and its completion. A throwing subscriber is reported the way the loop
// reports callbacks, and the completion still follows.
void FireOnce(Observer<Unit>& slot) {
    auto d = std::exchange(slot, Observer<Unit>{});
    Engine::Guard(nullptr, [&d] { d.Next(Unit{}); });
    d.Completed();
}
}  // namespace

Observable<Unit> Observables::Timer(TimeSpan span, TimeKind kind) {
    return Observable<Unit>([span, kind](Observer<Unit> o) {
        Engine& e = RequireEngine();
        // The engine's timer is left to run out after a dispose: the observer is dropped, and
        // the timer finds nothing to call.
        auto obs = std::make_shared<Observer<Unit>>(std::move(o));
        e.ScheduleAfter(kind, span.TotalSeconds(), [obs] { FireOnce(*obs); });
        return Disposable::Create([obs] { *obs = Observer<Unit>{}; });
    });
}

Observable<Unit> Observables::TimerFrames(int frames) {
    return Observable<Unit>([frames](Observer<Unit> o) {
        Engine& e = RequireEngine();
        auto obs = std::make_shared<Observer<Unit>>(std::move(o));
        e.ScheduleFrames(frames, [obs] { FireOnce(*obs); });
        return Disposable::Create([obs] { *obs = Observer<Unit>{}; });
    });
}

namespace {
struct IntervalState {
    Observer<std::int64_t> down;
    std::int64_t count = 0;
    bool stopped = false;
    TimeKind kind;
    double seconds;
    double due;
};
double ClockOf(TimeKind kind) {
    return kind == TimeKind::Scaled     ? Time::TimeSinceStart()
           : kind == TimeKind::Unscaled ? Time::UnscaledTime()
                                        : Time::RealtimeSinceStartup();
}
void ScheduleTick(Engine& e, const std::shared_ptr<IntervalState>& s) {
    // Each due time is the previous one plus the period, so ticks that fire late (frames are
    // coarser than the period) do not push the later ones back.
    s->due += s->seconds;
    e.ScheduleAfter(s->kind, std::max(0.0, s->due - ClockOf(s->kind)), [s] {
        if (s->stopped) return;
        // A throwing subscriber is reported, and the interval keeps ticking.
        Engine::Guard(nullptr, [&s] { s->down.Next(s->count++); });
        if (!s->stopped)
            if (auto* cur = Engine::Current()) ScheduleTick(*cur, s);
    });
}
}  // namespace

Observable<std::int64_t> Observables::Interval(TimeSpan period, TimeKind kind) {
    return Observable<std::int64_t>([period, kind](Observer<std::int64_t> o) {
        Engine& e = RequireEngine();
        auto s = std::make_shared<IntervalState>();
        s->down = std::move(o);
        s->kind = kind;
        s->seconds = period.TotalSeconds();
        s->due = ClockOf(kind);
        ScheduleTick(e, s);
        return Disposable::Create([s] { s->stopped = true; });
    });
}

}  // namespace platform
