#pragma once
// The rest of a round: the camera turns towards the nearest enemy of the reached platform,
// enemies walk where they are ordered, an enemy touching the standing player loses the round, and
// the end particles play on a win.

#include "game/components.h"
#include "game/m_game.h"
#include "game/round_system.h"

namespace Vantor::Quillet::Scripts::Systems {

class CSCameraMovement : public Zonder::Core::OnComponentSystem<Components::CEnemy> {
    QUILLET_ROUND_SYSTEM(CSCameraMovement, Components::CEnemy)

    // Squared distances closer than this keep the current target.
    static constexpr float kSwitchMargin = 1.0f;
    static constexpr float kTurnRate = 1.5f;
    // Look targets nearer to the player than this give no direction to turn to.
    static constexpr float kMinLookDistance = 0.5f;

    void CameraTargetSelection(Components::CPlatform& platform, Components::CPlayer& player);

protected:
    platform::Task<> OnSystemEnable() override;
    void OnComponentUnregistered(Components::CEnemy* enemy) override;

private:
    void RoundStarted();

    platform::Ref<Managers::MGame> _game;
    platform::CompositeDisposable _activePlatformDisposables;
    platform::Ref<platform::Transform> _cameraTransform;
};

class CSEnemyMovement : public Zonder::Core::OnComponentSystem<Components::CEnemy> {
    QUILLET_ROUND_SYSTEM(CSEnemyMovement, Components::CEnemy)

    static void StoppedEnemy(Components::CEnemy& enemy);

protected:
    platform::Task<> OnSystemEnable() override;
    void OnComponentRegistered(Components::CEnemy* enemy) override;
    void OnComponentUnregistered(Components::CEnemy* enemy) override;

private:
    platform::Ref<Managers::MGame> _game;
};

class CSPlayerCollisions : public Zonder::Core::OnComponentSystem<Components::CPlayer> {
    QUILLET_ROUND_SYSTEM(CSPlayerCollisions, Components::CPlayer)

protected:
    platform::Task<> OnSystemEnable() override;
    void OnComponentRegistered(Components::CPlayer* player) override;
    void OnComponentUnregistered(Components::CPlayer* player) override;

private:
    platform::Ref<Managers::MGame> _game;
    int _enemyLayer = -1;
};

class CSFXEndGame : public Zonder::Core::OnComponentSystem<Components::CFXEndGame> {
    QUILLET_ROUND_SYSTEM(CSFXEndGame, Components::CFXEndGame)

    static void PlayParticleSystem(Components::CFXEndGame& fx);

protected:
    platform::Task<> OnSystemEnable() override;
    void OnComponentRegistered(Components::CFXEndGame* fx) override;
    void OnComponentUnregistered(Components::CFXEndGame* fx) override;

private:
    platform::Ref<Managers::MGame> _game;
    platform::Ref<Components::CPlayer> _player;
};

}  // namespace Vantor::Quillet::Scripts::Systems
