/*
 * Each accessor looks its target up on the first call, keeps it in a Ref and repeats the lookup
 * only when that Ref is no longer alive.
 */
#pragma once
// The UI event trigger with cached accessors of its own object, transform, character controller
// and animator.

#include "platform/anim/animator.h"
#include "platform/object/scene_object.h"
#include "platform/physics/character_controller.h"
#include "platform/ui/event_system.h"

class TriggerSceneObject : public platform::EventTrigger {
    PLATFORM_TYPE(TriggerSceneObject, platform::EventTrigger, "TriggerSceneObject")
public:
    TriggerSceneObject() = default;

    platform::SceneObject* ThisSceneObject() {
        // With no owner and no live cached reference the lookup is skipped and the result is null;
        // the other accessors follow the same rule.
        if (!thisSceneObject_.alive() && OwnerPtr())
            thisSceneObject_ = platform::Ref<platform::SceneObject>(OwnerPtr());
        return thisSceneObject_.get();
    }
    platform::Transform* ThisTransform() {
        if (!thisTransform_.alive() && OwnerPtr())
            thisTransform_ = platform::Ref<platform::Transform>(&Owner().GetTransform());
        return thisTransform_.get();
    }

    platform::CharacterController* ChController() {
        // While the search yields nothing the Ref stays not alive, so every call searches again
        // and a controller added later is picked up. Callers have to expect null.
        if (!chController_.alive() && OwnerPtr())
            chController_ = platform::Ref<platform::CharacterController>(
                Owner().GetComponent<platform::CharacterController>());
        return chController_.get();
    }
    platform::Animator* ThisAnimator() {
        // The animator is searched for on the owner in the same way, so a missing one costs a
        // lookup per call.
        if (!thisAnimator_.alive() && OwnerPtr())
            thisAnimator_ =
                platform::Ref<platform::Animator>(Owner().GetComponent<platform::Animator>());
        return thisAnimator_.get();
    }

private:
    platform::Ref<platform::CharacterController> chController_;
    platform::Ref<platform::Animator> thisAnimator_;
    platform::Ref<platform::SceneObject> thisSceneObject_;
    platform::Ref<platform::Transform> thisTransform_;
};
