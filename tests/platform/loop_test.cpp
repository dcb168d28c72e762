/*
 * Drives the engine loop frame by frame through a Harness and compares what ran, and in which
 * order, with an exact list. Probe's callbacks append short strings through g_events, which World
 * points at its own vector while it lives; the tests about waits keep local vectors of their own
 * instead. A test typically sets up objects, clears the log and then steps, so that just the
 * frames in question are compared. LoopTest inherits a fresh World per test, and the life cycle
 * table builds a further one for each case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/content/fields.h"
#include "platform/loop/engine.h"
#include "platform/testing/harness.h"

using namespace platform;
using platform::testing::Harness;

namespace {
// Probes hold no link to the World that logs them, so their callbacks reach its vector through
// this pointer. It is null while no World exists, and Record then drops the entry.
std::vector<std::string>* g_events = nullptr;
void Record(const std::string& s) {
    if (g_events) g_events->push_back(s);
}

class Probe : public Behaviour {
    PLATFORM_TYPE(Probe, Behaviour, "Tests.Probe")
public:
    std::string tag = "p";
    // Runs after the frame entry is recorded, so whatever the hook pushes into the log stands
    // behind "frame@N".
    std::function<void()> onFrame;
    void OnWake() override { Record(tag + ".wake"); }
    void OnEnabled() override { Record(tag + ".enable"); }
    void OnFirstFrame() override { Record(tag + ".first@" + std::to_string(Time::FrameCount())); }
    void OnFrame() override {
        Record(tag + ".frame@" + std::to_string(Time::FrameCount()));
        if (onFrame) onFrame();
    }
    void OnLateFrame() override { Record(tag + ".late@" + std::to_string(Time::FrameCount())); }
    void OnFixedStep() override { Record(tag + ".fixed@" + std::to_string(Time::FrameCount())); }
    void OnDisabled() override { Record(tag + ".disable"); }
    void OnDestroyed() override { Record(tag + ".destroy"); }
};

// Counts before it throws, so frames shows how often the callback was entered although it never
// returns normally.
class Thrower : public Behaviour {
    PLATFORM_TYPE(Thrower, Behaviour, "Tests.Thrower")
public:
    int frames = 0;
    void OnFrame() override {
        ++frames;
        throw std::runtime_error("boom");
    }
};

// Member order matters here. The destructor body puts g_events back first, and h is destroyed
// after that, so callbacks fired while the harness goes down no longer write to events. Since
// events is declared before h, it also outlives it.
struct World {
    std::vector<std::string> events;
    // The frame delta equals the fixed delta set in the constructor, which gives one fixed step
    // per frame and keeps the expected lists short.
    Harness h{0.02};
    // Initialised before the constructor body overwrites g_events, so it holds the outer World's
    // log, or null. This is what lets Worlds nest.
    std::vector<std::string>* previous = g_events;
    World() {
        g_events = &events;
        Time::SetFixedDeltaTime(0.02);
    }
    ~World() { g_events = previous; }
    // On an active object the wake and enable callbacks have already run when the tag is set. On
    // an inactive object or a template they come later and carry the tag.
    Probe* Add(SceneObject& o, const std::string& tag) {
        auto* p = o.AddComponent<Probe>();
        p->tag = tag;
        return p;
    }
};
using V = std::vector<std::string>;
struct LoopTest : ::testing::Test, World {};
}  // namespace

// Registers tag as a field of Probe. The life cycle cases rely on Instantiate carrying it over: a
// copy of a template tagged "x" must log "x.wake", not "p.wake".
PLATFORM_FIELDS(Probe, f) { f.Field("tag", &Probe::tag); }

TEST_F(LoopTest, PhaseOrderWithinFrames) {
    auto& o = h.Make("a");
    Add(o, "a");
    // Added to an active object: the tag is set after AddComponent, so the wake shows the default.
    EXPECT_EQ(events, (V{"p.wake", "p.enable"}));
    events.clear();
    h.Step();
    // The fixed step of frame 1 ran before the start pass, so the new behaviour missed it.
    EXPECT_EQ(events, (V{"a.first@1", "a.frame@1", "a.late@1"}));
    events.clear();
    // From its second frame on the behaviour takes part in the fixed step, which comes before the
    // frame and late-frame passes.
    h.Step();
    EXPECT_EQ(events, (V{"a.fixed@2", "a.frame@2", "a.late@2"}));
}

// An idle behaviour is passed over in the late-frame pass only; woken again it runs at its old
// place, also when it went idle before it started or while it was disabled.
TEST_F(LoopTest, LateFrameIdleBehavioursKeepTheirPlace) {
    auto& o = h.Make("o");
    Probe* a = Add(o, "a");
    Probe* b = Add(o, "b");
    Probe* c = Add(o, "c");
    // Goes idle before the first step, so before it has started; the start must not put it back
    // into the late-frame pass.
    b->SetLateFrameIdle(true);
    h.Step();
    events.clear();
    h.Step();
    EXPECT_EQ(events, (V{"a.fixed@2", "b.fixed@2", "c.fixed@2", "a.frame@2", "b.frame@2",
                         "c.frame@2", "a.late@2", "c.late@2"}));
    // Two changes between frames: a leaves the pass and b returns. b must come back ahead of c,
    // not at the end of the list.
    a->SetLateFrameIdle(true);
    b->SetLateFrameIdle(false);
    events.clear();
    h.Step();
    EXPECT_EQ(std::count(events.begin(), events.end(), "a.late@3"), 0);
    EXPECT_EQ(V(events.end() - 2, events.end()), (V{"b.late@3", "c.late@3"}));
    // Going idle while disabled must survive the re-enable. Were c in the pass again, "c.late@4"
    // would be the last entry and push "a.late@4" out of the two compared below.
    c->SetEnabled(false);
    c->SetLateFrameIdle(true);
    c->SetEnabled(true);
    a->SetLateFrameIdle(false);
    events.clear();
    h.Step();
    EXPECT_EQ(V(events.end() - 2, events.end()), (V{"a.late@4", "b.late@4"}));
    EXPECT_TRUE(c->IsLateFrameIdle());
}

TEST_F(LoopTest, WaitsByPhaseAndFrame) {
    Engine& e = h.engine();
    h.Step();  // frame 1 done
    std::vector<std::string> fired;
    // Builds a callback that logs its label, the frame and the phase it fires in, such as "eof@2/"
    // and the phase number. The label is captured by value because the parameter is gone by the
    // time the callback runs.
    auto at = [&](const std::string& what) {
        return [&fired, what] {
            fired.push_back(what + "@" + std::to_string(Time::FrameCount()) + "/" +
                            std::to_string(static_cast<int>(Engine::Current()->CurrentPhase())));
        };
    };
    // Scheduled between frames 1 and 2.
    e.ScheduleFrames(1, at("frames1"));
    e.ScheduleAfter(TimeKind::Scaled, 0.0, at("after0"));
    e.ScheduleAfter(TimeKind::Scaled, 0.05, at("after0.05"));
    e.ScheduleEndOfFrame(at("eof"));
    e.ScheduleNextFixedStep(at("fixed"));
    // Runs frames 2 to 4, which end at times 0.04, 0.06 and 0.08. The expected order follows the
    // phases, not the order of scheduling: the fixed-step wait was scheduled last and fires first.
    // The two waits due in the same timers phase keep their scheduling order.
    h.Step(3);
    const int timers = static_cast<int>(Phase::Timers), eof = static_cast<int>(Phase::EndOfFrame),
              fixed = static_cast<int>(Phase::FixedStep);
    // Scheduled at time 0.02, the 0.05 s wait is due at 0.07: frame 4 (0.08).
    EXPECT_EQ(fired, (V{"fixed@2/" + std::to_string(fixed), "frames1@2/" + std::to_string(timers),
                        "after0@2/" + std::to_string(timers), "eof@2/" + std::to_string(eof),
                        "after0.05@4/" + std::to_string(timers)}));
}

TEST_F(LoopTest, WaitScheduledDuringAFrameNeverFiresInIt) {
    Engine& e = h.engine();
    auto& o = h.Make("a");
    auto* p = Add(o, "a");
    std::vector<std::int64_t> fired;
    p->onFrame = [&] {
        // Limits the scheduling to frame 2. Without it frame 1 would schedule a set too, and 2s
        // would turn up in the result.
        if (Time::FrameCount() != 2) return;
        // Four kinds of zero wait: scaled time, real time, zero frames and a posted call. Each is
        // already due when it is made, yet has to hold until frame 3.
        e.ScheduleAfter(TimeKind::Scaled, 0.0, [&] { fired.push_back(Time::FrameCount()); });
        e.ScheduleAfter(TimeKind::Real, 0.0, [&] { fired.push_back(Time::FrameCount()); });
        e.ScheduleFrames(0, [&] { fired.push_back(Time::FrameCount()); });
        e.Post([&] { fired.push_back(Time::FrameCount()); });
    };
    h.Step(3);
    EXPECT_EQ(fired, (std::vector<std::int64_t>{3, 3, 3, 3}));
}

TEST_F(LoopTest, TimersInsideTimersWaitAFrameAndTimeScaleStopsScaledWaits) {
    Engine& e = h.engine();
    std::vector<std::int64_t> fired;
    e.ScheduleFrames(1, [&] {
        fired.push_back(Time::FrameCount());
        // Made while the timers phase of frame 1 is running and due at once, yet it fires in frame
        // 2. A callback that reschedules itself with a zero wait therefore cannot keep one frame
        // busy forever.
        e.ScheduleAfter(TimeKind::Scaled, 0.0, [&] { fired.push_back(Time::FrameCount()); });
    });
    h.Step(3);
    EXPECT_EQ(fired, (std::vector<std::int64_t>{1, 2}));
    fired.clear();
    // From here the numbers in fired are labels, 1 for the scaled and 2 for the unscaled wait, not
    // frame numbers. With scale 0 the scaled clock stands still, so five frames bring that wait no
    // closer.
    Time::SetTimeScale(0);
    e.ScheduleAfter(TimeKind::Scaled, 0.01, [&] { fired.push_back(1); });
    e.ScheduleAfter(TimeKind::Unscaled, 0.01, [&] { fired.push_back(2); });
    h.Step(5);
    EXPECT_EQ(fired, (std::vector<std::int64_t>{2}));
    Time::SetTimeScale(1);
    // One frame at scale 1 adds 0.02 s of scaled time, enough for the pending 0.01 s wait: it was
    // held back, not dropped.
    h.Step();
    EXPECT_EQ(fired, (std::vector<std::int64_t>{2, 1}));
}

TEST_F(LoopTest, FixedStepsAccumulateScaledTime) {
    int steps = 0;
    h.engine().AddHook(Phase::FixedStep, 200, [&] { ++steps; });
    h.StepWith(0.05, 2);  // 0.1 s: five steps of 0.02
    EXPECT_EQ(steps, 5);
    // Adds 0.01 s, half a fixed step, so nothing runs; the remainder is kept and the next 0.01 s
    // completes the sixth step.
    h.StepWith(0.01, 1);
    EXPECT_EQ(steps, 5);
    h.StepWith(0.01, 1);
    EXPECT_EQ(steps, 6);
    // A long frame is clamped to the maximum delta (1/3 s).
    steps = 0;
    h.StepWith(2.0, 1);
    EXPECT_NEAR(Time::DeltaTime(), 1.0 / 3.0, 1e-9);
    // 1/3 s holds 16 whole steps of 0.02 s (0.32 s), with the rest left over. Real time, checked
    // next, counts the full 2 s because the clamp applies to the frame delta alone.
    EXPECT_EQ(steps, 16);
    EXPECT_NEAR(Time::RealtimeSinceStartup(), 0.1 + 0.02 + 2.0, 1e-9);
}

TEST_F(LoopTest, LifeCycleSequences) {
    struct Case {
        const char* name;
        // Works on the World passed in. The fixture's own log is not the one being written while a
        // case runs.
        std::function<void(World&)> run;
        V expected;
    };
    std::vector<Case> cases = {
        {"instantiate inactive template, then activate",
         [](World& t) {
             auto tpl = SceneObject::CreateTemplate("tpl");
             t.Add(*tpl, "x");
             t.events.clear();
             // The copy takes over the inactive state, so nothing wakes inside Instantiate and
             // "made" comes first.
             tpl->SetActive(false);
             auto& copy = SceneObject::Instantiate(*tpl);
             t.events.push_back("made");
             copy.SetActive(true);
         },
         {"made", "x.wake", "x.enable"}},
        {"active template wakes inside Instantiate",
         [](World& t) {
             auto tpl = SceneObject::CreateTemplate("tpl");
             t.Add(*tpl, "x");
             t.events.clear();
             SceneObject::Instantiate(*tpl);
             t.events.push_back("returned");
         },
         {"x.wake", "x.enable", "returned"}},
        {"disable and re-enable a behaviour",
         [](World& t) {
             auto& o = t.h.Make("o");
             auto* p = t.Add(o, "b");
             t.events.clear();
             p->SetEnabled(false);
             p->SetEnabled(true);
         },
         {"b.disable", "b.enable"}},
        {"behaviour added disabled still wakes, enables later",
         [](World& t) {
             // Made inactive so that Add does not wake the behaviour before it is disabled.
             // Activation then wakes it but leaves out the enable, which follows once
             // SetEnabled(true) is called.
             auto& o = t.h.Make("o", false);
             auto* p = t.Add(o, "c");
             p->SetEnabled(false);
             o.SetActive(true);
             t.events.push_back("active");
             p->SetEnabled(true);
         },
         {"c.wake", "active", "c.enable"}},
        {"deactivating the parent disables the child",
         [](World& t) {
             auto& parent = t.h.Make("parent");
             auto& child = t.h.Make("child");
             child.SetParent(&parent);
             t.Add(child, "k");
             t.events.clear();
             parent.SetActive(false);
             t.events.push_back("off");
             // Gives an enable but no second wake; a behaviour wakes once.
             parent.SetActive(true);
         },
         {"k.disable", "off", "k.enable"}},
        {"never active: nothing at all, not even on destruction",
         [](World& t) {
             auto& o = t.h.Make("o", false);
             t.Add(o, "n");
             Object::Destroy(&o);
             t.h.Step();
         },
         {}},
        {"destroy mid-frame: callbacks at the end of the frame, children first",
         [](World& t) {
             auto& parent = t.h.Make("parent");
             auto& child = t.h.Make("child");
             child.SetParent(&parent);
             auto* pp = t.Add(parent, "P");
             pp->tag = "P";
             t.Add(child, "C");
             t.h.Step();
             t.events.clear();
             // Set after the first step, so it acts in frame 2 only. Destroy merely queues: C
             // still gets its frame and late callbacks, and at the end of the frame both disables
             // come before either destroy.
             pp->onFrame = [&parent, &t] {
                 Object::Destroy(&parent);
                 t.events.push_back("queued");
             };
             t.h.Step();
         },
         {"P.fixed@2", "C.fixed@2", "P.frame@2", "queued", "C.frame@2", "P.late@2", "C.late@2",
          "C.disable", "P.disable", "C.destroy", "P.destroy"}},
        {"quit: disable and destroy everything",
         [](World& t) {
             auto& o = t.h.Make("o");
             t.Add(o, "q");
             t.events.clear();
             t.h.engine().Quit();
         },
         {"q.disable", "q.destroy"}},
    };
    for (auto& c : cases) {
        // Scoped to one iteration, so a case starts with an empty log and its own harness, and the
        // fixture's log is put back afterwards.
        World t;
        c.run(t);
        EXPECT_EQ(t.events, c.expected) << c.name;
    }
}

TEST_F(LoopTest, BehaviourEnabledDuringStartPassStartsInIt) {
    auto& o = h.Make("a");
    auto* a = Add(o, "a");
    auto& o2 = h.Make("b", false);
    Add(o2, "b");
    struct Starter : Behaviour {
        PLATFORM_TYPE(Starter, Behaviour, "Tests.Starter")
    public:
        SceneObject* target = nullptr;
        void OnFirstFrame() override { target->SetActive(true); }
    };
    // Added behind the probe on the same object, so "a.first@1" is logged before the second object
    // is switched on from within the start pass.
    o.AddComponent<Starter>()->target = &o2;
    (void)a;
    events.clear();
    h.Step();
    EXPECT_EQ(events, (V{"a.first@1", "b.wake", "b.enable", "b.first@1", "a.frame@1", "b.frame@1",
                         "a.late@1", "b.late@1"}));
}

TEST_F(LoopTest, RefsAfterDestruction) {
    auto& o = h.Make("a");
    auto* p = Add(o, "a");
    Ref<Probe> r(p);
    Ref<Probe> same(p);
    Ref<SceneObject> ro(&o);
    // Read now, because p must not be used once the object is gone.
    std::uint64_t id = p->InstanceId();
    Object::Destroy(&o);
    EXPECT_TRUE(r.IsAlive()) << "destruction is deferred to the end of the frame";
    h.Step();
    EXPECT_FALSE(r.IsAlive());
    EXPECT_FALSE(ro.IsAlive());
    EXPECT_TRUE(r == nullptr);
    // Two dead references to one object equal each other as well as null, since the comparison
    // goes by identity and not by what is left of the object.
    EXPECT_TRUE(r == same) << "identity comparison still works";
    EXPECT_EQ(r.InstanceId(), id);
    EXPECT_THROW((void)r->tag, std::logic_error);
    // Ids are never reused.
    auto& fresh = h.Make("b");
    EXPECT_GT(fresh.InstanceId(), id);
}

TEST_F(LoopTest, ExceptionInACallbackIsLoggedAndTheLoopGoesOn) {
    auto& o = h.Make("a");
    auto* t = o.AddComponent<Thrower>();
    Add(o, "after")->tag = "after";
    h.Step(2);
    // Two throws in two frames show that a failing behaviour stays in the loop and is called
    // again.
    EXPECT_EQ(t->frames, 2);
    EXPECT_EQ(h.log().Count(LogType::Exception), 2u);
    EXPECT_TRUE(h.log().ContainsSubstring("boom"));
    EXPECT_EQ(events.back(), "after.late@2") << "later behaviours still ran";
}

TEST_F(LoopTest, SceneLoadsKeepSurvivorsAndRunBootHooks) {
    static std::vector<std::string>* hookLog = nullptr;
    std::vector<std::string> log;
    hookLog = &log;
    // The hooks stay registered after the test, so a second run in one process must not add them
    // again. They capture nothing and reach the log through the static pointer.
    static bool registered = false;
    if (!registered) {
        registered = true;
        Engine::RegisterBootHook(BootStage::BeforeFirstSceneLoad, [] {
            if (hookLog) hookLog->push_back("before");
        });
        Engine::RegisterBootHook(BootStage::AfterFirstSceneLoad, [] {
            if (hookLog) hookLog->push_back("after");
        });
    }
    Engine& e = h.engine();
    Probe* keep = nullptr;
    Probe* drop = nullptr;
    e.LoadScene("First", [&](Scene& s) {
        keep = s.CreateObject("keep").AddComponent<Probe>();
        drop = s.CreateObject("drop").AddComponent<Probe>();
        log.push_back("built");
    });
    log.push_back(keep->IsWoken() ? "woken" : "asleep");
    keep->Owner().MarkSurviveSceneLoads();
    // Taken before the second load, after which drop points to a destroyed object and only the
    // reference can be asked about it.
    Ref<Probe> rk(keep), rd(drop);
    e.LoadScene("Second", nullptr);
    // "before" and "after" occur once although two scenes were loaded: the hooks belong to the
    // first load. "built" between them places the builder callback.
    EXPECT_EQ(log, (V{"before", "built", "after", "woken"}));
    EXPECT_TRUE(rk.IsAlive());
    EXPECT_FALSE(rd.IsAlive());
    EXPECT_EQ(e.ActiveScene()->Name(), "Second");
    EXPECT_EQ(e.FindFirstObjectOfType<Probe>(), keep);
    // log is about to go out of scope while the hooks stay registered, so the pointer has to be
    // cleared.
    hookLog = nullptr;
}

namespace {
// This file's classes, registered before main runs (main registers the libraries').
[[maybe_unused]] const bool kLocalTypesRegistered = (platform::RegisterFields<Probe>(), true);
}  // namespace
