/*
 * Stands in for the GUI manager by creating each requested controller on a new harness object and
 * keeping a record in shown. Construction publishes it through a contract registered with the
 * module container, so code that resolves the contract reaches this object, and destruction
 * withdraws it. Opening requests and the two event accessors do real work; the other calls are
 * ignored or answer as if nothing were open. The harness is held by reference and must outlive it.
 */
#pragma once
// A GUI manager that records what it is asked to show, answering with a controller of the shown
// class made on a fresh object; registered through a GUI contract in the run's module container.

#include <memory>
#include <string>
#include <vector>

#include "core/container.h"
#include "gui/cgui.h"
#include "gui/gui_controller.h"
#include "platform/testing/harness.h"

namespace AppTests {

class FakeGui : public Vantor::Gui::IGuiManager {
public:
    using GuiControllerBase = Vantor::Gui::GuiControllerBase;
    using DisplayMode = Vantor::Gui::DisplayMode;
    // One entry per request, in order; closing calls do not remove entries. type is the full type
    // name, and controller is null when the component made is not a GUI controller.
    struct Shown {
        std::string type;
        DisplayMode mode;
        GuiControllerBase* controller;
    };
    std::vector<Shown> shown;

    explicit FakeGui(platform::testing::Harness& h) : h_(h) {
        auto& holder = h.Make("GuiContract");
        contract_ = Vantor::Gui::CGUI::Get(&holder, "");
        // No engine object itself: the handle follows the contract's object instead.
        contract_->GuiManager = Vantor::Gui::GuiManagerHandle(this, holder);
        registration_ = Nimbrel::Common::Modules::Modules::All().Register(contract_);
    }
    ~FakeGui() override {
        // The registration goes first, so the contract can no longer be found by the time its
        // handle is emptied; the handle would otherwise keep pointing at a destroyed manager.
        registration_.Dispose();
        contract_->GuiManager = nullptr;
    }

    GuiControllerBase* ShowGui(const platform::TypeInfo& type, DisplayMode mode,
                               const ControllerInit& init) override {
        // The request is recorded before init runs, so a screen opened from inside init is listed
        // after its opener. A failed cast is still recorded, but init is skipped because it takes
        // a reference.
        auto* c = dynamic_cast<GuiControllerBase*>(h_.Make(type.Name()).AddComponent(type));
        shown.push_back({type.FullName(), mode, c});
        if (c && init) init(*c);
        return c;
    }
    GuiControllerBase* Show(const platform::TypeInfo& type, DisplayMode mode) override {
        // The empty init is what ShowGui tests for, so nothing is called on the new controller.
        return ShowGui(type, mode, {});
    }

    void AddOnBackButton(platform::Delegate<void()>) override {}
    void RemoveOnBackButton(const platform::Delegate<void()>&) override {}
    platform::Multicast<void(GuiControllerBase*)>& TopChanged() override { return top_; }
    // Showing a screen does not raise this event or TopChanged. A test that needs listeners to
    // hear of a stack change has to raise it through the returned reference.
    platform::Multicast<void(GuiControllerBase*, bool)>& OnGuiStackChanged() override {
        return stack_;
    }
    void OnAndroidBackButtonPressed() override {}
    void DisableBackButtonProcessing(bool, std::int32_t) override {}
    void DisableBackButtonProcessing(bool) override {}
    std::string LastOpenedGui() const override { return ""; }
    const std::optional<std::vector<std::string>>& OpenedGui() const override { return opened_; }
    std::vector<GuiControllerBase*> GetAllControllers() const override { return {}; }
    // Null even for a type that was just shown; tests find their controllers in shown.
    GuiControllerBase* TryGet(const platform::TypeInfo&) override { return nullptr; }
    GuiControllerBase* GetStackLast() const override { return nullptr; }
    GuiControllerBase* GetStackLast(DisplayMode) const override { return nullptr; }
    std::vector<GuiControllerBase*> GetStack(DisplayMode) const override { return {}; }
    bool HasOpenWindows() const override { return false; }
    bool ModalWindowOpened() const override { return false; }
    int GetCurrentMaxSortingOrder() const override { return 0; }
    void ShowAlert(const std::string&) override {}
    void ShowWarning(const std::string&, float) override {}
    void ShowMessage(const std::string&) override {}
    void ShowConnection(bool, const std::string&) override {}
    void Close(GuiControllerBase*, bool) override {}
    void Close(const platform::TypeInfo&) override {}
    void CloseAll() override {}
    void CloseAll(const std::function<bool(GuiControllerBase*)>&) override {}
    void ImmediatelyCloseAllExcept(const std::vector<const platform::TypeInfo*>*) override {}
    void CloseAllExcept(const std::vector<const platform::TypeInfo*>*) override {}
    void CloseAllDialogs() override {}
    void Dispose() override {}

protected:
    // The callback is dropped, so code that waits for a controller here is not called back.
    void WaitFor(const platform::TypeInfo&, std::function<void(GuiControllerBase&)>) override {}

private:
    platform::testing::Harness& h_;
    std::shared_ptr<Vantor::Gui::CGUI> contract_;
    platform::Disposable registration_;
    platform::Multicast<void(GuiControllerBase*)> top_;
    platform::Multicast<void(GuiControllerBase*, bool)> stack_;
    std::optional<std::vector<std::string>> opened_;
};

}  // namespace AppTests
