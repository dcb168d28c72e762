#pragma once
// A small object pool of the GUI widgets: one pool per template, free instances waiting inactive
// under the pool's parent. Spawning and unspawning tell nobody; callers that want the IPoolable
// notifications call PoolableUtils.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "gui/display_mode.h"
#include "platform/object/component.h"
#include "platform/object/scene_object.h"
#include "platform/object/transform.h"

namespace Vantor::Gui::GuiPool {

class Pool {
public:
    Pool(const platform::SceneObject& templateObject, platform::Transform* parent);
    ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    platform::SceneObject& Spawn();
    // The T component of the spawned instance (null when it has none).
    template <class T>
    T* SpawnInParent(platform::Transform* parent, bool saveOffests) {
        platform::SceneObject& obj = Spawn();
        PlaceInParent(obj, parent, saveOffests);
        return obj.GetComponent<T>();
    }
    // An object this pool did not hand out is logged and left alone.
    void Unspawn(platform::SceneObject& object);
    void Allocate(int count);

    int FreeCount() const { return static_cast<int>(_freeObjects.size()); }
    int SpawnedCount() const { return static_cast<int>(_spawnedObjects.size()); }

private:
    void PlaceInParent(platform::SceneObject& obj, platform::Transform* parent, bool saveOffests);
    static void ResetLocal(platform::Transform& t);

    platform::Ref<platform::SceneObject> template_;
    platform::Ref<platform::Transform> _parent;
    std::vector<platform::Ref<platform::SceneObject>> _freeObjects;
    std::set<std::uint64_t> _spawnedObjects;
    // What the instances' PoolComponents hold: it goes null with the pool.
    std::shared_ptr<Pool*> self_;
    friend class PoolComponent;
};

class PoolComponent : public platform::Behaviour {
    PLATFORM_TYPE(PoolComponent, platform::Behaviour, "Vantor.Gui.GuiPool.PoolComponent")
public:
    PoolComponent() = default;
    // Copies of a pooled instance belong to no pool.

    // The pool that made this instance; null once that pool is gone.
    Pool* GetPool() const {
        auto p = pool_.lock();
        return p ? *p : nullptr;
    }
    void Unspawn();

private:
    friend class Pool;
    std::weak_ptr<Pool*> pool_;
};

class PoolManager : public platform::Behaviour {
    PLATFORM_TYPE(PoolManager, platform::Behaviour, "Vantor.Gui.GuiPool.PoolManager")
public:
    PoolManager() = default;

    static platform::SceneObject& Spawn(const platform::SceneObject& templateObject);
    // Back to its pool; an object no pool made is destroyed.
    static void Unspawn(platform::SceneObject& object);
    static std::shared_ptr<Pool> GetPool(const platform::SceneObject& templateObject);

private:
    static PoolManager& Instance();
    std::map<std::uint64_t, std::shared_ptr<Pool>> _pools;
};

struct PoolableUtils {
    static void NotifySpawn(platform::SceneObject& root);
    static void NotifyUnspawn(platform::SceneObject& root);
};

}  // namespace Vantor::Gui::GuiPool
