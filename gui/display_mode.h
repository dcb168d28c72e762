#pragma once
// The modes in which a GUI enters the stack, and the pool notification interface.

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

// Values 2 to 5; Persistent is neither a dialog nor a screen.
inline bool IsDialogMode(DisplayMode m) {
    auto v = static_cast<std::int32_t>(m);
    return v >= 2 && v <= 5;
}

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
