#pragma once
// Components live on scene objects; behaviours add the enabled flag and the engine callbacks.

#include <vector>

#include "platform/object/object.h"

namespace platform {

class SceneObject;
class Transform;
class Collider;
class Engine;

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

    // Called on every component of a subtree once all copies of an instantiation exist.
    virtual void RemapReferences(const CloneMap&) {}

protected:
    Component() = default;
    Component(const Component& o) : Object(o) {}

    void DestroyNow() override;

    // Engine-side notifications for components that are no behaviours (colliders, renderers...).
    virtual void OnOwnerActivated() {}
    virtual void OnOwnerDeactivated() {}
    virtual void OnComponentDestroying() {}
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

protected:
    Behaviour() = default;
    Behaviour(const Behaviour& o) : Component(o), enabled_(o.enabled_) {}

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
    // Slots in the engine's lists: all live, fixed step, frame, late frame.
    std::int64_t loop_slots_[4] = {-1, -1, -1, -1};
};

}  // namespace platform
