/*
 * Enters the app layer's types in the platform's type system through one function that does its
 * work once per process. The GUI, info-system and core libraries register first through their own
 * functions, then the app's configs, components, managers and service modules follow one by one.
 * The work sits in the initialiser of a local static, so later calls pass straight through.
 */
#include "app/register_types.h"

#include "app/color_schemes.h"
#include "app/m_camera.h"
#include "app/m_collection.h"
#include "app/m_config.h"
#include "app/m_data.h"
#include "app/m_dynamic_difficulty.h"
#include "app/m_input.h"
#include "app/m_pool.h"
#include "app/m_rate_us.h"
#include "app/m_sound.h"
#include "app/network_manager.h"
#include "app/offline_bonus.h"
#include "app/service_shells.h"
#include "core/register_types.h"
#include "gui/register_types.h"
#include "infosystems/register_types.h"
#include "platform/content/fields.h"

namespace Vantor::Quillet {

// May be called from several places and threads: C++ runs the initialiser of a local static once,
// and a concurrent caller waits until it is done. Nothing called from inside may call this
// function again, because re-entering the initialiser of the same static is undefined behaviour.
// The round and level managers are not in this list; round_flow.h finds them by class name and
// relies on RegisterGameTypes for that.
void RegisterAppTypes() {
    static const bool registered = [] {
        // These three calls cover whole libraries, so a type that belongs to one of them is
        // registered there and not in the list below.
        Vantor::Gui::RegisterGuiTypes();
        Nimbrel::Common::InfoSystems::RegisterInfoSystemTypes();
        Nimbrel::Common::RegisterCoreTypes();
        platform::RegisterFields<Configs::LightSettings>();
        platform::RegisterFields<Configs::EnvironmentLightSettings>();
        platform::RegisterFields<Configs::ShadowsSettings>();
        platform::RegisterFields<Configs::FogSettings>();
        platform::RegisterFields<Configs::ImageColorScheme>();
        platform::RegisterFields<Configs::TextColorScheme>();
        platform::RegisterFields<Configs::RendererColorScheme>();
        platform::RegisterFields<Configs::ColorSchemeConfig>();
        platform::RegisterFields<Configs::ColorSchemesConfig>();
        platform::RegisterFields<Components::CColorScheme>();
        platform::RegisterFields<Components::CImageColorScheme>();
        platform::RegisterFields<Components::CTextColorScheme>();
        platform::RegisterFields<Components::CRendererColorScheme>();
        platform::RegisterFields<AppManagers::MColorSchemes>();
        platform::RegisterType<Systems::BSColorScheme>();
        platform::RegisterFields<Nimbrel::Common::Int2>();
        platform::RegisterFields<Configs::CoreConfig>();
        platform::RegisterFields<Configs::LevelsConfig>();
        // A type nested in UpgradesConfig still takes a registration of its own, next to the one
        // for the class around it.
        platform::RegisterFields<Configs::UpgradesConfig::UpgradeItem>();
        platform::RegisterFields<Configs::UpgradesConfig>();
        platform::RegisterFields<Configs::SkinItemConfig>();
        platform::RegisterFields<Configs::CollectionConfig>();
        platform::RegisterFields<Configs::DevConfig>();
        platform::RegisterFields<Configs::DynamicDifficultyConfig>();
        platform::RegisterFields<AppManagers::MCamera>();
        platform::RegisterType<AppManagers::MCollection>();
        platform::RegisterFields<AppManagers::MConfig>();
        platform::RegisterType<AppManagers::MData>();
        platform::RegisterFields<AppManagers::MDynamicDifficulty>();
        platform::RegisterFields<AppManagers::MInput>();
        platform::RegisterFields<Nimbrel::Common::Modules::Pool::MPool>();
        platform::RegisterType<AppManagers::MRateUs>();
        platform::RegisterFields<Configs::AudioClipParameters>();
        platform::RegisterFields<Configs::SoundsConfig>();
        platform::RegisterFields<Configs::VibrationParameters>();
        platform::RegisterFields<Configs::VibrationsConfig>();
        platform::RegisterFields<AppManagers::MSound>();
        platform::RegisterFields<AppManagers::MVibrations>();
        platform::RegisterFields<Nimbrel::Common::Modules::Networking::NetworkManager>();
        platform::RegisterType<Nimbrel::Common::Modules::Networking::CNetworkManager>();
        // The offline-bonus types show which call fits: the config and OfflineBonusX have a
        // PLATFORM_FIELDS block, so they use RegisterFields, while the contract and the example
        // have none and use RegisterType. A type that gains its first field block changes from the
        // second call to the first.
        platform::RegisterFields<Nimbrel::Common::Modules::OfflineBonus::OfflineBonusConfig>();
        platform::RegisterFields<Nimbrel::Common::Modules::OfflineBonus::OfflineBonusX>();
        platform::RegisterType<Nimbrel::Common::Modules::OfflineBonus::COfflineBonusX>();
        platform::RegisterType<Nimbrel::Common::Modules::OfflineBonus::OfflineBonusExample>();
        platform::RegisterFields<Nimbrel::Common::Modules::Ads::AdNetworkManager>();
        // A plain record rather than a component: its field list and its full type name both come
        // from PLATFORM_RECORD. AttributionManualController, registered next, has two fields that
        // refer to it, one for iOS and one for Android.
        platform::RegisterFields<
            Nimbrel::Common::Modules::Networking::CustomControllers::PlatformTokenData>();
        platform::RegisterFields<
            Nimbrel::Common::Modules::Networking::CustomControllers::AttributionManualController>();
        platform::RegisterFields<Nimbrel::Common::Modules::Notifications::MobileNotification>();
        platform::RegisterFields<Nimbrel::Common::Modules::InAppPurchases::IAPProduct>();
        platform::RegisterFields<Nimbrel::Common::Modules::InAppPurchases::Wallet>();
        platform::RegisterFields<
            Nimbrel::Common::Modules::InAppPurchases::Example::IAPProductView>();
        platform::RegisterFields<Nimbrel::Common::Modules::InAppPurchases::Example::IAPExample>();
        platform::RegisterType<Nimbrel::Common::Modules::Ads::CAdNetwork>();
        platform::RegisterType<Nimbrel::Common::Modules::Networking::CustomControllers::
                                   CAttributionManualController>();
        // The value only gives the static something to hold. If a registration throws before this
        // point, the static stays uninitialised and the next call runs the whole list again from
        // the top, including the entries that had succeeded.
        return true;
    }();
    (void)registered;
}

}  // namespace Vantor::Quillet
