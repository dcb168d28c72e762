#pragma once
// The UI event trigger with cached accessors of its own object and transform.

#include "platform/anim/animator.h"
#include "platform/object/scene_object.h"
#include "platform/ui/event_system.h"

class TriggerSceneObject : public platform::EventTrigger {
    PLATFORM_TYPE(TriggerSceneObject, platform::EventTrigger, "TriggerSceneObject")
public:
    TriggerSceneObject() = default;

    platform::SceneObject* ThisSceneObject() {
        if (!thisSceneObject_.alive() && OwnerPtr())
            thisSceneObject_ = platform::Ref<platform::SceneObject>(OwnerPtr());
        return thisSceneObject_.get();
    }
    platform::Transform* ThisTransform() {
        if (!thisTransform_.alive() && OwnerPtr())
            thisTransform_ = platform::Ref<platform::Transform>(&Owner().GetTransform());
        return thisTransform_.get();
    }

    platform::Animator* ThisAnimator() {
        if (!thisAnimator_.alive() && OwnerPtr())
            thisAnimator_ =
                platform::Ref<platform::Animator>(Owner().GetComponent<platform::Animator>());
        return thisAnimator_.get();
    }

private:
    platform::Ref<platform::Animator> thisAnimator_;
    platform::Ref<platform::SceneObject> thisSceneObject_;
    platform::Ref<platform::Transform> thisTransform_;
};
