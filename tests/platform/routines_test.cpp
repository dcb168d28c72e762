/*
 * Tests routines, coroutines that a behaviour starts and the engine resumes frame by frame, by
 * logging each step as text and comparing the whole sequence. The harness advances 0.1 s per
 * frame, so delays turn into exact frame numbers, and Now adds the phase in which a step ran. Host
 * is the behaviour that owns the routines, and Resumes and Steps are the bodies shared between
 * tests. Expected frame numbers count from the start of the harness, so an added or removed Step
 * call shifts the later ones in that test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// With the task waits in the same unit: the two sets of wait names must not collide.
#include "platform/async/awaitables.h"
#include "platform/loop/engine.h"
#include "platform/routines/routine.h"
#include "platform/routines/routine_task.h"
#include "platform/testing/harness.h"

using namespace platform;
using platform::testing::Harness;

namespace {

using Events = std::vector<std::string>;

const char* PhaseName(Phase p) {
    switch (p) {
        case Phase::FixedStep:
            return "fixed";
        case Phase::Timers:
            return "timers";
        case Phase::EndOfFrame:
            return "end";
        case Phase::Frame:
            return "frame";
        default:
            return "other";
    }
}
// "<frame>:<phase>" of the current moment.
std::string Now() {
    // Used without a null check, so a harness must be alive whenever an event is recorded.
    Engine* e = Engine::Current();
    return std::to_string(e->FrameCount()) + ":" +
           (e->InFrame() ? PhaseName(e->CurrentPhase()) : "outside");
}

// The type description registers Ping and Ticker under their names, which is what lets the tests
// call Invoke and StartRoutine with a string. A name not registered here is reported as missing.
class Host : public Behaviour {
    PLATFORM_TYPE_DESCRIBED(Host, Behaviour, "Tests.RoutineHost", [](TypeInfo& t) {
        t.AddMethod("Ping", [](Object& o) { static_cast<Host&>(o).Ping(); });
        AddRoutineMethod<Host>(t, "Ticker", &Host::Ticker);
    })
public:
    Events* log = nullptr;
    std::function<void()> onFrame;
    int pings = 0;
    void OnFrame() override {
        // The callback is moved out and the member emptied before the call, so it runs in one
        // frame only and may set a new callback while it is running.
        if (onFrame) std::exchange(onFrame, nullptr)();
    }
    void Ping() {
        ++pings;
        if (log) log->push_back("ping@" + Now());
    }
    // Has no end of its own: it logs once in the start and once per frame until something stops
    // it.
    Routine Ticker() {
        for (;;) {
            if (log) log->push_back("tick@" + Now());
            co_yield WaitForNextFrame{};
        }
    }
};

// Records the moment it starts and each moment it resumes after `wait`.
template <class W>
Routine Resumes(Events& out, W wait, int times = 1) {
    // The wait is a by-value parameter, so it lives in the coroutine and can be yielded again on
    // each pass. The event list is held by reference and must outlive the routine.
    out.push_back("start@" + Now());
    for (int i = 0; i < times; ++i) {
        co_yield wait;
        out.push_back("resume@" + Now());
    }
}

// The end entry comes one frame after the last step, because each step is followed by a wait.
// Steps(ev, "c", 2) logs c0 inside the start, c1 a frame later and c.end a frame after that.
Routine Steps(Events& out, std::string tag, int n) {
    for (int i = 0; i < n; ++i) {
        out.push_back(tag + std::to_string(i));
        co_yield WaitForNextFrame{};
    }
    out.push_back(tag + ".end");
}

// Yields true when the routine ran to its end and false when it was stopped or the handle was
// empty.
Task<bool> AwaitEnd(RoutineHandle h, Events& ev) {
    bool finished = co_await RoutineEnd(h);
    ev.push_back("awaited@" + Now());
    co_return finished;
}

class Operation : public AwaitableOperation {
public:
    void Complete() { Finish(); }
};

// The fixed step equals the frame time of 0.1 s, which keeps fixed steps in pace with frames. The
// scene owns obj and host; a test that destroys them must not use these pointers afterwards.
struct RoutinesTest : ::testing::Test {
    Harness h{0.1};
    Events ev;
    Host* host = nullptr;
    SceneObject* obj = nullptr;
    RoutinesTest() {
        Time::SetFixedDeltaTime(0.1);
        obj = &h.Make("Host");
        host = obj->AddComponent<Host>();
        host->log = &ev;
    }
    // Starts the routine from inside the Frame phase of the next frame.
    RoutineHandle StartInFrame(std::function<Routine()> make) {
        RoutineHandle out;
        host->onFrame = [&] { out = host->StartRoutine(make()); };
        h.Step();
        return out;
    }
};

}  // namespace

TEST_F(RoutinesTest, FirstStepRunsInsideStart) {
    bool ran = false;
    // The coroutine reaches its captures through the lambda object, so the lambda must outlive the
    // routine. That is why bodies are named locals here and not temporaries passed straight to
    // StartRoutine.
    auto body = [&]() -> Routine {
        ran = true;
        co_yield WaitForNextFrame{};
        ev.push_back("after");
    };
    RoutineHandle r = host->StartRoutine(body());
    EXPECT_TRUE(ran);
    EXPECT_TRUE(r.IsRunning());
    EXPECT_TRUE(ev.empty());
    h.Step();
    EXPECT_EQ(ev, (Events{"after"}));
    EXPECT_FALSE(r.IsRunning());
    EXPECT_TRUE(r.Finished());

    // A body without waits ends inside the start; zero frame waits continue inline.
    auto inline_body = [&]() -> Routine {
        ev.push_back("a");
        co_yield WaitForFrames{0};
        ev.push_back("b");
    };
    r = host->StartRoutine(inline_body());
    EXPECT_TRUE(r.IsSet());
    EXPECT_FALSE(r.IsRunning());
    EXPECT_TRUE(r.Finished());
    EXPECT_EQ(ev, (Events{"after", "a", "b"}));
}

// Each wait yielded in the Frame phase of frame 1 (time 0.1 s, 0.1 s per frame).
TEST_F(RoutinesTest, WaitsResumeOnLaterFramesInTheirPhase) {
    struct Case {
        const char* name;
        std::function<Routine(Events&)> make;
        Events expected;
    };
    // Starting at 0.1 s in frame 1, a wait of 0.3 s is due at 0.4 s, in frame 4. Zero seconds and
    // a condition that already holds still cost one frame. An end-of-frame wait resumes within
    // frame 1, but yielding it again from that phase waits for the end of frame 2 and does not
    // loop in the same one. The fixed step is logged in its own phase, not with the timers.
    std::vector<Case> cases = {
        {"next frame",
         [](Events& e) { return Resumes(e, WaitForNextFrame{}, 2); },
         {"start@1:frame", "resume@2:timers", "resume@3:timers"}},
        {"zero seconds",
         [](Events& e) { return Resumes(e, WaitForSeconds{0}); },
         {"start@1:frame", "resume@2:timers"}},
        {"0.3 s",
         [](Events& e) { return Resumes(e, WaitForSeconds{0.3}); },
         {"start@1:frame", "resume@4:timers"}},
        {"real 0.2 s",
         [](Events& e) { return Resumes(e, WaitRealSeconds{0.2}); },
         {"start@1:frame", "resume@3:timers"}},
        {"3 frames",
         [](Events& e) { return Resumes(e, WaitForFrames{3}); },
         {"start@1:frame", "resume@4:timers"}},
        {"end of frame",
         [](Events& e) { return Resumes(e, WaitForEndOfFrame{}, 2); },
         {"start@1:frame", "resume@1:end", "resume@2:end"}},
        {"fixed step",
         [](Events& e) { return Resumes(e, WaitForFixedStep{}); },
         {"start@1:frame", "resume@2:fixed"}},
        {"until true",
         [](Events& e) { return Resumes(e, WaitUntil{[] { return true; }}); },
         {"start@1:frame", "resume@2:timers"}},
        {"until frame 3",
         [](Events& e) { return Resumes(e, WaitUntil{[] { return Time::FrameCount() >= 3; }}); },
         {"start@1:frame", "resume@3:timers"}},
        {"while before frame 4",
         [](Events& e) { return Resumes(e, WaitWhile{[] { return Time::FrameCount() < 4; }}); },
         {"start@1:frame", "resume@4:timers"}},
    };
    for (auto& c : cases) {
        // A new harness for each case starts the frame count and clock from zero, so all rows can
        // use the same frame numbers. Five frames are enough for the latest resume, in frame 4.
        Harness local{0.1};
        Time::SetFixedDeltaTime(0.1);
        auto* hst = local.Make("H").AddComponent<Host>();
        Events got;
        hst->onFrame = [&] { hst->StartRoutine(c.make(got)); };
        local.Step(5);
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST_F(RoutinesTest, ScaledWaitsStandStillAtTimeScaleZero) {
    Events unscaled;
    host->StartRoutine(Resumes(ev, WaitForSeconds{0.2}));
    host->StartRoutine(Resumes(unscaled, WaitForUnscaledSeconds{0.2}));
    // Both waits start at time 0 and want 0.2 s. With scaled time frozen, only the unscaled one
    // resumes, in frame 2; after ten frozen frames the other needs two more at full speed, which
    // makes frame 12.
    Time::SetTimeScale(0);
    h.Step(10);
    EXPECT_EQ(ev, (Events{"start@0:outside"}));
    EXPECT_EQ(unscaled, (Events{"start@0:outside", "resume@2:timers"}));
    Time::SetTimeScale(1);
    h.Step(2);
    EXPECT_EQ(ev, (Events{"start@0:outside", "resume@12:timers"}));
}

TEST_F(RoutinesTest, WaitForOperationResumesAfterCompletion) {
    auto op = std::make_shared<Operation>();
    host->StartRoutine(Resumes(ev, WaitForOperation{op}));
    h.Step(3);
    EXPECT_EQ(ev.size(), 1u);
    // Completing between frames does not resume the routine on the spot; it goes on in the timers
    // phase of the next step, frame 4.
    op->Complete();
    h.Step();
    EXPECT_EQ(ev, (Events{"start@0:outside", "resume@4:timers"}));
    bool heard = false;
    op->OnDone([&] { heard = true; });  // already done: at once
    EXPECT_TRUE(heard);
}

TEST_F(RoutinesTest, StopFromInsideOutsideAndOnFinished) {
    RoutineHandle self;
    auto stopper = [&]() -> Routine {
        ev.push_back("one");
        co_yield WaitForNextFrame{};
        // The handle is captured by reference and assigned only when StartRoutine returns, after
        // the first step has run, so the body must yield once before using it. Stopping itself
        // does not cut the body off here: it runs on to the next co_yield and is not resumed from
        // there.
        host->StopRoutine(self);
        ev.push_back("runs on to the next wait");
        co_yield WaitForNextFrame{};
        ev.push_back("never");
    };
    self = host->StartRoutine(stopper());
    h.Step(3);
    EXPECT_EQ(ev, (Events{"one", "runs on to the next wait"}));
    EXPECT_FALSE(self.IsRunning());
    EXPECT_FALSE(self.Finished());
    // Stopping ended, empty and foreign handles does nothing.
    host->StopRoutine(self);
    host->StopRoutine(RoutineHandle{});
    auto* other = h.Make("Other").AddComponent<Host>();
    RoutineHandle foreign = other->StartRoutine(Steps(ev, "f", 3));
    host->StopRoutine(foreign);
    EXPECT_TRUE(foreign.IsRunning());

    ev.clear();
    RoutineHandle a = host->StartRoutine(Steps(ev, "a", 5));
    RoutineHandle b = host->StartRoutine(Steps(ev, "b", 5));
    // Starts as true so that the false checked below has to come from the callback, which hears
    // that the routine was stopped and did not finish.
    bool endHeard = false, endFinished = true;
    a.OnEnd([&](bool finished) {
        endHeard = true;
        endFinished = finished;
    });
    h.Step();
    host->StopAllRoutines();
    EXPECT_TRUE(endHeard);
    EXPECT_FALSE(endFinished);
    EXPECT_FALSE(b.IsRunning());
    EXPECT_TRUE(foreign.IsRunning());
    EXPECT_EQ(host->RunningRoutineCount(), 0u);
}

TEST_F(RoutinesTest, DeactivationAndDestructionEndRoutinesDisablingDoesNot) {
    RoutineHandle r = host->StartRoutine(Steps(ev, "r", 100));
    host->SetEnabled(false);
    h.Step(2);
    EXPECT_TRUE(r.IsRunning());
    EXPECT_EQ(ev, (Events{"r0", "r1", "r2"}));

    // Deactivation ends the routine at once, and activating the object again does not bring it
    // back, so the log stays at three entries.
    obj->SetActive(false);
    EXPECT_FALSE(r.IsRunning());
    obj->SetActive(true);
    h.Step(2);
    EXPECT_EQ(ev.size(), 3u);

    // Deactivating a parent ends routines of behaviours below it.
    SceneObject& child = obj->CreateChild("Child");
    auto* below = child.AddComponent<Host>();
    RoutineHandle c = below->StartRoutine(Steps(ev, "c", 100));
    obj->SetActive(false);
    EXPECT_FALSE(c.IsRunning());
    obj->SetActive(true);

    RoutineHandle d = host->StartRoutine(Steps(ev, "d", 100));
    Object::Destroy(obj);
    EXPECT_TRUE(d.IsRunning());  // destruction waits for the end of the frame
    h.Step();
    EXPECT_FALSE(d.IsRunning());
}

TEST_F(RoutinesTest, StartingOnAnInactiveObjectIsAnErrorWithoutRoutine) {
    obj->SetActive(false);
    bool ran = false;
    // The routine object is created before StartRoutine can refuse it, so ran staying false shows
    // that creating a routine does not run its body.
    auto body = [&]() -> Routine {
        ran = true;
        co_return;
    };
    RoutineHandle r = host->StartRoutine(body());
    EXPECT_FALSE(r.IsSet());
    EXPECT_FALSE(ran);
    EXPECT_TRUE(h.log().ContainsSubstring("Cannot start a routine on \"Host\""));
    EXPECT_EQ(h.log().Count(LogType::Error), 1u);
}

TEST_F(RoutinesTest, NestedRoutinesAndWaitingOnAHandle) {
    auto parent = [&]() -> Routine {
        ev.push_back("p.start");
        // Yielding a routine starts it inside the yield, so c0 is logged before StartRoutine
        // returns. The parent goes on in the same frame in which the child ends, frame 2, with no
        // extra frame between them.
        co_yield Steps(ev, "c", 2);
        ev.push_back("p.after@" + std::to_string(Time::FrameCount()));
    };
    host->StartRoutine(parent());
    EXPECT_EQ(ev, (Events{"p.start", "c0"}));
    h.Step(2);
    EXPECT_EQ(ev, (Events{"p.start", "c0", "c1", "c.end", "p.after@2"}));

    // Stopping the parent takes the nested routine with it.
    ev.clear();
    RoutineHandle p = host->StartRoutine(parent());
    EXPECT_EQ(host->RunningRoutineCount(), 2u);
    host->StopRoutine(p);
    EXPECT_EQ(host->RunningRoutineCount(), 0u);
    h.Step(3);
    EXPECT_EQ(ev, (Events{"p.start", "c0"}));

    // Waiting on another routine's handle; one that already ended does not wait.
    ev.clear();
    RoutineHandle worker = host->StartRoutine(Steps(ev, "w", 1));
    auto waiter = [&]() -> Routine {
        co_yield worker;
        ev.push_back("waited@" + std::to_string(Time::FrameCount()));
        co_yield worker;
        ev.push_back("no wait@" + std::to_string(Time::FrameCount()));
    };
    // Five frames have passed, so the worker ends in frame 6 and the waiter resumes in that same
    // frame. The second yield finds an ended handle and goes straight on, still in frame 6.
    host->StartRoutine(waiter());
    h.Step(2);
    EXPECT_EQ(ev, (Events{"w0", "w.end", "waited@6", "no wait@6"}));
}

TEST_F(RoutinesTest, FailuresAreLoggedAndEndTheRoutine) {
    auto failing = [&]() -> Routine {
        co_yield WaitForNextFrame{};
        throw std::runtime_error("routine broke");
    };
    RoutineHandle r = host->StartRoutine(failing());
    h.Step();
    EXPECT_FALSE(r.IsRunning());
    EXPECT_TRUE(h.log().ContainsSubstring("routine broke"));
    // A throwing condition too.
    r = host->StartRoutine(
        Resumes(ev, WaitUntil{[]() -> bool { throw std::runtime_error("bad condition"); }}));
    h.Step();
    EXPECT_FALSE(r.IsRunning());
    EXPECT_TRUE(h.log().ContainsSubstring("bad condition"));
}

TEST_F(RoutinesTest, DestroyingTheOwnerFromInsideItsRoutineIsSafe) {
    auto body = [&]() -> Routine {
        co_yield WaitForNextFrame{};
        // The running body has to survive the destruction of its owner until its next co_yield.
        // After this line it touches only ev, since host and obj are gone.
        Object::DestroyImmediate(obj);
        ev.push_back("still running");
        co_yield WaitForNextFrame{};
        ev.push_back("never");
    };
    RoutineHandle r = host->StartRoutine(body());
    h.Step(3);
    EXPECT_EQ(ev, (Events{"still running"}));
    EXPECT_FALSE(r.IsRunning());
}

TEST_F(RoutinesTest, GlobalRunnerServesNonBehaviourCode) {
    RoutineHandle r = GlobalRoutines().Start(Steps(ev, "g", 2));
    Object::DestroyImmediate(obj);
    h.Step(2);
    EXPECT_EQ(ev, (Events{"g0", "g1", "g.end"}));
    r = GlobalRoutines().Start(Steps(ev, "h", 5));
    // A routine of the global runner belongs to no behaviour, so it is stopped through the runner
    // that started it.
    GlobalRoutines().Stop(r);
    EXPECT_FALSE(r.IsRunning());
}

TEST_F(RoutinesTest, RoutinesByName) {
    host->StartRoutine("Ticker");
    // The same name can run twice side by side: two entries from the starts and two from the step
    // make four. One stop by name then ends both.
    host->StartRoutine("Ticker");
    h.Step();
    EXPECT_EQ(ev.size(), 4u);
    host->StopRoutine("Ticker");
    h.Step();
    EXPECT_EQ(ev.size(), 4u);
    EXPECT_FALSE(host->StartRoutine("Missing").IsSet());
    EXPECT_TRUE(h.log().ContainsSubstring("No routine method \"Missing\" on Tests.RoutineHost"));
}

TEST_F(RoutinesTest, TimedCallsByName) {
    // Frames fall at 0.1, 0.2 and 0.3 s, so a delay of 0.25 s is met first in frame 3.
    host->Invoke("Ping", 0.25);
    EXPECT_TRUE(host->IsInvoking("Ping"));
    h.Step(3);
    EXPECT_EQ(ev, (Events{"ping@3:timers"}));
    EXPECT_FALSE(host->IsInvoking("Ping"));

    // Cancelled before it runs.
    host->Invoke("Ping", 0.1);
    host->CancelInvoke("Ping");
    h.Step(3);
    EXPECT_EQ(host->pings, 1);

    // Repeating; it survives disabling and deactivation, and ends with the behaviour.
    ev.clear();
    // Scheduled after frame 6, so a delay of 0 runs in frame 7 and the 0.2 s interval gives frames
    // 9 and 11. Unlike routines, timed calls go on while the object is inactive.
    host->InvokeRepeating("Ping", 0, 0.2);
    h.Step();
    host->SetEnabled(false);
    obj->SetActive(false);
    h.Step(4);
    EXPECT_EQ(ev, (Events{"ping@7:timers", "ping@9:timers", "ping@11:timers"}));
    Object::Destroy(host);
    h.Step(4);
    EXPECT_EQ(ev.size(), 3u);

    auto* fresh = h.Make("Fresh").AddComponent<Host>();
    fresh->Invoke("Nope", 1);
    EXPECT_TRUE(
        h.log().ContainsSubstring("Cannot invoke \"Nope\": no such method on Tests.RoutineHost"));
    EXPECT_FALSE(fresh->IsInvoking());
    EXPECT_THROW(fresh->InvokeRepeating("Ping", 0, 0), std::invalid_argument);
}

TEST_F(RoutinesTest, TasksAwaitARoutinesEnd) {
    RoutineHandle r = host->StartRoutine(Steps(ev, "r", 2));
    // This lambda is no coroutine: it passes its arguments on to AwaitEnd, which keeps its own
    // copy of the handle. Its parameter h hides the fixture's harness.
    auto waiter = [&](RoutineHandle h) { return AwaitEnd(h, ev); };
    Task<bool> t = waiter(r);
    EXPECT_FALSE(t.IsCompleted());
    h.Step(2);
    ASSERT_TRUE(t.IsCompleted());
    EXPECT_TRUE(t.Result());
    EXPECT_EQ(ev, (Events{"r0", "r1", "r.end", "awaited@2:timers"}));

    RoutineHandle stopped = host->StartRoutine(Steps(ev, "s", 5));
    Task<bool> s = waiter(stopped);
    // Ending the routine completes the waiting task inside this call, so the result can be read
    // without another step.
    obj->SetActive(false);
    ASSERT_TRUE(s.IsCompleted());
    EXPECT_FALSE(s.Result());
    // Already ended or empty: complete at once.
    EXPECT_TRUE(waiter(r).IsCompleted());
    EXPECT_FALSE(waiter(RoutineHandle{}).Result());
}
