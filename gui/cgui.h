#pragma once
// The GUI contract: how the rest of the game reaches the GUI manager and the full-screen fader.

#include <functional>
#include <memory>
#include <utility>

#include "core/contract.h"
#include "gui/igui_manager.h"
#include "platform/rx/reactive_command.h"
#include "platform/rx/reactive_property.h"

namespace Vantor::Gui {

class CGUI : public Nimbrel::Common::Contract<CGUI> {
    PLATFORM_TYPE(CGUI, Nimbrel::Common::Contract<CGUI>, "Vantor.Gui.CGUI")
public:
    CGUI() = default;

    // (duration in seconds, completion callback or none)
    using FadeArgs = std::pair<float, std::function<void()>>;

    platform::ReactiveProperty<bool> IsFadeEffectBlocking{false};
    platform::ReactiveCommand<FadeArgs> DoFadeIn;
    platform::ReactiveCommand<FadeArgs> DoFadeOut;
    // Empty until the GUI manager has started; empties again when the manager is destroyed.
    platform::ReactiveProperty<GuiManagerHandle> GuiManager;
};

}  // namespace Vantor::Gui
