/*
 * Declares the manager's state and the steps its public calls are built from. Callers get raw
 * controller pointers, while the manager keeps Refs, so a GUI destroyed elsewhere leaves an empty
 * entry instead of a dangling pointer. A close can outlast the call that asked for it: the GUI and
 * its continuation wait in a pending list until the animation ends. Everything a subscriber
 * registers with lives inside this object and goes with it.
 */
#pragma once
// The one owner of every open GUI: a single stack of (controller, display mode) entries, the
// modal backdrop beneath the topmost dialog, the back key, and the full-screen fader.
// Managers below the screens library open screens by their registered class name
// (IGuiManager::ShowByName, through the type registry) and reach into a shown screen only through
// interfaces of this folder (IPagedScreen).

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <vector>

#include "gui/back_button_listener.h"
#include "gui/canvases.h"
#include "gui/cgui.h"
#include "gui/gui_controller.h"
#include "gui/igui_manager.h"
#include "platform/object/component.h"
#include "platform/pool/template_pool.h"
#include "platform/rx/disposable.h"
#include "platform/tween/tween.h"

namespace Vantor::Gui {

class GuiFactory;
namespace Controllers {
class ScreenMessage;
}

// Being a Behaviour as well as an IGuiManager is what makes HandleOf work: it casts the interface
// pointer across to platform::Object and ties the handle to that object's life. A manager that
// were no Object would get an empty handle.
class GuiManager : public platform::Behaviour, public IGuiManager {
    PLATFORM_TYPE(GuiManager, platform::Behaviour, "Vantor.Gui.GuiManager")
public:
    struct DisplayVO {
        // Can go empty while the entry is still on the stack, so test it before use.
        platform::Ref<GuiControllerBase> Controller;
        DisplayMode Mode;
    };

    GuiManager();
    // Defined out of line because the unique_ptr to GuiFactory needs the complete class to delete
    // it, and this header only forward declares it.
    ~GuiManager() override;

    // Authored.
    platform::Ref<Canvases::StaticCanvas> _staticCanvas;

    // --- IGuiManager
    void AddOnBackButton(platform::Delegate<void()> callback) override;
    void RemoveOnBackButton(const platform::Delegate<void()>& callback) override;
    // Subscribers attach to the member itself, so the returned reference must not be kept longer
    // than the manager.
    platform::Multicast<void(GuiControllerBase*)>& TopChanged() override { return topChanged_; }
    platform::Multicast<void(GuiControllerBase*, bool)>& OnGuiStackChanged() override {
        return onGuiStackChanged_;
    }
    void OnAndroidBackButtonPressed() override;
    void DisableBackButtonProcessing(bool flag, std::int32_t priority) override;
    void DisableBackButtonProcessing(bool flag) override;
    std::string LastOpenedGui() const override;
    // A reference to the live history, not a snapshot. Copy it before showing a GUI from a loop
    // over it.
    const std::optional<std::vector<std::string>>& OpenedGui() const override { return openedGui_; }
    std::vector<GuiControllerBase*> GetAllControllers() const override;
    // An override hides every base overload of the same name, the templates included. The using
    // declaration that follows brings TryGet<T>() back for callers holding a GuiManager; Show and
    // Close need the same.
    GuiControllerBase* TryGet(const platform::TypeInfo& type) override;
    using IGuiManager::TryGet;
    GuiControllerBase* ShowGui(const platform::TypeInfo& type, DisplayMode mode,
                               const ControllerInit& init) override;
    GuiControllerBase* Show(const platform::TypeInfo& type, DisplayMode mode) override;
    using IGuiManager::Show;
    GuiControllerBase* GetStackLast() const override;
    GuiControllerBase* GetStackLast(DisplayMode mode) const override;
    std::vector<GuiControllerBase*> GetStack(DisplayMode mode) const override;
    bool HasOpenWindows() const override;
    bool ModalWindowOpened() const override;
    int GetCurrentMaxSortingOrder() const override;
    void ShowAlert(const std::string& text) override;
    void ShowWarning(const std::string& text, float delay) override;
    void ShowMessage(const std::string& text) override;
    void ShowConnection(bool connecting, const std::string& text) override;
    void Close(GuiControllerBase* controller, bool animate) override;
    void Close(const platform::TypeInfo& type) override;
    using IGuiManager::Close;
    void CloseAll() override;
    void CloseAll(const std::function<bool(GuiControllerBase*)>& predicate) override;
    void ImmediatelyCloseAllExcept(const std::vector<const platform::TypeInfo*>* types) override;
    void CloseAllExcept(const std::vector<const platform::TypeInfo*>* types) override;
    void CloseAllDialogs() override;
    void Dispose() override;

    // The backdrop while one is shown.
    platform::SceneObject* ModalObject() const { return _modal.Get(); }
    // Also live: showing or closing a GUI while iterating can erase the entry the loop stands on.
    const std::list<DisplayVO>& Stack() const { return _guiStack; }
    BackButtonListener* BackButton() const { return _backButtonListener.Get(); }

    void OnFirstFrame() override;
    void OnDisabled() override;
    void OnDestroyed() override;

protected:
    virtual void SetEnvironment(GuiControllerBase& controller);
    virtual void InitModal(GuiControllerBase* dialog);
    virtual void UpdateModal();
    virtual void OnAndroidBackButtonPressedAndNobodyCares() {}
    // Reached through TryGet<T>(callback, true), which wraps the typed callback in a dynamic_cast.
    // The callback may run frames later, so whatever it captures by reference must still exist
    // then.
    void WaitFor(const platform::TypeInfo& type,
                 std::function<void(GuiControllerBase&)> callback) override;

private:
    using Entry = std::list<DisplayVO>::iterator;
    Controllers::ScreenMessage* MessageGui();
    void Place(GuiControllerBase& controller, DisplayMode mode);
    void ResetPlacement(platform::SceneObject& obj);
    void CreateModal();
    void DespawnModal();
    void Despawn(GuiControllerBase& controller);
    // The continuation is taken by value because it has to survive until the animation is over.
    void DespawnAfterAnimation(GuiControllerBase& controller, std::function<void()> continuation);
    void OnCloseFinished(GuiControllerBase& controller);
    platform::Delegate<void(GuiControllerBase&)> CloseFinishedHandler();
    void CloseContinuation(GuiControllerBase* controller, DisplayMode mode);
    // The match sees the whole entry, so it can choose by display mode too, which the public
    // CloseAll predicate, given only the controller, cannot.
    void CloseEach(const std::function<bool(const DisplayVO&)>& match);
    void FadeIn(const CGUI::FadeArgs& args);
    void FadeOut(const CGUI::FadeArgs& args);
    platform::Transform* PoolTransform() const;

    platform::Ref<platform::Transform> _root;
    // Owned outright, unlike the root, the pool and the backdrop around it, which are scene
    // objects held by Ref and may be destroyed from outside.
    std::unique_ptr<GuiFactory> _factory;
    platform::Ref<platform::TemplatePool> _guiTemplatePool;
    // A list keeps an Entry iterator valid while other entries come and go, as when a callback
    // shows another GUI. Erasing the entry itself still invalidates it.
    std::list<DisplayVO> _guiStack;
    // Closes whose animation still runs, with what follows once each has despawned its GUI.
    struct PendingClose {
        // Empties if the GUI is destroyed halfway through its animation. The continuation is
        // stored beside it, not in the GUI, so it is not lost with it.
        platform::Ref<GuiControllerBase> controller;
        std::function<void()> continuation;
    };
    std::vector<PendingClose> pendingCloses_;
    platform::Ref<platform::SceneObject> _modal;
    platform::Ref<BackButtonListener> _backButtonListener;
    platform::Delegate<void()> backHandler_;
    std::shared_ptr<CGUI> _contract;
    platform::Disposable registration_;
    platform::CompositeDisposable _lifetimeDisposables;
    platform::Multicast<void(GuiControllerBase*)> topChanged_;
    platform::Multicast<void(GuiControllerBase*, bool)> onGuiStackChanged_;
    std::optional<std::vector<std::string>> openedGui_;
    std::int32_t _priorityOfDisableBackButtonProcessing = 0;
    // A single handle, so it can follow one fade at a time.
    platform::Tween _fadeTweener;
};

}  // namespace Vantor::Gui
