/*
 * A boot hook, registered during static initialisation, builds the manager's object and stores a
 * reference in per-run state, where Instance looks it up. Callers must allow for null until the
 * hook has run.
 */
#include "core/routine_manager.h"

#include "platform/loop/engine.h"
#include "platform/loop/per_run.h"
#include "platform/object/scene_object.h"

namespace Vantor::Utils {

PLATFORM_REGISTER_TYPE(RoutineManager)

namespace {
struct RoutineManagerState {
    platform::Ref<RoutineManager> instance;
};

// Only the initialiser's side effect matters; the flag itself is not read.
const bool g_boot = [] {
    platform::Engine::RegisterBootHook(platform::BootStage::AfterFirstSceneLoad,
                                       [] { RoutineManager::Create(); });
    return true;
}();
}  // namespace

IRoutineManager* RoutineManager::Instance() {
    return platform::PerRun<RoutineManagerState>().instance.get();
}

void RoutineManager::Create() {
    auto& obj = platform::SceneObject::Create("RoutineManager");
    obj.MarkSurviveSceneLoads();
    auto* m = obj.AddComponent<RoutineManager>();
    platform::PerRun<RoutineManagerState>().instance = platform::Ref<RoutineManager>(m);
}

}  // namespace Vantor::Utils
