#pragma once
// The one-finger mechanic: a touch casts a ray from the camera once per live enemy, a hit sphere
// is pressed, its enemy loses health, shakes and dies at zero, and the player's hand punches.

#include <cstdint>
#include <glm/glm.hpp>
#include <unordered_set>

#include "app/m_config.h"
#include "app/m_input.h"
#include "app/m_sound.h"
#include "game/components.h"
#include "game/m_game.h"
#include "game/round_system.h"
#include "platform/content/curve.h"
#include "platform/render/camera.h"

namespace Vantor::Quillet::Scripts::Systems {

class CSPlayerPressing : public Zonder::Core::OnComponentSystem<Components::CEnemy> {
    QUILLET_ROUND_SYSTEM(CSPlayerPressing, Components::CEnemy)

    // The yaw shake: 0, 1, -1, 0 at the times 0, 0.25, 0.75 and 1, evaluated unclamped.
    static const platform::AnimationCurve& ShakeCurve();
    static int Walking();

    void Hit();

protected:
    platform::Task<> OnSystemEnable() override;
    void OnComponentRegistered(Components::CEnemy* enemy) override;
    void OnComponentUnregistered(Components::CEnemy* enemy) override;

private:
    void Initialize();
    void EnemyRoundStarted(Components::CEnemy& enemy);
    void PushEnemy(Components::CEnemy& enemy);
    void RotateEnemy(Components::CEnemy& enemy, float offset);
    void PushHand();
    void DeathEnemy(Components::CEnemy& enemy);
    void EnemyDied(Components::CEnemy& enemy);
    // Bad content met by a touch is reported once per collider.
    void ReportOnce(const platform::Collider& collider, const std::string& problem);

    platform::Ref<Managers::MGame> _game;
    platform::Ref<AppManagers::MInput> _input;
    platform::Ref<AppManagers::MConfig> _config;
    platform::Ref<AppManagers::MVibrations> _vibrations;
    platform::Ref<Components::CPlayer> _player;
    platform::Ref<platform::Camera> _camera;
    int _deathEnemyLayer = -1;
    int _sphereLayer = -1;
    glm::vec3 _startPosHand{0.0f};
    glm::vec3 _hit{0.0f};
    float _pushDistance = 0.0f;
    float _rotateTime = 0.0f;
    float _enemyPushForce = 0.0f;
    float _spherePushForce = 0.0f;
    std::unordered_set<std::uint64_t> _reported;
};

class CSSphereCollision : public Zonder::Core::OnComponentSystem<Components::CSphere> {
    QUILLET_ROUND_SYSTEM(CSSphereCollision, Components::CSphere)

protected:
    platform::Task<> OnSystemEnable() override;
    void OnComponentRegistered(Components::CSphere* sphere) override;
    void OnComponentUnregistered(Components::CSphere* sphere) override;

private:
    void Initialize();
    void PushSphere(Components::CSphere& sphere);
    void DiedEnemy(Components::CSphere& sphere);

    platform::Ref<AppManagers::MConfig> _config;
    int _deathSphereLayer = -1;
    float _timePush = 0.0f;
};

}  // namespace Vantor::Quillet::Scripts::Systems
