/*
 * Passes spawn and despawn requests on to the pool object in _pool. The Transform overloads hand
 * their owner to the SceneObject overloads, which do the work and return null when no pool is set.
 * Pool::Resolve finds the registered manager for callers that hold no reference to it.
 */
#include "app/m_pool.h"

#include "platform/content/fields.h"
#include "platform/log/log.h"

using Nimbrel::Common::Modules::Pool::MPool;

PLATFORM_FIELDS(MPool, f) { f.Field("_pool", &MPool::_pool); }

namespace Nimbrel::Common::Modules::Pool {

platform::Task<> MPool::ManagerInitialization() {
    if (!_pool) {
        LogError("Pool instance (_pool) is not stated");
        LogError("Initialization failed!");
        AbortRegistration();
    }
    // The body awaits nothing, so this statement is what makes the function a coroutine.
    co_return;
}

platform::Transform* MPool::Spawn(const platform::Transform& target) {
    return Spawn(target.Owner());
}
platform::Transform* MPool::Spawn(const platform::SceneObject& target) {
    return _pool ? _pool->Spawn(target) : nullptr;
}
platform::Transform* MPool::Spawn(const platform::Transform& target, glm::vec3 position,
                                  glm::quat rotation) {
    return Spawn(target.Owner(), position, rotation);
}
platform::Transform* MPool::Spawn(const platform::SceneObject& target, glm::vec3 position,
                                  glm::quat rotation) {
    return _pool ? _pool->Spawn(target, position, rotation) : nullptr;
}
platform::Transform* MPool::Spawn(const platform::Transform& target, glm::vec3 position,
                                  glm::quat rotation, platform::Transform* parent) {
    return Spawn(target.Owner(), position, rotation, parent);
}
platform::Transform* MPool::Spawn(const platform::SceneObject& target, glm::vec3 position,
                                  glm::quat rotation, platform::Transform* parent) {
    return _pool ? _pool->Spawn(target, position, rotation, parent) : nullptr;
}
platform::Transform* MPool::Spawn(const platform::Transform& target, platform::Transform* parent,
                                  glm::vec3 localPosition, glm::quat localRotation) {
    return Spawn(target.Owner(), parent, localPosition, localRotation);
}
// Here the parent comes before the pose and the pose is local; in the overload above, the parent
// comes last and the pool receives the pose itself.
platform::Transform* MPool::Spawn(const platform::SceneObject& target, platform::Transform* parent,
                                  glm::vec3 localPosition, glm::quat localRotation) {
    platform::Transform* t = Spawn(target);
    if (!t) return nullptr;
    // The parent is set first because the local position and rotation are relative to it.
    t->SetParent(parent);
    t->SetLocalPosition(localPosition);
    t->SetLocalRotation(localRotation);
    return t;
}

void MPool::Despawn(platform::Transform& target) {
    if (!_pool) return;
    // Moves the object under the pool's own transform before handing it back, so it no longer
    // hangs under the parent it was used with.
    target.SetParent(&_pool->Owner().GetTransform());
    _pool->Despawn(target);
}

// Returns null after logging when no manager is registered, so callers have to test the result.
MPool* Pool::Resolve() {
    MPool* m = ManagersCore::Managers::Resolve<MPool>();
    if (!m) platform::Log::Error("[Pool]: Action failed. MPool is not initialized.");
    return m;
}

}  // namespace Nimbrel::Common::Modules::Pool
