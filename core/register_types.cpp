#include "core/register_types.h"

#include "core/base_scene_object.h"
#include "core/event_manager.h"
#include "core/managers.h"
#include "core/particle_cleanup.h"
#include "core/routine_manager.h"
#include "core/update_provider.h"
#include "core/vantor_log.h"
#include "platform/content/fields.h"
#include "platform/loop/engine.h"
#include "platform/register/register_types.h"

namespace Nimbrel::Common {

void RegisterCoreTypes() {
    static const bool registered = [] {
        platform::RegisterPlatformTypes();
        platform::RegisterType<BaseSceneObject>();
        platform::RegisterFields<EventManager>();
        platform::RegisterType<ManagersCore::Manager<void>>();
        platform::RegisterType<ManagersCore::ManagersContainer>();
        platform::RegisterType<Brindle::Utilities::MBWithLog>();
        platform::RegisterType<DespawnAfterPlay>();
        platform::RegisterType<DestroyAfterPlay>();
        platform::RegisterType<Vantor::Utils::RoutineManager>();
        platform::RegisterType<UpdateProvider>();
        platform::RegisterType<UpdatableBehaviour>();
        platform::RegisterType<Vantor::Utils::VantorLog>();
        platform::Engine::RegisterBootHook(platform::BootStage::BeforeFirstSceneLoad,
                                           [] { Vantor::Utils::VantorLog::Init(); });
        platform::Engine::RegisterBootHook(platform::BootStage::AfterFirstSceneLoad,
                                           [] { Vantor::Utils::RoutineManager::Create(); });
        return true;
    }();
    (void)registered;
}

}  // namespace Nimbrel::Common
