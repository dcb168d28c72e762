#pragma once
// Turns the back key into an event.

#include "platform/object/component.h"
#include "platform/object/delegate.h"

namespace Vantor::Gui {

class BackButtonListener : public platform::Behaviour {
    PLATFORM_TYPE(BackButtonListener, platform::Behaviour, "Vantor.Gui.BackButtonListener")
public:
    BackButtonListener() = default;

    platform::Multicast<void()> OnBackButton;
    bool DisableProcessing = false;

    void OnFrame() override;
};

}  // namespace Vantor::Gui
