/*
 * Fills platforms with characters and leads the player through them. CSSpawn acts when a platform
 * registers: it creates its enemies and, on the platform of order 0, the player, which it
 * publishes in MGame::Player. CSPlatform acts from round start: setting ActivePlatform leads to an
 * arrival, the arrival sends the enemies towards the player, an empty enemy list sets Cleared, and
 * that picks the next platform or the win. The player must be published before the round starts.
 * Callbacks hold characters and platforms by Ref and test them when they run, since the objects
 * may be gone by then.
 */
#include "game/cs_platform.h"

#include <stdexcept>

#include "game/ownership.h"
#include "platform/rx/observables.h"
#include "platform/text/format.h"

namespace Vantor::Quillet::Scripts::Systems {

using Components::CEnemy;
using Components::CPlatform;
using Components::CPlayer;
using Catalog = Nimbrel::Common::ManagersCore::Managers;
using platform::Ref;

namespace {
const glm::quat kIdentity(1.0f, 0.0f, 0.0f, 0.0f);
// Ten ticks (1 µs): a timer that always resumes on a later frame.
const platform::TimeSpan kTenTicks = platform::TimeSpan::FromTicks(10);
constexpr double kRemovalDelay = 0.3;
constexpr double kWalkDelay = 0.5;

// Null both for an empty list and for an unset first element, so callers need a single test.
platform::Transform* PlayerSpot(const CPlatform& p) {
    return p.playerPositions.empty() ? nullptr : p.playerPositions[0].Get();
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// CSSpawn

platform::Task<> CSSpawn::OnSystemEnable() {
    _world = co_await Catalog::ResolveAsync<Managers::MWorld>();
    _config = co_await Catalog::ResolveAsync<AppManagers::MConfig>();
    _game = co_await Catalog::ResolveAsync<Managers::MGame>();
}

// Keeps point.Enemy in step with the chosen template: a known type with no usable template empties
// it and gives null. With no core configuration, or a value outside the enum, the reference
// already in the point is used.
platform::SceneObject* CSSpawn::EnemyTemplate(Utils::EnemySpawnPoint& point) const {
    Configs::CoreConfig* core = _config.IsAlive() ? _config->Core() : nullptr;
    if (core) {
        const Ref<platform::SceneObject>* chosen = nullptr;
        switch (point.enemyType) {
            case Utils::EnemyType::Human:
                chosen = &core->enemyHuman;
                break;
            case Utils::EnemyType::Among:
                chosen = &core->enemyAmong;
                break;
            case Utils::EnemyType::Dinosaur:
                chosen = &core->enemyDinosaur;
                break;
            case Utils::EnemyType::Robot:
                chosen = &core->enemyRobot;
                break;
        }
        if (chosen) {
            platform::SceneObject* t = chosen->Get();
            point.Enemy = Ref<CEnemy>(t ? t->GetComponent<CEnemy>() : nullptr);
        }
    }
    return point.Enemy.IsAlive() ? &point.Enemy->Owner() : nullptr;
}

void CSSpawn::SpawnEnemies(CPlatform& p) {
    for (std::size_t i = 0; i < p.enemySpawnPoints.size(); ++i) {
        Utils::EnemySpawnPoint* point = p.enemySpawnPoints[i].Get();
        if (!point)
            throw std::invalid_argument(platform::Format("{0}: enemySpawnPoints[{1}] is not set",
                                                         p.ObjectName(), std::to_string(i)));
        platform::SceneObject* tmpl = EnemyTemplate(*point);
        if (!tmpl)
            throw std::invalid_argument(
                platform::Format("{0}: enemySpawnPoints[{1}] ({2}) has no enemy template",
                                 p.ObjectName(), std::to_string(i), point->ObjectName()));
        auto& copy = platform::SceneObject::Instantiate(
            *tmpl, &p.GetTransform(), point->GetTransform().Position(), kIdentity);
        // Not null: EnemyTemplate returns only objects that carry a CEnemy.
        CEnemy* enemy = copy.GetComponent<CEnemy>();
        enemy->Health = point->health;
        if (platform::Transform* spot = PlayerSpot(p))
            copy.GetTransform().LookAt(spot->Position(), glm::vec3(0, 1, 0));
        Ref<CEnemy> enemyRef(enemy);
        p.Enemies.Add(enemyRef);

        Ref<CPlatform> platformRef(&p);
        auto died = enemy->OnDied.Subscribe([platformRef, enemyRef] {
            CPlatform* owner = platformRef.Get();
            if (!owner) return;
            // The removal outlives the enemy's subscriptions (they are cleared at its death) but
            // not the platform.
            owner->LifetimeDisposables.Add(
                platform::Observables::Timer(kRemovalDelay).Subscribe([platformRef, enemyRef] {
                    // The dead enemy stays in the list for kRemovalDelay, so the platform counts
                    // as cleared 0.3 s after its last enemy dies.
                    if (CPlatform* q = platformRef.Get()) q->Enemies.Remove(enemyRef);
                }));
        });
        enemy->LifetimeDisposables.Add(died);
    }
}

void CSSpawn::SpawnPlayer(CPlatform& p) {
    Configs::CoreConfig* core = _config.IsAlive() ? _config->Core() : nullptr;
    platform::SceneObject* tmpl = core ? core->player.Get() : nullptr;
    if (!tmpl) throw std::invalid_argument("CoreConfig.player: no player template");
    platform::Transform* spot = PlayerSpot(p);
    if (!spot) throw std::invalid_argument(p.ObjectName() + ": playerPositions[0] is not set");
    DataContainers::LevelData* level = nullptr;
    if (_world.IsAlive()) level = _world->CurrentLevel.Value().Get();
    // Placed under the level root rather than the platform; without a current level it has no
    // parent and the hand stays hidden.
    auto& copy = platform::SceneObject::Instantiate(*tmpl, level ? &level->GetTransform() : nullptr,
                                                    spot->Position(), kIdentity);
    CPlayer* player = copy.GetComponent<CPlayer>();
    if (!player) throw std::invalid_argument("CoreConfig.player: no CPlayer on the template root");
    if (auto* hand = player->hand.Get()) hand->SetActive(level && level->ShowHand);
    if (_game.IsAlive()) _game->Player.SetValue(Ref<CPlayer>(player));
}

void CSSpawn::OnComponentRegistered(CPlatform* p) {
    if (!p) return;
    try {
        // Enemies come first, so an exception there also skips the player on platform 0.
        SpawnEnemies(*p);
        if (p->order == 0) SpawnPlayer(*p);
    } catch (const std::exception& e) {
        // Bad content: the rest of this platform's spawning is skipped.
        LogError(e.what());
    }
}

void CSSpawn::OnComponentUnregistered(CPlatform* p) {
    // Also drops removal timers still pending for enemies that have just died.
    if (p) p->LifetimeDisposables.Clear();
}

// ---------------------------------------------------------------------------------------------
// CSPlatform

platform::Task<> CSPlatform::OnSystemEnable() {
    _game = co_await Catalog::ResolveAsync<Managers::MGame>();
    if (!_game.IsAlive()) co_return;
    LifetimeDisposables().Add(_game->OnRoundStarted.Subscribe([this] { RoundStarted(); }));
}

void CSPlatform::OnComponentRegistered(CPlatform* p) {
    if (!p || !_game.IsAlive()) return;
    Ref<CPlatform> ref(p);
    p->LifetimeDisposables.Add(_game->OnRoundStarted.Subscribe([this, ref] {
        if (CPlatform* q = ref.Get()) PlatformRoundStarted(*q);
    }));
}

void CSPlatform::OnComponentUnregistered(CPlatform* p) {
    if (p) p->LifetimeDisposables.Clear();
}

void CSPlatform::RoundStarted() {
    // Held for the whole round: the arrival, clearing and stopping code read _player and _agent
    // instead of asking MGame again.
    _player = _game.IsAlive() ? _game->Player.Value() : Ref<CPlayer>();
    CPlayer* player = _player.Get();
    if (!player) {
        LogWarning("round started without a live player");
        return;
    }
    _agent = player->agent;
    if (auto* agent = _agent.Get()) agent->SetUpdateRotation(false);
    auto& mine = LifetimeDisposables();
    auto& theirs = player->LifetimeDisposables;
    Ref<CPlayer> playerRef = _player;
    // Drops the empty reference that ActivePlatform holds until platform 0 sets it; without this
    // First and Skip(1) would count it as a platform.
    auto live = player->ActivePlatform.Where([](const Ref<CPlatform>& q) { return q.IsAlive(); });

    // The player already stands on the first platform: arrive on a later frame.
    OwnedBy(live.First().Subscribe([this, playerRef](const Ref<CPlatform>& q) {
        CPlayer* pl = playerRef.Get();
        if (!pl) return;
        // The delay also matters for order: the arrival subscription is made further down, and a
        // command executed before that would find no listener.
        OwnedBy(platform::Observables::Timer(kTenTicks).Subscribe([playerRef, q] {
            if (CPlayer* p2 = playerRef.Get()) p2->OnReachActivePlatform.Execute(q);
        }),
                {&LifetimeDisposables(), &pl->LifetimeDisposables});
    }),
            {&mine, &theirs});

    // Every later platform: wait, walk there, and arrive once the agent has stopped.
    OwnedBy(live.Skip(1).Subscribe([this, playerRef](const Ref<CPlatform>& q) {
        CPlayer* pl = playerRef.Get();
        if (!pl) return;
        OwnedBy(platform::Observables::Timer(kWalkDelay).Subscribe([this, playerRef, q] {
            CPlayer* p2 = playerRef.Get();
            CPlatform* target = q.Get();
            if (!p2 || !target) return;
            platform::Transform* spot = PlayerSpot(*target);
            if (auto* agent = p2->agent.Get(); agent && spot)
                agent->SetDestination(spot->Position());
            // IsWalking is still false from the last stop. Waiting for a later frame lets
            // PlayerStopped set it for the new path; tested at once, it would report an arrival
            // before the walk began.
            OwnedBy(platform::Observables::Timer(kTenTicks).Subscribe([this, playerRef, q] {
                CPlayer* p3 = playerRef.Get();
                if (!p3) return;
                OwnedBy(
                    p3->IsWalking.First([](bool w) { return !w; }).Subscribe([playerRef, q](bool) {
                        if (CPlayer* p4 = playerRef.Get()) p4->OnReachActivePlatform.Execute(q);
                    }),
                    {&LifetimeDisposables(), &p3->LifetimeDisposables});
            }),
                    {&LifetimeDisposables(), &p2->LifetimeDisposables});
        }),
                {&LifetimeDisposables(), &pl->LifetimeDisposables});
    }),
            {&mine, &theirs});

    OwnedBy(
        platform::Observables::EveryFrame().Subscribe([this](std::int64_t) { PlayerStopped(); }),
        {&mine, &theirs});

    // Arrivals: the next arrival after each new active platform.
    OwnedBy(live.Subscribe([this, playerRef](const Ref<CPlatform>&) {
        CPlayer* pl = playerRef.Get();
        if (!pl) return;
        // First() ends each subscription after one arrival, so Arrived runs once for each
        // activation.
        OwnedBy(pl->OnReachActivePlatform.First().Subscribe([this](const Ref<CPlatform>& q) {
            if (CPlatform* p = q.Get()) Arrived(*p);
        }),
                {&LifetimeDisposables(), &pl->LifetimeDisposables});
    }),
            {&mine, &theirs});
}

void CSPlatform::PlatformRoundStarted(CPlatform& p) {
    // Only the platform of order 0 starts the chain; the others just wait for their Cleared flag.
    if (p.order == 0) {
        if (CPlayer* player = _game.IsAlive() ? _game->Player.Value().Get() : nullptr)
            player->ActivePlatform.SetValue(Ref<CPlatform>(&p));
    }
    Ref<CPlatform> ref(&p);
    OwnedBy(p.Cleared.Where([](bool c) { return c; }).Subscribe([this, ref](bool) {
        if (CPlatform* q = ref.Get()) PlatformCleared(*q);
    }),
            {&p.LifetimeDisposables, &LifetimeDisposables()});
}

void CSPlatform::Arrived(CPlatform& p) {
    Ref<CPlatform> ref(&p);
    // The filter relies on the list being shorter already: with two enemies the first removal
    // leaves 1 and is ignored, the second leaves 0 and sets Cleared. Subscribed before the orders
    // go out, so that a removal they cause is seen.
    OwnedBy(p.Enemies.ObserveRemove()
                .Where([ref](const auto&) { return ref.IsAlive() && ref->Enemies.Count() == 0; })
                .Subscribe([ref](const auto&) {
                    if (CPlatform* q = ref.Get()) q->Cleared.SetValue(true);
                }),
            {&LifetimeDisposables(), &p.LifetimeDisposables});
    CPlayer* player = _player.Get();
    Ref<platform::Transform> target(player ? &player->GetTransform() : nullptr);
    // Copies: an order may change the list.
    auto enemies = p.Enemies.Items();
    for (auto& e : enemies)
        if (CEnemy* enemy = e.Get()) enemy->SetDestination.Execute(target);
    for (auto& e : enemies)
        if (CEnemy* enemy = e.Get(); enemy && _game.IsAlive())
            _game->Health.SetValue(enemy->Health);
    // With no enemies, or with all removed before the player came, there is no further removal to
    // react to. Forcing the notice runs PlatformCleared even if the flag was already true.
    if (p.Enemies.Count() == 0) p.Cleared.SetValueAndForceNotify(true);
}

void CSPlatform::PlatformCleared(CPlatform&) {
    CPlatform* next = nullptr;
    // Takes the lowest order among platforms not yet cleared; the one just cleared is already true
    // and drops out. With 0 cleared and 2 and 1 left, 1 is next; equal orders keep the first one
    // met.
    for (CPlatform* q : AffectedComponents())
        if (!q->Cleared.Value() && (!next || q->order < next->order)) next = q;
    CPlayer* player = _player.Get();
    if (!player) return;
    if (next) {
        player->ActivePlatform.SetValue(Ref<CPlatform>(next));
        return;
    }
    // Set before the command runs, so its listeners already see the player as winning.
    player->IsWinning.SetValue(true);
    if (_game.IsAlive()) _game->WinConditionReached.Execute();
}

void CSPlatform::PlayerStopped() {
    CPlayer* player = _player.Get();
    platform::NavMeshAgent* agent = _agent.Get();
    if (!player || !agent) return;
    // Evaluated anew each frame, so a new destination also releases the stop. With a stopping
    // distance of 0.5, a remaining 2 means walking and 0.4 means stopped.
    agent->SetIsStopped(agent->RemainingDistance() <= agent->StoppingDistance());
    player->IsWalking.SetValue(!agent->IsStopped());
}

}  // namespace Vantor::Quillet::Scripts::Systems
