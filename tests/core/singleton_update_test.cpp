/*
 * Checks the scene-object singleton and the provider that fans frame callbacks out to its
 * subscribers. Registry notes how often it woke and what Instance answered meanwhile, while Ticker
 * logs its callbacks into a list that several tickers can share, which makes the order across
 * objects comparable. The tests subscribe, step the harness and then compare the records. Each run
 * gets its own Harness, because destroyed and quitting states must not leak from one run into the
 * next.
 */
#include <gtest/gtest.h>

#include "core/singleton.h"
#include "core/update_provider.h"
#include "core/vantor_log.h"
#include "platform/testing/harness.h"

using namespace platform;
using Nimbrel::Common::UpdatableBehaviour;
using Nimbrel::Common::UpdateProvider;
using platform::testing::Harness;

namespace Tests::Core {
class Registry : public Zonder::Utilities::Singleton<Registry> {
    PLATFORM_TYPE(Registry, Zonder::Utilities::Singleton<Registry>, "Tests.Core.Registry")
public:
    int wakes = 0;
    Registry* seenWhileWaking = nullptr;
    void OnWake() override {
        ++wakes;
        // Asking for the instance from inside its own wake-up must give this object, so it has to
        // be known before OnWake runs; otherwise the nested call could not answer with it.
        seenWhileWaking = Instance();
    }
};

class Ticker : public UpdatableBehaviour {
    PLATFORM_TYPE(Ticker, UpdatableBehaviour, "Tests.Core.Ticker")
public:
    // Not owned and optional: with no list set, the ticker still records its deltas. A list that
    // is set must outlive the callbacks.
    std::vector<std::string>* events = nullptr;
    std::string tag = "t";
    std::vector<float> deltas;
    std::function<void()> onUpdate;
    void Subscribe() {
        SubscribeUpdate();
        SubscribeFixedUpdate();
        SubscribeLateUpdate();
    }
    void SubscribeUpdateOnly() { SubscribeUpdate(); }
    void Unsubscribe() { UnsubscribeUpdate(); }
    void OnProviderUpdate(float dt) override {
        deltas.push_back(dt);
        if (events) events->push_back(tag + ".update");
        // Runs after the delta is stored, so a hook that changes subscriptions acts in the middle
        // of a dispatch that has already counted this call.
        if (onUpdate) onUpdate();
    }
    void OnProviderFixedUpdate() override {
        if (events) events->push_back(tag + ".fixed");
    }
    void OnProviderLateUpdate() override {
        if (events) events->push_back(tag + ".late");
    }
};
}  // namespace Tests::Core

using Tests::Core::Registry;
using Tests::Core::Ticker;

TEST(SingletonTest, CreatesOnePersistentObjectNamedAfterTheClass) {
    Harness h;
    Registry* a = Registry::Instance();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->ObjectName(), "Registry");
    EXPECT_EQ(a->Owner().GetScene(), &h.engine().SurvivorScene());
    EXPECT_EQ(a->wakes, 1);
    EXPECT_EQ(a->seenWhileWaking, a);
    EXPECT_EQ(Registry::Instance(), a);
}

TEST(SingletonTest, AdoptsAScenePlacedInstanceWithoutMovingIt) {
    Harness h;
    auto& o = h.Make("Placed");
    auto* placed = o.AddComponent<Registry>();
    EXPECT_EQ(Registry::Instance(), placed);
    // An adopted instance stays in the scene it was placed in, unlike one made on demand, which
    // goes to the survivor scene.
    EXPECT_NE(o.GetScene(), &h.engine().SurvivorScene());
}

TEST(SingletonTest, DestroyedOrQuittingAnswersNullWithTheWarning) {
    {
        Harness h;
        auto& o = h.Make("Placed");
        o.AddComponent<Registry>();
        // With a second Registry added as well, the null answer below shows that Instance neither
        // falls back to another component nor makes a new one after the first is destroyed.
        h.Make("Other").AddComponent<Registry>();
        Object::Destroy(o.GetComponent<Registry>());
        h.Step();
        // Cleared after the destruction, so the warning has to come from the Instance call that
        // follows.
        h.log().Clear();
        EXPECT_EQ(Registry::Instance(), nullptr);
        EXPECT_TRUE(h.log().Contains(
            "[Singleton] Instance 'Tests.Core.Registry' already destroyed. Returning null."));
    }
    {
        // A new run starts fresh.
        Harness h;
        EXPECT_NE(Registry::Instance(), nullptr);
        h.engine().Quit();
        EXPECT_EQ(Registry::Instance(), nullptr);
    }
}

TEST(UpdateProviderTest, FansOutInOrderWithScaledDeltaAndAtMostOnce) {
    Harness h(0.02);
    std::vector<std::string> events;
    auto* a = h.Make("A").AddComponent<Ticker>();
    auto* b = h.Make("B").AddComponent<Ticker>();
    a->events = b->events = &events;
    a->tag = "a";
    b->tag = "b";
    a->Subscribe();
    a->Subscribe();  // the same bound hooks: no second entry
    b->Subscribe();
    auto& p = UpdateProvider::Instance();
    EXPECT_EQ(p.ObjectName(), "UpdateProvider");
    EXPECT_EQ(p.UpdateCount(), 2u);
    h.Step(2);  // the provider starts on the first frame; the second has one fixed step
    events.clear();
    h.Step();
    // Each phase finishes for all subscribers before the next begins, and within a phase they run
    // in the order they subscribed.
    EXPECT_EQ(events, (std::vector<std::string>{"a.fixed", "b.fixed", "a.update", "b.update",
                                                "a.late", "b.late"}));
    EXPECT_FLOAT_EQ(a->deltas.back(), 0.02f);
    Time::SetTimeScale(0);
    h.Step();
    // The last recorded delta was 0.02, so finding 0 proves that updates still arrive while time
    // is stopped.
    EXPECT_EQ(a->deltas.back(), 0.0f);
    Time::SetTimeScale(1);
}

TEST(UpdateProviderTest, DispatchWalksASnapshot) {
    Harness h;
    auto* a = h.Make("A").AddComponent<Ticker>();
    auto* b = h.Make("B").AddComponent<Ticker>();
    auto* c = h.Make("C").AddComponent<Ticker>();
    a->SubscribeUpdateOnly();
    b->SubscribeUpdateOnly();
    h.Step();
    // a removes b (still called this frame) and adds c (first called next frame).
    a->onUpdate = [&] {
        b->Unsubscribe();
        c->SubscribeUpdateOnly();
        a->onUpdate = nullptr;
    };
    // The first step gave a and b one delta each. In this one b gets its second despite being
    // removed, and c gets none; in the next b stays at 2 and c gets its first.
    h.Step();
    EXPECT_EQ(b->deltas.size(), 2u);
    EXPECT_EQ(c->deltas.size(), 0u);
    h.Step();
    EXPECT_EQ(b->deltas.size(), 2u);
    EXPECT_EQ(c->deltas.size(), 1u);
}

TEST(UpdateProviderTest, DestroyedSubscriberLeavesAndQuitCreatesNoProvider) {
    Harness h;
    auto* a = h.Make("A").AddComponent<Ticker>();
    a->Subscribe();
    EXPECT_EQ(UpdateProvider::Instance().UpdateCount(), 1u);
    // Nothing unsubscribes by hand here: destroying the owner alone has to bring the count from 1
    // to 0.
    Object::Destroy(&a->Owner());
    h.Step();
    EXPECT_EQ(UpdateProvider::Instance().UpdateCount(), 0u);

    auto* b = h.Make("B").AddComponent<Ticker>();
    b->Subscribe();
    // b is still subscribed at this point, so shutting down must not bring a provider back through
    // Instance.
    h.engine().Quit();
    EXPECT_FALSE(UpdateProvider::IsAlive());
    EXPECT_TRUE(h.engine().FindObjectsOfType<UpdateProvider>().empty());
}

TEST(UpdateProviderTest, AScenePlacedProviderIsAdoptedWithAnError) {
    Harness h;
    auto* placed = h.Make("Manual").AddComponent<UpdateProvider>();
    Vantor::Utils::VantorLogPassScope open;
    // Cleared after the component was added, so the error must be logged when Instance adopts it.
    h.log().Clear();
    EXPECT_EQ(&UpdateProvider::Instance(), placed);
    EXPECT_TRUE(h.log().Contains("Dont create UpdateProvider manually"));
    EXPECT_TRUE(UpdateProvider::IsAlive());
}

TEST(UpdateProviderTest, ADestroyedProviderIsReplacedByAnEmptyOne) {
    Harness h;
    auto* a = h.Make("A").AddComponent<Ticker>();
    a->Subscribe();
    auto& first = UpdateProvider::Instance();
    Object::Destroy(&first.Owner());
    h.Step();
    EXPECT_FALSE(UpdateProvider::IsAlive());
    auto& second = UpdateProvider::Instance();
    // Subscriptions are not carried over: a was subscribed to the first provider and would have to
    // subscribe again. Unlike Registry, which answers null once destroyed, the provider is made
    // anew on request.
    EXPECT_EQ(second.UpdateCount(), 0u);
    EXPECT_TRUE(UpdateProvider::IsAlive());
}
