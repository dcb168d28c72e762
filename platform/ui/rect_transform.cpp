/*
 * Derives rectangles and anchored positions from anchors, pivot, size delta and the parent's rect,
 * and maps screen points into them. Only the local position is stored, so a change of anchors,
 * pivot or size would silently shift the anchored positions of the rect and its descendants.
 * ChangeDimensions therefore records them, applies the change, puts them back and then tells the
 * hook, which all rects share. Re-parenting does the same in two halves, CapturePlacement before
 * and RestorePlacement after.
 */
#include "platform/ui/rect_transform.h"

#include <cmath>
#include <vector>

#include "platform/types/type_info.h"

namespace platform {

namespace {
// A function-local static is built on first use, so installing the hook does not depend on static
// initialization order. An empty function turns notifications off.
std::function<void(RectTransform&)>& DimensionsHook() {
    static std::function<void(RectTransform&)> hook;
    return hook;
}

// State from before a change; the size later tells which rects really resized. The pointers are
// borrowed, so the hook must not destroy these rects while ChangeDimensions walks its list.
struct Saved {
    RectTransform* rect;
    glm::vec2 anchored;
    glm::vec2 size;
};

// Children whose anchor point depends on `r`'s rect, and below those that stretch (their own rect
// follows `r`'s), so that their anchored positions survive a change of `r`.
void Capture(const RectTransform& r, std::vector<Saved>& out) {
    for (auto& child : r.Owner().Children()) {
        auto* c = dynamic_cast<RectTransform*>(&child->GetTransform());
        if (!c) continue;
        out.push_back({c, c->AnchoredPosition(), c->Rect().Size()});
        // With coinciding anchors the child's size is its size delta alone, so nothing below it is
        // affected and the walk can stop.
        if (c->AnchorMin() != c->AnchorMax()) Capture(*c, out);
    }
}
}  // namespace

void RectTransform::SetDimensionsChangedHook(std::function<void(RectTransform&)> hook) {
    DimensionsHook() = std::move(hook);
}

RectTransform* RectTransform::ParentRectTransform() const {
    Transform* p = Parent();
    return p ? dynamic_cast<RectTransform*>(p) : nullptr;
}

UiRectF RectTransform::ParentRect() const {
    if (auto* p = ParentRectTransform()) return p->Rect();
    return {};
}

glm::vec2 RectTransform::AnchorReference(const UiRectF& parent) const {
    // For a parent 200 wide with its pivot in the middle, anchors 0 to 1 and an own pivot of 0.25
    // give -100 + 200 * 0.25 = -50. When the anchors coincide the pivot drops out.
    glm::vec2 f = anchor_min_ + (anchor_max_ - anchor_min_) * pivot_;
    return parent.Min() + parent.Size() * f;
}

glm::vec2 RectTransform::AnchoredPosition() const {
    return glm::vec2(LocalPosition()) - AnchorReference(ParentRect());
}

glm::vec3 RectTransform::AnchoredPosition3D() const {
    glm::vec2 a = AnchoredPosition();
    return {a.x, a.y, LocalPosition().z};
}

UiRectF RectTransform::Rect() const {
    // Recurses up through the rect parents. Under a parent 800 wide, anchors 0 to 1 with a size
    // delta of -20 give a width of 780, and a pivot of 0.5 puts x at -390.
    glm::vec2 size = ParentRect().Size() * (anchor_max_ - anchor_min_) + size_delta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

glm::vec2 RectTransform::OffsetMin() const { return AnchoredPosition() - size_delta_ * pivot_; }
glm::vec2 RectTransform::OffsetMax() const {
    return AnchoredPosition() + size_delta_ * (glm::vec2(1.0f) - pivot_);
}

// The inverse of AnchoredPosition(). Keeps z and does not call the hook, since moving a rect
// leaves its size alone.
void RectTransform::PlaceAt(glm::vec2 anchored) {
    glm::vec2 p = AnchorReference(ParentRect()) + anchored;
    SetLocalPosition({p.x, p.y, LocalPosition().z});
}

template <class F>
void RectTransform::ChangeDimensions(F&& change) {
    // Must be read before the change, as it is computed from the anchors and pivot about to be
    // replaced.
    const glm::vec2 anchored = AnchoredPosition();
    std::vector<Saved> saved;
    if (OwnerPtr()) Capture(*this, saved);
    change();
    PlaceAt(anchored);
    for (auto& s : saved) s.rect->PlaceAt(s.anchored);
    auto& hook = DimensionsHook();
    if (!hook) return;
    // Runs once everything is back in place, so the hook sees finished geometry. This rect is
    // reported even if only its pivot changed; descendants only if their size did.
    hook(*this);
    for (auto& s : saved)
        if (s.rect->Rect().Size() != s.size) hook(*s.rect);
}

namespace {
struct RectPlacement : Transform::PlacementSnapshot {
    glm::vec3 anchored{0.0f};
    // Anchored positions in the order Capture visits, which is how RestorePlacement pairs them up
    // again.
    std::vector<glm::vec2> descendants;
};
}  // namespace

std::unique_ptr<Transform::PlacementSnapshot> RectTransform::CapturePlacement() const {
    auto snap = std::make_unique<RectPlacement>();
    snap->anchored = AnchoredPosition3D();
    if (OwnerPtr()) {
        std::vector<Saved> saved;
        Capture(*this, saved);
        for (auto& s : saved) snap->descendants.push_back(s.anchored);
    }
    return snap;
}

void RectTransform::RestorePlacement(const PlacementSnapshot& snapshot, bool worldPositionStays) {
    auto* snap = dynamic_cast<const RectPlacement*>(&snapshot);
    if (!snap || !OwnerPtr()) return;
    if (!worldPositionStays) SetAnchoredPosition3D(snap->anchored);
    std::vector<Saved> now;
    Capture(*this, now);
    // Pairing by index holds only while the walk finds the same rects; if the count differs, the
    // descendants are left where they are.
    if (now.size() == snap->descendants.size())
        for (std::size_t i = 0; i < now.size(); ++i) now[i].rect->PlaceAt(snap->descendants[i]);
    if (auto& hook = DimensionsHook()) hook(*this);
}

void RectTransform::SetAnchorMin(glm::vec2 v) {
    if (v == anchor_min_) return;
    ChangeDimensions([&] { anchor_min_ = v; });
}
void RectTransform::SetAnchorMax(glm::vec2 v) {
    if (v == anchor_max_) return;
    ChangeDimensions([&] { anchor_max_ = v; });
}
void RectTransform::SetPivot(glm::vec2 v) {
    if (v == pivot_) return;
    ChangeDimensions([&] { pivot_ = v; });
}
void RectTransform::SetSizeDelta(glm::vec2 v) {
    if (v == size_delta_) return;
    // The size changes around the pivot: going from 100 to 140 wide with pivot 0.5 adds 20 on each
    // side.
    ChangeDimensions([&] { size_delta_ = v; });
}

void RectTransform::SetAnchoredPosition(glm::vec2 v) {
    if (v == AnchoredPosition()) return;
    PlaceAt(v);
}

void RectTransform::SetAnchoredPosition3D(glm::vec3 v) {
    glm::vec2 p = AnchorReference(ParentRect()) + glm::vec2(v);
    glm::vec3 next{p.x, p.y, v.z};
    if (next == LocalPosition()) return;
    SetLocalPosition(next);
}

void RectTransform::SetOffsetMin(glm::vec2 v) {
    glm::vec2 delta = v - OffsetMin();
    if (delta == glm::vec2(0.0f)) return;
    // Moves the lower-left corner and keeps the upper-right. From offsets -50 and 50 with pivot
    // 0.5, a new minimum of -30 gives delta 20, size delta 80 and anchored 10, so the maximum is
    // still 50.
    glm::vec2 anchored = AnchoredPosition() + delta * (glm::vec2(1.0f) - pivot_);
    ChangeDimensions([&] { size_delta_ -= delta; });
    // ChangeDimensions has just restored the old anchored position, so the new one has to be set
    // after it.
    PlaceAt(anchored);
}

void RectTransform::SetOffsetMax(glm::vec2 v) {
    glm::vec2 delta = v - OffsetMax();
    if (delta == glm::vec2(0.0f)) return;
    // The mirror case: raising the maximum from 50 to 70 at pivot 0.5 moves the anchored position
    // by 10 and leaves the minimum at -50.
    glm::vec2 anchored = AnchoredPosition() + delta * pivot_;
    ChangeDimensions([&] { size_delta_ += delta; });
    PlaceAt(anchored);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    int i = static_cast<int>(axis);
    glm::vec2 d = size_delta_;
    // Takes off what the anchors already span: under a parent 800 wide, anchors 0.25 to 0.75 cover
    // 400, so a size of 300 needs a delta of -100.
    d[i] = size - ParentRect().Size()[i] * (anchor_max_[i] - anchor_min_[i]);
    SetSizeDelta(d);
}

std::array<glm::vec3, 4> RectTransform::LocalCorners() const {
    UiRectF r = Rect();
    return {glm::vec3(r.x, r.y, 0), glm::vec3(r.x, r.y + r.height, 0),
            glm::vec3(r.x + r.width, r.y + r.height, 0), glm::vec3(r.x + r.width, r.y, 0)};
}

std::array<glm::vec3, 4> RectTransform::WorldCorners() const {
    auto c = LocalCorners();
    glm::mat4 m = LocalToWorldMatrix();
    for (auto& p : c) p = glm::vec3(m * glm::vec4(p, 1.0f));
    return c;
}

void RectTransform::GetWorldCorners(glm::vec3 out[4]) const {
    auto c = WorldCorners();
    for (int i = 0; i < 4; ++i) out[i] = c[i];
}

bool RectTransform::ScreenPointToLocalPointInRectangle(const RectTransform& rect,
                                                       glm::vec2 screenPoint, const Camera*,
                                                       glm::vec2& localPoint) {
    // Overlay: a ray straight into the screen (+z) from the screen point, against the rect's plane.
    glm::mat4 m = rect.LocalToWorldMatrix();
    // The matrix's translation is the pivot in world space, a point on the rect's plane.
    glm::vec3 origin = glm::vec3(m[3]);
    glm::vec3 normal = glm::vec3(m * glm::vec4(0, 0, 1, 0));
    // A zero z scale leaves no normal, and normalizing it would divide by zero.
    if (glm::dot(normal, normal) < 1e-12f) return false;
    normal = glm::normalize(normal);
    const glm::vec3 dir(0, 0, 1);
    float denom = glm::dot(normal, dir);
    // The plane is seen edge-on, so the ray runs along it and has no single hit.
    if (std::fabs(denom) < 1e-6f) return false;
    glm::vec3 start(screenPoint.x, screenPoint.y, 0);
    // May be negative: an unrotated rect at z = -5 is hit at t = -5, so rects on either side of z
    // = 0 are found.
    float t = glm::dot(origin - start, normal) / denom;
    glm::vec3 hit = start + dir * t;
    float det = glm::determinant(m);
    // A zero x or y scale can pass the checks above but leaves a matrix without an inverse.
    // localPoint is untouched on failure.
    if (!std::isfinite(det) || std::fabs(det) < 1e-12f) return false;
    glm::vec3 local = glm::vec3(glm::inverse(m) * glm::vec4(hit, 1.0f));
    localPoint = glm::vec2(local);
    return true;
}

bool RectTransform::RectangleContainsScreenPoint(const RectTransform& rect, glm::vec2 screenPoint,
                                                 const Camera* camera) {
    glm::vec2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local)) return false;
    UiRectF r = rect.Rect();
    // Edges count as inside, so a point on the border shared by two rects is in both.
    return local.x >= r.x && local.x <= r.x + r.width && local.y >= r.y &&
           local.y <= r.y + r.height;
}

glm::vec2 RectTransform::WorldToScreenPoint(const Camera*, glm::vec3 world) {
    return {world.x, world.y};
}

}  // namespace platform
