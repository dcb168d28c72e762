#pragma once
// Named pools of template instances. A pool is a behaviour on a scene object; it registers under
// its name when it wakes. Each instance is made from its template (so a template stored active
// wakes and is enabled once, at creation), then deactivated; every spawn, the first included,
// activates it, so the instance's enabling runs on every spawn. Despawned instances wait inactive
// under the pool's own transform. The pool calls nothing else on the instances' components.

#include <string>
#include <vector>

#include "platform/object/scene_object.h"

namespace platform {

class TemplatePool : public Behaviour {
    PLATFORM_TYPE(TemplatePool, Behaviour, "Platform.TemplatePool")
public:
    TemplatePool() = default;
    ~TemplatePool() override;

    // Authored.
    std::string poolName;
    std::vector<Ref<SceneObject>> templates;

    // The live pool of that name, or null.
    static TemplatePool* Find(const std::string& name);

    void AddTemplate(const SceneObject& tmpl);
    // The template of that name, or null.
    const SceneObject* FindTemplate(const std::string& name) const;

    // The activated instance's transform; null (no exception) when no template has the name.
    Transform* Spawn(const std::string& templateName);
    Transform* Spawn(const SceneObject& tmpl);
    // Placed at a world pose, under `parent` when one is given (else under the pool).
    Transform* Spawn(const SceneObject& tmpl, glm::vec3 position, glm::quat rotation,
                     Transform* parent = nullptr);
    // Back into the pool: under the pool's transform, inactive. A second despawn of the same
    // instance, or one of an object this pool did not make, is logged and ignored.
    Transform* Spawn(const std::string& templateName, glm::vec3 position, glm::quat rotation,
                     Transform* parent = nullptr);
    void Despawn(Transform& instance);
    void Despawn(SceneObject& instance) { Despawn(instance.GetTransform()); }

    bool IsSpawned(const SceneObject& instance) const;
    // Instances made so far (spawned or waiting), for one template.
    int InstanceCount(const SceneObject& tmpl) const;

    void OnWake() override;
    void OnDestroyed() override;

private:
    struct Instance {
        Ref<SceneObject> object;
        std::uint64_t templateId = 0;
        bool spawned = false;
    };
    Instance* Take(const SceneObject& tmpl);
    void Register();
    void Unregister();

    std::vector<Instance> instances_;
    std::string registered_name_;
};

}  // namespace platform
