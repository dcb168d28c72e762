#pragma once
// Turns the back key into an event.

#include <functional>

#include "platform/object/component.h"
#include "platform/object/delegate.h"

namespace Vantor::Gui {

class BackButtonListener : public platform::Behaviour {
    PLATFORM_TYPE(BackButtonListener, platform::Behaviour, "Vantor.Gui.BackButtonListener")
public:
    BackButtonListener() = default;
    BackButtonListener(const BackButtonListener& o)
        : Behaviour(o), DisableProcessing(o.DisableProcessing) {}

    platform::Multicast<void()> OnBackButton;
    bool DisableProcessing = false;

    // Whether the back key went down this frame. The runner and tests set it; until then no key
    // is ever down.
    static std::function<bool()>& BackKeySource();

    void OnFrame() override;
};

}  // namespace Vantor::Gui
