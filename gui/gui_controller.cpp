/*
 * Runs the opening, closing and hiding of a GUI and gives a dialog its own canvas, sorted above
 * what is open. An open ends in FinishOpen and a close in FinishClose, at once or when a fade, an
 * animator wait or a clip reports its end. From FinishClose the CloseFinished event hands control
 * to the GUI manager, which despawns the object. The manager has to be set before Setup, which
 * asks it for the highest sorting order in use. Animator waits and fades share one routine handle,
 * so a new one first stops the one before.
 */
#include "gui/gui_controller.h"

#include <algorithm>

#include "core/vantor_log.h"
#include "gui/canvases.h"
#include "gui/gentle_animation.h"
#include "gui/gui_popup_tweener.h"
#include "gui/igui_manager.h"
#include "platform/anim/animator.h"
#include "platform/anim/animator_controller.h"
#include "platform/object/scene_object.h"
#include "platform/ui/rect_transform.h"

using namespace platform;
using Vantor::Utils::VantorLog;

namespace Vantor::Gui {

namespace {
// Window orders are counted from the static canvas's own order; without a static canvas or its
// canvas object they count from 0.
int StaticCanvasOrder() {
    Canvases::StaticCanvas* sc = Canvases::StaticCanvas::Instance().Get();
    Canvas* c = sc ? sc->CanvasObject() : nullptr;
    return c ? c->SortingOrder() : 0;
}
}  // namespace

// --- GuiControllerBase

void GuiControllerBase::Setup(DisplayMode displayMode) {
    // Stored first, because InOwnCanvas() reads it.
    _displayMode = displayMode;
    if (!InOwnCanvas()) return;
    // An object that is set up again keeps the canvas it already has.
    Canvas* canvas = Owner().GetComponent<Canvas>();
    if (!canvas) {
        canvas = Owner().AddComponent<Canvas>();
        canvas->SetAdditionalShaderChannels(kShaderChannelTexCoord1 | kShaderChannelTexCoord2 |
                                            kShaderChannelTexCoord3);
    }
    _canvas = Ref<Canvas>(canvas);
}

void GuiControllerBase::Hide(bool hidden) {
    // The flag is kept even when the owner is gone, but then nothing is moved and neither OnHide
    // nor HiddenStateChanged runs.
    isHidden_ = hidden;
    if (IsDestroyed() || !OwnerPtr() || Owner().IsDestroyed()) return;
    if (!InOwnCanvas() || !_canvas) {
        // Off-screen rather than inactive, so the screen keeps its routines and state.
        if (RectTransform* r = CachedRect())
            r->SetAnchoredPosition(hidden ? glm::vec2(5000.0f, 0.0f) : glm::vec2(0.0f));
    } else {
        _canvas->SetEnabled(!hidden);
    }
    OnHide(hidden);
    HiddenStateChanged(hidden);
}

// --- GuiController

void GuiController::Setup(DisplayMode displayMode) {
    GuiControllerBase::Setup(displayMode);
    Canvas* canvas = _canvas.Get();
    if (!canvas) return;
    // With forceNoAutoSorting the canvas keeps the order it has, and SortingOrder() reports that
    // one.
    sortingOrder_ = canvas->SortingOrder();
    if (!forceNoAutoSorting) {
        // This order is relative to the static canvas. With a highest order of 4 on the stack and
        // the static canvas at 100, this GUI gets 4 + 2 = 6 and its canvas 106. The step of 2
        // leaves 105 free for the backdrop, which the manager sorts one below the top window.
        sortingOrder_ = (_guiManager ? _guiManager->GetCurrentMaxSortingOrder() : 0) + 2;
        canvas->SetOverrideSorting(true);
        canvas->SetSortingOrder(StaticCanvasOrder() + sortingOrder_);
    }
    if (!Owner().GetComponent<GraphicRaycaster>()) Owner().AddComponent<GraphicRaycaster>();
}

void GuiController::ResetSortingOrder() {
    if (Canvas* canvas = _canvas.Get()) canvas->SetSortingOrder(StaticCanvasOrder() + 2);
}

void GuiController::FinishOpen() {
    // Set before the callback, so OnOpen already sees IsDialogOpened() as true.
    _isDialogOpened = true;
    CallOnOpen();
}

void GuiController::AnimateOpen() {
    if (_animationDisabled) return FinishOpen();
    switch (_animationType) {
        case AnimationType::None:
            return FinishOpen();
        case AnimationType::Animator:
            return Animate("open", _openSpeed, [this] { FinishOpen(); });
        case AnimationType::GentleAnimation:
            StopCurrentAnimationRoutine();
            if (Vantor::Utils::GentleAnimation* g = _gentleAnimation.Get()) {
                g->Stop();
                // Another component, which may outlive this one: hold the controller by handle.
                g->PlayClipByIndex(
                    static_cast<int>(GentleAnimationType::Open),
                    [self = Ref<GuiController>(this)](const std::optional<std::string>&) {
                        if (GuiController* c = self.Get()) c->FinishOpen();
                    });
            } else {
                // The open still finishes, so whoever waits for OnOpen does not wait for a clip
                // that cannot play.
                VantorLog::LogWarningFormat("No GentleAnimation for {0}", GetType().FullName());
                FinishOpen();
            }
            return;
        case AnimationType::CrossFade:
            StopCurrentAnimationRoutine();
            // Sets the start of the fade, whatever alpha an earlier one left.
            SetAlpha(0.0f);
            animationRoutine_ =
                CrossFadeAlpha(1.0f, _crossFadeSpeed, 0.0f, TransitionType::MoveTowards, [this] {
                    FinishOpen();
                    animationRoutine_ = RoutineHandle();
                });
            return;
        case AnimationType::PopupTweener:
            if (GuiPopupTweener* p = _popupTweener.Get())
                p->StartOpenTween();
            else
                VantorLog::LogWarningFormat("No PopupFX for {0}", GetType().FullName());
            // The tween runs on by itself; the GUI counts as open from the tween's start.
            return FinishOpen();
    }
    // Reached with a value outside the enum, since each case above returns.
    FinishOpen();
}

void GuiController::AnimateClose() {
    // Stays true until Dispose, and keeps OnFirstFrame from looking up a clip player for a GUI on
    // its way out.
    _closing = true;
    if (_animationDisabled) return FinishClose();
    switch (_animationType) {
        case AnimationType::None:
            return FinishClose();
        case AnimationType::Animator:
            // A second close during the close clip takes this branch too and ends the wait early.
            if (animationRoutine_.IsRunning()) {
                // The open is still playing: drop it and close at once, without the close clip.
                StopCurrentAnimationRoutine();
                return FinishClose();
            }
            return Animate("close", _closeSpeed, [this] { FinishClose(); });
        case AnimationType::GentleAnimation:
            StopCurrentAnimationRoutine();
            if (Vantor::Utils::GentleAnimation* g = _gentleAnimation.Get()) {
                g->PlayClipByIndex(
                    static_cast<int>(GentleAnimationType::Close),
                    [self = Ref<GuiController>(this)](const std::optional<std::string>&) {
                        if (GuiController* c = self.Get()) c->FinishClose();
                    });
            } else {
                VantorLog::LogWarningFormat("No GentleAnimation for {0}", GetType().FullName());
                FinishClose();
            }
            return;
        case AnimationType::CrossFade:
        case AnimationType::PopupTweener:
            StopCurrentAnimationRoutine();
            // An open fade that was cut short jumps to full alpha, so the close starts from there.
            SetAlpha(1.0f);
            animationRoutine_ =
                CrossFadeAlpha(0.0f, _crossFadeSpeed, 0.0f, TransitionType::MoveTowards,
                               [this] { FinishClose(); });
            return;
    }
    FinishClose();
}

void GuiController::Close() {
    if (_guiManager) _guiManager->Close(this, true);
}

// The manager's unanimated close despawns without FinishClose, so it is called here for OnClose
// and CloseFinished. If an animated close is under way, the GUI has already left the stack: the
// manager then just logs, and FinishClose completes the pending close with its continuation.
void GuiController::CloseImmediate() {
    LifetimeDisposables.Clear();
    ButtonBindings.Clear();
    if (_guiManager) _guiManager->Close(this, false);
    FinishClose();
}

bool GuiController::OnAndroidBackButton() {
    // False passes the key on to the GUI below; the manager's walk ends at the first true.
    if (!IsDialogMode(_displayMode)) return false;
    Close();
    return true;
}

void GuiController::Dispose() {
    LifetimeDisposables.Clear();
    ButtonBindings.Clear();
    // A pooled instance is used again, and its next opening must not start as opened or closing.
    _isDialogOpened = false;
    _closing = false;
}

// Takes the longest clip of that name among the animators found, scaled by speed: clips of 0.5 and
// 0.8 seconds at speed 2 give 0.4. With activateAnimation it also starts them, which needs a
// trigger named like the clip. No match, or a speed of 0, gives 0.
float GuiController::GetAnimationTime(const std::string& animationName, float speed,
                                      bool activateAnimation) {
    float longest = 0.0f;
    for (Animator* a : Owner().GetComponentsInChildren<Animator>()) {
        if (activateAnimation) a->SetSpeed(speed);
        for (const AnimatorClip& clip : a->AnimationClips()) {
            if (clip.name != animationName) continue;
            if (activateAnimation) a->SetTrigger(animationName);
            longest = std::max(longest, clip.length);
            break;
        }
    }
    return speed != 0.0f ? longest / speed : 0.0f;
}

void GuiController::Animate(const std::string& animationName, float speed,
                            std::function<void()> done) {
    StopCurrentAnimationRoutine();
    if (!Owner().ActiveInHierarchy()) {
        // No routine can run on an inactive object: finish now, so the manager's close goes on.
        if (done) done();
        return;
    }
    animationRoutine_ = StartRoutine(AnimatorWait(animationName, speed, std::move(done)));
}

// Name and callback are taken by value: the coroutine runs on after Animate has returned, when a
// reference could dangle.
Routine GuiController::AnimatorWait(std::string name, float speed, std::function<void()> done) {
    const float seconds = GetAnimationTime(name, speed, true);
    co_yield WaitForSeconds{seconds};
    // Cleared before done runs, because done may start another animation whose handle must remain.
    animationRoutine_ = RoutineHandle();
    if (done) done();
}

// The stopped routine's callback never runs, so a caller that cuts an animation short has to
// finish the open or close itself, as AnimateClose does.
void GuiController::StopCurrentAnimationRoutine() {
    if (animationRoutine_.IsSet()) {
        StopRoutine(animationRoutine_);
        animationRoutine_ = RoutineHandle();
    }
}

void GuiController::OnEnabled() {
    GuiControllerBase::OnEnabled();
    if (firstEnable) {
        firstEnable = false;
        return;
    }
    // Not awaited: enabling goes on while Init may still be running.
    Init().Forget();
}

void GuiController::OnFirstFrame() {
    GuiControllerBase::OnFirstFrame();
    // An authored reference wins. Otherwise the owner is searched, then its direct children but
    // nothing deeper, and the first hit is taken.
    if (_closing || _gentleAnimation) return;
    if (auto* g = Owner().GetComponent<Vantor::Utils::GentleAnimation>()) {
        _gentleAnimation = Ref<Vantor::Utils::GentleAnimation>(g);
        return;
    }
    for (auto& child : Owner().Children())
        if (auto* g = child->GetComponent<Vantor::Utils::GentleAnimation>()) {
            _gentleAnimation = Ref<Vantor::Utils::GentleAnimation>(g);
            return;
        }
}

void GuiController::OnDisabled() {
    LifetimeDisposables.Clear();
    ButtonBindings.Clear();
    GuiControllerBase::OnDisabled();
}

}  // namespace Vantor::Gui
