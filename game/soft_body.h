#pragma once
// A jelly box: eight unit point masses at the corners of the object's unit box, joined by damped
// springs along every face edge (each edge twice, once per face) and sixteen diagonals, inflated
// by a pressure term below the rest volume, integrated once per fixed step. The transform follows
// the masses' bounding box, so the mesh and the trigger box follow the deformation.

#include <array>
#include <glm/glm.hpp>

#include "platform/object/component.h"
#include "platform/physics/collider.h"

namespace Vantor::Quillet::Scripts::Components {

class SoftBody : public platform::Behaviour {
    PLATFORM_TYPE(SoftBody, platform::Behaviour, "Vantor.Quillet._Scripts._Components.SoftBody")
public:
    static constexpr int kMasses = 8;
    static constexpr int kFaces = 6;
    static constexpr int kDiagonals = 16;
    static constexpr int kSprings = 4 * kFaces + kDiagonals;
    static constexpr int INVALID_LAYER = -1;

    static const std::array<glm::vec3, kMasses>& Corners();
    static const std::array<std::array<int, 4>, kFaces>& FacePointMassIndexes();
    static const std::array<std::array<int, 2>, kDiagonals>& DiagonalSpringPointMassIndexes();
    // The two masses of spring i, in the order of the rest lengths.
    static std::array<int, 2> SpringMasses(int spring);

    // The force on the spring's first mass (the second gets its negation).
    static glm::vec3 SpringForce(glm::vec3 pa, glm::vec3 pb, glm::vec3 va, glm::vec3 vb,
                                 float restLength, float stiffness, float damping);
    // A contact's new velocity for a mass pushed out along `direction`.
    static glm::vec3 ContactVelocity(glm::vec3 velocity, glm::vec3 direction, float slide,
                                     float bounce);

    SoftBody() = default;

    float PressureMultiplier = 50.0f;
    float SpringStiffness = 50.0f;
    float SpringDamping = 1.5f;
    float BounceCoefficient = 0.05f;
    float SlideCoefficient = 0.99f;
    // Added along world up at a kick; negative as authored.
    float JumpSpeed = -8.5f;
    float JumpWaitMin = 3.0f;
    float JumpWaitMax = 4.0f;

    // Read access for the tools and tests.
    const std::array<glm::vec3, kMasses>& Positions() const { return PointMassPositions; }
    const std::array<glm::vec3, kMasses>& Velocities() const { return PointMassVelocities; }
    const std::array<glm::vec3, kMasses>& Accelerations() const { return PointMassAccelerations; }
    const std::array<glm::vec3, kFaces>& Normals() const { return FaceNormals; }
    const std::array<float, kFaces>& Areas() const { return FaceAreas; }
    const std::array<float, kSprings>& RestLengths() const { return SpringRestLengths; }
    float RestVolume() const { return HullRestVolume; }
    float LandedAt() const { return LandedTime; }
    float Wait() const { return JumpWait; }
    static int PlayAreaLayer() { return PlayAreaTriggerLayer; }

    // Sets the velocities of every mass (a tool for shaking a body, and for tests).
    void SetVelocities(glm::vec3 v) { PointMassVelocities.fill(v); }

    void OnWake() override;
    void OnFixedStep() override;
    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerStay(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;

    void Respawn();

private:
    friend struct platform::TypeAccess;
    void PlaceMasses();
    void AccumulateSprings();
    void AccumulatePressure();
    void Solve(float dt, glm::vec3 kick);
    std::string Describe() const;

    float JumpWait = 0.0f;
    float LandedTime = 0.0f;
    std::array<glm::vec3, kMasses> PointMassAccelerations{};
    std::array<glm::vec3, kMasses> PointMassVelocities{};
    std::array<glm::vec3, kMasses> PointMassPositions{};
    std::array<glm::vec3, kFaces> FaceNormals{};
    std::array<float, kFaces> FaceAreas{};
    std::array<float, kSprings> SpringRestLengths{};
    float HullRestVolume = 0.0f;
    glm::vec3 TransformStartPosition{0.0f};
    glm::vec3 TransformStartScale{1.0f};
    platform::Ref<platform::BoxCollider> TriggerCollider;
    static int PlayAreaTriggerLayer;
};

}  // namespace Vantor::Quillet::Scripts::Components
