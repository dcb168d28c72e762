// The shipped managers template, with every library's types known: the core configuration names
// the game's character templates, whose components live in the game library.
#include <gtest/gtest.h>

#include "app/m_config.h"
#include "app/m_data.h"
#include "app/m_sound.h"
#include "app/network_manager.h"
#include "app/offline_bonus.h"
#include "core/container.h"
#include "game/physics_settings.h"
#include "platform/content/resources.h"
#include "platform/physics/physics.h"
#include "platform/testing/harness.h"

using namespace platform;
using namespace Vantor::Quillet::AppManagers;
using M = Nimbrel::Common::ManagersCore::Managers;

// Loads the shipped managers template into a test engine, instantiates it and checks that its
// managers and modules can then be resolved. The physics settings are applied before the template
// is loaded, and the error log is read last so that it covers loading, instantiation and each
// lookup.
TEST(ShippedConfigs, TheManagersTemplateRegistersTheConfiguration) {
    platform::testing::Harness h;
    Vantor::Quillet::Scripts::PhysicsProjectSettings::ApplyShipped();
    auto* tmpl = Resources::Load<SceneObject>("Managers/AppManagers");
    ASSERT_NE(tmpl, nullptr);
    SceneObject::Instantiate(*tmpl);
    MConfig* c = M::Resolve<MConfig>();
    // The next checks dereference the pointer, so a missing configuration has to end the test here
    // instead of crashing it.
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->CollectionPages().empty());
    EXPECT_FALSE(c->Upgrades()->upgrades.empty());
    EXPECT_NE(M::Resolve<MData>(), nullptr);
    EXPECT_NE(M::Resolve<MSound>(), nullptr);
    EXPECT_NE(M::Resolve<MVibrations>(), nullptr);
    auto& modules = Nimbrel::Common::Modules::Modules::All();
    EXPECT_TRUE(modules.Resolve<Nimbrel::Common::Modules::OfflineBonus::COfflineBonusX>());
    EXPECT_TRUE(modules.Resolve<Nimbrel::Common::Modules::Networking::CNetworkManager>());
    EXPECT_TRUE(h.log().Texts(LogType::Error).empty());
    // Physics settings outlive the harness, so the ones applied at the top are put back for later
    // tests.
    Physics::ResetSettings();
}
