#include "ecs/register_types.h"

#include "core/register_types.h"
#include "ecs/entity_system.h"
#include "ecs/systems_container.h"
#include "platform/loop/engine.h"
#include "platform/types/type_info.h"

namespace Zonder::Core {

void RegisterEcsTypes() {
    static const bool registered = [] {
        Nimbrel::Common::RegisterCoreTypes();
        platform::RegisterType<BaseSystem>();
        platform::RegisterType<Entity>();
        platform::RegisterType<EntitiesContainer>();
        platform::RegisterType<EntityComponent<>>();
        platform::RegisterType<OnEntitySystem>();
        platform::RegisterType<SystemsContainer>();
        // Once per process, after the first scene has loaded.
        platform::Engine::RegisterBootHook(platform::BootStage::AfterFirstSceneLoad,
                                           [] { BaseSystem::CreateAutomaticSystems(); });
        return true;
    }();
    (void)registered;
}

}  // namespace Zonder::Core
