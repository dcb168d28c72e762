/*
 * Drives the camera, the enemies' walking, the lose contact and the win particles, each in a
 * system of its own. The systems don't call each other; they react to MGame's signals and to
 * observable values on the player, enemies and platforms. The camera has the longest chain: round
 * start, a new active platform, arrival there, then an update every late frame that also chooses
 * the player's CurrentTarget. Subscriptions are tied to the components they serve, so they end
 * when those are unregistered.
 */
#include "game/cs_round.h"

#include <algorithm>
#include <limits>

#include "game/ownership.h"
#include "platform/loop/time.h"
#include "platform/physics/physics.h"
#include "platform/physics/trigger_streams.h"
#include "platform/render/camera.h"
#include "platform/rx/observables.h"

namespace Vantor::Quillet::Scripts::Systems {

using Catalog = Nimbrel::Common::ManagersCore::Managers;
using Components::CEnemy;
using Components::CFXEndGame;
using Components::CPlatform;
using Components::CPlayer;
using platform::Ref;

namespace {
// Leaves out the square root, which doesn't change which enemy is nearest. Anything compared with
// the result, such as kSwitchMargin, is in squared units.
float SquaredDistance(glm::vec3 a, glm::vec3 b) {
    glm::vec3 d = a - b;
    return glm::dot(d, d);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Camera

platform::Task<> CSCameraMovement::OnSystemEnable() {
    _game = co_await Catalog::ResolveAsync<Managers::MGame>();
    // Without the game manager nothing is subscribed and the camera is left alone.
    if (!_game.IsAlive()) co_return;
    LifetimeDisposables().Add(_game->OnRoundStarted.Subscribe([this] { RoundStarted(); }));
}

void CSCameraMovement::OnComponentUnregistered(CEnemy* enemy) {
    if (enemy) enemy->LifetimeDisposables.Clear();
}

void CSCameraMovement::RoundStarted() {
    Ref<CPlayer> playerRef = _game.IsAlive() ? _game->Player.Value() : Ref<CPlayer>();
    CPlayer* player = playerRef.Get();
    platform::Camera* camera = platform::Camera::Main();
    // Fetched anew each round. A missing camera leaves an empty Ref, and CameraTargetSelection
    // still updates the player's target in that case.
    _cameraTransform = Ref<platform::Transform>(camera ? &camera->GetTransform() : nullptr);
    if (!player) return;
    // The player co-owns these, so they end with its level rather than piling up on the system.
    OwnedBy(player->ActivePlatform.Where([](const Ref<CPlatform>& q) { return q.IsAlive(); })
                .Subscribe([this, playerRef](const Ref<CPlatform>&) {
                    CPlayer* pl = playerRef.Get();
                    if (!pl) return;
                    // First limits this to one arrival for each platform the player is sent to.
                    OwnedBy(pl->OnReachActivePlatform.First().Subscribe(
                                [this, playerRef](const Ref<CPlatform>& reached) {
                                    CPlayer* p2 = playerRef.Get();
                                    if (!p2 || !reached.IsAlive()) return;
                                    // Stops the previous platform's loop before the new one
                                    // starts. Two loops at once would pull the camera in different
                                    // directions and overwrite each other's CurrentTarget.
                                    _activePlatformDisposables.Clear();
                                    // Late frames come after the regular updates, so the camera
                                    // aims at positions already moved in this frame.
                                    OwnedBy(platform::Observables::EveryLateFrame().Subscribe(
                                                [this, playerRef, reached](std::int64_t) {
                                                    CPlayer* p3 = playerRef.Get();
                                                    CPlatform* q = reached.Get();
                                                    if (p3 && q) CameraTargetSelection(*q, *p3);
                                                }),
                                            {&_activePlatformDisposables, &p2->LifetimeDisposables,
                                             &LifetimeDisposables()});
                                }),
                            {&LifetimeDisposables(), &pl->LifetimeDisposables});
                }),
            {&LifetimeDisposables(), &player->LifetimeDisposables});
}

void CSCameraMovement::CameraTargetSelection(CPlatform& platform, CPlayer& player) {
    // Settles CurrentTarget first and turns the camera second, so the later early returns hold the
    // camera still but keep the new target.
    glm::vec3 p = player.GetTransform().Position();
    glm::vec3 look;
    if (platform.Enemies.Count() == 0) {
        player.CurrentTarget.SetValue(Ref<CEnemy>());
        // The loop for the platform just left runs until the next arrival, while ActivePlatform
        // may already be the next one. Looking at that platform's first position turns the camera
        // towards where the player is heading.
        CPlatform* active = player.ActivePlatform.Value().Get();
        platform::Transform* spot =
            active && !active->playerPositions.empty() ? active->playerPositions[0].Get() : nullptr;
        if (!spot) return;  // invalid content: no player position to look at
        look = spot->Position();
    } else {
        Ref<CEnemy> nearest;
        float best = std::numeric_limits<float>::infinity();
        // Destroyed enemies are skipped, and on equal distances the first one found stays.
        for (const Ref<CEnemy>& e : platform.Enemies) {
            if (!e.IsAlive()) continue;
            float d = SquaredDistance(e->GetTransform().Position(), p);
            if (d < best) {
                best = d;
                nearest = e;
            }
        }
        // The list can hold nothing but destroyed enemies; target and camera then stay as they
        // are.
        if (!nearest.IsAlive()) return;
        Ref<CEnemy> current = player.CurrentTarget.Value();
        // A target that is gone or not in this platform's list is replaced at once, without the
        // margin below.
        if (!current.IsAlive() || !platform.Enemies.Contains(current)) {
            player.CurrentTarget.SetValue(nearest);
            current = nearest;
        }
        if (!(nearest == current)) {
            float dc = SquaredDistance(current->GetTransform().Position(), p);
            // The margin keeps the target from flickering between two enemies at similar range.
            // Distances 3 and 2.9 give 9 and 8.41, a gap of 0.59, so the target stays; 3 and 2.8
            // give a gap of 1.16 and it switches. Being squared, the margin gets tighter with
            // range: 10 and 9.9 already differ by 1.99.
            if (std::abs(dc - best) > kSwitchMargin) player.CurrentTarget.SetValue(nearest);
        }
        look = player.CurrentTarget.Value()->GetTransform().Position();
    }
    platform::Transform* cam = _cameraTransform.Get();
    if (!cam) return;
    glm::vec3 dir = look - p;
    // A target at the player's feet (the spot it is arriving at) points nowhere in particular:
    // the last centimetres of a walk would swing the camera sideways or down, so it holds there.
    if (glm::length(dir) < kMinLookDistance) return;
    dir = glm::normalize(dir);
    glm::vec3 up(0, 1, 0);
    // Straight above or below the player, dir is parallel to up and no look rotation is defined.
    if (glm::length(glm::cross(up, dir)) < 1e-6f) return;
    glm::quat wanted = glm::quatLookAtLH(dir, up);
    // On a cleared platform the camera waits until the player starts walking.
    if (platform.Cleared.Value() && !player.IsWalking.Value()) return;
    // Turns by a share of the remaining angle, so the motion eases out: at 60 frames per second t
    // is about 0.025. The cap matters for frames longer than two thirds of a second, where t would
    // exceed 1 and slerp would overshoot.
    float t = std::min(1.0f, static_cast<float>(platform::Time::DeltaTime()) * kTurnRate);
    cam->SetRotation(glm::slerp(cam->Rotation(), wanted, t));
}

// ---------------------------------------------------------------------------------------------
// Enemy movement

platform::Task<> CSEnemyMovement::OnSystemEnable() {
    _game = co_await Catalog::ResolveAsync<Managers::MGame>();
}

void CSEnemyMovement::OnComponentRegistered(CEnemy* enemy) {
    if (!enemy) return;
    Ref<CEnemy> ref(enemy);
    enemy->LifetimeDisposables.Add(
        enemy->SetDestination.Subscribe([ref](const Ref<platform::Transform>& target) {
            CEnemy* e = ref.Get();
            if (!e || !target.IsAlive()) return;
            if (auto* agent = e->agent.Get()) agent->SetDestination(target->Position());
        }));
    enemy->LifetimeDisposables.Add(
        platform::Observables::EveryFrame().Subscribe([ref](std::int64_t) {
            if (CEnemy* e = ref.Get()) StoppedEnemy(*e);
        }));
}

void CSEnemyMovement::OnComponentUnregistered(CEnemy* enemy) {
    if (enemy) enemy->LifetimeDisposables.Clear();
}

void CSEnemyMovement::StoppedEnemy(CEnemy& enemy) {
    platform::NavMeshAgent* agent = enemy.agent.Get();
    if (!agent) return;
    // Assigned in both directions, so a fresh destination further away releases the stop by
    // itself. With a stopping distance of 1.5, 1.2 remaining stops the agent and sets Walking to
    // false, while 4 lets it walk.
    agent->SetIsStopped(agent->RemainingDistance() <= agent->StoppingDistance());
    enemy.Walking.SetValue(!agent->IsStopped());
}

// ---------------------------------------------------------------------------------------------
// Lose contact

platform::Task<> CSPlayerCollisions::OnSystemEnable() {
    _game = co_await Catalog::ResolveAsync<Managers::MGame>();
    // Registration copies this layer and _game into its callbacks, so both have to be set before a
    // player registers.
    _enemyLayer = platform::Layers::NameToLayer("Enemy");
}

void CSPlayerCollisions::OnComponentRegistered(CPlayer* player) {
    if (!player) return;
    platform::Collider* lose = player->loseCollider.Get();
    // Without this collider the player can't raise the lose condition here, so the gap is logged
    // with the object's name.
    if (!lose) {
        LogError(player->ObjectName() + ": CPlayer.loseCollider is not set");
        return;
    }
    Ref<CPlayer> ref(player);
    int enemyLayer = _enemyLayer;
    Ref<Managers::MGame> game = _game;
    // The filter stands before First on purpose: contacts made while walking, or with other
    // layers, must not use up the one allowed event. After the first real contact the stream ends,
    // so the loss is raised at most once per registration.
    player->LifetimeDisposables.Add(platform::TriggerStreams::OnTriggerEnter(*lose)
                                        .Where([ref, enemyLayer](platform::Collider* other) {
                                            return ref.IsAlive() && other &&
                                                   other->Owner().Layer() == enemyLayer &&
                                                   !ref->IsWalking.Value();
                                        })
                                        .First()
                                        .Subscribe([game](platform::Collider*) {
                                            if (game.IsAlive())
                                                game->LoseConditionReached.Execute();
                                        }));
}

void CSPlayerCollisions::OnComponentUnregistered(CPlayer* player) {
    if (player) player->LifetimeDisposables.Clear();
}

// ---------------------------------------------------------------------------------------------
// End effects

platform::Task<> CSFXEndGame::OnSystemEnable() {
    _game = co_await Catalog::ResolveAsync<Managers::MGame>();
}

void CSFXEndGame::OnComponentRegistered(CFXEndGame* fx) {
    // Needs _game already resolved; an effect registered without it stays silent.
    if (!fx || !_game.IsAlive()) return;
    Ref<CFXEndGame> ref(fx);
    fx->LifetimeDisposables.Add(_game->OnRoundStarted.Subscribe([this, ref] {
        // Read at round start rather than at registration, so the effect follows the player of the
        // current round.
        _player = _game.IsAlive() ? _game->Player.Value() : Ref<CPlayer>();
        CPlayer* player = _player.Get();
        if (!player || !ref.IsAlive()) return;
        // Reacts to true alone, so a reset to false plays nothing. The player and the system own
        // this subscription, not the effect, which is why the handler checks that the effect still
        // exists.
        OwnedBy(player->IsWinning.Where([](bool w) { return w; }).Subscribe([ref](bool) {
            if (CFXEndGame* c = ref.Get()) PlayParticleSystem(*c);
        }),
                {&player->LifetimeDisposables, &LifetimeDisposables()});
    }));
}

void CSFXEndGame::OnComponentUnregistered(CFXEndGame* fx) {
    if (fx) fx->LifetimeDisposables.Clear();
}

void CSFXEndGame::PlayParticleSystem(CFXEndGame& fx) {
    // Destroyed or unset entries are skipped and the rest still play.
    for (auto& p : fx.particles)
        if (auto* ps = p.Get()) ps->Play();
}

}  // namespace Vantor::Quillet::Scripts::Systems
