/*
 * Looks up an object's own parts on first use and keeps them in references for later calls. Each
 * accessor resolves again when its reference is no longer alive and an owner exists, then returns
 * what the reference holds. The accessors are independent of one another and can be called in any
 * order.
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
        if (!thisSceneObject_.IsAlive() && OwnerPtr())
            thisSceneObject_ = platform::Ref<platform::SceneObject>(OwnerPtr());
        return thisSceneObject_.Get();
    }
    platform::Transform* ThisTransform() {
        if (!thisTransform_.IsAlive() && OwnerPtr())
            thisTransform_ = platform::Ref<platform::Transform>(&Owner().GetTransform());
        return thisTransform_.Get();
    }

    // An object without this component gives null, and the lookup is repeated on each call, so a
    // controller added later is still found. ThisAnimator works the same way.
    platform::CharacterController* ChController() {
        if (!chController_.IsAlive() && OwnerPtr())
            chController_ = platform::Ref<platform::CharacterController>(
                Owner().GetComponent<platform::CharacterController>());
        return chController_.Get();
    }
    platform::Animator* ThisAnimator() {
        if (!thisAnimator_.IsAlive() && OwnerPtr())
            thisAnimator_ =
                platform::Ref<platform::Animator>(Owner().GetComponent<platform::Animator>());
        return thisAnimator_.Get();
    }

private:
    platform::Ref<platform::CharacterController> chController_;
    platform::Ref<platform::Animator> thisAnimator_;
    platform::Ref<platform::SceneObject> thisSceneObject_;
    platform::Ref<platform::Transform> thisTransform_;
};
