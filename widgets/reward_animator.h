#pragma once
// A reward effect on a canvas: icons pop in around a point one after another, float up, then fly
// to a target (a money counter, say), shrinking and fading on arrival. Icons are pooled: an icon
// that arrived turns invisible and serves the next spawn.

#include <glm/glm.hpp>
#include <vector>

#include "platform/object/component.h"
#include "platform/object/delegate.h"
#include "platform/rx/disposable.h"
#include "platform/rx/reactive_command.h"
#include "platform/tween/ease.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace Nimbrel::Common::UI {

class RewardFX : public platform::Behaviour {
    PLATFORM_TYPE(RewardFX, platform::Behaviour, "Nimbrel.Common.UI.RewardFX")
public:
    RewardFX() = default;

    bool isActive = false;
    platform::Ref<platform::CanvasGroup> canvasGroup;
    platform::Ref<platform::RectTransform> rectTransform;

    // Prepares a new icon: invisible, not interactable, no raycast target.
    void Init();
};

class RewardAnimator : public platform::Behaviour {
    PLATFORM_TYPE(RewardAnimator, platform::Behaviour, "Nimbrel.Common.UI.RewardAnimator")
public:
    RewardAnimator() = default;

    bool ignoreTimeScale = false;
    int rewardNumber = 0;
    platform::Ref<platform::RectTransform> rewardPrefab;
    platform::Ref<platform::RectTransform> rewardParent;
    platform::Ref<platform::RectTransform> target;
    float spawnRadius = 0.5f;
    float spawnTime = 1.0f;
    float startScale = 1.8f;
    float scaleStep = 0.1f;
    float scaleTime = 0.3f;
    float floatDistance = 0.2f;
    float floatTime = 0.3f;
    float moveToTargetTime = 0.8f;
    float fadeOutTime = 0.1f;
    float finalScale = 0.5f;
    glm::vec3 targetOffset{0, 0, 0};
    platform::Ease scaleEasing = platform::Ease::Linear;

    platform::Multicast<void()> OnTargetHit;
    platform::ReactiveCommand<> OnComplete;
    platform::ReactiveCommand<> OnMoveAnimationStarted;

    // `rewardNumber` icons (the field when negative) around `originOffset` in the parent's
    // anchored coordinates, flying to `target`.
    void SpawnReward(int rewardNumber = -1, glm::vec2 originOffset = {0, 0});
    // Icons around a world position, flying to `target` plus `targetOffset`.
    void SpawnReward(int rewardNumber, glm::vec3 spawnPosition, platform::Transform& target);

    const std::vector<platform::Ref<RewardFX>>& Pool() const { return pool; }

    void OnWake() override;
    void OnDisabled() override;

private:
    struct Spawn {
        bool worldForm;
        glm::vec2 origin;
        glm::vec3 spawnPosition;
        platform::Ref<platform::Transform> flightTarget;
        glm::vec3 offset;
    };
    void Run(int n, const Spawn& spawn);
    void Float(RewardFX& icon, const Spawn& spawn);
    void Fly(RewardFX& icon, const Spawn& spawn);
    void Arrive(RewardFX& icon, bool hit);
    platform::TimeKind Clock() const {
        return ignoreTimeScale ? platform::TimeKind::Unscaled : platform::TimeKind::Scaled;
    }

    platform::CompositeDisposable _lifetimeDisposables;
    std::vector<platform::Ref<RewardFX>> pool;
};

}  // namespace Nimbrel::Common::UI
