#pragma once
// Components live on scene objects; behaviours add the enabled flag and the engine callbacks.

#include <vector>

#include "platform/object/object.h"

namespace platform {

class SceneObject;
class Transform;
class Collider;
class Engine;
class Routine;
class RoutineHandle;

// A behaviour's routines and timed calls live in platform/routines, which the object model does
// not link: they hear of deactivation and destruction through this hook, made with them.
class BehaviourRoutinesHook {
public:
    virtual ~BehaviourRoutinesHook() = default;
    // The owner was deactivated: its routines end, its timed calls go on.
    virtual void OnOwnerDeactivated() = 0;
    // The behaviour is being destroyed: routines and timed calls end.
    virtual void OnDestroying() = 0;
};

// Marks a component class of which an object may hold only one.
struct DisallowMultipleComponent : Attribute {};

class Component : public Object {
    PLATFORM_TYPE(Component, Object, "Platform.Component")
public:
    ~Component() override;

    SceneObject& Owner() const { return *owner_; }
    SceneObject* OwnerPtr() const { return owner_; }
    Transform& GetTransform() const;
    // The owner's name; components have no name of their own.
    const std::string& ObjectName() const;
    std::string ToString() const override;

    template <class T>
    T* GetComponent() const;

    // Called on every component of a subtree once all copies of an instantiation exist and
    // carry their fields, for references the field list does not hold.
    virtual void RemapReferences(const CloneMap&) {}
    // Instantiation makes each copy with its class's factory and then hands it to this, which
    // field reflection (platform/content/fields.h) installs: it copies the reflected fields and
    // points their references at the copies.
    using FieldCopier = void (*)(Component& copy, const Component& original, const CloneMap&);
    static void SetFieldCopier(FieldCopier c);
    static FieldCopier GetFieldCopier();

protected:
    Component() = default;
    // Copies go through the field lists (see platform/content/fields.h), never through C++ copies.
    Component(const Component&) = delete;

    void DestroyNow() override;

    // Runs once when the component is put on an object (added, or copied with a template), before
    // any engine callback; the concrete class is fully built by then, unlike in a constructor.
    virtual void OnAttached() {}
    // Engine-side notifications for components that are no behaviours (colliders, renderers...).
    virtual void OnOwnerActivated() {}
    virtual void OnOwnerDeactivated() {}
    virtual void OnComponentDestroying() {}
    // The object, or an object above it, was moved to another parent (after its placement was
    // kept as asked).
    virtual void OnParentChanged() {}
    bool IsBeingDestroyed() const { return destroying_; }

private:
    friend class SceneObject;
    friend class Engine;
    SceneObject* owner_ = nullptr;
    bool destroying_ = false;
};

class Behaviour : public Component {
    PLATFORM_TYPE(Behaviour, Component, "Platform.Behaviour")
public:
    using CallbackRoot = Behaviour;
    ~Behaviour() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    // Enabled and on an object active in the hierarchy.
    bool IsActiveAndEnabled() const { return live_; }
    bool HasStarted() const { return started_; }
    bool IsWoken() const { return woken_; }

    // Engine callbacks; the engine calls them, framework bases may seal them.
    virtual void OnWake() {}
    virtual void OnFirstFrame() {}
    virtual void OnEnabled() {}
    virtual void OnDisabled() {}
    virtual void OnDestroyed() {}
    virtual void OnFrame() {}
    virtual void OnFixedStep() {}
    virtual void OnLateFrame() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnPreRender() {}
    virtual void OnAppQuit() {}
    virtual void OnAppPause(bool) {}

    // While idle, the late-frame pass passes this behaviour over without calling OnLateFrame; it
    // keeps its place in the pass. For a late step that has nothing to do most frames (and knows
    // when it will), so that thousands of them cost the pass next to nothing.
    void SetLateFrameIdle(bool idle);
    bool IsLateFrameIdle() const { return late_frame_idle_; }

    // --- routines and timed calls (defined in platform/routines; include routine.h to use them)
    // Runs the first step now and answers the handle. On an object that is not active in the
    // hierarchy this logs an error and answers an empty handle. Routines end when the object is
    // deactivated or the behaviour destroyed; disabling the behaviour alone leaves them running.
    RoutineHandle StartRoutine(Routine routine);
    // A routine method registered with AddRoutineMethod; StopRoutine(name) stops those it started.
    RoutineHandle StartRoutine(const std::string& methodName);
    // Harmless on an empty, ended or foreign handle; allowed from inside the routine.
    void StopRoutine(const RoutineHandle& handle);
    void StopRoutine(const std::string& methodName);
    void StopAllRoutines();
    std::size_t RunningRoutineCount() const;
    // Calls a method registered with TypeInfo::AddMethod after `seconds` of scaled time. Timed
    // calls outlive disabling and deactivation; they end with the behaviour.
    void Invoke(const std::string& methodName, double seconds);
    // The same, then again every `repeatRate` seconds (which must be above 0).
    void InvokeRepeating(const std::string& methodName, double seconds, double repeatRate);
    void CancelInvoke(const std::string& methodName);
    void CancelInvoke();
    bool IsInvoking(const std::string& methodName) const;
    bool IsInvoking() const;

protected:
    Behaviour() = default;

    void OnOwnerActivated() override;
    void OnOwnerDeactivated() override;
    void OnComponentDestroying() override;

private:
    friend class Engine;
    friend class SceneObject;
    void Wake();
    void GoLive();
    void LeaveLive();

    bool enabled_ = true;
    bool woken_ = false;
    bool live_ = false;
    bool started_ = false;
    bool pending_start_ = false;
    bool destroyed_callback_done_ = false;
    bool late_frame_idle_ = false;
    // Slots in the engine's lists: all live, fixed step, frame, late frame.
    std::int64_t loop_slots_[4] = {-1, -1, -1, -1};
    // Created on first use, by platform/routines.
    std::shared_ptr<BehaviourRoutinesHook> routines_;
};

}  // namespace platform
