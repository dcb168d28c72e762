/*
 * Runs pooled spawning end to end: a prefab carries the manager and the template pool it refers
 * to, and the static entry point has to reach that manager through the registry. The fixture
 * writes both assets before a test body starts, so a test can still replace the prefab before it
 * calls Spawn. Without the pool reference the manager does not register, and the static calls only
 * log.
 */
#include "app/m_pool.h"

#include <gtest/gtest.h>

#include "app_fixture.h"

using namespace platform;
using namespace Nimbrel::Common::Modules::Pool;
using AppTests::AppFixture;
using M = Nimbrel::Common::ManagersCore::Managers;

namespace {
struct MPoolTest : AppFixture {
    MPoolTest() {
        Put("Samples/Box", R"({"root": {"name": "Box"}})");
        Put("Managers/Pool", R"({"root": {"name": "MPool", "components": [
            {"type": "Nimbrel.Common.Modules.Pool.MPool", "fields": {"_pool": {"ref": "pool"}}},
            {"type": "Platform.TemplatePool", "id": "pool", "fields": {
                "poolName": "AppPool", "templates": [{"asset": "Samples/Box"}]}}]}})");
    }
};
}  // namespace

TEST_F(MPoolTest, SpawnsAndDespawnsThroughTheStaticEntryPoint) {
    Spawn("Managers/Pool");
    MPool* m = M::Resolve<MPool>();
    ASSERT_NE(m, nullptr);
    auto* box = Resources::Load<SceneObject>("Samples/Box");
    SceneObject& parent = h.Make("Parent");
    parent.GetTransform().SetPosition({10, 0, 0});
    // The position is local to the parent: with the parent at x = 10, a world-space reading would
    // leave a local x of -9 instead of 1.
    Transform* t =
        Pool::Spawn(*box, &parent.GetTransform(), glm::vec3(1, 2, 3), glm::quat(1, 0, 0, 0));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Parent(), &parent.GetTransform());
    EXPECT_EQ(t->LocalPosition(), glm::vec3(1, 2, 3));
    EXPECT_TRUE(t->Owner().ActiveSelf());
    Pool::Despawn(t->Owner());
    EXPECT_EQ(t->Parent(), &m->Owner().GetTransform());
    EXPECT_FALSE(t->Owner().ActiveSelf());
    // Spawning by the template's Transform must reach the same waiting instance as spawning by its
    // SceneObject did.
    Transform* again = Pool::Spawn(box->GetTransform(), glm::vec3(5, 0, 0), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(again, t);  // the waiting instance comes back
    EXPECT_EQ(again->Position(), glm::vec3(5, 0, 0));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(MPoolTest, WithoutAPoolNothingRegistersAndTheEntryPointLogs) {
    Put("Managers/Pool", R"({"root": {"name": "MPool", "components": [
        {"type": "Nimbrel.Common.Modules.Pool.MPool"}]}})");
    Spawn("Managers/Pool");
    EXPECT_EQ(M::Resolve<MPool>(), nullptr);
    EXPECT_EQ(Errors(),
              (std::vector<std::string>{"<b>[MPool]:</b> Pool instance (_pool) is not stated",
                                        "<b>[MPool]:</b> Initialization failed!"}));
    // Drops the two registration errors, so that the next check sees only those of the static
    // calls.
    h.log().Clear();
    SceneObject& thing = h.Make("Thing");
    EXPECT_EQ(Pool::Spawn(thing), nullptr);
    Pool::Despawn(thing);
    EXPECT_EQ(Errors(),
              (std::vector<std::string>(2, "[Pool]: Action failed. MPool is not initialized.")));
    EXPECT_TRUE(thing.ActiveSelf());
}
