/*
 * Registers the widget components and their data types with the platform, along with the GUI and
 * core types, in one guarded pass.
 */
#include "widgets/register_types.h"

#include "core/register_types.h"
#include "gui/register_types.h"
#include "platform/content/fields.h"
#include "widgets/carousel_scroller.h"
#include "widgets/circular_drag_scroller.h"
#include "widgets/dialog_tabs.h"
#include "widgets/gui_effect.h"
#include "widgets/keyed_maps.h"
#include "widgets/popup_effects.h"
#include "widgets/reward_animator.h"
#include "widgets/safe_area.h"

namespace Vantor::Gui {

void RegisterWidgetTypes() {
    // The initializer of a function-local static runs once, even with concurrent callers, so later
    // calls return without registering anything again. The lambda's result only gives the static a
    // value to hold.
    static const bool registered = [] {
        // These two run inside the same guard, ahead of the widgets' own types.
        RegisterGuiTypes();
        Nimbrel::Common::RegisterCoreTypes();
        platform::RegisterFields<Carousels::CarouselScroller>();
        platform::RegisterFields<Carousels::CarouselHorizontalScroller>();
        platform::RegisterFields<Carousels::CarouselVerticalScroller>();
        platform::RegisterType<Carousels::CarouselChatScroller>();
        platform::RegisterFields<Carousels::ConditionalFloat>();
        platform::RegisterFields<CustomHorizontalScroller>();
        platform::RegisterFields<Controllers::Elements::DialogTab>();
        platform::RegisterFields<DialogTabsManager>();
        platform::RegisterFields<Data::ActionEntry>();
        platform::RegisterFields<Data::TabCallbackEntry>();
        platform::RegisterType<Vantor::Utils::GuiEffect::GuiEffectState>();
        platform::RegisterType<Vantor::Utils::GuiEffect::SkipDesaturate>();
        platform::RegisterFields<Vantor::Utils::GuiEffect::GuiEffect>();
        platform::RegisterFields<SaturatedSprite>();
        platform::RegisterFields<Vantor::UI::ColorData>();
        platform::RegisterFields<Vantor::UI::ColorsMap>();
        platform::RegisterFields<Vantor::UI::SpriteData>();
        platform::RegisterFields<Vantor::UI::SpritesMap>();
        platform::RegisterFields<Nimbrel::Common::Modules::UI::UIWindowPopupFx>();
        platform::RegisterFields<Nimbrel::Common::Modules::UI::LabelPopupFx>();
        // RewardFX and SafeArea have no PLATFORM_FIELDS block, so they are registered by type
        // alone. RewardAnimator, SafeAreaFitter and the two popup effects define one and go
        // through RegisterFields. Keep the call in step with the block when a type gains or loses
        // its field list.
        platform::RegisterType<Nimbrel::Common::UI::RewardFX>();
        platform::RegisterFields<Nimbrel::Common::UI::RewardAnimator>();
        platform::RegisterType<Nimbrel::Common::Modules::UI::SafeArea>();
        platform::RegisterFields<SafeAreaFitter>();
        return true;
    }();
    (void)registered;
}

}  // namespace Vantor::Gui
