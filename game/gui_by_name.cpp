/*
 * Opens and closes GUI controllers by type name, with Find turning each name into a registered
 * type before the manager is asked.
 */
#include "game/gui_by_name.h"

#include <vector>

#include "gui/gui_controller.h"

namespace Vantor::Quillet::Scripts::GuiByName {

using Vantor::Gui::GuiControllerBase;

// An unknown name and a type that is not a GUI controller both give null, which callers treat as
// nothing to show.
const platform::TypeInfo* Find(std::string_view name) {
    const platform::TypeInfo* type = platform::TypeRegistry::Find(name);
    return type && type->IsA(GuiControllerBase::StaticType()) ? type : nullptr;
}

GuiControllerBase* TryGetOrCreate(Vantor::Gui::IGuiManager& gui, std::string_view name,
                                  Vantor::Gui::DisplayMode mode) {
    const platform::TypeInfo* type = Find(name);
    if (!type) return nullptr;
    // An open controller is returned as it is; mode applies only when a new one is shown.
    if (GuiControllerBase* open = gui.TryGet(*type)) return open;
    return gui.ShowGui(*type, mode, {});
}

GuiControllerBase* Show(Vantor::Gui::IGuiManager& gui, std::string_view name,
                        Vantor::Gui::DisplayMode mode,
                        const Vantor::Gui::IGuiManager::ControllerInit& init) {
    const platform::TypeInfo* type = Find(name);
    return type ? gui.ShowGui(*type, mode, init) : nullptr;
}

void CloseAllExcept(Vantor::Gui::IGuiManager& gui, std::initializer_list<std::string_view> keep) {
    std::vector<const platform::TypeInfo*> types;
    // Names that do not resolve are dropped, so a misspelt one does not protect its window.
    for (std::string_view name : keep)
        if (const platform::TypeInfo* type = Find(name)) types.push_back(type);
    gui.CloseAllExcept(&types);
}

}  // namespace Vantor::Quillet::Scripts::GuiByName
