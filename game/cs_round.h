#pragma once
// The rest of a round: the camera turns towards the nearest enemy of the reached platform,
// enemies walk where they are ordered, an enemy touching the standing player loses the round, and
// the end particles play on a win.

#include "ecs/entity_system.h"
#include "game/components.h"
#include "game/m_game.h"

namespace Vantor::Quillet::Scripts::Systems {

class CSCameraMovement : public Zonder::Core::OnComponentSystem<Components::CEnemy> {
    PLATFORM_TYPE_DESCRIBED(CSCameraMovement, Zonder::Core::OnComponentSystem<Components::CEnemy>,
                            "Vantor.Quillet._Scripts._Systems.CSCameraMovement",
                            [](platform::TypeInfo& t) {
                                t.AddAttribute<Zonder::Core::RegisterAutomatically>();
                            })
public:
    CSCameraMovement() = default;

    // Squared distances closer than this keep the current target.
    static constexpr float kSwitchMargin = 1.0f;
    static constexpr float kTurnRate = 1.5f;

    void CameraTargetSelection(Components::CPlatform& platform, Components::CPlayer& player);

protected:
    platform::Task<> OnSystemEnable() override;
    void OnComponentUnregistered(Components::CEnemy* enemy) override;

private:
    friend struct platform::TypeAccess;
    void RoundStarted();

    platform::Ref<Managers::MGame> _game;
    platform::CompositeDisposable _activePlatformDisposables;
    platform::Ref<platform::Transform> _cameraTransform;
};

class CSEnemyMovement : public Zonder::Core::OnComponentSystem<Components::CEnemy> {
    PLATFORM_TYPE_DESCRIBED(CSEnemyMovement, Zonder::Core::OnComponentSystem<Components::CEnemy>,
                            "Vantor.Quillet._Scripts._Systems.CSEnemyMovement",
                            [](platform::TypeInfo& t) {
                                t.AddAttribute<Zonder::Core::RegisterAutomatically>();
                            })
public:
    CSEnemyMovement() = default;

    static void StoppedEnemy(Components::CEnemy& enemy);

protected:
    platform::Task<> OnSystemEnable() override;
    void OnComponentRegistered(Components::CEnemy* enemy) override;
    void OnComponentUnregistered(Components::CEnemy* enemy) override;

private:
    friend struct platform::TypeAccess;
    platform::Ref<Managers::MGame> _game;
};

class CSPlayerCollisions : public Zonder::Core::OnComponentSystem<Components::CPlayer> {
    PLATFORM_TYPE_DESCRIBED(CSPlayerCollisions,
                            Zonder::Core::OnComponentSystem<Components::CPlayer>,
                            "Vantor.Quillet._Scripts._Systems.CSPlayerCollisions",
                            [](platform::TypeInfo& t) {
                                t.AddAttribute<Zonder::Core::RegisterAutomatically>();
                            })
public:
    CSPlayerCollisions() = default;

protected:
    platform::Task<> OnSystemEnable() override;
    void OnComponentRegistered(Components::CPlayer* player) override;
    void OnComponentUnregistered(Components::CPlayer* player) override;

private:
    friend struct platform::TypeAccess;
    platform::Ref<Managers::MGame> _game;
    int _enemyLayer = -1;
};

class CSFXEndGame : public Zonder::Core::OnComponentSystem<Components::CFXEndGame> {
    PLATFORM_TYPE_DESCRIBED(CSFXEndGame, Zonder::Core::OnComponentSystem<Components::CFXEndGame>,
                            "Vantor.Quillet._Scripts._Systems.CSFXEndGame",
                            [](platform::TypeInfo& t) {
                                t.AddAttribute<Zonder::Core::RegisterAutomatically>();
                            })
public:
    CSFXEndGame() = default;

    static void PlayParticleSystem(Components::CFXEndGame& fx);

protected:
    platform::Task<> OnSystemEnable() override;
    void OnComponentRegistered(Components::CFXEndGame* fx) override;
    void OnComponentUnregistered(Components::CFXEndGame* fx) override;

private:
    friend struct platform::TypeAccess;
    platform::Ref<Managers::MGame> _game;
    platform::Ref<Components::CPlayer> _player;
};

}  // namespace Vantor::Quillet::Scripts::Systems
