/*
 * Tests the registry of info components and the systems that listen to it. An info registers when
 * its asynchronous enable hook ends and leaves when it is disabled; a system first finishes its
 * own enable hook, then replays the live infos and follows later changes. Scheme, Other and
 * Watcher are small probes that write each callback to a shared log, so most checks compare the
 * exact order of events. Their static wait values stretch the enable hooks and have to be set
 * before the component is added. The last test runs the example systems and compares their log
 * output.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "infosystems/base_system.h"
#include "infosystems/example/examples.h"
#include "platform/testing/harness.h"

using namespace Nimbrel::Common::InfoSystems;
using namespace Nimbrel::Common::InfoSystems::SystemImplementation;
using platform::testing::Harness;
using V = std::vector<std::string>;

namespace {
// Points to the log of the running fixture. While it is null, notes are dropped, so callbacks
// outside a test body have nowhere to write.
std::vector<std::string>* g_log = nullptr;
void Note(const std::string& s) {
    if (g_log) g_log->push_back(s);
}

class Scheme : public BaseInfo<Scheme> {
    PLATFORM_TYPE(Scheme, BaseInfo<Scheme>, "Tests.Info.Scheme")
public:
    // Shared by Scheme and its subclasses, and read when the enable hook starts. At 0 the hook
    // ends without suspending, so the info registers within AddComponent.
    static inline double wait = 0;

protected:
    platform::Task<> OnInfoEnable() override {
        if (wait > 0) co_await platform::Delay(wait);
    }
};
// Registers under Scheme, as subclasses of an info class do.
class ImageScheme : public Scheme {
    PLATFORM_TYPE(ImageScheme, Scheme, "Tests.Info.ImageScheme")
};
class Other : public BaseInfo<Other> {
    PLATFORM_TYPE(Other, BaseInfo<Other>, "Tests.Info.Other")
};

// Records in which order the system hears about its two info types. It overrides one pair of hooks
// for Scheme but only the registration hook for Other, so the removal of an Other leaves no note.
class Watcher : public BaseSystem<Scheme, Other>, public ISystemWithUpdate {
    using Base = BaseSystem<Scheme, Other>;
    PLATFORM_TYPE(Watcher, Base, "Tests.Info.Watcher")
public:
    static inline double wait = 0;
    // Runs inside the registration callback, which lets a test change the registry in the middle
    // of a replay.
    static inline std::function<void(Other*)> onOther;
    int updates = 0;

protected:
    platform::Task<> OnSystemEnable() override {
        if (wait > 0) co_await platform::Delay(wait);
        // Written after the delay, so this entry marks the end of the enable hook and not its
        // start.
        Note("enabled");
    }
    void OnInfoRegistered(Scheme* s) override { Note("+S " + s->ObjectName()); }
    void OnInfoRemoved(Scheme* s) override { Note("-S " + s->ObjectName()); }
    void OnInfoRegistered(Other* s) override {
        Note("+O " + s->ObjectName());
        if (onOther) onOther(s);
    }
    void OnUpdate(float, TypedInfoList<Scheme> a, TypedInfoList<Other> b) override {
        ++updates;
        // Keeps the counts alone, since the lists are live and would change after the call.
        lastCounts = {a.Count(), b.Count()};
    }

public:
    std::pair<std::size_t, std::size_t> lastCounts{};
    // What the per-type getters read: each type's run-time type and live list.
    std::string Lists() const {
        return T0Type().FullName() + "=" + std::to_string(Info0List().Count()) + " " +
               T1Type().FullName() + "=" + std::to_string(Info1List().Count());
    }
};

// Gives each test an empty log and resets the static settings that an earlier test may have
// changed.
struct Fixture : ::testing::Test {
    std::vector<std::string> log;
    Harness h;
    Fixture() {
        g_log = &log;
        Scheme::wait = 0;
        Watcher::wait = 0;
        Watcher::onOther = nullptr;
    }
    ~Fixture() override {
        // Runs before the members are destroyed, so the removals caused by the harness tear-down
        // are not noted.
        g_log = nullptr;
        Watcher::onOther = nullptr;
    }
    template <class T>
    T* Info(const std::string& name, bool active = true) {
        // With active false the component sits on an inactive object, so its enable hook does not
        // run and it stays out of the registry.
        auto& o = h.Make(name, active);
        return o.AddComponent<T>();
    }
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (auto* s : Scheme::GetAllInfos()) out.push_back(s->ObjectName());
        return out;
    }
};
}  // namespace

TEST_F(Fixture, RegistryOrderSubclassesAndStaleHandles) {
    auto* a = Info<Scheme>("a");
    Info<ImageScheme>("img");
    Info<Scheme>("b");
    EXPECT_EQ(Names(), (V{"a", "img", "b"})) << "subclasses register under the info type";
    a->SetEnabled(false);
    a->SetEnabled(true);
    EXPECT_EQ(Names(), (V{"img", "b", "a"})) << "re-enabling moves to the end";
    Infos* infos = Infos::Instance();
    EXPECT_EQ(infos->Owner().Name(),
              "Nimbrel.Common.InfoSystems.SystemImplementation.Infos (Singleton)");
    // A default handle that was never filled by a registration, paired below with an info that is
    // registered under its own handle.
    InfoNodeHandle stale;
    int removed = 0;
    // Tied to this scope: the registry outlives the test and fires again at tear-down.
    platform::CompositeDisposable subs;
    infos->InfoRemoved.Subscribe([&](const InfoData&) { ++removed; }).AddTo(subs);
    infos->RemoveInfo(Scheme::StaticType(), a, stale);
    EXPECT_EQ(removed, 0) << "a missing handle removes nothing";
    // A walk that removes entries as it goes stays valid.
    std::vector<std::string> walked;
    for (auto* s : Scheme::GetAllInfos()) {
        walked.push_back(s->ObjectName());
        // Removes the entry the loop stands on; the walk must still reach the next one, as the
        // three collected names show.
        s->SetEnabled(false);
    }
    EXPECT_EQ(walked, (V{"img", "b", "a"}));
    EXPECT_EQ(Scheme::GetAllInfos().Count(), 0u);
    // Only the three removals of the walk are counted, because the subscription was made after the
    // earlier disabling of a.
    EXPECT_EQ(removed, 3);
    EXPECT_EQ(infos->GetInfosOfType(Other::StaticType()).Count(), 0u)
        << "asking creates an empty list";
    infos->SetLogDebug(true);
    a->SetEnabled(true);
    EXPECT_TRUE(h.log().Contains("[Infos]:\tAdded info of type #Tests.Info.Scheme#"));
}

TEST_F(Fixture, InfoDisabledDuringItsEnableHookNeverRegisters) {
    Scheme::wait = 2;
    int added = 0;
    platform::CompositeDisposable subs;
    Infos::Instance()->NewInfoAdded.Subscribe([&](const InfoData&) { ++added; }).AddTo(subs);
    auto* s = Info<Scheme>("slow");
    // The hook is halfway through its 2 s delay when the info is disabled.
    h.StepSeconds(1);
    s->SetEnabled(false);
    // Now 3 s have passed, so the delay is over, and a hook that ignored the disabling would have
    // registered the info.
    h.StepSeconds(2);
    EXPECT_EQ(added, 0);
    EXPECT_FALSE(s->IsRegistered());
}

TEST_F(Fixture, SystemReplayWaitAndDispatch) {
    Info<Scheme>("early");
    Info<Scheme>("hidden", false);
    Watcher::wait = 1;
    auto& so = h.Make("sys");
    auto* w = so.AddComponent<Watcher>();
    Info<Other>("o1");
    // Registers and leaves while the system is still waiting. The replay reads only live infos, so
    // neither a +S nor a -S for it may appear.
    auto* gone = Info<Scheme>("gone");
    gone->SetEnabled(false);
    EXPECT_TRUE(log.empty()) << "nothing before the enable hook ends";
    // These frames fall inside the 1 s wait, when updates must not be delivered yet.
    h.Step(3);
    EXPECT_EQ(w->updates, 0);
    h.StepSeconds(1);
    EXPECT_EQ(log, (V{"enabled", "+S early", "+O o1"}));
    log.clear();
    h.Step();
    EXPECT_GT(w->updates, 0);
    // One Scheme, early, and one Other, o1; hidden and gone are not in the lists.
    EXPECT_EQ(w->lastCounts, (std::pair<std::size_t, std::size_t>{1, 1}));
    EXPECT_EQ(w->Lists(), "Tests.Info.Scheme=1 Tests.Info.Other=1");
    Info<Scheme>("late");
    EXPECT_EQ(log, (V{"+S late"}));
    // Disable and enable: every live info again, no removals for the disable.
    log.clear();
    so.GetComponent<Watcher>()->SetEnabled(false);
    int before = w->updates;
    h.Step();
    EXPECT_GT(w->updates, before) << "provider hooks go on while disabled after initialization";
    w->SetEnabled(true);
    EXPECT_FALSE(w->IsInitialized()) << "re-enabling starts a new initialization";
    // The wait is still 1 s, so the enable hook runs in full again before the replay.
    h.StepSeconds(1);
    EXPECT_EQ(log, (V{"enabled", "+S early", "+S late", "+O o1"}))
        << "every live info again, in the order the waits were made; nothing removed";
}

TEST_F(Fixture, EnablingReplaysTheFirstTypeThenSubscribesThenReplaysTheOthers) {
    // A hook of the second type's replay registers an info of the first type: the registry's
    // event for it must already be heard.
    Info<Other>("o");
    auto* late = Info<Scheme>("late");
    // Taken out before the system exists, so the replay of the first type finds nothing.
    late->SetEnabled(false);
    Watcher::onOther = [late](Other*) { late->SetEnabled(true); };
    h.Make("sys").AddComponent<Watcher>();
    // With no wait all of this happens within AddComponent: the Scheme replay is empty, then +O o
    // runs the hook, which enables late. The +S entry can only come from a subscription already in
    // place.
    EXPECT_EQ(log, (V{"enabled", "+O o", "+S late"}));
}

TEST_F(Fixture, DisabledDuringEnablingNeverInitializesNorDelivers) {
    Watcher::wait = 1;
    auto& so = h.Make("sys");
    auto* w = so.AddComponent<Watcher>();
    Info<Scheme>("s");
    // The enable hook is already waiting; it still writes its own note after 1 s, but nothing may
    // follow from it.
    w->SetEnabled(false);
    h.StepSeconds(2);
    EXPECT_FALSE(w->IsInitialized());
    EXPECT_EQ(log, (V{"enabled"})) << "the enable hook ran on but delivered nothing";
    EXPECT_EQ(w->updates, 0);
    // Drops the note of the abandoned enabling, so that the next check sees only the new one.
    log.clear();
    w->SetEnabled(true);
    h.StepSeconds(1.1);
    EXPECT_EQ(log, (V{"enabled", "+S s"})) << "delivered exactly once, by the new enabling";
}

TEST(InfoExamples, ScriptedTimeline) {
    Harness h;
    auto& sys = h.Make("sys");
    sys.AddComponent<Example::ExampleSystem>();
    auto& i1 = h.Make("info1");
    i1.AddComponent<Example::ExampleInfo1>()->SetIntProperty(7);
    auto texts = [&] { return h.log().Texts(platform::LogType::Log); };
    EXPECT_EQ(texts(), (V{"[ExampleSystem]: ExampleSystem started enabling.",
                          "[ExampleInfo1]: ExampleInfo1 started enabling."}));
    // Steps just past the 2 s at which the info is enabled; the system needs about one second
    // more.
    h.StepSeconds(2.05);
    EXPECT_EQ(texts().back(), "[ExampleInfo1]: ExampleInfo1 is enabled.");
    h.StepSeconds(1.0);
    auto t = texts();
    auto it = std::find(t.begin(), t.end(), "[ExampleSystem]: ExampleSystem is enabled.");
    ASSERT_NE(it, t.end());
    // Guards the read of the following entry, in case the system's message were the last one.
    ASSERT_NE(it + 1, t.end());
    EXPECT_EQ(*(it + 1), "[ExampleSystem]: new info1 with IntProperty=7 registered. (info1)");
    EXPECT_TRUE(
        h.log().Contains("[ExampleSystem]: on update actions on 1 of infos1 and 0 of infos2."));
    h.log().Clear();
    auto& s2 = h.Make("s2");
    // This system arrives after info1 was registered, yet its first update must count it.
    s2.AddComponent<Example::ExampleSystem2>();
    auto& i3 = h.Make("i3");
    i3.AddComponent<Example::ExampleInfo3>()->floatProperty = 0.5f;
    h.Step();
    EXPECT_TRUE(h.log().Contains("\t [EMIS] -> new info2 #i3# -> 0"));
    EXPECT_TRUE(h.log().Contains(
        "\t [EMIS] -> info1count=1; info2count=0; info3count=1; info4count=0; info5count=0;"));
}
