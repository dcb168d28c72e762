/*
 * Wakes, scales and drives the two top-level GUI canvases, each reachable through a per-run
 * instance slot. CanvasBase caches the components of its object on wake and sets the scale on the
 * first frame. On top of that the static canvas decides each frame whether its group takes input,
 * while the dynamic canvas switches the canvases of its children on request.
 */
#include "gui/canvases.h"

#include "core/vantor_log.h"
#include "platform/anim/animator.h"
#include "platform/loop/per_run.h"
#include "platform/object/scene_object.h"

using namespace platform;
using Vantor::Utils::VantorLog;

namespace Vantor::Gui::Canvases {

namespace {
// The layout's reference width: portrait 1080 x 1920.
constexpr float kReferenceWidth = 1080.0f;
struct StaticSlot {
    Ref<StaticCanvas> instance;
};
struct DynamicSlot {
    Ref<DynamicCanvas> instance;
};
}  // namespace

void CanvasBase::OnWake() {
    Behaviour::OnWake();
    _canvasTransform = Ref<RectTransform>(RectOf(Owner()));
    scaler_ = Ref<CanvasScaler>(Owner().GetComponent<CanvasScaler>());
    canvasObject_ = Ref<Canvas>(Owner().GetComponent<Canvas>());
    // Without a scaler the object isn't kept across scene loads either, and OnFirstFrame does
    // nothing.
    if (!scaler_) {
        VantorLog::LogError("No canvas scaler found on " + Owner().Name(), &Owner());
        return;
    }
    if (!Owner().Parent()) Owner().MarkSurviveSceneLoads();
}

void CanvasBase::OnFirstFrame() {
    CanvasScaler* scaler = scaler_.Get();
    if (!scaler) return;
    // A screen 1440 wide gives 1440 / 1080, about 1.33. In the other scale modes the factor is
    // left alone.
    if (scaler->UiScaleMode() == CanvasScaler::ScaleMode::ConstantPixelSize)
        scaler->SetScaleFactor(static_cast<float>(UiScreen::Width()) / kReferenceWidth);
}

StaticCanvas::StaticCanvas() {
    trackedStates[0] = Animator::StringToHash("Open");
    trackedStates[1] = Animator::StringToHash("Close");
}

Ref<StaticCanvas>& StaticCanvas::Instance() { return PerRun<StaticSlot>().instance; }

glm::vec2 StaticCanvas::ReferenceResolution() const {
    return Scaler() ? Scaler()->ReferenceResolution() : glm::vec2(0.0f);
}

// The first live canvas wins: a later one destroys its own object and skips the base wake, so it
// caches no components.
void StaticCanvas::OnWake() {
    if (Instance().IsAlive()) {
        Destroy(&Owner());
        return;
    }
    Instance() = Ref<StaticCanvas>(this);
    CanvasBase::OnWake();
}

void StaticCanvas::OnFrame() {
    // Searching the hierarchy is kept to frames where the number of direct children changes; such
    // a frame leaves the input state as it was.
    if (Owner().ChildCount() != childCount) {
        childCount = Owner().ChildCount();
        currentAnimators.clear();
        const int open = trackedStates[0], close = trackedStates[1];
        for (Animator* a : Owner().GetComponentsInChildren<Animator>())
            if (a->HasState(0, open) && a->HasState(0, close))
                currentAnimators.push_back(Ref<Animator>(a));
        return;
    }
    bool blocked = _inputBlocked;
    for (auto& ref : currentAnimators) {
        Animator* a = ref.Get();
        if (!a) continue;
        AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
        // A looping, stopped or reversed state never plays forward to an end, so counting it could
        // block input indefinitely.
        if (info.loop || info.speed * info.speedMultiplier <= 0.0f) continue;
        // Both bounds are strict: progress of 0.4 blocks input, while 0 and 1 don't.
        if ((info.shortNameHash == trackedStates[0] || info.shortNameHash == trackedStates[1]) &&
            info.normalizedTime > 0.0f && info.normalizedTime < 1.0f) {
            blocked = true;
            break;
        }
    }
    if (!canvasGroup) canvasGroup = Ref<CanvasGroup>(Owner().GetComponent<CanvasGroup>());
    if (CanvasGroup* g = canvasGroup.Get()) g->SetInteractable(!blocked);
}

Ref<DynamicCanvas>& DynamicCanvas::Instance() { return PerRun<DynamicSlot>().instance; }

glm::vec2 DynamicCanvas::Resolution() const {
    return Scaler() ? Scaler()->ReferenceResolution() : glm::vec2(0.0f);
}

// Unlike the static canvas, the latest one to wake takes the slot.
void DynamicCanvas::OnWake() {
    CanvasBase::OnWake();
    Instance() = Ref<DynamicCanvas>(this);
}

void DynamicCanvas::OnDestroyed() {
    Instance() = Ref<DynamicCanvas>();
    CanvasBase::OnDestroyed();
}

void DynamicCanvas::SetCanvasesEnabled(bool enabled) {
    for (int i = Owner().ChildCount() - 1; i >= 0; --i) {
        SceneObject& child = Owner().Child(i);
        if (!child.ActiveSelf()) continue;
        if (Canvas* c = child.GetComponent<Canvas>()) c->SetEnabled(enabled);
    }
}

}  // namespace Vantor::Gui::Canvases
