/*
 * Checks how managers start, register, wait for one another and go away. A manager enters the
 * catalog and runs its initialization when enabled; once that ends it is registered, and the waits
 * for its type resume inside that same call. The test managers take their gates from a shared
 * Script and note events in it, so a test decides when an initialization ends and reads the order
 * back. Frames are stepped for time limits and destruction.
 */
#include "core/managers.h"

#include <gtest/gtest.h>

#include "platform/loop/time.h"
#include "platform/testing/harness.h"

using namespace platform;
using namespace Nimbrel::Common::ManagersCore;
using platform::testing::Harness;

namespace Tests::Managers {
struct Script {
    std::vector<std::string> events;
    std::vector<TaskCompletionSource<>> gates;
    bool failInit = false;
};
Script* g_script = nullptr;
// Checks for null because managers may still be disabled during teardown, after the fixture has
// let go of its script.
void Note(const std::string& e) {
    if (g_script) g_script->events.push_back(e);
}

class MConfig : public Manager<MConfig> {
    PLATFORM_TYPE(MConfig, Manager<MConfig>, "Tests.Managers.MConfig")
};

// Needs MConfig first.
class MData : public Manager<MData> {
    PLATFORM_TYPE(MData, Manager<MData>, "Tests.Managers.MData")
protected:
    Task<> ManagerInitialization() override {
        Note("MData waits");
        Ref<MConfig> config =
            co_await ::Nimbrel::Common::ManagersCore::Managers::ResolveAsync<MConfig>();
        Note(config ? "MData got MConfig" : "MData got nothing");
    }
};

// Waits on the next gate of the script each time it is enabled.
class MGate : public Manager<MGate> {
    PLATFORM_TYPE(MGate, Manager<MGate>, "Tests.Managers.MGate")
public:
    int runs = 0;

protected:
    Task<> ManagerInitialization() override {
        int run = runs++;
        g_script->gates.emplace_back();
        // The task is taken before waiting, since a later run may grow the vector and move the
        // gates.
        auto gate = g_script->gates.back().GetTask();
        co_await gate;
        Note("MGate run " + std::to_string(run) + " done");
    }
    void OnManagerDisable() override { Note("MGate disabled"); }
};

class MAbort : public Manager<MAbort> {
    PLATFORM_TYPE(MAbort, Manager<MAbort>, "Tests.Managers.MAbort")
protected:
    Task<> ManagerInitialization() override {
        LogError("Missing reference: config");
        // The manager stays in the catalog but does not register, so a wait for it runs to the
        // time limit.
        AbortRegistration();
        co_return;
    }
};

class MFail : public Manager<MFail> {
    PLATFORM_TYPE(MFail, Manager<MFail>, "Tests.Managers.MFail")
protected:
    Task<> ManagerInitialization() override {
        throw std::runtime_error("init broke");
        // Never reached, but it makes the body a coroutine, so the exception ends up in the Task
        // instead of leaving the call.
        co_return;
    }
};

class MRude : public Manager<MRude> {
    PLATFORM_TYPE(MRude, Manager<MRude>, "Tests.Managers.MRude")
public:
    // Named after an engine callback (it cannot override the sealed one).
    void OnEnabled(int) {}
};

class MForced : public Manager<MForced> {
    PLATFORM_TYPE(MForced, Manager<MForced>, "Tests.Managers.MForced")
public:
    void Force() { ForceRegistration(); }

protected:
    Task<> ManagerInitialization() override { co_await g_script->gates.emplace_back().GetTask(); }
};
}  // namespace Tests::Managers

using namespace Tests::Managers;
using M = Nimbrel::Common::ManagersCore::Managers;

namespace {
struct ManagersTest : ::testing::Test {
    // Each step is half a second, so the 30 s wait limit falls on the sixtieth.
    Harness h{0.5};
    Script script;
    ManagersTest() { g_script = &script; }
    // The script is declared after the harness and so is destroyed before it; clearing the pointer
    // here keeps notes from the harness's teardown away from a dead object.
    ~ManagersTest() override { g_script = nullptr; }
    template <class T>
    T* Add(const std::string& name) {
        return h.Make(name).AddComponent<T>();
    }
    // Runs up to the first unfinished wait at the call, so the calling order is the waiting order.
    // The tag is taken by value because the coroutine may outlive the caller's string.
    Task<> Wait(std::string tag) {
        Ref<MGate> m = co_await M::ResolveAsync<MGate>();
        script.events.push_back(tag + (m ? " got MGate" : " got nothing"));
    }
    static Task<> AwaitAll(bool* done) {
        co_await M::AllManagersRegistration();
        *done = true;
    }
    std::vector<std::string> Errors() { return h.log().Texts(LogType::Error); }
};
}  // namespace

TEST_F(ManagersTest, ANeverSuspendingInitializationRegistersInsideTheEnablingStep) {
    auto* config = Add<MConfig>("Config");
    EXPECT_EQ(M::Resolve<MConfig>(), config);
    auto* container = ManagersContainer::Instance();
    EXPECT_EQ(container->ObjectName(), "ManagersContainer");
    EXPECT_EQ(container->CatalogedManagersTypes(),
              std::vector<const TypeInfo*>{&MConfig::StaticType()});
    auto t = M::ResolveAsync<MConfig>();
    ASSERT_TRUE(t.IsCompleted());  // no frame needed
    EXPECT_EQ(t.Result().Get(), config);
}

TEST_F(ManagersTest, WaitersResumeInsideRegistrationInWaitOrder) {
    auto w1 = Wait("w1");
    auto w2 = Wait("w2");
    Add<MGate>("Gate");
    script.events.push_back("gate created");
    // The whole chain runs within this call: the initialization ends, the manager registers and
    // both waits resume, before "gate opened" is noted.
    script.gates[0].TrySetResult();
    script.events.push_back("gate opened");
    EXPECT_EQ(script.events,
              (std::vector<std::string>{"gate created", "MGate run 0 done", "w1 got MGate",
                                        "w2 got MGate", "gate opened"}));
}

TEST_F(ManagersTest, DependenciesSettleInOrder) {
    Add<MData>("Data");
    EXPECT_EQ(M::Resolve<MData>(), nullptr);
    Add<MConfig>("Config");
    // MData registers right after MConfig, inside MConfig's registration.
    EXPECT_EQ(script.events, (std::vector<std::string>{"MData waits", "MData got MConfig"}));
    EXPECT_NE(M::Resolve<MData>(), nullptr);
}

TEST_F(ManagersTest, TimeOutIsRealTimeAndDeliveredOnTheLoop) {
    // With the time scale at 0 scaled time stands still, so a wait that ends proves real time is
    // counted. 59 x 0.5 = 29.5 s is too early, 60 x 0.5 = 30 s is the limit.
    Time::SetTimeScale(0);
    auto w = Wait("w");
    h.Step(59);  // 29.5 s of real time
    EXPECT_TRUE(script.events.empty());
    h.Step();
    EXPECT_EQ(script.events, std::vector<std::string>{"w got nothing"});
    EXPECT_EQ(Errors(),
              (std::vector<std::string>{
                  "[ManagersContainer]: Awaiting for Tests.Managers.MGate Manager timed out!",
                  "StackTrace: test stack trace"}));
}

TEST_F(ManagersTest, AWaitCutShortByTheCatalogsDestructionAnswersNone) {
    auto w = Wait("w");
    h.Step();
    Object::Destroy(&ManagersContainer::Instance()->Owner());
    h.Step();
    EXPECT_EQ(script.events, std::vector<std::string>{"w got nothing"});
    EXPECT_TRUE(w.IsCompletedSuccessfully());
    h.Step(70);  // past the limit: no time-out reported for a wait that already ended
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ManagersTest, AllManagersRegistrationPaysTheLimitOnlyForTheAborted) {
    Add<MConfig>("Config");
    Add<MAbort>("Abort");
    Add<MData>("Data");
    EXPECT_TRUE(h.log().Contains("<b>[MAbort]:</b> Missing reference: config"));
    // Drops the abort message, so the two errors counted at the end are the time-out of MAbort and
    // its stack trace.
    h.log().Clear();
    bool done = false;
    auto all = AwaitAll(&done);
    h.Step(59);
    EXPECT_FALSE(done);
    h.Step();
    EXPECT_TRUE(done);
    EXPECT_EQ(Errors().size(), 2u);
    EXPECT_TRUE(h.log().Contains(
        "[ManagersContainer]: Awaiting for Tests.Managers.MAbort Manager timed out!"));
}

TEST_F(ManagersTest, AWaitAfterDisablingWaitsForARealRegistration) {
    auto* gate = Add<MGate>("Gate");
    script.gates[0].TrySetResult();
    ASSERT_EQ(M::Resolve<MGate>(), gate);
    gate->SetEnabled(false);
    EXPECT_EQ(M::Resolve<MGate>(), nullptr);
    // The manager registered last is no longer registered: the wait does not answer it.
    auto w = Wait("w");
    EXPECT_FALSE(w.IsCompleted());
    gate->SetEnabled(true);
    EXPECT_FALSE(w.IsCompleted());
    // Enabling runs the initialization afresh with a gate of its own, so gate 1 belongs to the
    // second run and opening gate 0 again would change nothing.
    script.gates[1].TrySetResult();  // registered again, and announced again
    EXPECT_TRUE(w.IsCompleted());
    EXPECT_EQ(script.events.back(), "w got MGate");
}

TEST_F(ManagersTest, DisablingDropsOnlyTheCompletionAndReEnablingStartsAgain) {
    auto* gate = Add<MGate>("Gate");
    gate->SetEnabled(false);
    gate->SetEnabled(true);
    ASSERT_EQ(script.gates.size(), 2u);
    // The interrupted coroutine is not cancelled: it runs to its end and notes it, but only the
    // run begun by the latest enabling registers the manager.
    script.gates[0].TrySetResult();
    // The first run finishes but its completion was dropped.
    EXPECT_EQ(M::Resolve<MGate>(), nullptr);
    script.gates[1].TrySetResult();
    EXPECT_EQ(M::Resolve<MGate>(), gate);
    EXPECT_EQ(script.events,
              (std::vector<std::string>{"MGate disabled", "MGate run 0 done", "MGate run 1 done"}));
}

TEST_F(ManagersTest, DuplicatesAreRefusedAndCannotKnockOutTheFirst) {
    auto* first = Add<MConfig>("Config");
    h.log().Clear();
    auto* second = Add<MConfig>("Config 2");
    EXPECT_EQ(
        Errors(),
        (std::vector<std::string>{
            "[ManagersContainer]: Couldn't add Tests.Managers.MConfig manager to catalog Another "
            "instance of this manager is already added.",
            "[ManagersContainer]: Couldn't register manager Tests.Managers.MConfig -> Config 2! "
            "Another instance of this manager is already registered."}));
    // The second was refused registration, so disabling or destroying it must not take out the
    // first, which shares its type.
    second->SetEnabled(false);
    Object::Destroy(second);
    h.Step();
    EXPECT_EQ(M::Resolve<MConfig>(), first);
    EXPECT_EQ(ManagersContainer::Instance()->CatalogedManagersTypes().size(), 1u);
    Object::Destroy(&first->Owner());
    h.Step();
    EXPECT_TRUE(ManagersContainer::Instance()->CatalogedManagersTypes().empty());
}

TEST_F(ManagersTest, CatalogGrowingDuringTheWalkIsWaitedFor) {
    Add<MGate>("Gate");
    bool done = false;
    auto all = AwaitAll(&done);
    Add<MData>("Data");  // cataloged while the walk waits for MGate
    script.gates[0].TrySetResult();
    // MData joined the catalog after the walk began and now holds it up; its registration through
    // MConfig completes the walk inside the next Add.
    EXPECT_FALSE(done);  // MData still waits for MConfig
    Add<MConfig>("Config");
    EXPECT_TRUE(done);
}

TEST_F(ManagersTest, FailuresAndDeclaredCallbacks) {
    Add<MFail>("Fail");
    EXPECT_EQ(M::Resolve<MFail>(), nullptr);
    EXPECT_TRUE(h.log().ContainsSubstring("init broke"));
    h.log().Clear();
    // Declaring the name is reported but does not keep the manager from registering.
    Add<MRude>("Rude");
    EXPECT_EQ(Errors(), std::vector<std::string>{"[Manager]: Prohibited method declared! Manager = "
                                                 "Tests.Managers.MRude; methodName = OnEnabled"});
    EXPECT_NE(M::Resolve<MRude>(), nullptr);

    auto* forced = Add<MForced>("Forced");
    // Registers while the gate is still shut; a second force finds the manager registered and only
    // logs.
    forced->Force();
    EXPECT_EQ(M::Resolve<MForced>(), forced);
    h.log().Clear();
    forced->Force();
    EXPECT_TRUE(
        h.log().Contains("[Manager]: Manager Tests.Managers.MForced is already registered."));
    script.gates[0].TrySetResult();  // a forced registration skips the finished run's
    EXPECT_EQ(M::Resolve<MForced>(), forced);
}

TEST_F(ManagersTest, AfterQuitTheCatalogStepsAreSkipped) {
    Add<MConfig>("Config");
    // The log shows that the catalog was still asked for after the quit had destroyed it.
    h.engine().Quit();
    EXPECT_TRUE(h.log().ContainsSubstring(
        "[Singleton] Instance 'Nimbrel.Common.ManagersCore.ManagersContainer' already destroyed"));
}
