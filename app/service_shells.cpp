/*
 * Describes the fields and enum names of the ad, attribution, notification and purchase types to
 * the platform, and gives the wallet its behaviour. The field blocks hold no logic; each pairs a
 * text name with a member. The wallet shows its two currency values in text labels while enabled
 * and can be reached through one holder for the current run. Enabling claims that holder if it is
 * free, disabling drops the subscriptions, and destruction frees the holder.
 */
#include "app/service_shells.h"

#include <string>

#include "platform/content/fields.h"
#include "platform/loop/per_run.h"
#include "platform/ui/sprite_codec.h"

using namespace Nimbrel::Common::Modules;
using Ads::AdNetworkManager;
using Ads::SCAdNetworkBannerPosition;
using InAppPurchases::IAPProduct;
using InAppPurchases::Wallet;
using InAppPurchases::Example::IAPExample;
using InAppPurchases::Example::IAPProductView;
using Networking::CustomControllers::AttributionManualController;
using Networking::CustomControllers::PlatformTokenData;
using Networking::CustomControllers::SCAttributionEnvironment;
using Networking::CustomControllers::SCAttributionLogLevel;
using Notifications::MobileNotification;

// Each enumerator is listed with its text by hand, so an enumerator added to the enum has no text
// until a pair is added here too.
PLATFORM_ENUM(SCAdNetworkBannerPosition, "Nimbrel.Common.Modules.Ads.SCAdNetworkBannerPosition",
              {SCAdNetworkBannerPosition::TOP, "TOP"},
              {SCAdNetworkBannerPosition::BOTTOM, "BOTTOM"})
PLATFORM_ENUM(SCAttributionEnvironment,
              "Nimbrel.Common.Modules.Networking.CustomControllers.SCAttributionEnvironment",
              {SCAttributionEnvironment::Sandbox, "Sandbox"},
              {SCAttributionEnvironment::Production, "Production"})
PLATFORM_ENUM(SCAttributionLogLevel,
              "Nimbrel.Common.Modules.Networking.CustomControllers.SCAttributionLogLevel",
              {SCAttributionLogLevel::Verbose, "Verbose"}, {SCAttributionLogLevel::Debug, "Debug"},
              {SCAttributionLogLevel::Info, "Info"}, {SCAttributionLogLevel::Warn, "Warn"},
              {SCAttributionLogLevel::Error, "Error"}, {SCAttributionLogLevel::Assert, "Assert"},
              {SCAttributionLogLevel::Suppress, "Suppress"})

PLATFORM_FIELDS(AdNetworkManager, f) {
    // The quoted name and the member pointer are independent: renaming the C++ member leaves the
    // name it is listed under unchanged, while editing the string changes that name without any
    // compile error.
    f.Field("_iOSAppKey", &AdNetworkManager::_iOSAppKey);
    f.Field("_androidAppKey", &AdNetworkManager::_androidAppKey);
    f.Field("_bannerPosition", &AdNetworkManager::_bannerPosition);
    f.Field("_bannerSizeX", &AdNetworkManager::_bannerSizeX);
    f.Field("_bannerSizeY", &AdNetworkManager::_bannerSizeY);
}
// The record macro takes the full type name as an argument, where the PLATFORM_FIELDS blocks take
// only the class and the visitor.
PLATFORM_RECORD(PlatformTokenData,
                "Nimbrel.Common.Modules.Networking.CustomControllers.PlatformTokenData", f) {
    f.Field("AppToken", &PlatformTokenData::AppToken);
    f.Field("InAppToken", &PlatformTokenData::InAppToken);
    f.Field("SecretId", &PlatformTokenData::SecretId);
    f.Field("Info1", &PlatformTokenData::Info1);
    f.Field("Info2", &PlatformTokenData::Info2);
    f.Field("Info3", &PlatformTokenData::Info3);
    f.Field("Info4", &PlatformTokenData::Info4);
}
PLATFORM_FIELDS(AttributionManualController, f) {
    f.Field("_iosTokenData", &AttributionManualController::_iosTokenData);
    f.Field("_androidTokenData", &AttributionManualController::_androidTokenData);
    f.Field("_disableLogic", &AttributionManualController::_disableLogic);
    f.Field("_environment", &AttributionManualController::_environment);
    f.Field("_logLevel", &AttributionManualController::_logLevel);
}
PLATFORM_FIELDS(MobileNotification, f) {
    using N = MobileNotification;
    f.Field("hours", &N::hours);
    f.Field("isCyclic", &N::isCyclic);
    f.Field("minutesDev", &N::minutesDev);
    f.Field("ANDROID_PREFS_KEY", &N::ANDROID_PREFS_KEY);
    f.Field("TITLE_TEXT", &N::TITLE_TEXT);
    f.Field("BODY_TEXT", &N::BODY_TEXT);
    f.Field("IosIdentifier", &N::IosIdentifier);
    f.Field("AndroidIdentifier", &N::AndroidIdentifier);
    f.Field("AndroidNotificationChannelName", &N::AndroidNotificationChannelName);
    f.Field("AndroidNotificationChannelDescription", &N::AndroidNotificationChannelDescription);
}
PLATFORM_FIELDS(IAPProduct, f) {
    f.Field("productId", &IAPProduct::productId);
    f.Field("currencyQuantity", &IAPProduct::currencyQuantity);
    f.Field("isHardCurrency", &IAPProduct::isHardCurrency);
    f.Field("isNonConsumable", &IAPProduct::isNonConsumable);
    f.Field("storePrice", &IAPProduct::storePrice);
    f.Field("iconPreview", &IAPProduct::iconPreview);
    f.Field("displayName", &IAPProduct::displayName);
    f.Field("isBundle", &IAPProduct::isBundle);
    f.Field("bundleProducts", &IAPProduct::bundleProducts);
}
PLATFORM_FIELDS(Wallet, f) {
    f.Field("_softCurrencyValueText", &Wallet::_softCurrencyValueText);
    f.Field("_hardCurrencyValueText", &Wallet::_hardCurrencyValueText);
}
PLATFORM_FIELDS(IAPProductView, f) {
    f.Field("_purchaseButton", &IAPProductView::_purchaseButton);
    f.Field("_displayNameText", &IAPProductView::_displayNameText);
    f.Field("_currencyQuantityText", &IAPProductView::_currencyQuantityText);
    f.Field("_priceText", &IAPProductView::_priceText);
    f.Field("_preview", &IAPProductView::_preview);
}
PLATFORM_FIELDS(IAPExample, f) {
    f.Field("_productViewTemplate", &IAPExample::_productViewTemplate);
    f.Field("_loadingPopup", &IAPExample::_loadingPopup);
    f.Field("_content", &IAPExample::_content);
    f.Field("_inAppProducts", &IAPExample::_inAppProducts);
}

namespace Nimbrel::Common::Modules::InAppPurchases {

namespace {
// Reached through PerRun instead of being a plain static, which ties the current wallet to the run
// and not to the process.
struct WalletHolder {
    platform::Ref<Wallet> instance;
};
}  // namespace

// Creates nothing: the holder is filled by the first wallet to be enabled and emptied when that
// wallet is destroyed, so callers must allow for there being no wallet.
Wallet* Wallet::Instance() { return platform::PerRun<WalletHolder>().instance.Get(); }

void Wallet::OnEnabled() {
    auto& holder = platform::PerRun<WalletHolder>();
    // The first wallet keeps the place. If A is enabled and then B, Instance still answers A; once
    // A is destroyed the holder is empty, and B takes it only when it is next enabled.
    if (!holder.instance) holder.instance = platform::Ref<Wallet>(this);
    // Builds a handler for one label. The inner lambda holds its own copy of the reference,
    // because the parameter is gone by the time a value arrives, and it tests the label at each
    // value, so a wallet with a label left unset still works. A value of 1250 is shown as "1250",
    // without separators.
    auto show = [](const platform::Ref<platform::Text>& text) {
        return [text](int value) {
            if (text) text->SetText(std::to_string(value));
        };
    };
    SoftCurrency.Subscribe(show(_softCurrencyValueText)).AddTo(_lifetimeDisposables);
    HardCurrency.Subscribe(show(_hardCurrencyValueText)).AddTo(_lifetimeDisposables);
}

// Without this, a wallet disabled and enabled again would have two handlers per currency. The
// holder is left alone, so a disabled wallet remains the instance.
void Wallet::OnDisabled() { _lifetimeDisposables.Clear(); }

void Wallet::OnDestroyed() {
    // A destroyed wallet is no longer the instance, so no one reaches a dead object through it.
    auto& holder = platform::PerRun<WalletHolder>();
    // The comparison protects the other wallet: when B is destroyed while A holds the place, A
    // stays.
    if (holder.instance.Get() == this) holder.instance = platform::Ref<Wallet>();
}

}  // namespace Nimbrel::Common::Modules::InAppPurchases
