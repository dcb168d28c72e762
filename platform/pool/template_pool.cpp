/*
 * Hands out instances of template objects and takes them back for reuse instead of destroying
 * them. Take finds an idle instance or makes an inactive one, Spawn marks it, places it and
 * activates it, and Despawn returns it to the pool's own object, inactive. Pools are found by name
 * through one shared table, which a pool joins on waking and leaves on destruction.
 */
#include "platform/pool/template_pool.h"

#include <algorithm>
#include <map>

#include "platform/content/fields.h"
#include "platform/log/log.h"

PLATFORM_FIELDS(platform::TemplatePool, f) {
    f.Field("poolName", &platform::TemplatePool::poolName);
    f.Field("templates", &platform::TemplatePool::templates);
}

namespace platform {

namespace {
// Built on first use, so it does not depend on the order in which static objects are initialised.
std::map<std::string, Ref<TemplatePool>>& Table() {
    static std::map<std::string, Ref<TemplatePool>> t;
    return t;
}
}  // namespace

TemplatePool::~TemplatePool() { Unregister(); }

TemplatePool* TemplatePool::Find(const std::string& name) {
    auto& t = Table();
    auto it = t.find(name);
    return it == t.end() ? nullptr : it->second.Get();
}

void TemplatePool::Register() {
    if (poolName.empty()) {
        Log::Warning("A template pool without a name cannot be looked up", OwnerPtr());
        return;
    }
    auto& t = Table();
    if (auto* other = Find(poolName); other && other != this)
        Log::Warning("Template pool '" + poolName + "' is defined twice; the newer one is used",
                     OwnerPtr());
    t[poolName] = Ref<TemplatePool>(this);
    registered_name_ = poolName;
}

// Goes by the name used at registration, since poolName is public and may have changed. If pools A
// and B both registered as "fx", B last, then A leaving keeps B's entry. Clearing the name turns
// the second call, from the destructor after OnDestroyed, into a no-op.
void TemplatePool::Unregister() {
    if (registered_name_.empty()) return;
    auto& t = Table();
    auto it = t.find(registered_name_);
    if (it != t.end() && (it->second.Get() == this || !it->second.IsAlive())) t.erase(it);
    registered_name_.clear();
}

void TemplatePool::OnWake() { Register(); }
void TemplatePool::OnDestroyed() { Unregister(); }

void TemplatePool::AddTemplate(const SceneObject& tmpl) {
    if (!FindTemplate(tmpl.Name()) || FindTemplate(tmpl.Name()) != &tmpl)
        templates.emplace_back(&tmpl);
}

// The first live match wins, so a later template of the same name can be spawned only by passing
// the object itself.
const SceneObject* TemplatePool::FindTemplate(const std::string& name) const {
    for (auto& t : templates)
        if (auto* o = t.Get(); o && o->Name() == name) return o;
    return nullptr;
}

// The pointer returned points into instances_ and holds only until that vector next changes. It is
// null when the pool or the new instance died while being made.
TemplatePool::Instance* TemplatePool::Take(const SceneObject& tmpl) {
    // Instances destroyed by others (with a scene, or a parent they were spawned under) are gone.
    instances_.erase(std::remove_if(instances_.begin(), instances_.end(),
                                    [](const Instance& i) { return !i.object.IsAlive(); }),
                     instances_.end());
    for (auto& i : instances_)
        if (!i.spawned && i.templateId == tmpl.InstanceId()) return &i;
    // Making and deactivating an object can run component code that destroys this pool, so both
    // references are checked before instances_ is touched.
    Ref<TemplatePool> self(this);
    SceneObject& made = SceneObject::Instantiate(tmpl, &GetTransform(), false);
    made.SetName(tmpl.Name());
    Ref<SceneObject> ref(&made);
    made.SetActive(false);
    if (!self.IsAlive() || !ref.IsAlive()) return nullptr;
    instances_.push_back({ref, tmpl.InstanceId(), false});
    return &instances_.back();
}

Transform* TemplatePool::Spawn(const std::string& templateName) {
    const SceneObject* tmpl = FindTemplate(templateName);
    return tmpl ? Spawn(*tmpl) : nullptr;
}

Transform* TemplatePool::Spawn(const std::string& templateName, glm::vec3 position,
                               glm::quat rotation, Transform* parent) {
    const SceneObject* tmpl = FindTemplate(templateName);
    return tmpl ? Spawn(*tmpl, position, rotation, parent) : nullptr;
}

Transform* TemplatePool::Spawn(const SceneObject& tmpl) {
    Instance* i = Take(tmpl);
    if (!i) return nullptr;
    // Marked before activation, because code run by SetActive may spawn from this pool again and
    // would otherwise be given the same instance. Such a call may also move the vector's storage,
    // hence the copied reference in place of i.
    i->spawned = true;
    Ref<SceneObject> obj = i->object;
    obj->SetActive(true);
    return obj.IsAlive() ? &obj->GetTransform() : nullptr;
}

Transform* TemplatePool::Spawn(const SceneObject& tmpl, glm::vec3 position, glm::quat rotation,
                               Transform* parent) {
    Instance* i = Take(tmpl);
    if (!i) return nullptr;
    i->spawned = true;
    Ref<SceneObject> obj = i->object;
    // Parent and pose are set before activation, so components that go live then, such as a rigid
    // body, start from the requested place.
    if (parent) obj->SetParent(&parent->Owner(), true);
    obj->GetTransform().SetPosition(position);
    obj->GetTransform().SetRotation(rotation);
    obj->SetActive(true);
    return obj.IsAlive() ? &obj->GetTransform() : nullptr;
}

void TemplatePool::Despawn(Transform& instance) {
    SceneObject& o = instance.Owner();
    auto it = std::find_if(instances_.begin(), instances_.end(), [&](const Instance& i) {
        return i.object.InstanceId() == o.InstanceId();
    });
    if (it == instances_.end()) {
        Log::Warning(
            "Despawn of '" + o.Name() + "' ignored: pool '" + poolName + "' did not spawn it", &o);
        return;
    }
    if (!it->spawned) {
        Log::Warning(
            "Despawn of '" + o.Name() + "' ignored: it is already back in pool '" + poolName + "'",
            &o);
        return;
    }
    // Cleared first, so a nested Despawn during the calls below stops at the check above; the
    // iterator is not used after them, as they may change instances_.
    it->spawned = false;
    o.SetParent(OwnerPtr(), false);
    o.SetActive(false);
}

bool TemplatePool::IsSpawned(const SceneObject& instance) const {
    // A destroyed instance stays listed until the next Take, so its flag alone is not enough.
    for (auto& i : instances_)
        if (i.object.InstanceId() == instance.InstanceId()) return i.spawned && i.object.IsAlive();
    return false;
}

int TemplatePool::InstanceCount(const SceneObject& tmpl) const {
    int n = 0;
    for (auto& i : instances_) n += i.templateId == tmpl.InstanceId() && i.object.IsAlive();
    return n;
}

}  // namespace platform
