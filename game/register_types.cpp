/*
 * Makes the game's types known to the platform by one explicit call. The libraries below register
 * theirs first, then come the game's own components, systems, managers and settings, and last a
 * boot hook that applies the physics settings before the first scene. The hook reads an asset, so
 * it relies on the registrations made ahead of it.
 */
#include "game/register_types.h"

#include <exception>

#include "app/register_types.h"
#include "core/register_types.h"
#include "ecs/register_types.h"
#include "game/agent_link_move.h"
#include "game/app_core.h"
#include "game/app_loader.h"
#include "game/app_parameters.h"
#include "game/cs_platform.h"
#include "game/cs_pressing.h"
#include "game/cs_round.h"
#include "game/physics_settings.h"
#include "game/soft_body.h"
#include "graphics/register_types.h"
#include "gui/register_types.h"
#include "platform/content/fields.h"
#include "platform/log/log.h"
#include "platform/loop/engine.h"

namespace Vantor::Quillet::Scripts {

void RegisterGameTypes() {
    // The static initializer runs the lambda once however often the function is called, so neither
    // the types nor the boot hook are registered twice. If a registration throws, the static stays
    // uninitialized and the next call runs the whole list again from the top.
    static const bool registered = [] {
        Vantor::Quillet::RegisterAppTypes();
        Zonder::Core::RegisterEcsTypes();
        Vantor::GameGraphics::RegisterGraphicsTypes();
        Vantor::Gui::RegisterGuiTypes();
        Nimbrel::Common::RegisterCoreTypes();
        platform::RegisterFields<Utils::AgentLinkMove>();
        platform::RegisterType<AppCore::AppCore>();
        platform::RegisterFields<AppCore::AppLoader>();
        platform::RegisterFields<Vantor::Quillet::AppCore::AppParameters>();
        platform::RegisterFields<Utils::EnemySpawnPoint>();
        platform::RegisterFields<Utils::EditorPoint>();
        platform::RegisterFields<Components::CSphere>();
        platform::RegisterFields<Components::CEnemy>();
        platform::RegisterFields<Components::CPlayer>();
        platform::RegisterFields<Components::CPlatform>();
        platform::RegisterFields<Components::CFXEndGame>();
        platform::RegisterType<Systems::CSSpawn>();
        platform::RegisterType<Systems::CSPlatform>();
        platform::RegisterType<Systems::CSPlayerPressing>();
        platform::RegisterType<Systems::CSSphereCollision>();
        platform::RegisterType<Systems::CSCameraMovement>();
        platform::RegisterType<Systems::CSEnemyMovement>();
        platform::RegisterType<Systems::CSPlayerCollisions>();
        platform::RegisterType<Systems::CSFXEndGame>();
        platform::RegisterFields<DataContainers::LevelData>();
        platform::RegisterType<Managers::MGame>();
        platform::RegisterType<Managers::MWorld>();
        // The two record types have field tables of their own, so they are registered besides the
        // asset whose lists hold them.
        platform::RegisterFields<PhysicsProjectSettings::LayerName>();
        platform::RegisterFields<PhysicsProjectSettings::LayerPair>();
        platform::RegisterFields<PhysicsProjectSettings>();
        platform::RegisterFields<Components::SoftBody>();
        // Loading waits for the boot stage; here only the callback is stored.
        platform::Engine::RegisterBootHook(platform::BootStage::BeforeFirstSceneLoad, [] {
            try {
                PhysicsProjectSettings::ApplyShipped();
            } catch (const std::exception& e) {
                // Settings that are absent or malformed are logged and do not leave the hook as an
                // exception, so the error does not stop the boot from here.
                platform::Log::Error(e.what());
            }
        });
        return true;
    }();
    (void)registered;
}

}  // namespace Vantor::Quillet::Scripts
