/*
 * Drives systems through a harness on virtual time and compares what their hooks did, and in which
 * frame, with expected logs. The hooks write through Note into the vector that g_log points at,
 * adding the frame number, so a line such as "join f@1" fixes both order and time. The sample
 * systems cover delayed enabling, required systems, component filters, live walks and automatic
 * creation. Their delays and join callback are static, so they must be set before a system is
 * added, and the fixture resets them around each of its tests. Entities join a filter in a step,
 * or at once if they had registered before the system was enabled.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ecs/entity_system.h"
#include "ecs/systems_container.h"
#include "platform/testing/harness.h"

using namespace Zonder::Core;
using platform::testing::Harness;
using V = std::vector<std::string>;

namespace {
std::vector<std::string>* g_log = nullptr;
// With no log set the note is dropped, so hooks may still run while a fixture is torn down.
void Note(const std::string& s) {
    if (g_log) g_log->push_back(s + "@" + std::to_string(platform::Time::FrameCount()));
}

class CA : public EntityComponent<CA> {
    PLATFORM_TYPE(CA, EntityComponent<CA>, "Tests.Sys.CA")
};
class CB : public EntityComponent<CB> {
    PLATFORM_TYPE(CB, EntityComponent<CB>, "Tests.Sys.CB")
};
class CC : public EntityComponent<CC> {
    PLATFORM_TYPE(CC, EntityComponent<CC>, "Tests.Sys.CC")
};

// A plain system whose enable hook waits `waitSeconds` (0: completes at once).
class Plain : public BaseSystem {
    // The two tag attributes overlap on purpose: the system must report A and B once each, not A
    // twice.
    PLATFORM_TYPE_DESCRIBED(Plain, BaseSystem, "Tests.Sys.Plain", [](platform::TypeInfo& t) {
        t.AddAttribute<SystemTags>(std::initializer_list<std::string>{"A"});
        t.AddAttribute<SystemTags>(std::initializer_list<std::string>{"A", "B"});
        t.AddAttribute<SystemExecutionOrder>(-70);
    })
public:
    // Static because the enable hook already runs inside AddComponent, before a test has an
    // instance whose field it could set.
    static inline double waitSeconds = 0;
    int updates = 0;
    int lateTicks = 0;
    bool lifetimeEmptyAtDisable = false;
    std::size_t LifetimeCount() const { return LifetimeDisposables().Count(); }

protected:
    // Subscribes once before the wait and once after it. The first gives the lifetime collection
    // something to lose on disabling; the second shows what becomes of a subscription made by a
    // hook that resumes when its system is already off.
    platform::Task<> OnSystemEnable() override {
        Note("enable");
        platform::Observables::EveryFrame().Subscribe([] {}).AddTo(LifetimeDisposables());
        if (waitSeconds > 0) co_await platform::Delay(waitSeconds);
        platform::Observables::EveryFrame()
            .Subscribe([this] { ++lateTicks; })
            .AddTo(LifetimeDisposables());
        Note("enabled");
    }
    void OnSystemDisable() override {
        // Read before anything else in the hook, to show that the lifetime collection was emptied
        // first.
        lifetimeEmptyAtDisable = LifetimeDisposables().Count() == 0;
        Note("disable");
    }
    void OnSystemUpdate() override { ++updates; }
};

// Requires Plain and does nothing else, so its errors can come only from the dependency check.
class Needy : public BaseSystem {
    PLATFORM_TYPE_DESCRIBED(Needy, BaseSystem, "Tests.Sys.Needy", [](platform::TypeInfo& t) {
        t.AddAttribute<RequireAnotherSystems>(
            std::initializer_list<const platform::TypeInfo*>{&Plain::StaticType()});
    })
};

// Joins entities that have both CA and CB enabled and CC not enabled. Each join ties a disposable
// to the entity, so the log shows when the tie is released relative to the leave hook.
class Filtered : public OnEntitySystem {
    PLATFORM_TYPE_DESCRIBED(Filtered, OnEntitySystem, "Tests.Sys.Filtered",
                            [](platform::TypeInfo& t) {
                                t.AddAttribute<OnEntitiesWithComponents>(
                                    std::initializer_list<const platform::TypeInfo*>{
                                        &CA::StaticType(), &CB::StaticType()});
                                t.AddAttribute<OnEntitiesWithoutComponents>(
                                    std::initializer_list<const platform::TypeInfo*>{
                                        &CC::StaticType()});
                            })
public:
    std::vector<platform::Disposable> tied;
    // Runs at the end of the join hook.
    static inline std::function<void(Entity*)> onJoin;
    std::size_t Joined() const { return AffectedEntities().Count(); }

protected:
    void OnEntityRegistered(Entity* e) override {
        Note("join " + e->Owner().Name());
        // The name is copied into the callback because it runs when the entity leaves, which can
        // be during the destruction of its object.
        auto d =
            platform::Disposable::Create([name = e->Owner().Name()] { Note("disposed " + name); });
        AddToEntityDisposable(e, d);
        // Runs last, after the disposable is tied, so an entity that leaves inside the callback
        // still gets its "disposed" line. The callback may destroy e, so nothing after this may
        // use it.
        if (onJoin) onJoin(e);
    }
    void OnEntityUnregistered(Entity* e) override { Note("leave " + e->Owner().Name()); }
};

class OnA : public OnComponentSystem<CA> {
    PLATFORM_TYPE(OnA, OnComponentSystem<CA>, "Tests.Sys.OnA")
public:
    static inline double waitSeconds = 0;
    // Starts at a value the test never produces, so reading 0 later proves that the register hook
    // ran and stored it.
    std::size_t countAtRegister = 99;

protected:
    platform::Task<> OnSystemEnable() override {
        if (waitSeconds > 0) co_await platform::Delay(waitSeconds);
        Note("A enabled");
    }
    // Reads both sets during the hook, because whether the newcomer is already counted is part of
    // what the tests fix.
    void OnComponentRegistered(CA* c) override {
        countAtRegister = AffectedComponents().Count();
        Note("A+ " + c->ObjectName() + " joined=" + std::to_string(AffectedEntities().Count()));
    }
    void OnComponentUnregistered(CA* c) override { Note("A- " + c->ObjectName()); }
    // Logs the component count to show that the set is already empty when this hook runs.
    void OnSystemDisable() override {
        Note("A off, components=" + std::to_string(AffectedComponents().Count()));
    }
};

// Walks its joined components and entities on request, letting the hook change the set.
class Walker : public OnComponentSystem<CA> {
    PLATFORM_TYPE(Walker, OnComponentSystem<CA>, "Tests.Sys.Walker")
public:
    // Must be set before WalkComponents meets a component, since calling an empty std::function
    // throws; the same holds for onEntity and WalkEntities.
    std::function<void(CA*)> onComponent;
    std::function<void(Entity*)> onEntity;
    void WalkComponents() {
        for (CA* c : AffectedComponents()) onComponent(c);
    }
    void WalkEntities() {
        for (Entity* e : AffectedEntities()) onEntity(e);
    }
};

// Marked for the launch routine: one is placed in the first scene, the other is not.
class AutoPlaced : public BaseSystem {
    PLATFORM_TYPE_DESCRIBED(AutoPlaced, BaseSystem, "Tests.Sys.AutoPlaced",
                            [](platform::TypeInfo& t) { t.AddAttribute<RegisterAutomatically>(); })
};
class AutoMade : public BaseSystem {
    PLATFORM_TYPE_DESCRIBED(AutoMade, BaseSystem, "Tests.Sys.AutoMade",
                            [](platform::TypeInfo& t) { t.AddAttribute<RegisterAutomatically>(); })
};

// Declares an engine callback: reported by the declared-method check.
class Rude : public BaseSystem {
    PLATFORM_TYPE(Rude, BaseSystem, "Tests.Sys.Rude")
public:
    // Passes the call on to the base, so the declaration is the only thing that sets this class
    // apart.
    void OnFirstFrame() override { BaseSystem::OnFirstFrame(); }
};

// Gives each test its own log and harness and points g_log at that log. The log is declared before
// the harness and so is destroyed after it.
struct Fixture : ::testing::Test {
    std::vector<std::string> log;
    Harness h;
    // These statics outlive a test, so a delay or callback left by an earlier one would otherwise
    // change this one.
    Fixture() {
        g_log = &log;
        Plain::waitSeconds = 0;
        OnA::waitSeconds = 0;
        Filtered::onJoin = nullptr;
    }
    // The body runs before the harness member is destroyed, so hooks called during teardown find
    // no log to write to and no callback that refers to locals of the finished test.
    ~Fixture() override {
        g_log = nullptr;
        Filtered::onJoin = nullptr;
    }
    template <class T>
    T* AddSystem(const std::string& name = "systems") {
        return h.Make(name).AddComponent<T>();
    }
    // Adds only the chosen components. The Entity itself appears with the next step, so callers
    // must step before they ask for it or expect a join.
    platform::SceneObject& MakeEntity(const std::string& name, bool a, bool b, bool c) {
        auto& o = h.Make(name);
        if (a) o.AddComponent<CA>();
        if (b) o.AddComponent<CB>();
        if (c) o.AddComponent<CC>();
        return o;
    }
};
}  // namespace

TEST_F(Fixture, ImmediateEnableInitializesInsideTheEnablingCall) {
    auto* s = AddSystem<Plain>();
    EXPECT_TRUE(s->IsInitialized());
    EXPECT_EQ(s->Tags(), (V{"A", "B"}));
    // The attribute does not store its argument as given: -70 reads back as 150 here, and 70 as
    // 250 below.
    EXPECT_EQ(Plain::StaticType().GetAttribute<SystemExecutionOrder>()->ExecutionOrder, 150);
    EXPECT_EQ(SystemExecutionOrder(70).ExecutionOrder, 250);
    h.Step(2);
    EXPECT_EQ(s->updates, 2);
    s->SetEnabled(false);
    EXPECT_TRUE(s->lifetimeEmptyAtDisable);
    EXPECT_TRUE(s->IsInitialized()) << "disabling keeps Initialized";
    h.Step();
    EXPECT_EQ(s->updates, 2);
}

TEST_F(Fixture, WaitingEnableGetsNoHooksAndAbandonedInitializationIsLoggedOnce) {
    Plain::waitSeconds = 2.0;
    auto* s = AddSystem<Plain>();
    EXPECT_FALSE(s->IsInitialized());
    // One virtual second is 60 frames, so the system is switched off at frame 60, halfway through
    // its wait of two seconds.
    h.StepSeconds(1.0);
    EXPECT_EQ(s->updates, 0);
    s->SetEnabled(false);
    h.StepSeconds(1.5);
    EXPECT_FALSE(s->IsInitialized());
    EXPECT_EQ(h.log().Count(platform::LogType::Exception), 1u);
    // Disabling does not cut the wait short: the hook still resumes at frame 120, when 2.0 seconds
    // are over, and runs to its end, yet the system stays uninitialized.
    EXPECT_EQ(log, (V{"enable@0", "disable@60", "enabled@120"}));
    // What the hook subscribed after the disabling went with the abandoned initialization.
    EXPECT_EQ(s->LifetimeCount(), 0u);
    h.Step(3);
    EXPECT_EQ(s->lateTicks, 0);
    // Re-enabling starts a fresh initialization.
    log.clear();
    s->SetEnabled(true);
    // Slightly longer than the wait of 2.0 seconds, so some frames are left in which updates can
    // be counted.
    h.StepSeconds(2.1);
    EXPECT_TRUE(s->IsInitialized());
    EXPECT_GT(s->updates, 0);
}

TEST_F(Fixture, DependencyCheckAndDeclaredMethods) {
    auto* plain = AddSystem<Plain>();
    // Plain exists but is switched off, and that is enough for the check to call it missing.
    plain->SetEnabled(false);
    AddSystem<Needy>("needy");
    h.Step();
    // No step follows before the errors are read, so the report on Rude has to come while it is
    // being added.
    AddSystem<Rude>("rude");
    auto errors = h.log().Texts(platform::LogType::Error);
    const std::string missing =
        "<b>[Needy]:</b> Missing required system! EntitySystem = Tests.Sys.Needy; requiredSystem = "
        "Tests.Sys.Plain";
    EXPECT_EQ(std::count(errors.begin(), errors.end(), missing), 2)
        << "after initialization and in the first frame";
    EXPECT_NE(std::find(errors.begin(), errors.end(),
                        "<b>[Rude]:</b> Prohibited method declared! System = Tests.Sys.Rude; "
                        "methodName = OnFirstFrame"),
              errors.end());
}

TEST_F(Fixture, FilterJoinsAndLeavesInTheLateFrameStep) {
    AddSystem<Filtered>();
    // The three entities differ by one component each: e has the excluded CC, f fits, and g lacks
    // CB. Only f may join in frame 1.
    auto& e = MakeEntity("e", true, true, true);
    auto& f = MakeEntity("f", true, true, false);
    auto& g = MakeEntity("g", true, false, false);
    (void)g;
    h.Step();
    EXPECT_EQ(log, (V{"join f@1"}));
    log.clear();
    Entity* ee = e.GetComponent<Entity>();
    ee->DisableComponent<CC>();
    h.Step();
    EXPECT_EQ(log, (V{"join e@2"}));
    log.clear();
    ee->EnableComponent<CC>();
    EXPECT_TRUE(log.empty()) << "only flags are set";
    h.Step();
    // The tied disposable is released before the leave hook, so the hook cannot count on it any
    // more.
    EXPECT_EQ(log, (V{"disposed e@3", "leave e@3"}));
    log.clear();
    // A required component cycled within one frame: no leave.
    f.GetComponent<CA>()->Disable();
    // The filter is checked against the set at the end of the frame, where CA is on again, so the
    // entity keeps its place and its disposable.
    f.GetComponent<CA>()->Enable();
    h.Step();
    EXPECT_TRUE(log.empty());
    // Destroying leaves at once, inside the disabling.
    platform::Object::Destroy(&f);
    // Destroy is carried out during this step and not by the call, which is why the log says frame
    // 5 although the call was made after frame 4.
    h.Step();
    EXPECT_EQ(log, (V{"disposed f@5", "leave f@5"}));
}

TEST_F(Fixture, JoinHooksThatMakeEntitiesLeave) {
    auto& a = MakeEntity("a", true, true, false);
    auto& b = MakeEntity("b", true, true, false);
    h.Step();
    // The first of the batch makes the other leave before its turn; c leaves inside its join.
    std::string first;
    // Whichever entity comes first switches the other off, so the test does not depend on the
    // order of the batch. Here first is filled once and then keeps later joins from doing the
    // same.
    Filtered::onJoin = [&](Entity* e) {
        if (first.empty()) {
            first = e->Owner().Name();
            (&e->Owner() == &a ? b : a).SetActive(false);
        }
        if (e->Owner().Name() == "c") e->Owner().SetActive(false);
        // Comes last because e and its object are gone afterwards.
        if (e->Owner().Name() == "d") platform::Object::DestroyImmediate(&e->Owner());
    };
    auto* sys = AddSystem<Filtered>();
    // No step is needed: both entities had registered in frame 1, so adding the system runs the
    // batch at once.
    EXPECT_EQ(log, (V{"join " + first + "@1"})) << "the other never joined, nor left";
    EXPECT_EQ(sys->Joined(), 1u);
    log.clear();
    MakeEntity("c", true, true, false);
    h.Step();
    EXPECT_EQ(log, (V{"join c@2", "disposed c@2", "leave c@2"}));
    EXPECT_EQ(sys->Joined(), 1u);
    log.clear();
    MakeEntity("d", true, true, false);
    h.Step();
    EXPECT_EQ(log, (V{"join d@3", "disposed d@3", "leave d@3"}));
    EXPECT_EQ(sys->Joined(), 1u);
}

TEST_F(Fixture, ComponentSystemHookOrder) {
    MakeEntity("x", true, false, false);
    h.Step();
    OnA::waitSeconds = 0.5;
    auto* sys = AddSystem<OnA>();
    // The wait of 0.5 seconds is 30 frames, so a system added after frame 1 finishes enabling in
    // frame 31. Stepping 0.6 seconds, or 36 frames, ends at frame 37, and the next step is 38.
    h.StepSeconds(0.6);
    EXPECT_EQ(log, (V{"A enabled@31", "A+ x joined=1@31"}))
        << "the batch runs after the enable hook";
    EXPECT_EQ(sys->countAtRegister, 0u) << "not yet in AffectedComponents during its hook";
    log.clear();
    MakeEntity("y", true, false, false);
    h.Step();
    // The 1 here is x alone: a later entity is not yet in AffectedEntities during its own hook,
    // while x was already counted when the batch announced it.
    EXPECT_EQ(log, (V{"A+ y joined=1@38"}));
    log.clear();
    sys->SetEnabled(false);
    EXPECT_EQ(log, (V{"A off, components=0@38"})) << "no unregister hooks on disabling";
}

TEST_F(Fixture, WalksSeeEachJoinedEntityOnceWhileHooksMakeThemLeave) {
    struct Case {
        const char* name;
        // What the hook does to the object it visits (index i of five).
        std::function<void(std::vector<platform::SceneObject*>&, int)> act;
        V expected;
    };
    auto deactivate = [](std::vector<platform::SceneObject*>& objs, int i) {
        objs[static_cast<std::size_t>(i)]->SetActive(false);
    };
    auto destroyNow = [](std::vector<platform::SceneObject*>& objs, int i) {
        platform::Object::DestroyImmediate(objs[static_cast<std::size_t>(i)]);
    };
    // e0 switches off e1 and e2 switches off e3, so the walk sees e0, e2 and e4. The bound keeps
    // the last visit from reaching past the array.
    auto nextLeaves = [](std::vector<platform::SceneObject*>& objs, int i) {
        if (i + 1 < 5) objs[static_cast<std::size_t>(i + 1)]->SetActive(false);
    };
    // Two kinds of return, both made while e0 is visited. e4 has its component cycled within the
    // frame, so it never leaves and is still visited; e3 is deactivated, which makes it leave at
    // once, and its return is not seen by this walk.
    auto leavesAndComesBack = [](std::vector<platform::SceneObject*>& objs, int i) {
        if (i == 0) {
            auto* late = objs[4]->GetComponent<Entity>();
            late->DisableComponent<CA>();
            late->EnableComponent<CA>();
            objs[3]->SetActive(false);
            objs[3]->SetActive(true);
        }
    };
    const Case cases[] = {
        {"each visited one deactivated", deactivate, {"e0", "e1", "e2", "e3", "e4"}},
        {"each visited one destroyed at once", destroyNow, {"e0", "e1", "e2", "e3", "e4"}},
        {"the next one leaves before its turn", nextLeaves, {"e0", "e2", "e4"}},
        {"left and joined again during the walk", leavesAndComesBack, {"e0", "e1", "e2", "e4"}},
    };
    // One system serves all eight runs, four cases for components and four for entities, so each
    // run has to clear its objects away.
    auto* sys = AddSystem<Walker>();
    for (bool entities : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (entities ? " (entities)" : " (components)"));
            std::vector<platform::SceneObject*> objs;
            // The raw pointers cannot tell whether a case destroyed its object, so these
            // references are kept for the cleanup.
            std::vector<platform::Ref<platform::SceneObject>> refs;
            for (int i = 0; i < 5; ++i) {
                objs.push_back(&MakeEntity("e" + std::to_string(i), true, false, false));
                refs.emplace_back(objs.back());
            }
            h.Step();
            V seen;
            // The name is stored before the action, which may destroy the object. The search for
            // the index has no bound and relies on the object being one of this run's five.
            auto visit = [&](platform::SceneObject& o) {
                seen.push_back(o.Name());
                int i = 0;
                while (objs[static_cast<std::size_t>(i)] != &o) ++i;
                c.act(objs, i);
            };
            // Both callbacks refer to locals of this run and are replaced in the next one before
            // it walks.
            sys->onComponent = [&](CA* a) { visit(a->Owner()); };
            sys->onEntity = [&](Entity* e) { visit(e->Owner()); };
            if (entities)
                sys->WalkEntities();
            else
                sys->WalkComponents();
            EXPECT_EQ(seen, c.expected);
            // Some cases have destroyed their objects already, so only those still alive are
            // removed. One left over would appear in the next run's walk and not be found in its
            // array.
            for (auto& r : refs)
                if (r.IsAlive()) platform::Object::DestroyImmediate(r.Get());
            h.Step();
        }
}

TEST_F(Fixture, AddToEntityDisposableForAnEntityThatNeverJoinedDisposesAtOnce) {
    auto* sys = AddSystem<Filtered>();
    // Has CA but not CB, so the filter never takes it and there is no joined entry to hold the
    // disposable.
    auto& o = MakeEntity("lonely", true, false, false);
    h.Step();
    bool disposed = false;
    auto d = platform::Disposable::Create([&] { disposed = true; });
    SystemsEntityDisposableExtension::AddToEntityDisposable(d, sys, o.GetComponent<Entity>());
    EXPECT_TRUE(disposed);
    EXPECT_THROW(SystemsEntityDisposableExtension::AddToEntityDisposable(d, nullptr,
                                                                         o.GetComponent<Entity>()),
                 std::invalid_argument);
}

// One scripted scene run twice on the virtual clock, the second time with the heap laid out
// differently: every callback comes in the same order, and the registry's walks follow the order
// in which the entities registered.
TEST(Determinism, TheSameScriptRepeatsItsCallbacksInOrder) {
    // Returns the log of one complete scene. The inner block ends the harness while g_log is still
    // set, so notes written during teardown are compared too.
    auto run = [](std::size_t padding) {
        std::vector<std::string> out;
        g_log = &out;
        {
            Harness h;
            std::vector<std::unique_ptr<char[]>> junk;
            for (int i = 0; i < 16; ++i) {
                // Puts blocks of changing size between the objects to shift their addresses: k = 1
                // and i = 3 give 24 + 40 * 4 = 184 bytes. With padding 0 no block is made.
                for (std::size_t k = 0; k < padding; ++k)
                    junk.push_back(std::make_unique<char[]>(24 + 40 * ((k + i) % 5)));
                auto& o = h.Make("e" + std::to_string(i));
                o.AddComponent<CA>();
                o.AddComponent<CB>();
            }
            h.Step();
            // Its first batch walks the registry; later joins come through the commands.
            auto* sys = h.Make("systems").AddComponent<Filtered>();
            h.Make("late").AddComponent<CA>()->Owner().AddComponent<CB>();
            h.Step();
            for (Entity* e : CA::GetAllEntities()) Note("has A " + e->Owner().Name());
            // Disabling disposes what each joined entity kept.
            sys->SetEnabled(false);
            // Enabling again starts a new batch over the entities already registered, so the
            // script covers that order a second time.
            sys->SetEnabled(true);
            h.Step();
        }
        // The vector is about to be returned, so the global must not keep pointing at it.
        g_log = nullptr;
        return out;
    };
    const V first = run(0);
    const V second = run(7);
    EXPECT_EQ(first, second);
    // Guards the indexing below, which would read past the end of a shorter log.
    ASSERT_GE(first.size(), 16u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(first[static_cast<std::size_t>(i)], "join e" + std::to_string(i) + "@1");
}

TEST_F(Fixture, CatalogAwaitersAndSwitches) {
    // Empty catalog: one tick, then done.
    auto t1 = Systems::AllSystemsInitialization();
    // Even with nothing to wait for, the task is not complete when it is returned; the step below
    // finishes it.
    EXPECT_FALSE(t1.IsCompleted());
    h.Step();
    EXPECT_TRUE(t1.IsCompleted());

    Plain::waitSeconds = 1.0;
    auto* plain = AddSystem<Plain>("p");
    auto* needy = AddSystem<Needy>("n");
    auto all = Systems::AllSystemsInitialization();
    // Only Plain carries the tag B, so this task does not depend on Needy.
    auto tagged = Systems::SystemsWithTagInitialization("B");
    EXPECT_FALSE(all.IsCompleted());
    h.StepSeconds(1.1);
    EXPECT_TRUE(all.IsCompleted());
    EXPECT_TRUE(tagged.IsCompleted());
    // Initialized systems switched off still count as initialized: no frame needed.
    Systems::DisableAllRegisteredSystems();
    EXPECT_FALSE(plain->Enabled());
    EXPECT_TRUE(Systems::AllSystemsInitialization().IsCompleted());
    auto* catalog = SystemsContainer::Instance();
    // Being cataloged and being enabled are separate answers: a system that is switched off keeps
    // its entry.
    EXPECT_TRUE(catalog->CheckIfSystemCataloged(Plain::StaticType()));
    EXPECT_FALSE(catalog->CheckIfSystemEnabled(Plain::StaticType()));
    Systems::EnableSystemsWithTag("B");
    EXPECT_TRUE(plain->Enabled());
    EXPECT_FALSE(needy->Enabled());
    EXPECT_FALSE(plain->IsInitialized()) << "a new initialization began";
    // The delay is still one second and Plain has just begun again, so this task has a real wait
    // ahead of it.
    auto one = Systems::SystemInitialization<Plain>();
    h.StepSeconds(1.1);
    EXPECT_TRUE(one.IsCompleted());
    // Filtered was never added. The wait ends after a step with a message in the log instead of
    // hanging for a system that may never come.
    auto missing = Systems::SystemInitialization<Filtered>();
    h.Step();
    EXPECT_TRUE(missing.IsCompleted());
    EXPECT_TRUE(h.log().Contains("System Tests.Sys.Filtered is not cataloged."));
}

TEST_F(Fixture, DuplicateSystemsAndDestroyedWaits) {
    auto* first = AddSystem<Plain>("first");
    // The component is still created and returned; only its entry in the catalog is refused.
    auto* second = AddSystem<Plain>("second");
    EXPECT_TRUE(
        h.log().Contains("[SystemsContainer]: Couldn't add system to catalog Tests.Sys.Plain -> "
                         "second! Another instance of this system is "
                         "already added."));
    platform::Object::Destroy(second);
    h.Step();
    EXPECT_EQ(SystemsContainer::Instance()->Find(Plain::StaticType()), first)
        << "the uncataloged copy takes nothing";

    Plain::waitSeconds = 5;
    // Frees the catalog entry so that the slow system below can take it. The step is needed
    // because Destroy does not act at once.
    platform::Object::Destroy(first);
    h.Step();
    auto* slow = AddSystem<Plain>("slow");
    auto wait = Systems::AllSystemsInitialization();
    platform::Object::Destroy(slow);
    // A single frame is far short of the five seconds, so the task can complete only because the
    // system was destroyed.
    h.Step();
    EXPECT_TRUE(wait.IsCompletedSuccessfully()) << "a destroyed system counts as settled";
    EXPECT_TRUE(h.log().ContainsSubstring("was destroyed before its initialization finished"));
}

TEST_F(Fixture, AutomaticSystemsAfterTheFirstScene) {
    // Once the first scene has loaded, every marked class goes on the catalog's object, except
    // one the scene already holds, which is said so and not made twice.
    h.engine().LoadScene(
        "First", [](platform::Scene& s) { s.CreateObject("placed").AddComponent<AutoPlaced>(); });
    auto* catalog = SystemsContainer::Instance();
    ASSERT_NE(catalog, nullptr);
    EXPECT_TRUE(h.log().Contains("System Tests.Sys.AutoPlaced is already registered."));
    // Shows that the placed system was not also added to the catalog's object.
    EXPECT_EQ(catalog->Owner().GetComponent<AutoPlaced>(), nullptr);
    ASSERT_NE(catalog->Find(AutoPlaced::StaticType()), nullptr);
    EXPECT_EQ(catalog->Find(AutoPlaced::StaticType())->Owner().Name(), "placed");
    auto* made = catalog->Find(AutoMade::StaticType());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(&made->Owner(), &catalog->Owner());
    EXPECT_TRUE(made->IsInitialized());
    EXPECT_FALSE(catalog->CheckIfSystemCataloged(Plain::StaticType())) << "unmarked: left alone";
    // Later scenes do not run the routine again.
    h.log().Clear();
    // The log has just been emptied, so a match below could come only from this second load.
    h.engine().LoadScene("Second", nullptr);
    EXPECT_FALSE(h.log().ContainsSubstring("is already registered"));
}

namespace {
// This file's classes, registered before main runs (main registers the libraries').
[[maybe_unused]] const bool kLocalTypesRegistered =
    (platform::RegisterType<AutoPlaced>(), platform::RegisterType<AutoMade>(), true);
}  // namespace
