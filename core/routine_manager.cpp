/*
 * Creates the persistent routine runner and keeps a per-run reference to it, which Instance hands
 * back as the interface.
 */
#include "core/routine_manager.h"

#include "platform/loop/engine.h"
#include "platform/loop/per_run.h"
#include "platform/object/scene_object.h"

namespace Vantor::Utils {

namespace {
struct RoutineManagerState {
    platform::Ref<RoutineManager> instance;
};
}  // namespace

IRoutineManager* RoutineManager::Instance() {
    return platform::PerRun<RoutineManagerState>().instance.Get();
}

// Expects one call per run: another would add a second object and point Instance at it.
void RoutineManager::Create() {
    auto& obj = platform::SceneObject::Create("RoutineManager");
    obj.MarkSurviveSceneLoads();
    auto* m = obj.AddComponent<RoutineManager>();
    platform::PerRun<RoutineManagerState>().instance = platform::Ref<RoutineManager>(m);
}

}  // namespace Vantor::Utils
