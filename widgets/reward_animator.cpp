/*
 * Launches pooled icons through a chain of tweens, where each stage's completion callback starts
 * the next: Run pops an icon in, Float lifts it, Fly moves it to the target and Arrive returns it
 * to the pool. The isActive flag marks an icon as taken from launch to arrival, so overlapping
 * runs share one pool without sharing icons. Each run carries its own Spawn copy through the
 * callbacks. The two run-level notifications come from separate timers computed from the
 * configured durations, not from the icons. All timing goes through Clock, so one flag switches
 * the whole effect to unscaled time.
 */
#include "widgets/reward_animator.h"

#include <algorithm>

#include "platform/content/fields.h"
#include "platform/log/log.h"
#include "platform/object/scene_object.h"
#include "platform/random/random.h"
#include "platform/rx/observables.h"
#include "platform/rx/operators.h"
#include "platform/tween/tween.h"

namespace Nimbrel::Common::UI {

namespace {
// Shrinking pop-ins never reach zero or below: a flipped or vanished icon is no reward.
constexpr float kMinPopScale = 0.05f;
}  // namespace

void RewardFX::Init() {
    auto* group = Owner().GetComponent<platform::CanvasGroup>();
    // A group already on the prefab is reused, so an icon has one alpha to drive.
    if (!group) group = Owner().AddComponent<platform::CanvasGroup>();
    group->SetAlpha(0);
    group->SetInteractable(false);
    group->SetBlocksRaycasts(false);
    canvasGroup = platform::Ref<platform::CanvasGroup>(group);
    // The cast gives null on a plain transform. The Ref is then dead, and Run passes over such an
    // icon.
    rectTransform = platform::Ref<platform::RectTransform>(
        dynamic_cast<platform::RectTransform*>(&GetTransform()));
    if (!rectTransform.IsAlive())
        platform::Log::Error("RewardFX: the reward icon's object " + ObjectName() +
                                 " must have a Platform.UI.RectTransform",
                             &Owner());
}

void RewardAnimator::OnWake() { pool.clear(); }

// Drops the notification timers of runs still under way, so those runs no longer raise OnComplete
// or OnMoveAnimationStarted. The next spawn adds new ones.
void RewardAnimator::OnDisabled() { _lifetimeDisposables.Clear(); }

void RewardAnimator::SpawnReward(int n, glm::vec2 originOffset) {
    // Only a negative count selects the field; zero stays zero and gives a run with notifications
    // but no icons.
    if (n < 0) n = rewardNumber;
    // This form flies to the target exactly: its offset is zero, and targetOffset applies to the
    // world form alone. The target is taken now, so changing the field later does not redirect
    // icons already launched.
    Spawn s{false, originOffset, {}, platform::Ref<platform::Transform>(target.Get()), {0, 0, 0}};
    Run(n, s);
}

void RewardAnimator::SpawnReward(int n, glm::vec3 spawnPosition,
                                 platform::Transform& flightTarget) {
    Spawn s{
        true, {}, spawnPosition, platform::Ref<platform::Transform>(&flightTarget), targetOffset};
    Run(n, s);
}

void RewardAnimator::Run(int n, const Spawn& spawn) {
    // The notifications follow every spawn, one of no icons too: owners wait for them.
    platform::Ref<RewardAnimator> self(this);
    // The defaults give 0.3 + 1.0 + 0.3 + 0.8 = 2.4 seconds. With five icons the last starts at
    // 0.8 and lands at about 2.2, so the notification follows it.
    platform::Observables::Timer(scaleTime + spawnTime + floatTime + moveToTargetTime, Clock())
        .Subscribe([self](platform::Unit) {
            if (RewardAnimator* a = self.Get()) a->OnComplete.Execute();
        })
        .AddTo(_lifetimeDisposables);
    // At 1.3 seconds with the defaults. Start delays stay below spawnTime, so the last icon's
    // pop-in is due to end before this.
    platform::Observables::Timer(scaleTime + spawnTime, Clock())
        .Subscribe([self](platform::Unit) {
            if (RewardAnimator* a = self.Get()) a->OnMoveAnimationStarted.Execute();
        })
        .AddTo(_lifetimeDisposables);

    if (n <= 0) return;

    // Grow the pool to n inactive icons.
    pool.erase(std::remove_if(pool.begin(), pool.end(), [](auto& r) { return !r.IsAlive(); }),
               pool.end());
    // Dereferencing is valid here because dead entries were just erased.
    int inactive = static_cast<int>(
        std::count_if(pool.begin(), pool.end(), [](auto& r) { return !r->isActive; }));
    platform::RectTransform* prefab = rewardPrefab.Get();
    platform::RectTransform* parent = rewardParent.Get();
    // Only the shortfall is created: 5 wanted with 3 free makes 2 copies. Without a prefab or
    // parent the run makes do with the free icons it has.
    for (; inactive < n && prefab && parent; ++inactive) {
        platform::SceneObject& copy = platform::SceneObject::Instantiate(prefab->Owner(), parent);
        copy.GetTransform().SetLocalPosition({0, 0, 0});
        copy.GetTransform().SetLocalRotation(glm::quat(1, 0, 0, 0));
        copy.SetActive(true);
        RewardFX* fx = copy.AddComponent<RewardFX>();
        fx->Init();
        pool.emplace_back(fx);
    }

    // Counts launched icons, not pool slots, so delays and scales stay evenly stepped when busy
    // icons are skipped.
    int h = 0;
    float s = startScale;
    for (auto& ref : pool) {
        if (h >= n) break;
        RewardFX* icon = ref.Get();
        if (!icon || icon->isActive) continue;
        platform::RectTransform* rect = icon->rectTransform.Get();
        platform::CanvasGroup* group = icon->canvasGroup.Get();
        if (!rect || !group) continue;
        // Taken before any tween starts; Arrive gives it back.
        icon->isActive = true;
        rect->SetLocalScale({0, 0, 0});
        group->SetAlpha(1);
        glm::vec2 r = platform::Random::InsideUnitCircle();
        if (spawn.worldForm)
            rect->SetPosition(spawn.spawnPosition +
                              glm::vec3(r.x * spawnRadius, r.y * spawnRadius, 0));
        else
            rect->SetAnchoredPosition(spawn.origin + r * spawnRadius);
        // With the defaults the icons pop to 1.8, 1.7, 1.6 and so on; the nineteenth would reach 0
        // and is held at 0.05.
        float scale = std::max(s, kMinPopScale);
        platform::TweenOptions o;
        // Spreads the starts over spawnTime: four icons in 1 second start at 0, 0.25, 0.5 and
        // 0.75. Multiplying before dividing avoids an integer h / n, which would be 0.
        o.delay = static_cast<double>(spawnTime) * h / n;
        o.time = Clock();
        o.target = platform::Ref<platform::Object>(&icon->Owner());
        platform::Ref<RewardFX> iconRef(icon);
        // The spawn is captured by value, as the caller's is a local that is gone when the tween
        // ends.
        o.onComplete = [self, iconRef, spawn] {
            RewardAnimator* a = self.Get();
            RewardFX* i = iconRef.Get();
            if (a && i) a->Float(*i, spawn);
        };
        platform::Tweens::Scale(*rect, glm::vec3(scale, scale, 0), scaleTime, o);
        ++h;
        s -= scaleStep;
    }
}

void RewardAnimator::Float(RewardFX& icon, const Spawn& spawn) {
    platform::Transform& t = icon.GetTransform();
    platform::Ref<RewardAnimator> self(this);
    platform::Ref<RewardFX> iconRef(&icon);
    platform::TweenOptions o;
    o.time = Clock();
    o.target = platform::Ref<platform::Object>(&icon.Owner());
    o.onComplete = [self, iconRef, spawn] {
        RewardAnimator* a = self.Get();
        RewardFX* i = iconRef.Get();
        if (a && i) a->Fly(*i, spawn);
    };
    // floatDistance counts in the parent's local units for the world form and in world units for
    // the anchored form.
    if (spawn.worldForm)
        platform::Tweens::LocalMoveY(t, t.LocalPosition().y + floatDistance, floatTime, o);
    else
        platform::Tweens::MoveY(t, t.Position().y + floatDistance, floatTime, o);
}

void RewardAnimator::Fly(RewardFX& icon, const Spawn& spawn) {
    platform::Transform* to = spawn.flightTarget.Get();
    platform::RectTransform* parent = rewardParent.Get();
    if (!to || !parent) {
        // Nothing left to fly to: the icon ends here, unseen.
        Arrive(icon, false);
        return;
    }
    // Icons are children of rewardParent, so the goal is converted to its space for LocalMove. It
    // is computed once: a target that moves during the flight is not followed. The offset is added
    // after the conversion and so is in the parent's units.
    glm::vec3 local = parent->InverseTransformPoint(to->Position()) + spawn.offset;
    platform::Transform& t = icon.GetTransform();
    platform::Ref<platform::Object> owner(&icon.Owner());

    platform::TweenOptions scale;
    scale.time = Clock();
    scale.ease = scaleEasing;
    scale.target = owner;
    platform::Tweens::Scale(t, glm::vec3(1) * finalScale, moveToTargetTime, scale);

    if (platform::CanvasGroup* group = icon.canvasGroup.Get()) {
        platform::TweenOptions fade;
        fade.time = Clock();
        fade.ease = platform::Ease::InSine;
        // Times the fade to end on arrival: 0.8 - 0.1 starts it at 0.7 seconds. A fade longer than
        // the flight starts at once, and Arrive cuts it short.
        fade.delay = std::max(0.0f, moveToTargetTime - fadeOutTime);
        fade.target = owner;
        platform::Tweens::Fade(*group, 0, fadeOutTime, fade);
    }

    platform::Ref<RewardAnimator> self(this);
    platform::Ref<RewardFX> iconRef(&icon);
    platform::TweenOptions move;
    move.time = Clock();
    move.ease = platform::Ease::InCubic;
    move.target = owner;
    // Of the three flight tweens only the move reports its end, so Arrive runs once per flight.
    move.onComplete = [self, iconRef] {
        RewardAnimator* a = self.Get();
        RewardFX* i = iconRef.Get();
        if (a && i) a->Arrive(*i, true);
    };
    platform::Tweens::LocalMove(t, local, moveToTargetTime, move);
}

void RewardAnimator::Arrive(RewardFX& icon, bool hit) {
    // Raised while the icon is still marked active, so a listener that spawns again cannot be
    // handed this one.
    if (hit) OnTargetHit.Invoke();
    // A scale or fade tween still running would otherwise go on changing the icon in its next run.
    platform::Tweens::Kill(icon.Owner());
    icon.isActive = false;
    if (platform::CanvasGroup* group = icon.canvasGroup.Get()) group->SetAlpha(0);
}

}  // namespace Nimbrel::Common::UI

// Lists the authored settings only; the pool, the events and the timers are runtime state.
PLATFORM_FIELDS(Nimbrel::Common::UI::RewardAnimator, f) {
    using T = Nimbrel::Common::UI::RewardAnimator;
    f.Field("ignoreTimeScale", &T::ignoreTimeScale);
    f.Field("rewardNumber", &T::rewardNumber);
    f.Field("rewardPrefab", &T::rewardPrefab);
    f.Field("rewardParent", &T::rewardParent);
    f.Field("target", &T::target);
    f.Field("spawnRadius", &T::spawnRadius);
    f.Field("spawnTime", &T::spawnTime);
    f.Field("startScale", &T::startScale);
    f.Field("scaleStep", &T::scaleStep);
    f.Field("scaleTime", &T::scaleTime);
    f.Field("floatDistance", &T::floatDistance);
    f.Field("floatTime", &T::floatTime);
    f.Field("moveToTargetTime", &T::moveToTargetTime);
    f.Field("fadeOutTime", &T::fadeOutTime);
    f.Field("finalScale", &T::finalScale);
    f.Field("targetOffset", &T::targetOffset);
    f.Field("scaleEasing", &T::scaleEasing);
}
