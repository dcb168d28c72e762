/*
 * Checks when entities are announced, queried and heard of, by driving a harness frame by frame.
 * Small component classes count their own hooks, and a recorder turns the container's three events
 * into strings such as "upd e{CA}@3", so one comparison covers the order, the enabled set and the
 * frame number. Adding a component or changing its state is followed by a step wherever the entity
 * or its recomputed set is needed. Between steps the tests check what happens at once and what has
 * to wait.
 */
#include "ecs/entity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/harness.h"

using namespace Zonder::Core;
using platform::testing::Harness;

namespace {
class CA : public EntityComponent<CA> {
    PLATFORM_TYPE(CA, EntityComponent<CA>, "Tests.Ecs.CA")
public:
    int enables = 0, disables = 0, creations = 0;

protected:
    void OnComponentCreation() override { ++creations; }
    void OnComponentEnable() override { ++enables; }
    // Records whether the lifetime collection is already empty here, which proves that it is
    // cleared before this hook runs and not after it.
    void OnComponentDisable() override {
        ++disables;
        lifetimeEmptyAtDisable = LifetimeDisposables.Count() == 0;
    }

public:
    bool lifetimeEmptyAtDisable = false;
};
class CB : public EntityComponent<CB> {
    PLATFORM_TYPE(CB, EntityComponent<CB>, "Tests.Ecs.CB")
};
// Declares a frame callback itself: reported, and it still runs.
class CBad : public EntityComponent<CBad> {
    PLATFORM_TYPE(CBad, EntityComponent<CBad>, "Tests.Ecs.CBad")
public:
    int frames = 0;
    void OnFrame() override { ++frames; }
};

struct Recorder {
    std::vector<std::string> events;
    platform::CompositeDisposable subs;
    // The callbacks capture this, so a recorder must stay at its address while it is subscribed.
    explicit Recorder(EntitiesContainer& c) {
        auto describe = [](Entity* e) {
            std::string s = e->Owner().Name() + "{";
            // The fixed list sets the order of the names in the braces, whatever order the
            // components were enabled in. The prefix "Tests.Ecs." is 10 characters long, so
            // substr(10) leaves "CA" or "CB".
            for (auto* n : {"Tests.Ecs.CA", "Tests.Ecs.CB"})
                if (e->EnabledComponents().Contains(platform::TypeRegistry::Find(n)))
                    s += std::string(n).substr(10);
            return s + "}@" + std::to_string(platform::Time::FrameCount());
        };
        c.EntityRegistered
            .Subscribe([this, describe](Entity* e) { events.push_back("reg " + describe(e)); })
            .AddTo(subs);
        c.EntityRegistrationUpdated
            .Subscribe([this, describe](Entity* e) { events.push_back("upd " + describe(e)); })
            .AddTo(subs);
        c.EntityUnregistered
            .Subscribe([this, describe](Entity* e) { events.push_back("unreg " + describe(e)); })
            .AddTo(subs);
    }
};
using V = std::vector<std::string>;
}  // namespace

TEST(Entities, AnnouncementsFollowTheLateFrameStep) {
    Harness h;
    Recorder rec(*EntitiesContainer::Instance());
    auto& o = h.Make("e");
    auto* a = o.AddComponent<CA>();
    auto* b = o.AddComponent<CB>();
    EXPECT_EQ(o.GetComponent<Entity>(), nullptr) << "the entity comes with the first frame";
    h.Step();  // frame 1: components link and add the entity, which registers empty; late:
               // recompute
    EXPECT_EQ(rec.events, (V{"reg e{}@1", "upd e{CACB}@1"}));
    rec.events.clear();

    // Both changes fall between two steps, so a single update with the final, empty set must come
    // out.
    a->Disable();
    b->Disable();
    EXPECT_TRUE(a->lifetimeEmptyAtDisable);
    h.Step();
    EXPECT_EQ(rec.events, (V{"upd e{}@2"})) << "two changes, one recomputation";
    rec.events.clear();

    a->Enable();
    a->Enable();  // already on: no hook
    // One enable came from AddComponent and one from the first Enable above; the repeated call
    // adds none.
    EXPECT_EQ(a->enables, 2);
    // CA is on again by now, but no step has recomputed the set since frame 2, so the leave still
    // shows empty braces.
    o.SetActive(false);
    EXPECT_EQ(rec.events, (V{"unreg e{}@2"})) << "leaves at once with the set as last computed";
    // Registration comes back at once, still with the old empty set and frame 2; CA shows up only
    // in the update of frame 3.
    o.SetActive(true);
    h.Step();
    EXPECT_EQ(rec.events, (V{"unreg e{}@2", "reg e{}@2", "upd e{CA}@3"}));
}

TEST(Entities, ComponentAccessAndQueries) {
    Harness h;
    auto& o = h.Make("e");
    o.AddComponent<CA>();
    h.Step();
    Entity* e = o.GetComponent<Entity>();
    ASSERT_NE(e, nullptr);
    EXPECT_NE(e->EComponent<CA>(), nullptr);
    EXPECT_EQ(e->EComponent<CB>(), nullptr);
    e->DisableComponent<CB>();  // absent: nothing
    EXPECT_EQ(o.GetComponent<CB>(), nullptr);
    e->EnableComponent<CB>();
    ASSERT_NE(e->EComponent<CB>(), nullptr) << "a missing component is added";
    EXPECT_TRUE(CB::GetAllEntities().empty()) << "not before the late-frame step";
    h.Step();
    EXPECT_EQ(CB::GetAllEntities(), (std::vector<Entity*>{e}));
    EXPECT_EQ(o.AddComponent<CA>(), nullptr) << "one component of a class per object";
    EXPECT_EQ(o.AddComponent<Entity>(), nullptr) << "one entity per object";
}

TEST(Entities, ProhibitedMethodIsReportedAndRuns) {
    Harness h;
    auto& o = h.Make("e");
    auto* bad = o.AddComponent<CBad>();
    h.Step(2);
    EXPECT_EQ(bad->frames, 2);
    // The whole list is compared, so two frames of the callback must give exactly one report and
    // no other error.
    EXPECT_EQ(h.log().Texts(platform::LogType::Error),
              (V{"[EntityComponent]: Prohibited method declared! EntityComponent = Tests.Ecs.CBad; "
                 "methodName = OnFrame"}));
}

TEST(Entities, WhenRegisteredAnswersOnceTheComponentsEntityHasJoined) {
    Harness h;
    auto* registry = EntitiesContainer::Instance();
    auto& o = h.Make("e");
    auto* a = o.AddComponent<CA>();
    auto& other = h.Make("other");
    other.AddComponent<CA>();
    std::vector<std::string> heard;
    platform::CompositeDisposable subs;
    auto listen = [&](EntityComponent<>& c, const std::string& name) {
        // The name is captured by value because the callbacks outlive this call, while heard is a
        // local of the test and can be held by reference.
        registry->WhenRegistered(c)
            .Subscribe(
                [&heard, name](Entity* e) {
                    heard.push_back(name + " " + e->Owner().Name() + "@" +
                                    std::to_string(platform::Time::FrameCount()));
                },
                [&heard, name] { heard.push_back(name + " done"); })
            .AddTo(subs);
    };
    listen(*a, "a");
    EXPECT_TRUE(heard.empty()) << "no entity yet";
    h.Step();
    EXPECT_EQ(heard, (V{"a e@1", "a done"})) << "heard for its own entity, once";
    heard.clear();

    listen(*a, "again");
    EXPECT_EQ(heard, (V{"again e@1", "again done"})) << "at once when joined already";
    heard.clear();

    // A disabled entity never joins: nothing is heard, however long.
    auto& stuck = h.Make("stuck");
    // The entity is added by hand so that it can be switched off before any frame has run.
    stuck.AddComponent<Entity>()->SetEnabled(false);
    auto* s = stuck.AddComponent<CB>();
    listen(*s, "stuck");
    h.Step(5);
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(registry->IsRegistered(*s));
}
