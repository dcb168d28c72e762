/*
 * Offers the same pool in two ways: as the manager MPool, for code that holds it, and as the
 * static class Pool, for code that does not. Pool looks the manager up on each call and passes the
 * arguments on, so the overloads of MPool decide what a call means. A null from Spawn must be
 * expected in both.
 */
#pragma once
// The object-pool module: a manager around one authored template pool, and a static entry point
// that forwards to the registered manager.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "core/managers.h"
#include "platform/pool/template_pool.h"

namespace Nimbrel::Common::Modules::Pool {

class MPool : public ManagersCore::Manager<MPool> {
    PLATFORM_TYPE(MPool, ManagersCore::Manager<MPool>, "Nimbrel.Common.Modules.Pool.MPool")
public:
    MPool() = default;

    platform::Transform* Spawn(const platform::Transform& target);
    platform::Transform* Spawn(const platform::SceneObject& target);
    platform::Transform* Spawn(const platform::Transform& target, glm::vec3 position,
                               glm::quat rotation);
    platform::Transform* Spawn(const platform::SceneObject& target, glm::vec3 position,
                               glm::quat rotation);
    // The argument order picks the meaning: with the parent last, the pose goes to the pool
    // together with the parent. With the parent before the pose, as in the next pair, the pose is
    // local to that parent.
    platform::Transform* Spawn(const platform::Transform& target, glm::vec3 position,
                               glm::quat rotation, platform::Transform* parent);
    platform::Transform* Spawn(const platform::SceneObject& target, glm::vec3 position,
                               glm::quat rotation, platform::Transform* parent);
    platform::Transform* Spawn(const platform::Transform& target, platform::Transform* parent,
                               glm::vec3 localPosition, glm::quat localRotation);
    platform::Transform* Spawn(const platform::SceneObject& target, platform::Transform* parent,
                               glm::vec3 localPosition, glm::quat localRotation);
    void Despawn(platform::Transform& target);
    // This and the Component overload lead to the Transform one, so the work of returning an
    // instance is done in one place.
    void Despawn(platform::SceneObject& target) { Despawn(target.GetTransform()); }
    void Despawn(platform::Component& target) { Despawn(target.Owner().GetTransform()); }

protected:
    platform::Task<> ManagerInitialization() override;

private:
    friend struct platform::TypeAccess;
    // May be null; initialization then aborts the registration, and the methods still test it
    // before use.
    platform::Ref<platform::TemplatePool> _pool;
};

// Forwards to the registered MPool; before it registers, logs and does nothing.
class Pool {
public:
    // Takes whatever arguments one of the MPool::Spawn overloads accepts; a combination that fits
    // none fails to compile. Null means either that no manager is registered or that its Spawn
    // returned null.
    template <class T, class... A>
    static platform::Transform* Spawn(const T& target, A... args) {
        MPool* m = Resolve();
        return m ? m->Spawn(target, args...) : nullptr;
    }
    template <class T>
    static void Despawn(T& target) {
        if (MPool* m = Resolve()) m->Despawn(target);
    }

private:
    static MPool* Resolve();
};

}  // namespace Nimbrel::Common::Modules::Pool
