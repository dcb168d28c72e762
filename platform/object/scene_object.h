#pragma once
// Scene objects: name, active flags, layer, tag, a transform, ordered components and children.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/object/component.h"
#include "platform/object/transform.h"

namespace platform {

class Scene;

// The 32 layer names; project data, with the engine's defaults until set.
class Layers {
public:
    static constexpr int kCount = 32;
    static const std::string& LayerToName(int layer);
    // -1 when no layer has that name.
    static int NameToLayer(const std::string& name);
    static void SetName(int layer, std::string name);
    static void ResetToDefaults();
    // Bit mask of the named layers; unknown names are skipped.
    static std::uint32_t GetMask(std::initializer_list<std::string> names);
};

class SceneObject : public Object {
    PLATFORM_TYPE(SceneObject, Object, "Platform.SceneObject")
public:
    // Creates an active object at the root of the engine's active scene; it wakes at once.
    static SceneObject& Create(const std::string& name = "New Object");
    // An object outside every scene (a template). It never wakes; `Instantiate` copies it.
    static std::unique_ptr<SceneObject> CreateTemplate(const std::string& name = "New Object");
    // Copies `original` and its subtree under `parent` (scene root when null) with the given
    // world pose; the copy wakes and enables inside the call when it is active.
    static SceneObject& Instantiate(const SceneObject& original, Transform* parent,
                                    glm::vec3 position, glm::quat rotation);
    // The same, keeping the template's local pose under the parent.
    static SceneObject& Instantiate(const SceneObject& original, Transform* parent = nullptr,
                                    bool worldPositionStays = false);
    // A copy of `original` and its subtree that is a template itself (references inside the tree
    // point into the copy), for documents that nest templates.
    static std::unique_ptr<SceneObject> CopyAsTemplate(const SceneObject& original);
    // Puts a template tree under this template object, last among its children. Only templates
    // take templates (std::logic_error otherwise).
    SceneObject& AddTemplateChild(std::unique_ptr<SceneObject> child);

    ~SceneObject() override;

    bool ActiveSelf() const { return active_self_; }
    bool ActiveInHierarchy() const { return active_in_hierarchy_; }
    void SetActive(bool value);

    int Layer() const { return layer_; }
    void SetLayer(int layer);
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(const std::string& t) const { return tag_ == t; }

    Transform& GetTransform() const { return *transform_; }
    Scene* GetScene() const { return scene_; }
    bool IsTemplate() const { return scene_ == nullptr; }

    // Replaces the transform by one of the given class, keeping the local pose.
    Transform& UseTransform(const TypeInfo& type);
    // Replaces the transform by one of class T (e.g. a rect transform), keeping the local pose.
    template <class T>
    T& UseTransform() {
        if (auto* t = dynamic_cast<T*>(transform_)) return *t;
        auto fresh = std::make_unique<T>();
        T& ref = *fresh;
        ReplaceTransform(std::move(fresh));
        return ref;
    }

    // --- components
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        return static_cast<T*>(
            AddComponentInstance(std::unique_ptr<Component>(new T(std::forward<Args>(args)...))));
    }
    // By class, through its factory. Answers null (with a warning) for a one-per-object class
    // already present.
    Component* AddComponent(const TypeInfo& type);
    Component* AddComponentInstance(std::unique_ptr<Component> c);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (!c->destroying_)
                if (auto* t = As<T>(*c)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        ForEachComponent<T>([&](T& t) { out.push_back(&t); });
        return out;
    }
    // Calls `f(T&)` for each component of class T in order, without building a list.
    template <class T, class F>
    void ForEachComponent(F&& f) const {
        for (auto& c : components_)
            if (!c->destroying_)
                if (auto* t = As<T>(*c)) f(*t);
    }
    Component* GetComponent(const TypeInfo& type) const;
    // Exact class only.
    Component* GetComponentExact(const TypeInfo& type) const;
    std::vector<Component*> GetComponents(const TypeInfo& type) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // Rises with every change of any object's parent (instantiation under a parent included), so
    // caches of what lies above an object (the physics world's body of each collider) know when
    // to look again.
    static std::uint64_t HierarchyVersion() { return hierarchy_version_; }

    // Nearest on this object or an ancestor.
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    // On this object and its descendants, depth first, in order.
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        Walk([&](const SceneObject& o) {
            if (!includeInactive && !o.active_in_hierarchy_ && !o.IsTemplateSubtree()) return false;
            for (auto* t : o.GetComponents<T>()) out.push_back(t);
            return true;
        });
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        Walk([&](const SceneObject& o) {
            if (found) return false;
            if (!includeInactive && !o.active_in_hierarchy_ && !o.IsTemplateSubtree()) return false;
            found = o.GetComponent<T>();
            return !found;
        });
        return found;
    }

    // --- hierarchy
    SceneObject* Parent() const { return parent_; }
    int ChildCount() const { return static_cast<int>(children_.size()); }
    SceneObject& Child(int index) const;
    const std::vector<std::unique_ptr<SceneObject>>& Children() const { return children_; }
    // Creates a child (in this object's scene, or inside this template).
    SceneObject& CreateChild(const std::string& name);
    // Moves under `parent` (scene root when null). Keeps the world pose unless told not to.
    void SetParent(SceneObject* parent, bool worldPositionStays = true);
    void Detach() { SetParent(nullptr, true); }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // Finds a descendant by a '/'-separated path of names.
    SceneObject* Find(const std::string& path) const;
    bool IsChildOf(const SceneObject& ancestor) const;

    // Keeps the (root) object alive when a single-mode scene load replaces the scenes.
    void MarkSurviveSceneLoads();

    // Visits this object and its descendants, depth first; `visit` answers whether to descend.
    void Walk(const std::function<bool(const SceneObject&)>& visit) const;

protected:
    void DestroyNow() override;

private:
    static inline std::uint64_t hierarchy_version_ = 0;
    // A final class that declares its own type has no subclasses, so its registered type decides
    // by identity, which is much cheaper than a cast that searches the class hierarchy.
    template <class T>
    static constexpr bool kMatchedByType = std::is_final_v<T>&& requires {
        T::StaticType();
    }
    &&std::is_same_v<decltype(&T::GetType), const TypeInfo& (T::*)() const>;
    template <class T>
    static T* As(Component& c) {
        if constexpr (kMatchedByType<std::remove_const_t<T>>)
            return &c.GetType() == &T::StaticType() ? static_cast<T*>(&c) : nullptr;
        else
            return dynamic_cast<T*>(&c);
    }

    friend class Engine;
    friend class Scene;
    friend class Component;
    explicit SceneObject(std::string name);
    SceneObject(const SceneObject&) = delete;

    void ReplaceTransform(std::unique_ptr<Transform> t);
    bool IsTemplateSubtree() const { return scene_ == nullptr; }
    void UpdateActiveState();
    // Tells every component of this object and its descendants that a parent above them changed.
    void NotifyParentChanged();
    void PropagateActivation(bool nowActive);
    void SetSceneRecursive(Scene* scene);
    std::unique_ptr<SceneObject> TakeFromParent();
    void AttachTo(SceneObject* parent, Scene* scene, std::unique_ptr<SceneObject> self);
    struct ComponentCopy {
        Component* copy;
        const Component* original;
    };
    static std::unique_ptr<SceneObject> CloneTree(const SceneObject& src, CloneMap& map,
                                                  std::vector<ComponentCopy>& copies);
    struct Pose {
        glm::vec3 position;
        glm::quat rotation;
    };
    static SceneObject& InstantiateWith(const SceneObject& original, Transform* parent,
                                        bool worldPositionStays, std::optional<Pose> pose);
    // Run the disabling and destruction callbacks of the subtree, children first.
    void RunDestroyCallbacks();
    void DestroyComponent(Component& c);
    friend void DestroyComponentNow(Component&);

    bool active_self_ = true;
    bool active_in_hierarchy_ = false;
    int layer_ = 0;
    std::string tag_ = "Untagged";
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    Scene* scene_ = nullptr;
    bool destroying_ = false;
};

template <class T>
T* Component::GetComponent() const {
    return owner_ ? owner_->GetComponent<T>() : nullptr;
}

}  // namespace platform
