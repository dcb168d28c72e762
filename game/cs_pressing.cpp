/*
 * Turns a press into damage on an enemy and takes the pressed sphere out of play. CSPlayerPressing
 * subscribes to the input at round start; a ray that meets an active sphere executes its OnPush,
 * then takes health from the enemy above it and punches the hand. At zero health the enemy's
 * OnDied runs, which executes OnDied on its spheres. CSSphereCollision listens to those two sphere
 * events, and they are the link between the systems. Layers and tuning values are read once, when
 * each system is enabled.
 */
#include "game/cs_pressing.h"

#include <cmath>

#include "game/ownership.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/rx/observables.h"
#include "platform/tween/tween.h"

namespace Vantor::Quillet::Scripts::Systems {

using Catalog = Nimbrel::Common::ManagersCore::Managers;
using Components::CEnemy;
using Components::CPlayer;
using Components::CSphere;
using platform::Ref;

namespace {
constexpr double kPunchDuration = 0.5;

glm::vec3 Direction(glm::vec3 from, glm::vec3 to) {
    // Coinciding points give the zero vector instead of a division by zero. From (0,0,0) to
    // (3,0,4) the length is 5 and the result (0.6, 0, 0.8).
    glm::vec3 d = to - from;
    float len = glm::length(d);
    return len > 0.0f ? d / len : glm::vec3(0.0f);
}
}  // namespace

const platform::AnimationCurve& CSPlayerPressing::ShakeCurve() {
    // Built on the first call and kept until exit, so tweens can go on using the reference after
    // the caller returns. Both end keys are 0, which brings the enemy back to the yaw it started
    // from.
    static const platform::AnimationCurve curve({{0.0f, 0.0f, 4.0f, 4.0f},
                                                 {0.25f, 1.0f, 0.0f, 0.0f},
                                                 {0.75f, -1.0f, 0.0f, 0.0f},
                                                 {1.0f, 0.0f, 4.0f, 4.0f}});
    return curve;
}

int CSPlayerPressing::Walking() {
    static const int id = platform::Animator::StringToHash("Walking");
    return id;
}

platform::Task<> CSPlayerPressing::OnSystemEnable() {
    _game = co_await Catalog::ResolveAsync<Managers::MGame>();
    _input = co_await Catalog::ResolveAsync<AppManagers::MInput>();
    _config = co_await Catalog::ResolveAsync<AppManagers::MConfig>();
    _vibrations = co_await Catalog::ResolveAsync<AppManagers::MVibrations>();
    // Reads _config, so it has to come after that manager is resolved.
    Initialize();
}

void CSPlayerPressing::Initialize() {
    // Looked up before the early return below, so the layers are known even without a
    // configuration. Hit and DeathEnemy treat a negative index as a missing layer.
    _deathEnemyLayer = platform::Layers::NameToLayer("DeathEnemy");
    _sphereLayer = platform::Layers::NameToLayer("Sphere");
    Configs::CoreConfig* core = _config.IsAlive() ? _config->Core() : nullptr;
    if (!core) {
        LogError("no core configuration: presses reach nothing");
        return;
    }
    _pushDistance = core->pushDistance;
    _rotateTime = core->rotateTimeEnemy;
    _enemyPushForce = core->enemyPushForce;
    _spherePushForce = core->spherePushForce;
}

void CSPlayerPressing::OnComponentRegistered(CEnemy* enemy) {
    if (!enemy) return;
    // The callbacks hold a Ref and check it on every call, because the enemy can be destroyed
    // while a subscription is still waiting.
    Ref<CEnemy> ref(enemy);
    if (_game.IsAlive()) {
        OwnedBy(_game->OnRoundStarted.Subscribe([this, ref] {
            if (CEnemy* e = ref.Get()) EnemyRoundStarted(*e);
        }),
                {&LifetimeDisposables(), &enemy->LifetimeDisposables});
        Ref<Managers::MGame> game = _game;
        // PushEnemy changes Health by plain subtraction, so the value is watched for changes here.
        // Every registered enemy writes to the same game Health, which therefore shows whichever
        // changed last.
        OwnedBy(platform::Observables::ObserveEveryValueChanged(
                    [ref] { return ref.IsAlive() ? ref->Health : 0; }, Ref<platform::Object>(enemy))
                    .Subscribe([game](int health) {
                        if (game.IsAlive()) game->Health.SetValue(health);
                    }),
                {&LifetimeDisposables(), &enemy->LifetimeDisposables});
    }
}

void CSPlayerPressing::OnComponentUnregistered(CEnemy* enemy) {
    // Other systems keep their subscriptions on this enemy in the same bag, so this ends those
    // too.
    if (enemy) enemy->LifetimeDisposables.Clear();
}

void CSPlayerPressing::EnemyRoundStarted(CEnemy& enemy) {
    // Runs once per enemy at each round start. Camera, player and hand position are shared by all
    // enemies, and each run refreshes them for Hit and PushHand.
    _camera = Ref<platform::Camera>(platform::Camera::Main());
    _player = _game.IsAlive() ? _game->Player.Value() : Ref<CPlayer>();
    CPlayer* player = _player.Get();
    if (player && player->hand.IsAlive())
        _startPosHand = player->hand->GetTransform().LocalPosition();
    // Owned by the enemy as well as the system, so a dead enemy stops contributing its ray to each
    // touch.
    if (_input.IsAlive())
        OwnedBy(_input->OnInputStart.Subscribe([this](const glm::vec3&) { Hit(); }),
                {&LifetimeDisposables(), &enemy.LifetimeDisposables});
    Ref<CEnemy> ref(&enemy);
    OwnedBy(enemy.OnDied.Subscribe([this, ref] {
        if (CEnemy* e = ref.Get()) EnemyDied(*e);
    }),
            {&LifetimeDisposables(), &enemy.LifetimeDisposables});
    if (player) {
        Ref<platform::Animator> hand = player->handAnimator;
        OwnedBy(player->IsWalking.Subscribe([hand](bool walking) {
            if (auto* a = hand.Get()) a->SetBool(Walking(), walking);
        }),
                {&player->LifetimeDisposables, &enemy.LifetimeDisposables});
    }
}

void CSPlayerPressing::ReportOnce(const platform::Collider& collider, const std::string& problem) {
    // The key is the collider alone: once it has reported one problem, a different one on the same
    // collider stays silent too.
    if (!_reported.insert(collider.InstanceId()).second) return;
    LogError(collider.ObjectName() + ": " + problem);
}

void CSPlayerPressing::Hit() {
    platform::Camera* camera = _camera.Get();
    // A negative layer must not reach the shift below, where it would be undefined behaviour.
    if (!camera || _sphereLayer < 0) return;
    glm::vec2 pointer = platform::Input::PointerPosition();
    platform::Ray ray = camera->ScreenPointToRay(glm::vec3(pointer, 0.0f));
    platform::RaycastHit hit;
    // The mask has a single bit set, for example layer 8 gives 256, so colliders on other layers
    // don't block the ray.
    if (!platform::Physics::Raycast(ray, hit, _pushDistance, 1u << _sphereLayer)) return;
    platform::SceneObject* object = hit.object();
    CSphere* sphere = object ? object->GetComponent<CSphere>() : nullptr;
    if (!sphere) {
        ReportOnce(*hit.collider, "collider on the layer \"Sphere\" without CSphere");
        return;
    }
    // PushSphere and DiedEnemy both clear this flag, so a sphere costs its enemy health just once.
    if (!sphere->sphereIsActive) return;
    CEnemy* enemy = object->GetComponentInParent<CEnemy>();
    if (!enemy) {
        ReportOnce(*hit.collider, "sphere without a CEnemy on it or above it");
        return;
    }
    // OnPush runs foreign handlers that may destroy the enemy, so it is checked again before the
    // raw pointer is used.
    Ref<CEnemy> enemyRef(enemy);
    sphere->OnPush.Execute();
    // Must be set before PushEnemy and PushHand, which both read _hit.
    _hit = sphere->GetTransform().LocalPosition();
    if (!enemyRef.IsAlive()) return;
    PushEnemy(*enemy);
    PushHand();
    // Stays last: EnemyDied clears the bag holding the subscription that led here, and the enemy
    // should not be used afterwards.
    if (enemy->Health <= 0) enemy->OnDied.Execute();
}

void CSPlayerPressing::PushEnemy(CEnemy& enemy) {
    // Without a vibration manager the pulse is skipped, not the press.
    if (auto* v = _vibrations.Get()) v->PlayVibration(Configs::VibrationsTypes::UIButtonClick);
    enemy.Health -= 1;
    // The sphere's local position against the enemy's world position, as the shake always did.
    float x = Direction(enemy.GetTransform().Position(), _hit).x;
    // Only the sign of x matters, and it picks the side of the first swing; exactly 0 counts as
    // positive.
    RotateEnemy(enemy, x >= 0.0f ? 0.1f : -0.1f);
}

void CSPlayerPressing::RotateEnemy(CEnemy& enemy, float offset) {
    platform::Transform& t = enemy.GetTransform();
    glm::vec3 e = t.EulerAngles();
    // The target yaw is the curve's value 1. With yaw 90, a force of 200 and offset 0.1 it is 110,
    // so an upright enemy swings to 110, then to 70, and returns to 90.
    platform::Tweens::Rotate(t, glm::vec3(e.x, e.y + _spherePushForce * offset, e.z), _rotateTime,
                             {.curve = ShakeCurve()});
}

void CSPlayerPressing::PushHand() {
    CPlayer* player = _player.Get();
    platform::SceneObject* hand = player ? player->hand.Get() : nullptr;
    if (!hand) return;
    // Every punch starts from the stored rest position, not the current one, so quick presses
    // don't make the hand drift. With rest (0,0,1) and hit (0.4,0.5,2) the punch is (-0.1, 0.5,
    // 1): sideways motion is mirrored and quartered.
    glm::vec3 rest = _startPosHand;
    // Both are local positions, each in its own parent's space.
    glm::vec3 punch((_hit.x - rest.x) * -0.25f, _hit.y - rest.y, _hit.z - rest.z);
    Ref<platform::Transform> t(&hand->GetTransform());
    platform::Tweens::Punch([rest] { return rest; },
                            [t](glm::vec3 v) {
                                if (auto* tr = t.Get()) tr->SetLocalPosition(v);
                            },
                            punch, kPunchDuration, 1, 1.0f,
                            {.target = Ref<platform::Object>(hand)});
}

void CSPlayerPressing::DeathEnemy(CEnemy& enemy) {
    if (_deathEnemyLayer >= 0) enemy.Owner().SetLayer(_deathEnemyLayer);
    platform::Rigidbody* body = enemy.Rigidbody.Get();
    // Must precede AddForce, since a kinematic body ignores forces.
    if (body) body->SetIsKinematic(false);
    // The loop runs over a local copy, so a handler of OnDied that changes the enemy's list can't
    // disturb it.
    auto spheres = enemy.Spheres;
    for (auto& s : spheres)
        if (CSphere* sphere = s.Get()) sphere->OnDied.Execute();
    CPlayer* player = _player.Get();
    // The impulse points from the player to the enemy and so throws it away from the player.
    // Without a body or a player the enemy still dies, just without the push.
    if (body && player)
        body->AddForce(
            Direction(player->GetTransform().Position(), enemy.GetTransform().Position()) *
                _enemyPushForce,
            platform::ForceMode::Impulse);
}

void CSPlayerPressing::EnemyDied(CEnemy& enemy) {
    DeathEnemy(enemy);
    // Ends this enemy's presses and also CSEnemyMovement's per-frame query of the agent, before
    // the agent is disabled below.
    enemy.LifetimeDisposables.Clear();
    // Agent and animator both drive the transform and would work against the physics push if left
    // enabled.
    if (auto* agent = enemy.agent.Get()) agent->SetEnabled(false);
    if (auto* animator = enemy.animator.Get()) animator->SetEnabled(false);
}

// ---------------------------------------------------------------------------------------------

platform::Task<> CSSphereCollision::OnSystemEnable() {
    _config = co_await Catalog::ResolveAsync<AppManagers::MConfig>();
    Initialize();
}

void CSSphereCollision::Initialize() {
    _deathSphereLayer = platform::Layers::NameToLayer("DeathSphere");
    // Without a configuration the time stays 0, while presses still retire spheres.
    if (Configs::CoreConfig* core = _config.IsAlive() ? _config->Core() : nullptr)
        _timePush = core->pushSphereTime;
}

void CSSphereCollision::OnComponentRegistered(CSphere* sphere) {
    if (!sphere) return;
    Ref<CSphere> ref(sphere);
    // Kept in the sphere's own bag, which unregistering clears; otherwise a sphere registered
    // again would handle each push twice.
    sphere->LifetimeDisposables.Add(sphere->OnPush.Subscribe([this, ref] {
        if (CSphere* s = ref.Get()) PushSphere(*s);
    }));
    sphere->LifetimeDisposables.Add(sphere->OnDied.Subscribe([this, ref] {
        if (CSphere* s = ref.Get()) DiedEnemy(*s);
    }));
}

void CSSphereCollision::OnComponentUnregistered(CSphere* sphere) {
    if (sphere) sphere->LifetimeDisposables.Clear();
}

void CSSphereCollision::PushSphere(CSphere& sphere) {
    // Off the layer "Sphere" the next rays pass through to whatever lies behind. If the layer is
    // missing, the flag below still rejects further presses.
    if (_deathSphereLayer >= 0) sphere.Owner().SetLayer(_deathSphereLayer);
    sphere.sphereIsActive = false;
    for (auto& p : sphere.Particles)
        if (auto* ps = p.Get()) ps->Play();
    // Drives blend shape 0 to its full weight of 100; OutBack overshoots that value briefly before
    // settling.
    if (auto* mesh = sphere.Mesh.Get())
        platform::Tweens::BlendShapeWeight(*mesh, 0, 100.0f, _timePush,
                                           {.ease = platform::Ease::OutBack});
}

void CSSphereCollision::DiedEnemy(CSphere& sphere) {
    // Retires the sphere without particles or deformation. Spheres pressed earlier come through
    // here as well, and repeating the two writes changes nothing for them.
    if (_deathSphereLayer >= 0) sphere.Owner().SetLayer(_deathSphereLayer);
    sphere.sphereIsActive = false;
}

}  // namespace Vantor::Quillet::Scripts::Systems
