#pragma once
// Canvases, their scalers, canvas groups and the pointer-event receiver, plus the screen the
// canvases fill.

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>

#include "platform/object/component.h"
#include "platform/ui/canvas_registry.h"
#include "platform/ui/rect_transform.h"

namespace platform {

// The screen the overlay canvases fill: size in pixels, density and safe area. Settable, so that
// headless runs and tests pick their screen; it starts as the 1080 x 1920 portrait reference.
class UiScreen {
public:
    static glm::ivec2 Size();
    static int Width() { return Size().x; }
    static int Height() { return Size().y; }
    static float Dpi();
    // In pixels; the whole screen unless set.
    static UiRectF SafeArea();
    static void Set(glm::ivec2 size, float dpi = 160.0f);
    static void SetSafeArea(UiRectF area);
};

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

// Extra vertex channels a canvas hands to its shaders.
enum AdditionalCanvasShaderChannels : std::uint32_t {
    kShaderChannelsNone = 0,
    kShaderChannelTexCoord1 = 1,
    kShaderChannelTexCoord2 = 2,
    kShaderChannelTexCoord3 = 4,
    kShaderChannelNormal = 8,
    kShaderChannelTangent = 16,
};

class Canvas : public Behaviour {
    PLATFORM_TYPE_DESCRIBED(Canvas, Behaviour, "Platform.UI.Canvas",
                            [](TypeInfo& t) { t.AddAttribute<DisallowMultipleComponent>(); })
public:
    Canvas() = default;
    ~Canvas() override;

    // Only the screen-space overlay mode is drawn; the others are kept as data.
    RenderMode GetRenderMode() const { return render_mode_; }
    void SetRenderMode(RenderMode m) { render_mode_ = m; }
    bool OverrideSorting() const { return override_sorting_; }
    void SetOverrideSorting(bool v) { override_sorting_ = v; }
    // The canvas's own order (what it was given).
    int SortingOrder() const { return sorting_order_; }
    void SetSortingOrder(int v) { sorting_order_ = v; }
    std::uint32_t AdditionalShaderChannels() const { return shader_channels_; }
    void SetAdditionalShaderChannels(std::uint32_t mask) { shader_channels_ = mask; }

    // A root canvas has no canvas above it; it fills the screen.
    bool IsRootCanvas() const { return ParentCanvas() == nullptr; }
    Canvas* ParentCanvas() const;
    Canvas* RootCanvas() const;
    // The canvas whose batch this one draws in: itself when root or overriding sorting.
    const Canvas& RenderCanvas() const;
    // The order the canvas draws and is hit-tested at.
    int EffectiveSortingOrder() const { return RenderCanvas().sorting_order_; }
    // The root's scale (set by its scaler, else the canvas's own value).
    float ScaleFactor() const;
    void SetScaleFactor(float s) { scale_factor_ = s; }

    RectTransform& Rect();

    // Lays out and refreshes every canvas now (the canvas update of the frame, run early).
    static void ForceUpdateCanvases();

    // Fits a root overlay canvas to the screen and its scale; harmless on others. The rect's own
    // values are kept aside the first time, and come back when the canvas is put under another
    // one: a nested canvas parked at the root for a while (a pooled dialog) keeps its layout.
    void FitToScreen();

    void OnWake() override;
    void OnEnabled() override;
    void OnDisabled() override;

protected:
    void OnComponentDestroying() override;
    void OnParentChanged() override;

private:
    struct OwnPlacement {
        glm::vec2 anchorMin, anchorMax, pivot, sizeDelta;
        glm::vec3 anchored;
        glm::quat rotation;
        glm::vec3 scale;
    };
    void RestoreOwnPlacement();

    CanvasRegistry::Link link_;
    // The rect's values from before it was fitted to the screen, while it is.
    std::optional<OwnPlacement> own_placement_;
    RenderMode render_mode_ = RenderMode::ScreenSpaceOverlay;
    bool override_sorting_ = false;
    int sorting_order_ = 0;
    std::uint32_t shader_channels_ = 0;
    float scale_factor_ = 1.0f;
};

class CanvasScaler : public Behaviour {
    PLATFORM_TYPE_DESCRIBED(CanvasScaler, Behaviour, "Platform.UI.CanvasScaler",
                            [](TypeInfo& t) { t.AddAttribute<DisallowMultipleComponent>(); })
public:
    enum class ScaleMode {
        ConstantPixelSize = 0,
        ScaleWithScreenSize = 1,
        ConstantPhysicalSize = 2
    };

    CanvasScaler() = default;

    ScaleMode UiScaleMode() const { return mode_; }
    void SetUiScaleMode(ScaleMode m) { mode_ = m; }
    float ScaleFactor() const { return scale_factor_; }
    void SetScaleFactor(float s) { scale_factor_ = s; }
    glm::vec2 ReferenceResolution() const { return reference_; }
    void SetReferenceResolution(glm::vec2 r) { reference_ = r; }
    // How a screen of another shape than the reference is met (scale-with-screen-size mode):
    // by a blend of the width and height scales (the match below), by expanding the canvas so
    // that the whole reference fits the screen (the smaller scale), or by shrinking it so that
    // the reference covers the screen (the larger scale).
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };
    ScreenMatchMode GetScreenMatchMode() const { return match_mode_; }
    void SetScreenMatchMode(ScreenMatchMode m) { match_mode_ = m; }
    // 0 matches the width, 1 the height (scale-with-screen-size mode).
    float MatchWidthOrHeight() const { return match_; }
    void SetMatchWidthOrHeight(float m) { match_ = m; }
    float ReferencePixelsPerUnit() const { return pixels_per_unit_; }
    void SetReferencePixelsPerUnit(float v) { pixels_per_unit_ = v; }

    // The factor the canvas gets for this screen; never 0 or negative.
    float ComputeScale(glm::ivec2 screen, float dpi) const;

private:
    ScaleMode mode_ = ScaleMode::ConstantPixelSize;
    float scale_factor_ = 1.0f;
    glm::vec2 reference_{800.0f, 600.0f};
    float match_ = 0.0f;
    ScreenMatchMode match_mode_ = ScreenMatchMode::MatchWidthOrHeight;
    float pixels_per_unit_ = 100.0f;
};

// Alpha, interactability and raycast blocking for a subtree, nested canvases included. Alpha
// multiplies down the hierarchy; a false interactable or blocks-raycasts wins; a group that
// ignores its parent groups stops the walk.
class CanvasGroup : public Behaviour {
    PLATFORM_TYPE(CanvasGroup, Behaviour, "Platform.UI.CanvasGroup")
public:
    CanvasGroup() = default;

    float Alpha() const { return alpha_; }
    void SetAlpha(float a);
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool v) { interactable_ = v; }
    bool BlocksRaycasts() const { return blocks_raycasts_; }
    void SetBlocksRaycasts(bool v) { blocks_raycasts_ = v; }
    bool IgnoreParentGroups() const { return ignore_parent_groups_; }
    void SetIgnoreParentGroups(bool v) { ignore_parent_groups_ = v; }

    // The combined values for `obj` and its ancestors (live groups only).
    static float AlphaFor(const SceneObject& obj);
    static bool InteractableFor(const SceneObject& obj);
    static bool BlocksRaycastsFor(const SceneObject& obj);

private:
    float alpha_ = 1.0f;
    bool interactable_ = true;
    bool blocks_raycasts_ = true;
    bool ignore_parent_groups_ = false;
};

// The pointer-event receiver of a canvas: graphics whose nearest canvas carries a live one can be
// hit by the pointer.
class GraphicRaycaster : public Behaviour {
    PLATFORM_TYPE_DESCRIBED(GraphicRaycaster, Behaviour, "Platform.UI.GraphicRaycaster",
                            [](TypeInfo& t) { t.AddAttribute<DisallowMultipleComponent>(); })
public:
    GraphicRaycaster() = default;
};

// The nearest canvas on `obj` or above it, or null.
Canvas* NearestCanvas(const SceneObject& obj);

}  // namespace platform
