#pragma once
// Stateless helpers on scene objects and behaviours: instantiating under a parent with a reset
// local pose, visiting and removing children, subtree searches, hierarchy names, material
// clean-up, and one-shot or repeating timers run as routines of a behaviour.

#include <functional>
#include <string>
#include <vector>

#include "platform/object/component.h"
#include "platform/object/scene_object.h"
#include "platform/render/material.h"
#include "platform/routines/routine.h"
#include "platform/ui/rect_transform.h"

class SceneObjectExtensions {
public:
    // Instantiates, activates the copy, then parents it with a reset local pose. With
    // `saveOffests` the template's rectangle offsets are copied too, which needs both to be rect
    // transforms (std::bad_cast otherwise).
    static platform::SceneObject& InstantiateInParent(const platform::SceneObject& original,
                                                      platform::Transform* parent,
                                                      bool saveOffests = false);
    static platform::SceneObject& InstantiateInParent(const platform::SceneObject& original,
                                                      platform::SceneObject* parent,
                                                      bool saveOffests = false);
    template <class T>
    static T* InstantiateInParent(const platform::SceneObject& original,
                                  platform::Transform* parent, bool saveOffests = false) {
        return InstantiateInParent(original, parent, saveOffests).GetComponent<T>();
    }
    // Parents, then local rotation identity, position zero and scale one.
    static void InitializeParent(platform::Transform& transform, platform::Transform* parent);
    static platform::SceneObject& CreateEmptyChild(platform::Transform& parent,
                                                   const std::string& name);

    // Visits the children from the last to the first.
    static void GetChildren(platform::Transform* transform,
                            const std::function<bool(platform::SceneObject&)>& predicate,
                            const std::function<void(platform::SceneObject&)>& action);
    template <class T>
    static void GetChildren(platform::Transform* transform,
                            const std::function<bool(T&)>& predicate,
                            const std::function<void(T&)>& action) {
        if (!transform) return;
        auto& owner = transform->Owner();
        for (int i = owner.ChildCount() - 1; i >= 0; --i) {
            if (i >= owner.ChildCount()) continue;
            T* t = owner.Child(i).GetComponent<T>();
            if (t && (!predicate || predicate(*t))) action(*t);
        }
    }
    // Detaches and destroys the children that pass, the last one first.
    static void RemoveAllChildren(platform::Transform* transform,
                                  const std::function<bool(platform::SceneObject&)>& predicate);
    static void RemoveAllChildren(platform::Transform* transform);

    template <class T>
    static T* EnsureComponent(platform::SceneObject& obj) {
        if (T* t = obj.GetComponent<T>()) return t;
        return obj.AddComponent<T>();
    }
    template <class T>
    static T* FindComponentInChildren(const platform::SceneObject& obj, bool includeInactive) {
        if (!includeInactive) return obj.GetComponentInChildren<T>(false);
        auto all = obj.GetComponentsInChildren<T>(true);
        return all.empty() ? nullptr : all.front();
    }
    // The object's own T components, then each child's list in order (depth first).
    template <class T>
    static std::vector<T*> GetComponentsInChildHierarchy(const platform::SceneObject* go) {
        std::vector<T*> out;
        if (!go) return out;
        for (auto* t : go->GetComponents<T>()) out.push_back(t);
        for (auto& child : go->Children())
            for (auto* t : GetComponentsInChildHierarchy<T>(child.get())) out.push_back(t);
        return out;
    }
    static platform::RectTransform* UiRect(const platform::SceneObject& obj) {
        return platform::RectOf(obj);
    }
    static bool GetActive(const platform::SceneObject& target) {
        return target.ActiveInHierarchy();
    }
    // "Root->Parent->Object"; a missing transform logs an error and answers the empty text.
    static std::string GetFullHierarchyName(const platform::Transform* objTransform,
                                            const std::string& separator = "->");
    template <class T>
    static T FixLocalShaders(T source) {
        return source;
    }

    // Destroy the run-time material copies (names with "(Clone)" or "(Instance)") of the object's
    // renderers, each once. The renderers' own copies, or their shared list.
    static void ClearMaterials(platform::SceneObject& obj);
    static void ClearSharedMaterials(platform::SceneObject& obj);
    static void DestroyWithMaterials(platform::SceneObject& obj);
    static bool checkMaterialIsCloneOrInstance(const platform::Material* mat);
};

class BehaviourExtensions {
public:
    // A routine on the behaviour that runs `action` after `delay` seconds (scaled, or real time
    // with `ignoreTimeScale`), once or again and again. None for a missing behaviour.
    static platform::RoutineHandle StartBehaviourTimer(
        const platform::Ref<platform::Behaviour>& behaviour, float delay, bool repeatable,
        bool ignoreTimeScale, std::function<void()> action);
    static platform::RoutineHandle StartBehaviourTimer(
        const platform::Ref<platform::Behaviour>& behaviour, float delay, bool repeatable,
        std::function<void()> action) {
        return StartBehaviourTimer(behaviour, delay, repeatable, false, std::move(action));
    }
    static platform::RoutineHandle StartBehaviourTimer(
        const platform::Ref<platform::Behaviour>& behaviour, float delay,
        std::function<void()> action) {
        return StartBehaviourTimer(behaviour, delay, false, false, std::move(action));
    }
    // Stops the routine (when the behaviour still exists) and clears the caller's handle.
    static void StopBehaviourTimer(const platform::Ref<platform::Behaviour>& behaviour,
                                   platform::RoutineHandle& handle);
    static platform::RectTransform* UiRect(const platform::Behaviour& behaviour) {
        return platform::RectOf(behaviour);
    }
};
