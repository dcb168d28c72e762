/*
 * Finds the canvas that governs an object, works out its scale and fits root overlay canvases to
 * the screen. Ancestry is walked through the parents on each call, so reparenting leaves no stale
 * answer here. The screen values sit in shared UI state: setting them only stores them, and a
 * canvas rect takes them up at its next FitToScreen, which runs on enabling and on becoming a
 * root. Group alpha and input flags are gathered by a similar upward walk.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/canvas_update.h"
#include "platform/ui/ui_state.h"

namespace platform {

using ui_detail::State;

// --- screen

glm::ivec2 UiScreen::Size() { return State().screen; }
float UiScreen::Dpi() { return State().dpi; }
// An area that was set stays as it is when Set changes the size; only the fallback follows the
// screen.
UiRectF UiScreen::SafeArea() {
    auto& s = State();
    if (s.safeArea) return *s.safeArea;
    return {0, 0, static_cast<float>(s.screen.x), static_cast<float>(s.screen.y)};
}
void UiScreen::Set(glm::ivec2 size, float dpi) {
    auto& s = State();
    // At least one pixel each way, so the log2 of the screen ratios in ComputeScale stays finite.
    s.screen = glm::max(size, glm::ivec2(1));
    s.dpi = dpi;
}
void UiScreen::SetSafeArea(UiRectF area) { State().safeArea = area; }

// --- canvas

Canvas* NearestCanvas(const SceneObject& obj) {
    for (const SceneObject* o = &obj; o; o = o->Parent())
        if (auto* c = o->GetComponent<Canvas>()) return c;
    return nullptr;
}

Canvas* Canvas::ParentCanvas() const {
    // Starts at the parent, since a walk from the owner would find this canvas itself.
    const SceneObject* p = Owner().Parent();
    return p ? NearestCanvas(*p) : nullptr;
}

Canvas* Canvas::RootCanvas() const {
    const Canvas* c = this;
    while (Canvas* p = c->ParentCanvas()) c = p;
    return const_cast<Canvas*>(c);
}

// Climbs until a canvas overrides sorting or has no parent canvas. With a root at order 0, an
// overriding child at 5 and a plain grandchild at 9, the grandchild draws at 5.
const Canvas& Canvas::RenderCanvas() const {
    const Canvas* c = this;
    while (!c->override_sorting_) {
        Canvas* p = c->ParentCanvas();
        if (!p) break;
        c = p;
    }
    return *c;
}

// Only the root counts: its live scaler first, then its own factor, with 1 in place of zero or
// less. A nested canvas's own factor is not read.
float Canvas::ScaleFactor() const {
    const Canvas* root = RootCanvas();
    if (auto* scaler = root->Owner().GetComponent<CanvasScaler>();
        scaler && scaler->IsActiveAndEnabled())
        return scaler->ComputeScale(UiScreen::Size(), UiScreen::Dpi());
    return root->scale_factor_ > 0 ? root->scale_factor_ : 1.0f;
}

RectTransform& Canvas::Rect() { return Owner().UseTransform<RectTransform>(); }

void Canvas::OnWake() {
    Rect();
    ui_detail::AddUnique(State().canvases, this);
}

// Leave can run again for a canvas that was already disabled or torn down, so it has to accept a
// link that has left.
Canvas::~Canvas() { CanvasRegistry::Leave(*this, link_); }

void Canvas::OnEnabled() {
    CanvasRegistry::Join(*this, link_);
    FitToScreen();
}

void Canvas::OnDisabled() { CanvasRegistry::Leave(*this, link_); }

void Canvas::OnComponentDestroying() {
    Behaviour::OnComponentDestroying();
    CanvasRegistry::Leave(*this, link_);
}

void Canvas::FitToScreen() {
    if (!OwnerPtr() || !IsRootCanvas() || render_mode_ != RenderMode::ScreenSpaceOverlay) return;
    auto* rect = RectOf(*this);
    if (!rect) return;
    // Saved only when nothing is held, so a second fit does not overwrite the canvas's own values
    // with fitted ones.
    if (!own_placement_)
        own_placement_ = OwnPlacement{
            rect->AnchorMin(),          rect->AnchorMax(),     rect->Pivot(),     rect->SizeDelta(),
            rect->AnchoredPosition3D(), rect->LocalRotation(), rect->LocalScale()};
    const float s = ScaleFactor();
    const glm::vec2 screen(UiScreen::Size());
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({0, 0});
    rect->SetPivot({0.5f, 0.5f});
    // Size times scale covers the screen: 1080 x 1920 at scale 2 gives a 540 x 960 rect centred at
    // (540, 960).
    rect->SetSizeDelta(screen / s);
    rect->SetLocalRotation(glm::quat(1, 0, 0, 0));
    rect->SetLocalScale({s, s, s});
    rect->SetLocalPosition({screen.x * 0.5f, screen.y * 0.5f, 0});
}

void Canvas::OnParentChanged() {
    if (IsRootCanvas())
        FitToScreen();
    else
        RestoreOwnPlacement();
}

void Canvas::RestoreOwnPlacement() {
    if (!own_placement_) return;
    // Copied before the reset, which empties the optional; the next fit then captures fresh
    // values.
    const OwnPlacement p = *own_placement_;
    own_placement_.reset();
    auto* rect = RectOf(*this);
    if (!rect) return;
    rect->SetAnchorMin(p.anchorMin);
    rect->SetAnchorMax(p.anchorMax);
    rect->SetPivot(p.pivot);
    rect->SetSizeDelta(p.sizeDelta);
    rect->SetLocalRotation(p.rotation);
    rect->SetLocalScale(p.scale);
    rect->SetAnchoredPosition3D(p.anchored);
}

void Canvas::ForceUpdateCanvases() { CanvasUpdateRegistry::PerformUpdate(); }

// --- scaler

float CanvasScaler::ComputeScale(glm::ivec2 screen, float dpi) const {
    float s = 1.0f;
    switch (mode_) {
        case ScaleMode::ConstantPixelSize:
            s = scale_factor_;
            break;
        case ScaleMode::ScaleWithScreenSize: {
            if (reference_.x <= 0 || reference_.y <= 0) break;
            // Ratios are compared as logarithms. For 1080 x 1920 against 800 x 600 they are 1.35
            // and 3.2, so Expand gives 1.35 and Shrink 3.2.
            float lw = std::log2(static_cast<float>(screen.x) / reference_.x);
            float lh = std::log2(static_cast<float>(screen.y) / reference_.y);
            switch (match_mode_) {
                case ScreenMatchMode::Expand:
                    s = std::pow(2.0f, std::min(lw, lh));
                    break;
                case ScreenMatchMode::Shrink:
                    s = std::pow(2.0f, std::max(lw, lh));
                    break;
                default: {
                    float m = std::clamp(match_, 0.0f, 1.0f);
                    // Blending logarithms makes opposite ratios cancel: 2 and 0.5 at a match of
                    // 0.5 give 1, not 1.25.
                    s = std::pow(2.0f, lw + (lh - lw) * m);
                    break;
                }
            }
            break;
        }
        case ScaleMode::ConstantPhysicalSize:
            s = dpi > 0 ? dpi / 96.0f : 1.0f;
            break;
    }
    // Catches a zero, negative or non-finite factor from any mode, because FitToScreen divides by
    // the result.
    return std::isfinite(s) && s > 0 ? s : 1.0f;
}

// --- groups

void CanvasGroup::SetAlpha(float a) { alpha_ = std::clamp(a, 0.0f, 1.0f); }

namespace {
// Visits live groups from the object upwards. A group that ignores its parents still lets the
// other groups on its own object count, and a disabled group is skipped together with its ignore
// flag.
template <class F>
void ForEachLiveGroup(const SceneObject& obj, F&& f) {
    for (const SceneObject* o = &obj; o; o = o->Parent()) {
        bool stop = false;
        for (auto* g : o->GetComponents<CanvasGroup>()) {
            if (!g->IsActiveAndEnabled()) continue;
            f(*g);
            if (g->IgnoreParentGroups()) stop = true;
        }
        if (stop) return;
    }
}
}  // namespace

// Two nested groups at 0.5 give 0.25; without a live group the result is 1.
float CanvasGroup::AlphaFor(const SceneObject& obj) {
    float a = 1.0f;
    ForEachLiveGroup(obj, [&](const CanvasGroup& g) { a *= g.alpha_; });
    return a;
}

bool CanvasGroup::InteractableFor(const SceneObject& obj) {
    bool v = true;
    ForEachLiveGroup(obj, [&](const CanvasGroup& g) { v = v && g.interactable_; });
    return v;
}

bool CanvasGroup::BlocksRaycastsFor(const SceneObject& obj) {
    bool v = true;
    ForEachLiveGroup(obj, [&](const CanvasGroup& g) { v = v && g.blocks_raycasts_; });
    return v;
}

}  // namespace platform
