/*
 * Checks how template pools hand out, take back and reuse scene objects, first on a single Pool
 * and then through PoolManager, which finds the pool by template. The two differ on an object they
 * didn't spawn: Pool refuses it and leaves it active, while PoolManager destroys it. The last test
 * covers the spawn and unspawn notifications on their own.
 */
#include "gui/gui_pool.h"

#include <gtest/gtest.h>

#include "core/vantor_log.h"
#include "platform/testing/harness.h"

using namespace platform;
using namespace Vantor::Gui::GuiPool;

namespace {

// Counts its notifications, so a test can see both that one arrived and that it wasn't repeated.
struct Counter : Behaviour, IPoolable {
    PLATFORM_TYPE(Counter, Behaviour, "Tests.Gui.Counter")
public:
    Counter() = default;
    int spawns = 0, unspawns = 0;
    void OnSpawn() override { ++spawns; }
    void OnUnspawn() override { ++unspawns; }
};

TEST(GuiPool, SpawnReusesTheLastReturnedInstance) {
    platform::testing::Harness h;
    Vantor::Utils::VantorLogPassScope pass;
    auto tmpl = SceneObject::CreateTemplate("Item");
    SceneObject& parent = SceneObject::Create("Parent");
    Pool pool(*tmpl, &parent.GetTransform());
    SceneObject& a = pool.Spawn();
    EXPECT_EQ(pool.SpawnedCount(), 1);
    EXPECT_EQ(pool.FreeCount(), 0) << "an empty pool makes exactly one";
    SceneObject& b = pool.Spawn();
    EXPECT_TRUE(a.ActiveSelf());
    pool.Unspawn(a);
    EXPECT_FALSE(a.ActiveSelf());
    EXPECT_EQ(a.Parent(), &parent);
    // With b still out, a is the only free instance, so it must come back instead of a new one.
    EXPECT_EQ(&pool.Spawn(), &a);
    ASSERT_NE(b.GetComponent<PoolComponent>(), nullptr);
    EXPECT_EQ(b.GetComponent<PoolComponent>()->GetPool(), &pool);

    SceneObject& stranger = SceneObject::Create("Stranger");
    pool.Unspawn(stranger);
    EXPECT_TRUE(h.log().ContainsSubstring("Trying to unspawn object from another pool"));
    EXPECT_TRUE(stranger.ActiveSelf());
}

TEST(GuiPool, ManagerPoolsByTemplateAndDestroysStrangers) {
    platform::testing::Harness h;
    auto tmpl = SceneObject::CreateTemplate("Item");
    SceneObject& one = PoolManager::Spawn(*tmpl);
    EXPECT_EQ(PoolManager::GetPool(*tmpl)->SpawnedCount(), 1);
    PoolManager::Unspawn(one);
    EXPECT_FALSE(one.ActiveSelf());
    EXPECT_EQ(one.Parent()->Name(), "PoolManager");
    one.GetComponent<PoolComponent>()->Unspawn();  // a second return is refused, not doubled
    EXPECT_EQ(PoolManager::GetPool(*tmpl)->FreeCount(), 1);

    SceneObject& stranger = SceneObject::Create("Stranger");
    // Observes the object without keeping it alive, so its destruction can be checked after the
    // step.
    Ref<SceneObject> ref(&stranger);
    PoolManager::Unspawn(stranger);
    h.Step();
    EXPECT_FALSE(ref.IsAlive());
}

TEST(GuiPool, NotificationsReachInactiveDescendants) {
    platform::testing::Harness h;
    SceneObject& root = SceneObject::Create("Root");
    auto* top = root.AddComponent<Counter>();
    SceneObject& child = root.CreateChild("Child");
    auto* inner = child.AddComponent<Counter>();
    child.SetActive(false);
    PoolableUtils::NotifySpawn(root);
    PoolableUtils::NotifyUnspawn(root);
    // One call for the root and one for the inactive child, which an active-only search would
    // skip.
    EXPECT_EQ(top->spawns + inner->spawns, 2);
    EXPECT_EQ(top->unspawns + inner->unspawns, 2);
}

}  // namespace
