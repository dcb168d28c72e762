/*
 * Converts poses stored relative to a parent into world space and back, and records which poses
 * changed. World reads walk Parent() up to the root on each call, so they cost more the deeper the
 * object sits. World setters convert their input through the parent's pose, then mark the change.
 * A mark takes a new stamp from a shared counter and, on a watched transform, makes sure it has an
 * entry in the static journal that TakeChanged hands over and empties.
 */
#include "platform/object/transform.h"

#include <cmath>

#include "platform/object/scene_object.h"

namespace platform {

namespace {
// Maps an angle into [0, 360). fmod keeps the sign, so -90 becomes 270. Values within 1e-4 below
// 360 snap to 0, which also catches a tiny negative angle that rounds to 360 after the addition.
float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f - 1e-4f) r = 0.0f;
    return r;
}
}  // namespace

glm::quat Transform::EulerToQuat(glm::vec3 d) {
    glm::vec3 r = glm::radians(d);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

glm::vec3 Transform::QuatToEuler(glm::quat q) {
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    auto R = [&](int r, int c) { return m[c][r]; };
    // For Ry * Rx * Rz, row 1, column 2 holds -sin(x). Rounding can push it just past 1, where
    // asin gives NaN, hence the clamp.
    float sx = -R(1, 2);
    sx = std::fmax(-1.0f, std::fmin(1.0f, sx));
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(R(0, 2), R(2, 2));
        z = std::atan2(R(1, 0), R(1, 1));
    } else {
        // With x at 90 degrees up or down, y and z turn about the same axis, so z becomes 0 and y
        // carries both: (90, 30, 10) reads back as (90, 20, 0).
        z = 0.0f;
        y = std::atan2(-R(2, 0), R(0, 0));
    }
    glm::vec3 deg = glm::degrees(glm::vec3(x, y, z));
    return {Wrap360(deg.x), Wrap360(deg.y), Wrap360(deg.z)};
}

glm::vec3 Transform::LocalEulerAngles() const { return QuatToEuler(local_rotation_); }
void Transform::SetLocalEulerAngles(glm::vec3 d) {
    local_rotation_ = EulerToQuat(d);
    MarkChanged();
}

Transform::~Transform() {
    // The slot may date from a journal since emptied, so the entry must point back here. Nulling
    // it instead of erasing keeps the other slots valid.
    if (journal_slot_ < journal_.size() && journal_[journal_slot_] == this)
        journal_[journal_slot_] = nullptr;
}

void Transform::Watch() {
    // Ancestors of a watched transform are watched, so the walk stops at the first that is.
    watched_ = true;
    for (Transform* t = Parent(); t && !t->watched_; t = t->Parent()) t->watched_ = true;
}

void Transform::Journal() {
    if (journal_slot_ < journal_.size() && journal_[journal_slot_] == this) return;
    // Nobody took it for long (no cache left in this run): start over, and the next taker looks
    // at everything.
    constexpr std::size_t kMost = 1 << 16;
    if (journal_.size() >= kMost) {
        journal_.clear();
        ++journal_serial_;
    }
    journal_slot_ = static_cast<std::uint32_t>(journal_.size());
    journal_.push_back(this);
}

bool Transform::TakeChanged(std::uint64_t& serial, std::vector<Transform*>& out) {
    const bool whole = serial == journal_serial_;
    out.clear();
    for (Transform* t : journal_)
        if (t) out.push_back(t);
    journal_.clear();
    // From serial 1, taker A passing 1 gets true and holds 2; taker B then passing 1 gets false
    // and holds 3, so A's next take is false too.
    serial = ++journal_serial_;
    return whole;
}

bool Transform::ChangedSince(std::uint64_t stamp) const {
    for (const Transform* t = this; t; t = t->Parent())
        if (t->change_stamp_ > stamp) return true;
    return false;
}

Transform* Transform::Parent() const {
    SceneObject* o = OwnerPtr();
    return o && o->Parent() ? &o->Parent()->GetTransform() : nullptr;
}

glm::mat4 Transform::LocalMatrix() const {
    glm::mat4 m = glm::mat4_cast(local_rotation_);
    m[0] *= local_scale_.x;
    m[1] *= local_scale_.y;
    m[2] *= local_scale_.z;
    m[3] = glm::vec4(local_position_, 1.0f);
    return m;
}

glm::mat4 Transform::LocalToWorldMatrix() const {
    glm::mat4 m = LocalMatrix();
    for (Transform* p = Parent(); p; p = p->Parent()) m = p->LocalMatrix() * m;
    return m;
}

glm::vec3 Transform::Position() const {
    Transform* p = Parent();
    return p ? glm::vec3(p->LocalToWorldMatrix() * glm::vec4(local_position_, 1.0f))
             : local_position_;
}

void Transform::SetPosition(glm::vec3 w) {
    Transform* p = Parent();
    local_position_ = p ? glm::vec3(p->WorldToLocalMatrix() * glm::vec4(w, 1.0f)) : w;
    MarkChanged();
}

glm::quat Transform::Rotation() const {
    glm::quat q = local_rotation_;
    for (Transform* p = Parent(); p; p = p->Parent()) q = p->local_rotation_ * q;
    return q;
}

void Transform::SetRotation(glm::quat w) {
    Transform* p = Parent();
    local_rotation_ = glm::normalize(p ? glm::inverse(p->Rotation()) * w : w);
    MarkChanged();
}

glm::vec3 Transform::EulerAngles() const { return QuatToEuler(Rotation()); }
void Transform::SetEulerAngles(glm::vec3 d) { SetRotation(EulerToQuat(d)); }

glm::vec3 Transform::LossyScale() const {
    glm::vec3 s = local_scale_;
    for (Transform* p = Parent(); p; p = p->Parent()) s *= p->local_scale_;
    return s;
}

void Transform::LookAt(glm::vec3 target, glm::vec3 worldUp) {
    glm::vec3 dir = target - Position();
    if (glm::length(dir) < 1e-6f) return;
    dir = glm::normalize(dir);
    glm::vec3 up = worldUp;
    // An up vector that is zero or parallel to dir fixes no roll, so world Z replaces it, or X
    // when dir is itself near Z.
    if (glm::length(glm::cross(up, dir)) < 1e-6f)
        up = std::fabs(dir.z) < 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0);
    SetRotation(glm::quatLookAtLH(dir, glm::normalize(up)));
}

void Transform::Translate(glm::vec3 delta, bool worldSpace) {
    // A local delta is rotated but not scaled: (0, 0, 1) under a 90 degree yaw moves one unit
    // along +X.
    SetPosition(Position() + (worldSpace ? delta : Rotation() * delta));
}

void Transform::Rotate(glm::vec3 eulerDegrees, bool worldSpace) {
    glm::quat r = EulerToQuat(eulerDegrees);
    // Multiplying on the left turns about the world axes, on the right about the object's own.
    if (worldSpace)
        SetRotation(r * Rotation());
    else
        SetLocalRotation(local_rotation_ * r);
}

glm::vec3 Transform::TransformPoint(glm::vec3 local) const {
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(local, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(glm::vec3 world) const {
    return glm::vec3(WorldToLocalMatrix() * glm::vec4(world, 1.0f));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    Owner().SetParent(parent ? &parent->Owner() : nullptr, worldPositionStays);
}
int Transform::ChildCount() const { return Owner().ChildCount(); }
Transform& Transform::GetChild(int index) const { return Owner().Child(index).GetTransform(); }

}  // namespace platform
