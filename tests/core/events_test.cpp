/*
 * Checks three ways of passing work and messages around: a broadcaster keyed by event code, an
 * event manager keyed by name, and a task queue with limited slots. Listeners and jobs write to
 * lists, so the tests compare exact call order as well as counts. The broadcaster and the event
 * manager are also judged by the error lines they leave in the harness log, which is cleared
 * before a step whose messages matter. The event manager is called through static functions that
 * need a hub component in the scene, while the queue is driven by its jobs' own reports.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/broadcaster.h"
#include "core/event_manager.h"
#include "core/task_queue.h"
#include "core/vantor_log.h"
#include "platform/content/resources.h"
#include "platform/testing/harness.h"

using namespace platform;
using platform::testing::Harness;
using Vantor::Utils::Broadcaster;
using Vantor::Utils::EventListener;
using Vantor::Utils::EventParams;

namespace {
class Listener : public Behaviour {
    PLATFORM_TYPE(Listener, Behaviour, "Tests.Core.Listener")
public:
    int calls = 0;
    std::vector<std::string> seen;
    void OnEvent(EventParams p) {
        ++calls;
        // Next moves a read position forward, but p is passed by value, so one listener's reading
        // does not shift another's.
        seen.push_back(p.Next<std::string>());
    }
};

struct BroadcasterTest : ::testing::Test {
    Harness h;
    Vantor::Utils::VantorLogPassScope open;  // the hub reports through the facade
    Broadcaster& b = Broadcaster::Instance();
};
}  // namespace

TEST_F(BroadcasterTest, DuplicatesAndMostRecentRemoval) {
    auto* l = h.Make("L").AddComponent<Listener>();
    auto d = EventListener::Bind(l, &Listener::OnEvent, "OnEvent");
    b.AddListener(1, d);
    // The same delegate is stored twice and so called twice. One removal takes out one entry, so
    // the next Invoke brings the count from 2 to 3, not 4.
    b.AddListener(1, d);
    b.Invoke(1, EventParams::Of(std::string("x")));
    EXPECT_EQ(l->calls, 2);
    // Each listener reads its own copy of the pack from the same start.
    EXPECT_EQ(l->seen, (std::vector<std::string>{"x", "x"}));
    b.RemoveListener(1, d);
    b.Invoke(1, EventParams::Of(std::string("y")));
    EXPECT_EQ(l->calls, 3);
    h.log().Clear();
    b.PrintListenersFor(1);
    b.PrintListenersFor(2);
    EXPECT_EQ(h.log().Texts(LogType::Error),
              (std::vector<std::string>{"Tests.Core.Listener.OnEvent",
                                        "No listeners for event with code 2"}));
}

TEST_F(BroadcasterTest, PerObjectTablesAndTheirMessages) {
    auto& target = h.Make("Target");
    auto* l = h.Make("L").AddComponent<Listener>();
    auto d = EventListener::Bind(l, &Listener::OnEvent);
    b.AddListener(&target, 5, d);
    // A component stands for its scene object: the listener was added for target and is reached
    // through its transform.
    b.Invoke(&target.GetTransform(), 5, true, EventParams::Of(std::string("a")));
    EXPECT_EQ(l->calls, 1);
    b.Invoke(7, EventParams::Empty);  // nobody listens, nothing said
    h.log().Clear();
    b.Invoke(&target, 6, true, EventParams::Empty);
    // The flag decides whether a missing code is reported. These two calls differ only in it, and
    // a single line is expected.
    b.Invoke(&target, 6, false, EventParams::Empty);
    EXPECT_EQ(
        h.log().Texts(LogType::Error),
        std::vector<std::string>{
            "Unable to find any event with code 6 that is registered for game object Target"});
    b.RemoveListener(&target, 5, d);
    // Removing the last listener drops the object's whole table, so the next Invoke complains
    // about the object and not about the code.
    EXPECT_FALSE(b.HasTableFor(target));
    h.log().Clear();
    b.Invoke(&target, 5, true, EventParams::Empty);
    b.Invoke(static_cast<const SceneObject*>(nullptr), 5, true, EventParams::Empty);
    b.AddListener(static_cast<const SceneObject*>(nullptr), 5, d);
    EXPECT_EQ(h.log().Texts(LogType::Error),
              (std::vector<std::string>{"Target game object Target doesn't registered",
                                        "Target game object is null",
                                        "Trying to add listener, but target game object in null"}));
    b.AddListener(&target, 5, d);
    b.AddListener(5, d);
    // Clears the global table and the per-object ones together; neither call below reaches the
    // listener, and the count stays at 1.
    b.ClearAndRemoveAllListeners();
    b.Invoke(5, EventParams::Empty);
    b.Invoke(&target, 5, false, EventParams::Empty);
    EXPECT_EQ(l->calls, 1);
    EXPECT_FALSE(b.HasTableFor(target));
}

TEST_F(BroadcasterTest, ParamsReadingRules) {
    auto p = EventParams::Of(std::string("a"), 5);
    EXPECT_EQ(p.Next<std::string>(), "a");
    EXPECT_EQ(p.Next<int>(), 5);
    h.log().Clear();
    // The two reads above used indexes 0 and 1, so this one asks for index 2 of 2. It logs an
    // error and returns the default value instead of throwing.
    EXPECT_EQ(p.Next<int>(), 0);
    EXPECT_EQ(h.log().Texts(LogType::Error),
              std::vector<std::string>{"Index is 2 but args count is 2"});
    EXPECT_EQ(p.ElementAt<int>(1), 5);
    h.log().Clear();
    // Index 1 exists but holds an int. A wrong type gives the default without a message, unlike a
    // wrong index.
    EXPECT_EQ(p.ElementAt<std::string>(1), "");
    EXPECT_TRUE(h.log().Entries().empty());
    // Searches by type, so it passes over the string at index 0.
    EXPECT_EQ(p.FirstOf<int>(), 5);
    // The subscript operator is the strict way in: it throws where Next and ElementAt log and
    // return a default.
    EXPECT_THROW(p[2], std::out_of_range);
    EXPECT_EQ(EventParams::Empty.ElementAt<int>(0), 0);
    EXPECT_TRUE(h.log().Contains("Index is 0 but args count is 0"));
}

TEST_F(BroadcasterTest, AListenerAddedDuringACallWaitsForTheNext) {
    int late = 0;
    auto lateListener = EventListener::From([&](EventParams) { ++late; });
    auto adder = EventListener::From([&](EventParams) { b.AddListener(1, lateListener); });
    b.AddListener(1, adder);
    // The listener added by adder during this call is not part of the round under way, so late
    // stays 0 until the next Invoke.
    b.Invoke(1, EventParams::Empty);
    EXPECT_EQ(late, 0);
    b.RemoveListener(1, adder);
    b.Invoke(1, EventParams::Empty);
    EXPECT_EQ(late, 1);
}

// -------------------------------------------------------------------------------------------------

TEST(EventManagerTest, TablesAndTheirCallOrder) {
    Harness h;
    auto* hub = h.Make("Hub").AddComponent<EventManager>();
    std::vector<std::string> calls;
    auto plain = EventManager::Listener::From([&] { calls.push_back("plain"); });
    auto loose = EventManager::ParamListener::From(
        [&](std::any v) { calls.push_back("loose:" + std::to_string(std::any_cast<int>(v))); });
    auto typed = EventManager::TypedListener<int>::From(
        [&](int v) { calls.push_back("typed:" + std::to_string(v)); });
    // One name can hold three kinds of listener at once: without argument, with std::any, and with
    // a fixed signature. The form of TriggerEvent decides which of them are called.
    EventManager::StartListening("E", plain);
    EventManager::StartListening("E", loose);
    EventManager::StartListening<int>("E", typed);

    // An std::any argument reaches the loose listener first and then the plain one, but not the
    // typed one, even though the value is an int.
    EventManager::TriggerEvent("E", std::any(1));
    EXPECT_EQ(calls, (std::vector<std::string>{"loose:1", "plain"}));
    calls.clear();
    EventManager::TriggerEvent("E");
    EXPECT_EQ(calls, std::vector<std::string>{"plain"});
    calls.clear();
    // A typed call reaches the typed listener first and then the loose one, which gets the value
    // wrapped in std::any. The plain listener is left out.
    EventManager::TriggerEvent<int>("E", 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"typed:2", "loose:2"}));

    // Another signature under a typed name is an invalid cast and changes nothing.
    auto wrong = EventManager::TypedListener<float>::From([](float) {});
    // The name E is bound to int by the typed listener above, so both subscribing and firing with
    // float are refused.
    EXPECT_THROW(EventManager::StartListening<float>("E", wrong), std::bad_cast);
    EXPECT_THROW(EventManager::TriggerEvent<float>("E", 1.0f), std::bad_cast);
    // A typed name keeps its signature only while it has listeners.
    float heard = 0;
    auto byInt = EventManager::TypedListener<int>::From([](int) {});
    auto byFloat = EventManager::TypedListener<float>::From([&](float v) { heard = v; });
    EventManager::StartListening<int>("Sig", byInt);
    // Removing the only int listener frees the name. The double call then passes unnoticed, float
    // can claim the name, and from there int is the signature that is refused.
    EventManager::StopListening<int>("Sig", byInt);
    EventManager::TriggerEvent<double>("Sig", 1.0);  // nobody listens: nothing, no error
    EventManager::StartListening<float>("Sig", byFloat);
    EventManager::TriggerEvent<float>("Sig", 2.5f);
    EXPECT_EQ(heard, 2.5f);
    EXPECT_THROW(EventManager::StartListening<int>("Sig", byInt), std::bad_cast);

    calls.clear();
    EventManager::StopListening("E", plain);
    EventManager::TriggerEvent("E");
    EXPECT_TRUE(calls.empty());
    // The entry for the name outlives its last plain listener.
    EXPECT_TRUE(hub->HasEntry("E"));

    auto two = EventManager::TypedListener<int, std::string>::From(
        [&](int a, std::string b) { calls.push_back(std::to_string(a) + b); });
    EventManager::StartListening<int, std::string>("Two", two);
    // The template arguments are given explicitly, so the literal is converted to std::string and
    // the call matches the signature the listener was stored under.
    EventManager::TriggerEvent<int, std::string>("Two", 3, "x");
    EXPECT_EQ(calls, std::vector<std::string>{"3x"});
}

TEST(EventManagerTest, LoggingAndAMissingHub) {
    Harness h;
    auto plain = EventManager::Listener::From([] {});
    // Before any hub was found, stopping is silent and searches nothing.
    EventManager::StopListening("X", plain);
    EXPECT_TRUE(h.log().Entries().empty());
    // Subscribing does need a hub, and with none in the scene it leaves a message in the log.
    EventManager::StartListening("X", plain);
    EXPECT_TRUE(h.log().ContainsSubstring("EventManger"));

    auto* hub = h.Make("Hub").AddComponent<EventManager>();
    hub->EnableLogging = true;
    h.log().Clear();
    EventManager::TriggerEvent("ResourceGenerated");
    // This event name is left out of the log when fired without an argument. With one it is logged
    // under [P], and another name such as Y is logged in the plain form too.
    EXPECT_TRUE(h.log().Entries().empty());
    EventManager::TriggerEvent("ResourceGenerated", std::any(1));
    EventManager::StartListening<int>("T", EventManager::TypedListener<int>::From([](int) {}));
    EventManager::TriggerEvent("Y");
    // The line is written before the signature is checked, so a refused listener leaves it too.
    EXPECT_THROW(EventManager::StartListening<float>(
                     "T", EventManager::TypedListener<float>::From([](float) {})),
                 std::bad_cast);
    // The prefix shows the form used: [P] for an std::any argument, [T] for typed listeners, none
    // for the plain call.
    EXPECT_EQ(h.log().Texts(LogType::Error),
              (std::vector<std::string>{"[P] Firing ResourceGenerated", "[T] Subscribed to T",
                                        "Firing Y", "[T] Subscribed to T"}));
}

TEST(EventManagerTest, LoggingIsAnAuthoredField) {
    Harness h;
    auto root = h.DataFolder() / "res";
    std::filesystem::create_directories(root);
    // Writes a one-object template to disk, so the field is set by loading data and not by code.
    std::ofstream(root / "Hub.json")
        << R"({"root": {"name": "Hub", "components": [{"type": "EventManager", "fields": {"EnableLogging": true}}]}})";
    Resources::SetRoot(root);
    auto* tmpl = Resources::Load<SceneObject>("Hub");
    ASSERT_NE(tmpl, nullptr);
    auto& hub = SceneObject::Instantiate(*tmpl);
    EXPECT_TRUE(hub.GetComponent<EventManager>()->EnableLogging);
    // Points resource loading back at the source assets, so that later tests in the same process
    // do not look in this harness's folder.
    Resources::SetRoot(std::filesystem::path(QUILLET_SOURCE_DIR) / "assets");
}

// -------------------------------------------------------------------------------------------------

namespace {
// A job that does no work. It records Launch and Stop, and reports its end only when a test calls
// Succeed or Fail, so the test decides the moment the queue reacts. The log is borrowed and must
// outlive the job.
class Job : public Vantor::Common::ITask<Job> {
public:
    explicit Job(std::string n, std::vector<std::string>* log) : name(std::move(n)), log_(log) {}
    std::string name;
    // Set it before the queue launches the job; it makes the job report success while the queue is
    // still inside Launch.
    bool finishInLaunch = false;
    void Launch() override {
        log_->push_back("launch " + name);
        if (finishInLaunch) Succeed();
    }
    void Stop() override { log_->push_back("stop " + name); }
    void Succeed() { Complete.Invoke(this); }
    void Fail() { Error.Invoke(this); }

private:
    std::vector<std::string>* log_;
};
using Queue = Vantor::Common::TaskQueue<Job>;
using Vantor::Common::TaskQueueMode;

struct TaskQueueTest : ::testing::Test {
    std::vector<std::string> log;
    std::vector<std::string> notes;
    std::shared_ptr<Job> J(const std::string& n) { return std::make_shared<Job>(n, &log); }
    // A null job in Complete means that the queue as a whole has finished, and is noted as "none".
    // A named job means that this job ended the run.
    void Watch(Queue& q) {
        q.Complete += platform::Delegate<void(Job*)>::From(
            [&](Job* j) { notes.push_back("complete " + (j ? j->name : "none")); });
        q.Error += platform::Delegate<void(Job*)>::From(
            [&](Job* j) { notes.push_back("error " + (j ? j->name : "none")); });
    }
};
}  // namespace

TEST_F(TaskQueueTest, SlotsFillInOrderAndTheQueueFinishes) {
    Queue q(0, TaskQueueMode::RunAll);  // 0 behaves as 1
    Watch(q);
    auto a = q.Add(J("a"));
    auto b = q.Add(J("b"));
    EXPECT_TRUE(log.empty());
    q.Launch();
    EXPECT_EQ(log, std::vector<std::string>{"launch a"});
    // With one slot, the failure of a frees the place for b. In this mode a failed job does not
    // end the run or raise Error.
    a->Fail();  // dropped silently in RunAll
    EXPECT_EQ(log.back(), "launch b");
    EXPECT_TRUE(notes.empty());
    b->Succeed();
    // Reported once the last job has ended, with no job attached and with the queue no longer
    // running.
    EXPECT_EQ(notes, std::vector<std::string>{"complete none"});
    EXPECT_FALSE(q.IsRunning());

    Queue empty;
    Watch(empty);
    notes.clear();
    // With nothing to run, the queue reports completion inside Launch and is stopped by the time
    // it returns.
    empty.Launch();
    EXPECT_EQ(notes, std::vector<std::string>{"complete none"});
    EXPECT_FALSE(empty.IsRunning());
}

TEST_F(TaskQueueTest, TwoSlotsAndAJobThatFinishesInsideLaunch) {
    Queue q(2, TaskQueueMode::RunAll);
    auto a = q.Add(J("a"));
    auto b = q.Add(J("b"));
    auto c = q.Add(J("c"));
    b->finishInLaunch = true;
    q.Launch();
    // b frees its slot inside its own launch, so c starts inside that call.
    EXPECT_EQ(log, (std::vector<std::string>{"launch a", "launch b", "launch c"}));
    // Three jobs were launched with two slots: a still runs, b has finished, and c has taken its
    // place, leaving two running with two start times.
    EXPECT_EQ(q.RunningTasks(), 2);
    EXPECT_EQ(q.GetRunningTasksTimeStart().size(), 2u);
}

TEST_F(TaskQueueTest, StopOnErrorStopsTheRunningAndIgnoresTheirReports) {
    Queue q(2, TaskQueueMode::StopOnError);
    Watch(q);
    auto a = q.Add(J("a"));
    auto b = q.Add(J("b"));
    auto c = q.Add(J("c"));
    q.Launch();
    // The failure of a ends the run: Error names a, the running b is told to stop, and c stays
    // queued without being launched.
    a->Fail();
    EXPECT_EQ(notes, std::vector<std::string>{"error a"});
    EXPECT_EQ(log, (std::vector<std::string>{"launch a", "launch b", "stop b"}));
    EXPECT_EQ(q.QueuedTasks(), 1);
    EXPECT_FALSE(q.IsRunning());
    // The queue has already let go of b, so this late success adds no note.
    b->Succeed();
    EXPECT_EQ(notes.size(), 1u);
}

TEST_F(TaskQueueTest, StopOnCompleteAndClearWhileRunning) {
    Queue q(1, TaskQueueMode::StopOnComplete);
    Watch(q);
    auto a = q.Add(J("a"));
    q.Add(J("b"));
    q.Launch();
    // The first success ends the run in this mode. Complete carries the job itself, and b is left
    // in the queue.
    a->Succeed();
    EXPECT_EQ(notes, std::vector<std::string>{"complete a"});
    EXPECT_EQ(q.QueuedTasks(), 1);

    Queue r(1, TaskQueueMode::RunAll);
    r.Add(J("x"));
    r.Add(J("y"));
    r.Launch();
    log.clear();
    // Clear stops the running x and discards the waiting y without launching it, but the queue
    // itself stays running. That is why z, added afterwards, starts at once without another
    // Launch.
    r.Clear();
    EXPECT_EQ(log, std::vector<std::string>{"stop x"});
    EXPECT_EQ(r.TaskCount(), 0);
    EXPECT_TRUE(r.GetRunningTasksTimeStart().empty());
    EXPECT_TRUE(r.IsRunning());
    r.Add(J("z"));
    EXPECT_EQ(log.back(), "launch z");
    EXPECT_THROW(r.Add(nullptr), std::invalid_argument);
    EXPECT_THROW(r.Remove(nullptr), std::invalid_argument);
}
