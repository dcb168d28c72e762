#pragma once
// Navigation agents, moved by a Detour crowd once per frame (Timers phase, hook 100). Paths are
// computed when the destination is set, so the remaining distance is right at once. Agents halt
// at off-mesh links when they do not cross them themselves, until CompleteOffMeshLink.
// Agents do not avoid or push each other.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/object/component.h"

namespace platform {

class NavWorld;

struct OffMeshLinkData {
    bool valid = false;
    glm::vec3 startPos{0.0f};
    glm::vec3 endPos{0.0f};
};

class NavMeshAgent : public Behaviour {
    PLATFORM_TYPE(NavMeshAgent, Behaviour, "Platform.NavMeshAgent")
public:
    NavMeshAgent() = default;
    ~NavMeshAgent() override;

    // --- settings
    float Speed() const { return speed_; }
    void SetSpeed(float v);
    // Degrees per second.
    float AngularSpeed() const { return angular_speed_; }
    void SetAngularSpeed(float v) { angular_speed_ = v; }
    float Acceleration() const { return acceleration_; }
    void SetAcceleration(float v);
    float StoppingDistance() const { return stopping_distance_; }
    void SetStoppingDistance(float v) { stopping_distance_ = v; }
    float Radius() const { return radius_; }
    void SetRadius(float v);
    float Height() const { return height_; }
    void SetHeight(float v);
    // Height of the transform above the mesh.
    float BaseOffset() const { return base_offset_; }
    void SetBaseOffset(float v) { base_offset_ = v; }
    bool UpdatePosition() const { return update_position_; }
    void SetUpdatePosition(bool v) { update_position_ = v; }
    // On: the transform turns towards the motion; off: the agent never rotates it.
    bool UpdateRotation() const { return update_rotation_; }
    void SetUpdateRotation(bool v) { update_rotation_ = v; }
    bool AutoTraverseOffMeshLink() const { return auto_traverse_; }
    void SetAutoTraverseOffMeshLink(bool v) { auto_traverse_ = v; }

    // --- orders
    // Computes the path now; false when the agent or the point is off the mesh.
    bool SetDestination(glm::vec3 point);
    glm::vec3 Destination() const { return destination_; }
    // Stopped agents brake and keep their path.
    bool IsStopped() const { return stopped_; }
    void SetIsStopped(bool v) { stopped_ = v; }
    void ResetPath();
    // Moves the agent to the nearest mesh point at once; the path is dropped.
    bool Warp(glm::vec3 position);
    void CompleteOffMeshLink();

    // --- state
    bool HasPath() const { return has_path_; }
    // Paths are computed synchronously: never pending.
    bool PathPending() const { return false; }
    // Along the path; 0 without one.
    float RemainingDistance() const { return remaining_; }
    glm::vec3 Velocity() const { return velocity_; }
    // The agent's position on the mesh (the transform sits BaseOffset above it).
    glm::vec3 NextPosition() const { return position_; }
    bool IsOnNavMesh() const { return slot_ >= 0 || on_link_; }
    bool IsOnOffMeshLink() const { return on_link_; }
    OffMeshLinkData CurrentOffMeshLinkData() const { return link_; }

    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend class NavWorld;

    float speed_ = 3.5f;
    float angular_speed_ = 120.0f;
    float acceleration_ = 8.0f;
    float stopping_distance_ = 0.0f;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    float base_offset_ = 0.0f;
    bool update_position_ = true;
    bool update_rotation_ = true;
    bool auto_traverse_ = true;
    bool stopped_ = false;

    // Run-time state kept by NavWorld.
    NavWorld* world_ = nullptr;
    int slot_ = -1;  // crowd agent index, -1 when not placed
    bool params_dirty_ = true;
    bool has_path_ = false;
    bool moving_ = false;  // the crowd follows the path (not braking)
    bool on_link_ = false;
    OffMeshLinkData link_;
    // The link the current corridor ends at, and the path length from its start on.
    OffMeshLinkData next_link_;
    float beyond_link_ = 0.0f;
    glm::vec3 destination_{0.0f};
    glm::vec3 position_{0.0f};
    glm::vec3 velocity_{0.0f};
    glm::vec3 written_{0.0f};
    bool written_valid_ = false;
    float remaining_ = 0.0f;
    glm::vec3 remaining_from_{0.0f};
};

}  // namespace platform
