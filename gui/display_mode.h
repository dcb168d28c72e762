#pragma once
// The modes in which a GUI enters the stack, and the pool notification interface.

#include <cstdint>
#include <iterator>

#include "platform/types/type_info.h"

namespace Vantor::Gui {

enum class DisplayMode : std::int32_t {
    Persistent = 0,
    Screen = 1,
    DialogAddFront = 2,
    DialogCloseOthers = 3,
    DialogHideScreen = 4,
    Dialog = 5,
};

// What a mode does to the stack, in one table that the show, the close and the back key read.
struct DisplayModeRules {
    // Under the backdrop, in a canvas of its own, closed by the back key.
    bool dialog = false;
    // Showing closes the open screens.
    bool closesScreens = false;
    // Showing hides the open screens (the last one comes back once no dialog is left).
    bool hidesScreens = false;
    // Showing hides the open dialogs (the top one comes back when the dialogs above it close).
    bool hidesDialogs = false;
    // Showing closes the other dialogs and sorts this one afresh.
    bool closesDialogs = false;
    // Placed beneath the persistent GUIs instead of on top of the stack.
    bool belowPersistent = false;
};

// Persistent is neither a dialog nor a screen; a value outside the enumeration has no rules.
inline const DisplayModeRules& RulesOf(DisplayMode m) {
    static constexpr DisplayModeRules kRules[] = {
        /* Persistent */ {},
        /* Screen */ {.closesScreens = true, .belowPersistent = true},
        /* DialogAddFront */ {.dialog = true, .hidesDialogs = true},
        /* DialogCloseOthers */ {.dialog = true, .hidesDialogs = true, .closesDialogs = true},
        /* DialogHideScreen */ {.dialog = true, .hidesScreens = true, .hidesDialogs = true},
        /* Dialog */ {.dialog = true},
    };
    static constexpr DisplayModeRules kNone{};
    const auto v = static_cast<std::int32_t>(m);
    return v >= 0 && v < static_cast<std::int32_t>(std::size(kRules)) ? kRules[v] : kNone;
}

inline bool IsDialogMode(DisplayMode m) { return RulesOf(m).dialog; }

}  // namespace Vantor::Gui

PLATFORM_ENUM(Vantor::Gui::DisplayMode, "Vantor.Gui.DisplayMode",
              {Vantor::Gui::DisplayMode::Persistent, "Persistent"},
              {Vantor::Gui::DisplayMode::Screen, "Screen"},
              {Vantor::Gui::DisplayMode::DialogAddFront, "DialogAddFront"},
              {Vantor::Gui::DisplayMode::DialogCloseOthers, "DialogCloseOthers"},
              {Vantor::Gui::DisplayMode::DialogHideScreen, "DialogHideScreen"},
              {Vantor::Gui::DisplayMode::Dialog, "Dialog"})

namespace Vantor::Gui::GuiPool {

class IPoolable {
public:
    virtual ~IPoolable() = default;
    virtual void OnSpawn() = 0;
    virtual void OnUnspawn() = 0;
};

}  // namespace Vantor::Gui::GuiPool
