/*
 * Recycles scene objects per template: an instance moves from its pool's free list to the caller
 * and back, and waits inactive under the pool's parent. PoolManager keys the pools by the
 * template's instance id and makes each on first use. Every instance carries a PoolComponent with
 * a weak link to its pool, so giving one back needs only the object. If that pool is gone, the
 * object is destroyed instead.
 */
#include "gui/gui_pool.h"

#include "core/vantor_log.h"
#include "platform/loop/per_run.h"
#include "platform/ui/rect_transform.h"

using namespace platform;

namespace Vantor::Gui::GuiPool {

Pool::Pool(const SceneObject& templateObject, Transform* parent)
    : template_(&templateObject), _parent(parent), self_(std::make_shared<Pool*>(this)) {}

// Instances reach the pool through this shared cell. Nulling it makes GetPool answer null even for
// a component that has the cell locked at this moment.
Pool::~Pool() { *self_ = nullptr; }

void Pool::ResetLocal(Transform& t) {
    t.SetLocalPosition(glm::vec3(0.0f));
    t.SetLocalEulerAngles(glm::vec3(0.0f));
    t.SetLocalScale(glm::vec3(1.0f));
}

void Pool::Allocate(int count) {
    const SceneObject* tmpl = template_.Get();
    if (!tmpl) {
        Vantor::Utils::VantorLog::LogError("GUI pool template is gone");
        return;
    }
    for (int i = 0; i < count; ++i) {
        SceneObject& obj = SceneObject::Instantiate(*tmpl, _parent.Get(), false);
        ResetLocal(obj.GetTransform());
        obj.SetActive(false);
        auto* pc = obj.AddComponent<PoolComponent>();
        // Set on each instance after it is made; the link is weak, so instances never keep their
        // pool alive.
        pc->pool_ = self_;
        _freeObjects.emplace_back(&obj);
    }
}

// Takes the most recently freed instance. With A, B and C free and C destroyed, C is dropped, B is
// returned and A stays. The result is active but still under the pool's parent; placing it is up
// to the caller.
SceneObject& Pool::Spawn() {
    // Instances destroyed by someone else while free are skipped.
    while (!_freeObjects.empty() && !_freeObjects.back().IsAlive()) _freeObjects.pop_back();
    if (_freeObjects.empty()) Allocate(1);
    // Allocate only logs when the template is gone and adds nothing, so without this second test
    // back() would run on an empty vector.
    if (_freeObjects.empty()) throw std::runtime_error("GUI pool has no template to instantiate");
    SceneObject& obj = *_freeObjects.back().Get();
    _freeObjects.pop_back();
    obj.SetActive(true);
    _spawnedObjects.insert(obj.InstanceId());
    return obj;
}

void Pool::PlaceInParent(SceneObject& obj, Transform* parent, bool saveOffests) {
    obj.SetParent(parent ? &parent->Owner() : nullptr, true);
    Transform& t = obj.GetTransform();
    t.SetLocalRotation(glm::quat(1, 0, 0, 0));
    t.SetLocalPosition(glm::vec3(0.0f));
    t.SetLocalScale(glm::vec3(1.0f));
    // Gives the widget the template's rect offsets, so a stretched one keeps its authored margins
    // in the new parent. Skipped when either side has no rect or the template is gone.
    if (saveOffests) {
        auto* r = RectOf(obj);
        const SceneObject* tmpl = template_.Get();
        auto* tr = tmpl ? RectOf(*tmpl) : nullptr;
        if (r && tr) {
            r->SetOffsetMin(tr->OffsetMin());
            r->SetOffsetMax(tr->OffsetMax());
        }
    }
}

void Pool::Unspawn(SceneObject& object) {
    // Only ids handed out by Spawn are accepted, so returning the same object twice is refused as
    // well and cannot put it on the free list twice.
    auto it = _spawnedObjects.find(object.InstanceId());
    if (it == _spawnedObjects.end()) {
        Vantor::Utils::VantorLog::LogError("Trying to unspawn object from another pool");
        return;
    }
    Transform* parent = _parent.Get();
    // Reparent before the reset: the values reset are local and have to be relative to the pool's
    // parent.
    object.SetParent(parent ? &parent->Owner() : nullptr, true);
    ResetLocal(object.GetTransform());
    object.SetActive(false);
    _spawnedObjects.erase(it);
    _freeObjects.emplace_back(&object);
}

void PoolComponent::Unspawn() {
    if (Pool* p = GetPool())
        p->Unspawn(Owner());
    else
        Destroy(&Owner());
}

namespace {
struct ManagerSlot {
    Ref<PoolManager> instance;
};
}  // namespace

PoolManager& PoolManager::Instance() {
    // The slot is a Ref, so once the manager object is destroyed it tests empty and the next call
    // builds a new manager with no pools.
    auto& slot = PerRun<ManagerSlot>().instance;
    if (!slot) {
        SceneObject& obj = SceneObject::Create("PoolManager");
        slot = Ref<PoolManager>(obj.AddComponent<PoolManager>());
    }
    return *slot.Get();
}

std::shared_ptr<Pool> PoolManager::GetPool(const SceneObject& templateObject) {
    PoolManager& m = Instance();
    // For an unknown id, operator[] inserts a null pointer, and the reference lets the next line
    // fill it in place.
    auto& pool = m._pools[templateObject.InstanceId()];
    if (!pool) pool = std::make_shared<Pool>(templateObject, &m.GetTransform());
    return pool;
}

SceneObject& PoolManager::Spawn(const SceneObject& templateObject) {
    return GetPool(templateObject)->Spawn();
}

void PoolManager::Unspawn(SceneObject& object) {
    if (auto* pc = object.GetComponent<PoolComponent>())
        if (Pool* p = pc->GetPool()) {
            p->Unspawn(object);
            return;
        }
    Destroy(&object);
}

namespace {
void Notify(SceneObject& root, bool spawn) {
    // Targets are collected first and called afterwards, so a handler may change the hierarchy
    // without disturbing the walk. The pointers are raw: a handler must not destroy a component
    // still waiting for its call.
    std::vector<IPoolable*> targets;
    root.Walk([&](const SceneObject& o) {
        for (auto& c : o.Components())
            if (auto* p = dynamic_cast<IPoolable*>(c.get())) targets.push_back(p);
        return true;
    });
    for (IPoolable* p : targets) spawn ? p->OnSpawn() : p->OnUnspawn();
}
}  // namespace

void PoolableUtils::NotifySpawn(SceneObject& root) { Notify(root, true); }
void PoolableUtils::NotifyUnspawn(SceneObject& root) { Notify(root, false); }

}  // namespace Vantor::Gui::GuiPool
