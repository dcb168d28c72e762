#pragma once
// The round's data components on the level, enemy and player templates, and the authoring
// markers. They hold state and notifications only; the round systems do the work.

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "ecs/entity.h"
#include "platform/anim/animator.h"
#include "platform/anim/particle_system.h"
#include "platform/nav/nav_agent.h"
#include "platform/object/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/renderer.h"
#include "platform/rx/reactive_collection.h"
#include "platform/rx/reactive_command.h"
#include "platform/rx/reactive_property.h"
#include "platform/types/color.h"

namespace Vantor::Quillet::Scripts::Components {
class CEnemy;
class CSphere;
class CPlatform;
}  // namespace Vantor::Quillet::Scripts::Components

namespace Vantor::Quillet::Scripts::Interfaces {

class ITargetable {
public:
    virtual ~ITargetable() = default;
    virtual platform::SceneObject* Go() const = 0;
    virtual glm::vec3 Position() const = 0;
};

}  // namespace Vantor::Quillet::Scripts::Interfaces

namespace Vantor::Quillet::Scripts::Utils {

enum class EnemyType : std::uint8_t { Human = 0, Among = 1, Dinosaur = 2, Robot = 3 };

// Where a platform spawns one enemy.
class EnemySpawnPoint : public platform::Behaviour {
    PLATFORM_TYPE(EnemySpawnPoint, platform::Behaviour,
                  "Vantor.Quillet._Scripts._Utils.EnemySpawnPoint")
public:
    EnemySpawnPoint() = default;

    int health = 1;
    EnemyType enemyType = EnemyType::Human;
    // The template used at the last spawn; kept for a type outside the table.
    platform::Ref<Components::CEnemy> Enemy;
};

// A coloured marker for laying out levels; nothing at run time.
class EditorPoint : public platform::Behaviour {
    PLATFORM_TYPE(EditorPoint, platform::Behaviour, "Vantor.Quillet._Scripts._Utils.EditorPoint")
public:
    EditorPoint() = default;

private:
    platform::Color color = platform::Color::White();
};

}  // namespace Vantor::Quillet::Scripts::Utils

namespace Vantor::Quillet::Scripts::Components {

class CSphere : public Zonder::Core::EntityComponent<CSphere> {
    PLATFORM_TYPE(CSphere, Zonder::Core::EntityComponent<CSphere>,
                  "Vantor.Quillet._Scripts._Components.CSphere")
public:
    CSphere() = default;

    bool sphereIsActive = true;
    std::vector<platform::Ref<platform::ParticleSystem>> Particles;
    // Blend shape 0 is the pressed shape: weight 0 round, 100 pressed.
    platform::Ref<platform::SkinnedMeshRenderer> Mesh;
    platform::ReactiveCommand<> OnPush;
    platform::ReactiveCommand<> OnDied;

    platform::SceneObject* Fx() const { return fx.Get(); }

protected:
    void OnComponentCreation() override;

private:
    platform::Ref<platform::SceneObject> fx;
};

class CEnemy : public Zonder::Core::EntityComponent<CEnemy> {
    PLATFORM_TYPE(CEnemy, Zonder::Core::EntityComponent<CEnemy>,
                  "Vantor.Quillet._Scripts._Components.CEnemy")
public:
    CEnemy() = default;

    platform::Ref<platform::NavMeshAgent> agent;
    platform::Ref<platform::Animator> animator;
    int Health = 0;
    std::vector<platform::Ref<CSphere>> Spheres;
    platform::Ref<platform::Rigidbody> Rigidbody;
    platform::ReactiveProperty<bool> Walking{false};
    platform::ReactiveCommand<platform::Ref<platform::Transform>> SetDestination;
    platform::ReactiveCommand<> OnDied;

protected:
    void OnComponentCreation() override;
};

class CPlayer : public Zonder::Core::EntityComponent<CPlayer> {
    PLATFORM_TYPE(CPlayer, Zonder::Core::EntityComponent<CPlayer>,
                  "Vantor.Quillet._Scripts._Components.CPlayer")
public:
    CPlayer() = default;

    platform::Ref<platform::NavMeshAgent> agent;
    platform::Ref<platform::Collider> loseCollider;
    platform::Ref<platform::SceneObject> hand;
    platform::Ref<platform::Animator> handAnimator;
    platform::ReactiveProperty<bool> IsWalking{false};
    platform::ReactiveProperty<bool> IsWinning{false};
    // Empty until the first round start sets it.
    platform::ReactiveProperty<platform::Ref<CPlatform>> ActivePlatform;
    platform::ReactiveCommand<platform::Ref<CPlatform>> OnReachActivePlatform;
    platform::ReactiveProperty<platform::Ref<CEnemy>> CurrentTarget;
};

class CPlatform : public Zonder::Core::EntityComponent<CPlatform> {
    PLATFORM_TYPE(CPlatform, Zonder::Core::EntityComponent<CPlatform>,
                  "Vantor.Quillet._Scripts._Components.CPlatform")
public:
    CPlatform() = default;

    int order = 0;
    std::vector<platform::Ref<Utils::EnemySpawnPoint>> enemySpawnPoints;
    // Element 0 is the player's spot; further elements are not read.
    std::vector<platform::Ref<platform::Transform>> playerPositions;
    platform::ReactiveCollection<platform::Ref<CEnemy>> Enemies;
    platform::ReactiveProperty<bool> Cleared{false};
};

class CFXEndGame : public Zonder::Core::EntityComponent<CFXEndGame> {
    PLATFORM_TYPE(CFXEndGame, Zonder::Core::EntityComponent<CFXEndGame>,
                  "Vantor.Quillet._Scripts._Components.CFXEndGame")
public:
    CFXEndGame() = default;

    std::vector<platform::Ref<platform::ParticleSystem>> particles;
};

}  // namespace Vantor::Quillet::Scripts::Components
