#pragma once
// Spawning and platform progression: CSSpawn fills each platform with its enemies as it joins and
// spawns the player on the platform of order 0; CSPlatform walks the player from platform to
// platform and raises the win once the last one is cleared.

#include "app/m_config.h"
#include "game/components.h"
#include "game/m_game.h"
#include "game/m_world.h"
#include "game/round_system.h"

namespace Vantor::Quillet::Scripts::Systems {

class CSSpawn : public Zonder::Core::OnComponentSystem<Components::CPlatform> {
    QUILLET_ROUND_SYSTEM(CSSpawn, Components::CPlatform)

protected:
    platform::Task<> OnSystemEnable() override;
    void OnComponentRegistered(Components::CPlatform* platform) override;
    void OnComponentUnregistered(Components::CPlatform* platform) override;

private:
    void SpawnEnemies(Components::CPlatform& platform);
    void SpawnPlayer(Components::CPlatform& platform);
    platform::SceneObject* EnemyTemplate(Utils::EnemySpawnPoint& point) const;

    platform::Ref<Managers::MWorld> _world;
    platform::Ref<AppManagers::MConfig> _config;
    platform::Ref<Managers::MGame> _game;
};

class CSPlatform : public Zonder::Core::OnComponentSystem<Components::CPlatform> {
    QUILLET_ROUND_SYSTEM(CSPlatform, Components::CPlatform)

    void PlayerStopped();

protected:
    platform::Task<> OnSystemEnable() override;
    void OnComponentRegistered(Components::CPlatform* platform) override;
    void OnComponentUnregistered(Components::CPlatform* platform) override;

private:
    void RoundStarted();
    void PlatformRoundStarted(Components::CPlatform& platform);
    void Arrived(Components::CPlatform& platform);
    void PlatformCleared(Components::CPlatform& platform);

    platform::Ref<Managers::MGame> _game;
    platform::Ref<Components::CPlayer> _player;
    platform::Ref<platform::NavMeshAgent> _agent;
};

}  // namespace Vantor::Quillet::Scripts::Systems
