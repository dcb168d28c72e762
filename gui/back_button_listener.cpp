#include "gui/back_button_listener.h"

#include "platform/input/input.h"

namespace Vantor::Gui {

void BackButtonListener::OnFrame() {
    if (DisableProcessing) return;
    // The platform reports the back key as Escape.
    if (platform::Input::GetKeyDown(platform::KeyCode::Escape)) {
        auto callbacks = OnBackButton;
        callbacks();
    }
}

}  // namespace Vantor::Gui
