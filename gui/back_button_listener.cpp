#include "gui/back_button_listener.h"

#include "platform/loop/per_run.h"

namespace Vantor::Gui {

PLATFORM_REGISTER_TYPE(BackButtonListener)

namespace {
struct Source {
    std::function<bool()> fn;
};
}  // namespace

std::function<bool()>& BackButtonListener::BackKeySource() { return platform::PerRun<Source>().fn; }

void BackButtonListener::OnFrame() {
    if (DisableProcessing) return;
    auto& source = BackKeySource();
    if (source && source()) {
        auto callbacks = OnBackButton;
        callbacks();
    }
}

}  // namespace Vantor::Gui
