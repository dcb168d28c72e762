#include "gui/register_types.h"

#include "core/register_types.h"
#include "gui/gentle_animation.h"
#include "gui/gui_manager.h"
#include "gui/gui_pool.h"
#include "gui/gui_popup_tweener.h"
#include "gui/modal.h"
#include "gui/screen_message.h"
#include "platform/content/fields.h"

namespace Vantor::Gui {

void RegisterGuiTypes() {
    static const bool registered = [] {
        Nimbrel::Common::RegisterCoreTypes();
        platform::RegisterFields<BackButtonListener>();
        platform::RegisterType<Vantor::Utils::GentleAnimation>();
        platform::RegisterFields<GuiController>();
        platform::RegisterFields<Vantor::UI::UICanvasGroupBase>();
        platform::RegisterFields<GuiControllerBase>();
        platform::RegisterFields<Canvases::StaticCanvas>();
        platform::RegisterFields<Canvases::DynamicCanvas>();
        platform::RegisterFields<GuiManager>();
        platform::RegisterFields<GuiPopupTweener>();
        platform::RegisterFields<Controllers::ScreenMessage>();
        platform::RegisterFields<Controllers::Elements::MessageElement>();
        platform::RegisterFields<Controllers::Elements::ConnectionElement>();
        platform::RegisterFields<Controllers::Elements::ConnectingIcon>();
        platform::RegisterType<GuiPool::PoolComponent>();
        platform::RegisterType<GuiPool::PoolManager>();
        platform::RegisterType<Modal>();
        return true;
    }();
    (void)registered;
}

}  // namespace Vantor::Gui
