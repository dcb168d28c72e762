#pragma once
// Rectangle transforms for the canvas UI. A rect sits in its parent's rect through two anchors
// (fractions of the parent's rect), a pivot (a fraction of its own rect) and the anchored
// position (pivot relative to the anchor reference point). The local position of the underlying
// transform stays the single source of truth, so re-parenting and plain transform code keep
// working; the anchored position is derived from it.

#include <array>
#include <functional>
#include <glm/glm.hpp>

#include "platform/object/scene_object.h"
#include "platform/object/transform.h"
#include "platform/types/rect.h"

namespace platform {

class Camera;

class RectTransform : public Transform {
    PLATFORM_TYPE(RectTransform, Transform, "Platform.UI.RectTransform")
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };

    RectTransform() = default;

    glm::vec2 AnchorMin() const { return anchor_min_; }
    glm::vec2 AnchorMax() const { return anchor_max_; }
    glm::vec2 Pivot() const { return pivot_; }
    glm::vec2 SizeDelta() const { return size_delta_; }
    glm::vec2 AnchoredPosition() const;
    glm::vec3 AnchoredPosition3D() const;
    // Lower-left and upper-right corners relative to the anchors.
    glm::vec2 OffsetMin() const;
    glm::vec2 OffsetMax() const;

    // Each setter does nothing (and marks no layout) when the value is unchanged. Changing the
    // anchors or the pivot keeps the anchored position, as does a change of the parent's rect.
    void SetAnchorMin(glm::vec2 v);
    void SetAnchorMax(glm::vec2 v);
    void SetPivot(glm::vec2 v);
    void SetSizeDelta(glm::vec2 v);
    void SetAnchoredPosition(glm::vec2 v);
    void SetAnchoredPosition3D(glm::vec3 v);
    void SetOffsetMin(glm::vec2 v);
    void SetOffsetMax(glm::vec2 v);
    // Keeps the anchors and sets the size along one axis.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // The rectangle in local space: size = parent size x (anchor max - anchor min) + size delta,
    // placed so that the pivot is at the local origin.
    UiRectF Rect() const;
    // Lower-left, upper-left, upper-right, lower-right.
    std::array<glm::vec3, 4> LocalCorners() const;
    std::array<glm::vec3, 4> WorldCorners() const;
    void GetWorldCorners(glm::vec3 out[4]) const;

    // The parent's rect, or an empty one when the parent is no rect transform.
    UiRectF ParentRect() const;
    RectTransform* ParentRectTransform() const;

    // Overlay canvases use no camera: screen space is world space. Answers false when the
    // rectangle's plane cannot be hit (degenerate transform).
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, glm::vec2 screenPoint,
                                                   const Camera* camera, glm::vec2& localPoint);
    static bool RectangleContainsScreenPoint(const RectTransform& rect, glm::vec2 screenPoint,
                                             const Camera* camera = nullptr);
    static glm::vec2 WorldToScreenPoint(const Camera* camera, glm::vec3 world);

    // Called with a rect whose dimensions changed (outside a layout rebuild); the layout system
    // installs it.
    static void SetDimensionsChangedHook(std::function<void(RectTransform&)> hook);

    // Re-parenting keeps the anchored positions inside the moved subtree (and, unless the world
    // pose is to stay, the rect's own).
    std::unique_ptr<PlacementSnapshot> CapturePlacement() const override;
    void RestorePlacement(const PlacementSnapshot& snapshot, bool worldPositionStays) override;

private:
    glm::vec2 AnchorReference(const UiRectF& parent) const;
    template <class F>
    void ChangeDimensions(F&& change);
    void PlaceAt(glm::vec2 anchored);

    glm::vec2 anchor_min_{0.5f, 0.5f};
    glm::vec2 anchor_max_{0.5f, 0.5f};
    glm::vec2 pivot_{0.5f, 0.5f};
    glm::vec2 size_delta_{100.0f, 100.0f};
};

// Swaps `obj`'s transform for a rect transform (keeping its local pose) and answers it.
inline RectTransform& UseRect(SceneObject& obj) { return obj.UseTransform<RectTransform>(); }
// The rect transform of a component's object, or null.
inline RectTransform* RectOf(const Component& c) {
    return dynamic_cast<RectTransform*>(&c.GetTransform());
}
inline RectTransform* RectOf(const SceneObject& o) {
    return dynamic_cast<RectTransform*>(&o.GetTransform());
}

}  // namespace platform
