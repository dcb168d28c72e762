#include "platform/rx/observables.h"

#include <algorithm>
#include <array>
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

// The engine's frame streams, a service of the engine: one subject per phase, published by a
// hook added on the first subscription and removed with the engine.
class PhaseStreams {
public:
    explicit PhaseStreams(Engine& e) : engine_(e) {}
    ~PhaseStreams() {
        for (auto& s : slots_)
            if (s.hook) engine_.RemoveHook(s.hook);
    }
    PhaseStreams(const PhaseStreams&) = delete;
    PhaseStreams& operator=(const PhaseStreams&) = delete;

    Subject<std::int64_t>& Of(Phase phase) {
        Slot& s = slots_[static_cast<std::size_t>(phase)];
        if (!s.subject) {
            s.subject = std::make_shared<Subject<std::int64_t>>();
            s.hook = engine_.AddHook(
                phase, 100, [subject = s.subject.get()] { subject->OnNext(Time::FrameCount()); });
        }
        return *s.subject;
    }

private:
    struct Slot {
        std::shared_ptr<Subject<std::int64_t>> subject;
        HookId hook = 0;
    };
    Engine& engine_;
    std::array<Slot, static_cast<std::size_t>(Phase::EndOfFrame) + 1> slots_;
};

Observable<std::int64_t> PhaseStream(Phase phase) {
    return Observable<std::int64_t>([phase](Observer<std::int64_t> o) {
        Engine* e = Engine::Current();
        if (!e) throw std::logic_error("No engine is running; frame-driven streams need one");
        return e->GetService<PhaseStreams>().Of(phase).Subscribe(std::move(o));
    });
}

}  // namespace

Observable<std::int64_t> Observables::EveryFrame() { return PhaseStream(Phase::Frame); }

Observable<std::int64_t> Observables::EveryFixedStep() { return PhaseStream(Phase::FixedStep); }

Observable<std::int64_t> Observables::EveryLateFrame() { return PhaseStream(Phase::Late); }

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
