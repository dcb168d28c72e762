#pragma once
// The game's screens live in a library above this one, so the start-up and the round flow open
// them by their registered class names. A class that is not linked (the screens are absent) is
// skipped; one that is linked but has no template in the pool is the GUI manager's error.

#include <initializer_list>
#include <string_view>

#include "gui/igui_manager.h"

namespace Vantor::Quillet::Scripts::GuiByName {

inline constexpr std::string_view TopPanel = "Vantor.Quillet.TopPanel";
inline constexpr std::string_view LobbyScreen = "Vantor.Quillet.Gui.LobbyScreen";
inline constexpr std::string_view GameScreen = "Vantor.Quillet.Gui.GameScreen";
inline constexpr std::string_view WinScreen = "Vantor.Quillet.Gui.WinScreen";
inline constexpr std::string_view FailScreen = "Vantor.Quillet.Gui.FailScreen";
inline constexpr std::string_view CheatsScreen = "Vantor.Quillet.Gui.CheatsScreen";

// The GUI class of that name, or null when none is linked.
const platform::TypeInfo* Find(std::string_view name);

// Null when the class is not linked.
Vantor::Gui::GuiControllerBase* TryGetOrCreate(Vantor::Gui::IGuiManager& gui, std::string_view name,
                                               Vantor::Gui::DisplayMode mode);
Vantor::Gui::GuiControllerBase* Show(Vantor::Gui::IGuiManager& gui, std::string_view name,
                                     Vantor::Gui::DisplayMode mode,
                                     const Vantor::Gui::IGuiManager::ControllerInit& init = {});
// Closes every GUI but those of the named classes that are linked.
void CloseAllExcept(Vantor::Gui::IGuiManager& gui, std::initializer_list<std::string_view> keep);

}  // namespace Vantor::Quillet::Scripts::GuiByName
