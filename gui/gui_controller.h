#pragma once
// The controller bases of every GUI: what the GUI manager needs of any GUI, and the screens'
// and dialogs' base with its five kinds of open and close animation.

#include <functional>
#include <string>

#include "gui/display_mode.h"
#include "gui/igui_manager.h"
#include "gui/ui_canvas_group_base.h"
#include "platform/async/task.h"
#include "platform/object/delegate.h"
#include "platform/rx/disposable.h"

namespace Vantor::Utils {
class GentleAnimation;
}

namespace Vantor::Gui {

class GuiPopupTweener;

class GuiControllerBase : public Vantor::UI::UICanvasGroupBase {
    PLATFORM_TYPE(GuiControllerBase, Vantor::UI::UICanvasGroupBase, "Vantor.Gui.GuiControllerBase")
public:
    GuiControllerBase() = default;

    // Authored.
    bool _dontDestroyWhenClose = false;

    bool DontDestroyWhenClose() const { return _dontDestroyWhenClose; }
    DisplayMode GetDisplayMode() const { return _displayMode; }
    platform::Canvas* OwnCanvas() const { return _canvas.Get(); }
    bool IsHidden() const { return isHidden_; }

    platform::Multicast<void(bool)> HiddenStateChanged;
    std::function<void()> OnOpen = [] {};
    // Runs when a close animation ends and after an immediate close. A close by the GUI manager
    // drops what it held; the manager's own continuation never rides in it.
    std::function<void()> OnClose = [] {};
    // Raised after OnClose each time a close finishes: the GUI manager goes on from here with a
    // close it started.
    platform::Multicast<void(GuiControllerBase&)> CloseFinished;

    virtual void Dispose() {}
    virtual void Setup(DisplayMode displayMode);
    virtual void AnimateOpen() { CallOnOpen(); }
    virtual void AnimateClose() { FinishClose(); }
    virtual void Hide(bool hidden);
    virtual void OnHide(bool) {}
    virtual bool OnAndroidBackButton() { return true; }
    virtual bool InOwnCanvas() const { return IsDialogMode(_displayMode); }
    virtual void Close() = 0;

    // What the stack asks of a GUI for sorting, canvases and animations. This base takes no part:
    // it needs no manager, has no sorting order and no animation to switch off.
    virtual void SetEnvironment(IGuiManager*) {}
    virtual int SortingOrder() const { return 0; }
    virtual void ResetSortingOrder() {}
    // Counted as an open window, and the backdrop is sorted beneath the topmost such GUI.
    virtual bool SortsInOwnCanvas() const { return false; }
    virtual void DisableAnimation() {}

protected:
    void SetDontDestroyWhenClose(bool v) { _dontDestroyWhenClose = v; }
    void SetIsHidden(bool v) { isHidden_ = v; }
    // Slots may be replaced while they run: call a copy.
    void CallOnOpen() {
        auto f = OnOpen;
        if (f) f();
    }
    // The close has finished, by its animation or at once.
    void FinishClose() {
        platform::Ref<GuiControllerBase> self(this);
        auto f = OnClose;
        if (f) f();
        if (self) CloseFinished(*this);
    }

    DisplayMode _displayMode = DisplayMode::Persistent;
    platform::Ref<platform::Canvas> _canvas;

private:
    bool isHidden_ = false;
};

class GuiController : public GuiControllerBase {
    PLATFORM_TYPE(GuiController, GuiControllerBase, "Vantor.Gui.GuiController")
public:
    enum class AnimationType {
        None = 0,
        Animator = 1,
        GentleAnimation = 2,
        CrossFade = 3,
        PopupTweener = 4
    };
    enum class GentleAnimationType { Open = 0, Close = 1 };

    GuiController() = default;

    // Authored.
    AnimationType _animationType = AnimationType::CrossFade;
    platform::Ref<Vantor::Utils::GentleAnimation> _gentleAnimation;
    platform::Ref<GuiPopupTweener> _popupTweener;
    float _crossFadeSpeed = 4.0f;
    float _openSpeed = 1.0f;
    float _closeSpeed = 1.0f;
    bool forceNoAutoSorting = false;

    int SortingOrder() const override { return sortingOrder_; }
    bool IsModal = false;
    bool IsDialogOpened() const { return _isDialogOpened; }
    bool IsClosing() const { return _closing; }
    bool AnimationDisabled() const { return _animationDisabled; }

    void Setup(DisplayMode displayMode) override;
    void ResetSortingOrder() override;
    bool SortsInOwnCanvas() const override { return InOwnCanvas(); }
    void AnimateOpen() override;
    void AnimateClose() override;
    void DisableAnimation() override { _animationDisabled = true; }
    void SetEnvironment(IGuiManager* guiManager) override { _guiManager = HandleOf(guiManager); }
    void Close() override;
    virtual void CloseImmediate();
    bool OnAndroidBackButton() override;
    void Dispose() override;

    float GetAnimationTime(const std::string& animationName, float speed, bool activateAnimation);
    void Animate(const std::string& animationName, float speed, std::function<void()> done);
    virtual void StopCurrentAnimationRoutine();

    void OnEnabled() override;
    void OnFirstFrame() override;
    void OnDisabled() override;

protected:
    // The re-initialisation hook of every enabling but the first; screens call the base.
    virtual platform::Task<> Init() { co_return; }

    platform::CompositeDisposable LifetimeDisposables;
    platform::CompositeDisposable ButtonBindings;
    IGuiManager* GuiManager() const { return _guiManager.Get(); }

private:
    void FinishOpen();
    // Name and callback are taken by value because the routine lives on after the call that
    // started it, when a reference to the caller's arguments could dangle.
    platform::Routine AnimatorWait(std::string name, float speed, std::function<void()> done);

    GuiManagerHandle _guiManager;
    bool _isDialogOpened = false;
    bool _closing = false;
    bool _animationDisabled = false;
    int sortingOrder_ = 0;
    bool firstEnable = true;
    platform::RoutineHandle animationRoutine_;
};

}  // namespace Vantor::Gui

// Pairs each value with its text name; a value added to the enum has no name here until its pair
// is added too.
PLATFORM_ENUM(Vantor::Gui::GuiController::AnimationType, "Vantor.Gui.GuiController.AnimationType",
              {Vantor::Gui::GuiController::AnimationType::None, "None"},
              {Vantor::Gui::GuiController::AnimationType::Animator, "Animator"},
              {Vantor::Gui::GuiController::AnimationType::GentleAnimation, "GentleAnimation"},
              {Vantor::Gui::GuiController::AnimationType::CrossFade, "CrossFade"},
              {Vantor::Gui::GuiController::AnimationType::PopupTweener, "PopupTweener"})
