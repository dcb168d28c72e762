#pragma once
// What game code sees of the GUI manager: show, find and close GUIs by their class. Class
// arguments are TypeInfos of GuiControllerBase classes; the templates below are shorthands that
// dispatch on T's TypeInfo and cast the answers.
//
// Code below the screens library (the app managers) cannot name a screen's C++ class, so it shows
// screens by their registered class name (ShowByName, through the type registry); where it must
// call into the shown screen, the screen implements a small interface of this folder
// (IPagedScreen).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/display_mode.h"
#include "platform/log/log.h"
#include "platform/object/delegate.h"
#include "platform/object/object.h"
#include "platform/types/type_info.h"

namespace Vantor::Gui {

class GuiControllerBase;

// A screen of pages that others may scroll to a page (the skin collection).
class IPagedScreen {
public:
    virtual ~IPagedScreen() = default;
    virtual void OpenPage(int id) = 0;
};

class IGuiManager {
public:
    using ControllerInit = std::function<void(GuiControllerBase&)>;
    virtual ~IGuiManager() = default;

    virtual void AddOnBackButton(platform::Delegate<void()> callback) = 0;
    virtual void RemoveOnBackButton(const platform::Delegate<void()>& callback) = 0;
    virtual platform::Multicast<void(GuiControllerBase*)>& TopChanged() = 0;
    virtual platform::Multicast<void(GuiControllerBase*, bool)>& OnGuiStackChanged() = 0;
    virtual void OnAndroidBackButtonPressed() = 0;
    virtual void DisableBackButtonProcessing(bool flag, std::int32_t priority) = 0;
    virtual void DisableBackButtonProcessing(bool flag) = 0;
    virtual std::string LastOpenedGui() const = 0;
    // Absent before the first typed show.
    virtual const std::optional<std::vector<std::string>>& OpenedGui() const = 0;
    // Every controller on the stack, bottom first.
    virtual std::vector<GuiControllerBase*> GetAllControllers() const = 0;
    // The lowest live entry whose controller is (or derives from) the class.
    virtual GuiControllerBase* TryGet(const platform::TypeInfo& type) = 0;
    // The full show: log, core show, init callback, history, stack event.
    virtual GuiControllerBase* ShowGui(const platform::TypeInfo& type, DisplayMode mode,
                                       const ControllerInit& init) = 0;
    // The core show: no log, no history, no stack event.
    virtual GuiControllerBase* Show(const platform::TypeInfo& type, DisplayMode mode) = 0;
    virtual GuiControllerBase* GetStackLast() const = 0;
    virtual GuiControllerBase* GetStackLast(DisplayMode mode) const = 0;
    virtual std::vector<GuiControllerBase*> GetStack(DisplayMode mode) const = 0;
    virtual bool HasOpenWindows() const = 0;
    virtual bool ModalWindowOpened() const = 0;
    virtual int GetCurrentMaxSortingOrder() const = 0;
    virtual void ShowAlert(const std::string& text) = 0;
    virtual void ShowWarning(const std::string& text, float delay) = 0;
    virtual void ShowMessage(const std::string& text) = 0;
    virtual void ShowConnection(bool connecting, const std::string& text) = 0;
    virtual void Close(GuiControllerBase* controller, bool animate) = 0;
    virtual void Close(const platform::TypeInfo& type) = 0;
    virtual void CloseAll() = 0;
    virtual void CloseAll(const std::function<bool(GuiControllerBase*)>& predicate) = 0;
    // A null list is std::invalid_argument.
    virtual void ImmediatelyCloseAllExcept(const std::vector<const platform::TypeInfo*>* types) = 0;
    virtual void CloseAllExcept(const std::vector<const platform::TypeInfo*>* types) = 0;
    virtual void CloseAllDialogs() = 0;
    virtual void Dispose() = 0;

    // --- typed shorthands
    template <class T>
    std::vector<T*> GetAll() const {
        std::vector<T*> out;
        for (GuiControllerBase* c : GetAllControllers())
            if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }
    template <class T>
    T* TryGet() {
        return dynamic_cast<T*>(TryGet(T::StaticType()));
    }
    // wait false: calls back at once when found; wait true: checks once per frame until found.
    template <class T>
    void TryGet(std::function<void(T&)> callback, bool wait);
    template <class T>
    T* TryGetOrCreate(DisplayMode mode) {
        if (T* t = TryGet<T>()) return t;
        return Show<T>(mode);
    }
    template <class T>
    T* TryGetOrCreate(DisplayMode mode, std::function<void(T&)> init) {
        if (T* t = TryGet<T>()) return t;
        return Show<T>(mode, std::move(init));
    }
    template <class T>
    T* Show(DisplayMode mode) {
        return Show<T>(mode, std::function<void(T&)>{});
    }
    template <class T>
    T* Show(DisplayMode mode, std::function<void(T&)> init) {
        ControllerInit base;
        if (init)
            base = [init = std::move(init)](GuiControllerBase& c) { init(dynamic_cast<T&>(c)); };
        return dynamic_cast<T*>(ShowGui(T::StaticType(), mode, base));
    }
    template <class T>
    void Close() {
        Close(T::StaticType());
    }
    // Show by registered class name; none (with an error naming the class) when no such class is
    // linked.
    GuiControllerBase* ShowByName(std::string_view fullName, DisplayMode mode,
                                  const ControllerInit& init = {}) {
        const platform::TypeInfo* type = platform::TypeRegistry::Find(fullName);
        if (!type) {
            platform::Log::Error("[GuiManager]: no GUI class named " + std::string(fullName));
            return nullptr;
        }
        return ShowGui(*type, mode, init);
    }

protected:
    // The wait of TryGet(callback, true); implemented by the manager.
    virtual void WaitFor(const platform::TypeInfo& type,
                         std::function<void(GuiControllerBase&)> callback) = 0;
};

// The manager seen through a handle that empties when it is destroyed.
using GuiManagerHandle = platform::InterfaceRef<IGuiManager>;
// The handle of a manager that is an object (the GUI manager is); an empty one otherwise.
inline GuiManagerHandle HandleOf(IGuiManager* manager) {
    auto* life = dynamic_cast<platform::Object*>(manager);
    return life ? GuiManagerHandle(manager, *life) : GuiManagerHandle();
}

template <class T>
void IGuiManager::TryGet(std::function<void(T&)> callback, bool wait) {
    if (!wait) {
        if (T* t = TryGet<T>()) callback(*t);
        return;
    }
    WaitFor(T::StaticType(), [callback = std::move(callback)](GuiControllerBase& c) {
        if (auto* t = dynamic_cast<T*>(&c)) callback(*t);
    });
}

}  // namespace Vantor::Gui
