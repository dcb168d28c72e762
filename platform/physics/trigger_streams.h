#pragma once
// Trigger-enter events as streams, on top of the physics layer's trigger subscriptions.

#include "platform/object/component.h"
#include "platform/object/scene_object.h"
#include "platform/rx/observable.h"

namespace platform {

class Collider;

class TriggerStreams {
public:
    // The other collider of every trigger entered by `object` (the events its behaviours get as
    // OnTriggerEnter). Completes at subscription when the object is gone.
    static Observable<Collider*> OnTriggerEnter(const SceneObject& object);
    // The events of the object a component (a collider, say) sits on.
    static Observable<Collider*> OnTriggerEnter(const Component& component) {
        return OnTriggerEnter(component.Owner());
    }
};

}  // namespace platform
