/*
 * Puts the screens' components into the platform's type registry, with the field lists that let
 * authored values reach them. Its one function first runs the registration of the layers the
 * screens build on, then adds the screen types; calling it again does nothing.
 */
#include "screens/register_types.h"

#include "app/register_types.h"
#include "core/register_types.h"
#include "game/register_types.h"
#include "graphics/register_types.h"
#include "gui/register_types.h"
#include "platform/content/fields.h"
#include "screens/collection_screen.h"
#include "screens/dev_panel.h"
#include "screens/lobby_screen.h"
#include "screens/round_hint.h"
#include "screens/round_screens.h"
#include "screens/settings_screens.h"
#include "screens/top_panel.h"
#include "screens/upgrade_button.h"

namespace Vantor::Quillet::Gui {

void RegisterScreenTypes() {
    // The static's initializer runs on the first call only, and C++ makes other threads wait for
    // it, so no caller registers twice or returns before the list is complete.
    static const bool registered = [] {
        Vantor::Quillet::Scripts::RegisterGameTypes();
        Vantor::Quillet::RegisterAppTypes();
        Vantor::GameGraphics::RegisterGraphicsTypes();
        Vantor::Gui::RegisterGuiTypes();
        Nimbrel::Common::RegisterCoreTypes();
        platform::RegisterFields<UICollectionItem>();
        platform::RegisterFields<CollectionScreen>();
        platform::RegisterFields<CheatFoldouts>();
        platform::RegisterFields<DevPanel>();
        // RegisterType is used for classes with no field list. Giving one of these three an
        // authored field takes a PLATFORM_FIELDS block and a switch to RegisterFields.
        platform::RegisterType<CheatsScreen>();
        platform::RegisterType<CheatMenu>();
        platform::RegisterType<CheatItemView>();
        platform::RegisterFields<LevelToggle>();
        platform::RegisterFields<LobbyScreen>();
        platform::RegisterFields<RoundHint>();
        platform::RegisterFields<GameScreen>();
        platform::RegisterFields<WinScreen>();
        platform::RegisterFields<FailScreen>();
        platform::RegisterFields<SpecialButton>();
        platform::RegisterFields<UpgradeButtons>();
        platform::RegisterFields<UpgradeButton>();
        platform::RegisterFields<Vantor::Quillet::TopPanel>();
        platform::RegisterFields<RateUsScreen>();
        platform::RegisterFields<SettingsMenu>();
        return true;
    }();
    (void)registered;
}

}  // namespace Vantor::Quillet::Gui
