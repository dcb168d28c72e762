#pragma once
// The base behaviour of every GUI controller: cached getters of its own object and the
// components beside it, a broadcast of trigger marks to every live instance, and delayed actions
// that run at once when the object is inactive.

#include <functional>

#include "platform/anim/animator.h"
#include "platform/object/component.h"
#include "platform/object/delegate.h"
#include "platform/object/scene_object.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/rigidbody.h"
#include "platform/routines/routine.h"
#include "platform/types/type_info.h"
#include "platform/ui/rect_transform.h"

enum class TriggerMark {
    NoArmor = 0,
    StartRegeneration = 1,
    StopRegeneration = 2,
    FullHp = 3,
    TinPickup = 4,
    HGExplosion = 5,
    DashUse = 6,
    TPSShooting = 7,
    DeathScreenSecondLeft = 8,
    DeathScreenLastSecond = 9,
    PlayerRespawned = 10,
    AbilityRecharge = 11,
    EndBattle = 12,
    EndBattleTick = 13,
};

class BaseSceneObject : public platform::Behaviour {
    PLATFORM_TYPE(BaseSceneObject, platform::Behaviour, "BaseSceneObject")
public:
    BaseSceneObject() = default;

    // Each answers the cached thing while it lives, else looks it up again (caching only a find).
    platform::SceneObject* ThisSceneObject();
    platform::Transform* ThisTransform();
    platform::CharacterController* ChController();
    platform::Rigidbody* ThisRigidbody();
    platform::Animator* ThisAnimator();
    // ThisTransform when it is a UI rectangle, else null.
    platform::RectTransform* ThisUiRect() {
        return dynamic_cast<platform::RectTransform*>(ThisTransform());
    }

    // Derived classes that override these call the base version first.
    void OnWake() override;
    void OnDestroyed() override;

protected:
    // Calls every live instance's OnTrigger, in the order they woke.
    static void Trigger(TriggerMark mark);
    virtual void OnTrigger(TriggerMark mark);

    using Action = std::function<void()>;
    // On an object that is not active in the hierarchy these run the action inside the call and
    // answer an empty handle. Pending actions end when the object is deactivated or the
    // behaviour destroyed, not when it is merely disabled.
    platform::RoutineHandle Call(float t, Action action);
    platform::RoutineHandle OnNextFrame(Action action);
    platform::RoutineHandle OnEndOfFrame(Action action);
    platform::RoutineHandle OnFixedUpdate(Action action);
    platform::RoutineHandle WaitForFrames(int count, Action action);
    // Logs `o`, then checks once per frame from the next frame on and runs the action at the
    // first check that finds `o` given (destroyed since or not); an unset `o` waits for good.
    void WaitingForInitialize(const platform::Ref<platform::Object>& o, Action action);

    template <class T>
    T* Cached(platform::Ref<T>& cache) {
        if (T* t = cache.Get()) return t;
        T* found = OwnerPtr() ? Owner().GetComponent<T>() : nullptr;
        if (found) cache = platform::Ref<T>(found);
        return found;
    }

private:
    platform::RoutineHandle StartOrRunNow(platform::Routine routine, Action& action);

    platform::Ref<platform::SceneObject> thisSceneObject_;
    platform::Ref<platform::Transform> thisTransform_;
    platform::Ref<platform::CharacterController> chController_;
    platform::Ref<platform::Rigidbody> thisRigidbody_;
    platform::Ref<platform::Animator> thisAnimator_;
};

PLATFORM_ENUM(TriggerMark, "TriggerMark", {TriggerMark::NoArmor, "NoArmor"},
              {TriggerMark::StartRegeneration, "StartRegeneration"},
              {TriggerMark::StopRegeneration, "StopRegeneration"}, {TriggerMark::FullHp, "FullHp"},
              {TriggerMark::TinPickup, "TinPickup"}, {TriggerMark::HGExplosion, "HGExplosion"},
              {TriggerMark::DashUse, "DashUse"}, {TriggerMark::TPSShooting, "TPSShooting"},
              {TriggerMark::DeathScreenSecondLeft, "DeathScreenSecondLeft"},
              {TriggerMark::DeathScreenLastSecond, "DeathScreenLastSecond"},
              {TriggerMark::PlayerRespawned, "PlayerRespawned"},
              {TriggerMark::AbilityRecharge, "AbilityRecharge"},
              {TriggerMark::EndBattle, "EndBattle"}, {TriggerMark::EndBattleTick, "EndBattleTick"})
