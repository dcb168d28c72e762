#pragma once
// Per-object trigger streams. Physics publishes into them; gameplay code subscribes. The stream
// of an object ends (its observers are dropped) when the object is destroyed.

#include "platform/object/object.h"
#include "platform/rx/observable.h"

namespace platform {

class Collider;

class TriggerStreams {
public:
    // The other collider of every trigger entered by `object` (a collider or its scene object,
    // whichever the physics layer reports for).
    static Observable<Collider*> OnTriggerEnter(const Object& object);
    // Called by physics after the object's OnTriggerEnter callbacks.
    static void PublishEnter(const Object& object, Collider& other);
    static bool HasObservers(const Object& object);
};

}  // namespace platform
