#pragma once
// Spawning and platform progression: CSSpawn fills each platform with its enemies as it joins and
// spawns the player on the platform of order 0; CSPlatform walks the player from platform to
// platform and raises the win once the last one is cleared.

#include "app/m_config.h"
#include "ecs/entity_system.h"
#include "game/components.h"
#include "game/m_game.h"
#include "game/m_world.h"

namespace Vantor::Quillet::Scripts::Systems {

class CSSpawn : public Zonder::Core::OnComponentSystem<Components::CPlatform> {
    PLATFORM_TYPE_DESCRIBED(CSSpawn, Zonder::Core::OnComponentSystem<Components::CPlatform>,
                            "Vantor.Quillet._Scripts._Systems.CSSpawn", [](platform::TypeInfo& t) {
                                t.AddAttribute<Zonder::Core::RegisterAutomatically>();
                            })
public:
    CSSpawn() = default;

protected:
    platform::Task<> OnSystemEnable() override;
    void OnComponentRegistered(Components::CPlatform* platform) override;
    void OnComponentUnregistered(Components::CPlatform* platform) override;

private:
    friend struct platform::TypeAccess;
    void SpawnEnemies(Components::CPlatform& platform);
    void SpawnPlayer(Components::CPlatform& platform);
    platform::SceneObject* EnemyTemplate(Utils::EnemySpawnPoint& point) const;

    platform::Ref<Managers::MWorld> _world;
    platform::Ref<AppManagers::MConfig> _config;
    platform::Ref<Managers::MGame> _game;
};

class CSPlatform : public Zonder::Core::OnComponentSystem<Components::CPlatform> {
    PLATFORM_TYPE_DESCRIBED(CSPlatform, Zonder::Core::OnComponentSystem<Components::CPlatform>,
                            "Vantor.Quillet._Scripts._Systems.CSPlatform",
                            [](platform::TypeInfo& t) {
                                t.AddAttribute<Zonder::Core::RegisterAutomatically>();
                            })
public:
    CSPlatform() = default;

    void PlayerStopped();

protected:
    platform::Task<> OnSystemEnable() override;
    void OnComponentRegistered(Components::CPlatform* platform) override;
    void OnComponentUnregistered(Components::CPlatform* platform) override;

private:
    friend struct platform::TypeAccess;
    void RoundStarted();
    void PlatformRoundStarted(Components::CPlatform& platform);
    void Arrived(Components::CPlatform& platform);
    void PlatformCleared(Components::CPlatform& platform);

    platform::Ref<Managers::MGame> _game;
    platform::Ref<Components::CPlayer> _player;
    platform::Ref<platform::NavMeshAgent> _agent;
};

}  // namespace Vantor::Quillet::Scripts::Systems
