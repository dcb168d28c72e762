#pragma once
// Position, rotation and scale relative to the parent. Y is up, +Z forward, +X right (a
// left-handed frame, as the renderer's projection expects). Euler angles are degrees, applied
// Z first, then X, then Y: rotation = Ry * Rx * Rz.

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

#include "platform/object/component.h"

namespace platform {

class Transform : public Component {
    PLATFORM_TYPE(Transform, Component, "Platform.Transform")
public:
    Transform() = default;
    ~Transform() override;

    glm::vec3 LocalPosition() const { return local_position_; }
    void SetLocalPosition(glm::vec3 p) {
        local_position_ = p;
        MarkChanged();
    }
    glm::quat LocalRotation() const { return local_rotation_; }
    void SetLocalRotation(glm::quat q) {
        local_rotation_ = glm::normalize(q);
        MarkChanged();
    }
    glm::vec3 LocalScale() const { return local_scale_; }
    void SetLocalScale(glm::vec3 s) {
        local_scale_ = s;
        MarkChanged();
    }
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(glm::vec3 degrees);

    glm::vec3 Position() const;
    void SetPosition(glm::vec3 world);
    glm::quat Rotation() const;
    void SetRotation(glm::quat world);
    glm::vec3 EulerAngles() const;
    void SetEulerAngles(glm::vec3 degrees);
    // Product of the scales along the chain (ignores skew, like the engine it mirrors).
    glm::vec3 LossyScale() const;

    glm::vec3 Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 Up() const { return Rotation() * glm::vec3(0, 1, 0); }
    glm::vec3 Right() const { return Rotation() * glm::vec3(1, 0, 0); }

    void LookAt(glm::vec3 worldTarget, glm::vec3 worldUp = glm::vec3(0, 1, 0));
    void Translate(glm::vec3 delta, bool worldSpace = false);
    void Rotate(glm::vec3 eulerDegrees, bool worldSpace = false);

    glm::mat4 LocalMatrix() const;
    glm::mat4 LocalToWorldMatrix() const;
    glm::mat4 WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }
    glm::vec3 TransformPoint(glm::vec3 local) const;
    glm::vec3 InverseTransformPoint(glm::vec3 world) const;
    glm::vec3 TransformDirection(glm::vec3 local) const { return Rotation() * local; }
    glm::vec3 InverseTransformDirection(glm::vec3 world) const {
        return glm::inverse(Rotation()) * world;
    }

    Transform* Parent() const;
    // Hierarchy helpers forwarded to the owner.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const;
    Transform& GetChild(int index) const;

    // Around a change of parent (re-parenting, instantiation): transforms whose placement depends
    // on the parent (rect transforms) capture it before and put it back after.
    struct PlacementSnapshot {
        virtual ~PlacementSnapshot() = default;
    };
    virtual std::unique_ptr<PlacementSnapshot> CapturePlacement() const { return nullptr; }
    virtual void RestorePlacement(const PlacementSnapshot&, bool /*worldPositionStays*/) {}

    // Every change of a local pose or of a parent takes a fresh stamp from one rising counter, so
    // a world pose read at stamp S is still current while neither the transform nor any of its
    // ancestors carries a stamp above S. Lets caches (the physics query objects) skip what did
    // not move.
    std::uint64_t ChangeStamp() const { return change_stamp_; }
    static std::uint64_t LatestChange() { return latest_change_; }
    void MarkChanged() {
        change_stamp_ = ++latest_change_;
        if (watched_) Journal();
    }
    // Whether this transform or an ancestor changed after `stamp`.
    bool ChangedSince(std::uint64_t stamp) const;

    // The change journal, for a cache that holds world poses of a few transforms among many (the
    // physics world's colliders): Watch() marks this transform and its ancestors, for good, and
    // every change of a marked transform puts it into the journal once until the journal is
    // taken. A cache then visits what changed and the marked transforms below it, and nothing
    // else. One taker at a time: TakeChanged answers false, and the caller looks at everything,
    // when the journal was taken by another taker since `serial` (its own last take), or when it
    // overflowed. A destroyed transform leaves the journal.
    void Watch();
    bool IsWatched() const { return watched_; }
    static bool TakeChanged(std::uint64_t& serial, std::vector<Transform*>& out);

    static glm::quat EulerToQuat(glm::vec3 degrees);
    static glm::vec3 QuatToEuler(glm::quat q);

private:
    glm::vec3 local_position_{0.0f};
    glm::quat local_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 local_scale_{1.0f};
    void Journal();

    std::uint64_t change_stamp_ = 0;
    static inline std::uint64_t latest_change_ = 0;
    bool watched_ = false;
    std::uint32_t journal_slot_ = 0;
    static inline std::vector<Transform*> journal_;
    static inline std::uint64_t journal_serial_ = 1;
};

}  // namespace platform
