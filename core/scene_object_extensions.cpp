/*
 * Places copies and empty objects under parents, walks and removes children, builds hierarchy
 * names, destroys run-time materials and runs timers as routines. Nothing is kept between calls.
 * Both parenting overloads end in InitializeParent, both removals go through GetChildren, and both
 * material clean-ups share DestroyCopies. A timer belongs to the behaviour it was started on, and
 * the handle given back at the start is what stops it.
 */
#include "core/scene_object_extensions.h"

#include <algorithm>
#include <set>
#include <typeinfo>

#include "core/vantor_log.h"
#include "platform/loop/time.h"
#include "platform/render/renderer.h"

using platform::SceneObject;
using platform::Transform;

SceneObject& SceneObjectExtensions::InstantiateInParent(const SceneObject& original,
                                                        Transform* parent, bool saveOffests) {
    SceneObject& copy = SceneObject::Instantiate(original, nullptr, false);
    copy.SetActive(true);
    InitializeParent(copy.GetTransform(), parent);
    // Comes after the pose reset, so the template's offsets are the last values written to the
    // rectangle.
    if (saveOffests) {
        auto* from = platform::RectOf(original);
        auto* to = platform::RectOf(copy);
        if (!from || !to) throw std::bad_cast();
        to->SetOffsetMin(from->OffsetMin());
        to->SetOffsetMax(from->OffsetMax());
    }
    return copy;
}

SceneObject& SceneObjectExtensions::InstantiateInParent(const SceneObject& original,
                                                        SceneObject* parent, bool saveOffests) {
    return InstantiateInParent(original, parent ? &parent->GetTransform() : nullptr, saveOffests);
}

// The pose is written after SetParent because local values are relative to the parent in force.
void SceneObjectExtensions::InitializeParent(Transform& transform, Transform* parent) {
    transform.SetParent(parent);
    transform.SetLocalRotation(glm::quat(1, 0, 0, 0));
    transform.SetLocalPosition(glm::vec3(0));
    transform.SetLocalScale(glm::vec3(1));
}

// Unlike InitializeParent, this leaves the local rotation as parenting left it.
SceneObject& SceneObjectExtensions::CreateEmptyChild(Transform& parent, const std::string& name) {
    SceneObject& child = SceneObject::Create(name);
    child.SetParent(&parent.Owner());
    child.GetTransform().SetLocalPosition(glm::vec3(0));
    child.GetTransform().SetLocalScale(glm::vec3(1));
    return child;
}

// Walking down from the last index lets the action detach the child it is given: taking child 3 of
// four leaves 0 to 2 where they were. An empty predicate accepts every child, but the action must
// be callable as soon as one child passes.
void SceneObjectExtensions::GetChildren(Transform* transform,
                                        const std::function<bool(SceneObject&)>& predicate,
                                        const std::function<void(SceneObject&)>& action) {
    if (!transform) return;
    SceneObject& owner = transform->Owner();
    for (int i = owner.ChildCount() - 1; i >= 0; --i) {
        // With five children, an action at index 4 that takes three leaves two, so 3 and 2 are
        // skipped and the walk goes on at 1.
        if (i >= owner.ChildCount()) continue;  // an action may have taken several children
        SceneObject& child = owner.Child(i);
        if (child.IsDestroyed()) continue;
        if (!predicate || predicate(child)) action(child);
    }
}

void SceneObjectExtensions::RemoveAllChildren(Transform* transform,
                                              const std::function<bool(SceneObject&)>& predicate) {
    GetChildren(transform, predicate, [](SceneObject& child) {
        // Detaching first lowers the parent's child count at once, without depending on when the
        // destruction takes effect.
        child.SetParent(nullptr);
        platform::Object::Destroy(&child);
    });
}

void SceneObjectExtensions::RemoveAllChildren(Transform* transform) {
    RemoveAllChildren(transform, [](SceneObject&) { return true; });
}

std::string SceneObjectExtensions::GetFullHierarchyName(const Transform* objTransform,
                                                        const std::string& separator) {
    if (!objTransform || objTransform->IsDestroyed() || !objTransform->OwnerPtr()) {
        Vantor::Utils::VantorLog::LogError("Target transrom is null");
        return {};
    }
    std::vector<std::string> names;
    // Ancestors are gathered nearest first and then reversed. For C under B under A the list is B,
    // A, then A, B, and the result is "A->B->C". A root object has no ancestors and gives its bare
    // name.
    for (SceneObject* p = objTransform->Owner().Parent(); p; p = p->Parent())
        names.push_back(p->Name());
    std::reverse(names.begin(), names.end());
    std::string out;
    for (auto& n : names) out += n + separator;
    return out + objTransform->Owner().Name();
}

// Goes by the name alone, and the marker may stand anywhere in it: "Wood (Instance) 2" counts. A
// copy renamed without a marker is therefore left alone by the clean-ups.
bool SceneObjectExtensions::checkMaterialIsCloneOrInstance(const platform::Material* mat) {
    if (!mat || mat->IsDestroyed()) return false;
    const std::string& n = mat->Name();
    return n.find("(Clone)") != std::string::npos || n.find("(Instance)") != std::string::npos;
}

namespace {
// Each material at most once, and only run-time copies: an asset material is never destroyed.
void DestroyCopies(SceneObject& obj, bool own) {
    // Shared by all renderers visited in this call, so a material used by several of them is
    // destroyed at the first one.
    std::set<std::uint64_t> done;
    auto clear = [&](platform::Renderer& r) {
        const auto& mats = own ? r.Materials() : r.SharedMaterials();
        // A copy of the list, whose shared pointers keep the materials valid while the loop
        // destroys them, whatever happens to the renderer's own list.
        std::vector<std::shared_ptr<platform::Material>> list(mats.begin(), mats.end());
        for (auto& m : list) {
            if (!SceneObjectExtensions::checkMaterialIsCloneOrInstance(m.get())) continue;
            if (!done.insert(m->InstanceId()).second) continue;
            platform::Object::DestroyImmediate(m.get());
        }
    };
    if (auto* r = obj.GetComponent<platform::Renderer>()) clear(*r);
    for (auto* r : obj.GetComponentsInChildren<platform::Renderer>(true)) clear(*r);
}
}  // namespace

void SceneObjectExtensions::ClearMaterials(SceneObject& obj) { DestroyCopies(obj, true); }
void SceneObjectExtensions::ClearSharedMaterials(SceneObject& obj) { DestroyCopies(obj, false); }

void SceneObjectExtensions::DestroyWithMaterials(SceneObject& obj) {
    // Must come first, while the renderers can still be asked for their materials.
    ClearMaterials(obj);
    platform::Object::Destroy(&obj);
}

// -------------------------------------------------------------------------------------------------

namespace {
// The parameters are taken by value because the coroutine outlives the call that starts it. The
// wait precedes each run, so a one-shot timer acts once after the delay and then ends.
platform::Routine ScaledTimer(float delay, bool repeatable, std::function<void()> action) {
    do {
        co_yield platform::WaitForSeconds{delay};
        if (action) action();
    } while (repeatable);
}

platform::Routine RealTimer(float delay, bool repeatable, std::function<void()> action) {
    double noted = platform::Time::RealtimeSinceStartup();
    for (;;) {
        // Checked in the starting step and then once per frame.
        while (platform::Time::RealtimeSinceStartup() < noted + delay)
            co_yield platform::WaitForNextFrame{};
        if (action) action();
        if (!repeatable) co_return;
        // The next wait counts from the time after the action, not from the planned moment. With a
        // delay of 2 s noted at 10.0, a frame at 12.3 runs the action, and the next run is due at
        // about 14.3; lateness is not caught up.
        noted = platform::Time::RealtimeSinceStartup();
        // A delay of zero or less would pass again at once: at most one run per frame.
        if (delay <= 0) co_yield platform::WaitForNextFrame{};
    }
}
}  // namespace

platform::RoutineHandle BehaviourExtensions::StartBehaviourTimer(
    const platform::Ref<platform::Behaviour>& behaviour, float delay, bool repeatable,
    bool ignoreTimeScale, std::function<void()> action) {
    if (!behaviour.IsAlive()) return {};
    return behaviour->StartRoutine(ignoreTimeScale
                                       ? RealTimer(delay, repeatable, std::move(action))
                                       : ScaledTimer(delay, repeatable, std::move(action)));
}

void BehaviourExtensions::StopBehaviourTimer(const platform::Ref<platform::Behaviour>& behaviour,
                                             platform::RoutineHandle& handle) {
    if (!handle.IsSet()) return;
    if (behaviour.IsAlive()) behaviour->StopRoutine(handle);
    // Cleared even when the behaviour is gone, so that a repeated stop returns at the first check.
    handle = platform::RoutineHandle();
}
