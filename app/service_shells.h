/*
 * Splits ads and attribution each into a contract for callers and a component for settings. With
 * ads, callers execute commands and watch properties, while the answering service subscribes to
 * the commands and writes the properties. Purchases are divided by role: IAPProduct describes what
 * is sold, IAPPurchaseResult carries the data of one purchase, and Wallet keeps the two amounts
 * and shows them. The analytics hooks are static functions with empty bodies, so calling them
 * needs no setup.
 */
#pragma once
// Seams through which a game would reach outside services: ads, attribution, local
// notifications, analytics and in-app purchases. Shapes and settings only; nothing here talks to
// a service. Keys, tokens and identifiers are empty settings and are never logged.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/contract.h"
#include "platform/content/document.h"
#include "platform/object/component.h"
#include "platform/rx/disposable.h"
#include "platform/rx/reactive_command.h"
#include "platform/rx/reactive_property.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/sprite.h"

namespace Nimbrel::Common::Modules::Ads {

// Values begin at 1, so a zeroed value is neither position.
enum class SCAdNetworkBannerPosition { TOP = 1, BOTTOM = 2 };

// Requests go in through the Try, Hide and Force commands, and outcomes come back through the On
// commands and the properties. The contract only carries them: a request does something once a
// service has subscribed to it, and the Can flags start false.
class CAdNetwork : public Contract<CAdNetwork> {
    PLATFORM_TYPE(CAdNetwork, Contract<CAdNetwork>, "Nimbrel.Common.Modules.Ads.CAdNetwork")
public:
    CAdNetwork() = default;

    platform::ReactiveCommand<std::string> TryShowInterstitial;
    platform::ReactiveCommand<std::string> TryShowRewarded;
    // Carries a callback along with the string, so a bool can go back to this one caller, whereas
    // OnRewardedAdClosed is there for any subscriber.
    platform::ReactiveCommand<std::pair<std::string, std::function<void(bool)>>>
        TryShowRewardedWithCallback;
    platform::ReactiveCommand<> TryShowBanner;
    platform::ReactiveCommand<> HideBanner;
    // Writable by whoever holds the contract, unlike AdsIsPlaying below, which is a read-only
    // view.
    platform::ReactiveProperty<bool> CanShowInterstitial{false};
    platform::ReactiveProperty<bool> CanShowRewarded{false};
    platform::ReactiveProperty<bool> CanShowBanner{false};
    platform::ReactiveProperty<bool> BannerIsShown{false};
    platform::ReactiveCommand<> OnInterstitialAdShown;
    platform::ReactiveCommand<> OnInterstitialAdClosed;
    platform::ReactiveCommand<> OnRewardedAdShown;
    platform::ReactiveCommand<bool> OnRewardedAdClosed;
    // Set by the service that answers the contract.
    platform::ReadOnlyReactiveProperty<bool> AdsIsPlaying;
    platform::ReactiveProperty<bool> AdsEnabled{false};
    platform::ReactiveCommand<> ForceLoadAds;
};

class AdNetworkManager : public platform::Behaviour {
    PLATFORM_TYPE(AdNetworkManager, platform::Behaviour,
                  "Nimbrel.Common.Modules.Ads.AdNetworkManager")
public:
    AdNetworkManager() = default;

    // Public, unlike the app keys and the position, so other code can read and change the size
    // directly.
    int _bannerSizeX = 320;
    int _bannerSizeY = 50;

private:
    friend struct platform::TypeAccess;
    std::string _iOSAppKey;
    std::string _androidAppKey;
    SCAdNetworkBannerPosition _bannerPosition = SCAdNetworkBannerPosition::BOTTOM;
};

}  // namespace Nimbrel::Common::Modules::Ads

namespace Nimbrel::Common::Modules::Networking::CustomControllers {

enum class SCAttributionEnvironment { Sandbox = 0, Production = 1 };
// The numbers run from 1 to 7 without gaps, so a zeroed value is no level, and an enumerator
// inserted in the middle would shift the meaning of numbers already in use.
enum class SCAttributionLogLevel {
    Verbose = 1,
    Debug = 2,
    Info = 3,
    Warn = 4,
    Error = 5,
    Assert = 6,
    Suppress = 7
};

struct PlatformTokenData {
    std::string AppToken;
    std::string InAppToken;
    // 64 bits wide, so the number can go beyond 2147483647, the largest value of a 32-bit int.
    std::int64_t SecretId = 0;
    std::int64_t Info1 = 0;
    std::int64_t Info2 = 0;
    std::int64_t Info3 = 0;
    std::int64_t Info4 = 0;
};

// Adds no commands or properties of its own; it gives the contract a distinct type and name.
class CAttributionManualController : public Contract<CAttributionManualController> {
    PLATFORM_TYPE(
        CAttributionManualController, Contract<CAttributionManualController>,
        "Nimbrel.Common.Modules.Networking.CustomControllers.CAttributionManualController")
public:
    CAttributionManualController() = default;
};

// Keeps the tokens of both platforms side by side, so one configured object can serve either. The
// defaults are Sandbox and Info, so Production has to be chosen explicitly.
class AttributionManualController : public platform::Behaviour {
    PLATFORM_TYPE(AttributionManualController, platform::Behaviour,
                  "Nimbrel.Common.Modules.Networking.CustomControllers.AttributionManualController")
public:
    AttributionManualController() = default;

    bool _disableLogic = false;

private:
    friend struct platform::TypeAccess;
    PlatformTokenData _iosTokenData;
    PlatformTokenData _androidTokenData;
    SCAttributionEnvironment _environment = SCAttributionEnvironment::Sandbox;
    SCAttributionLogLevel _logLevel = SCAttributionLogLevel::Info;
};

}  // namespace Nimbrel::Common::Modules::Networking::CustomControllers

namespace Nimbrel::Common::Modules::Notifications {

class MobileNotification : public platform::Behaviour {
    PLATFORM_TYPE(MobileNotification, platform::Behaviour,
                  "Nimbrel.Common.Modules.Notifications.MobileNotification")
public:
    MobileNotification() = default;

    int hours = 0;
    bool isCyclic = false;
    int minutesDev = 0;
    // The capitals are part of the key in the field list, so the name must stay the same there and
    // here.
    std::string ANDROID_PREFS_KEY;
    std::string TITLE_TEXT;
    std::string BODY_TEXT;
    std::string IosIdentifier;
    std::string AndroidIdentifier;
    std::string AndroidNotificationChannelName;
    std::string AndroidNotificationChannelDescription;

private:
    platform::CompositeDisposable _lifetimeDisposables;
    bool _canScheduleNotification = false;
};

}  // namespace Nimbrel::Common::Modules::Notifications

// The analytics hooks the round flow calls; they record nothing yet.
struct LevelAnalyticsHelper {
    struct Track {
        // An inline static is one variable for the whole program, so a change made in one place is
        // seen everywhere. The flag in PlayerAnalyticsHelper is separate and starts false.
        static inline bool LogToConsole = true;
        // The parameter is unnamed because the body ignores it; callers still have to pass an int.
        static void LevelStart(int) {}
        static void LevelCompleted(int) {}
        static void LevelFailed(int) {}
    };
};

struct PlayerAnalyticsHelper {
    struct EventNames {
        static constexpr const char* Level_start = "Level_start";
        static constexpr const char* Level_fail = "Level_fail";
    };
    struct Track {
        static inline bool LogToConsole = false;
        static void PlayerLevel(int) {}
        static void LevelStart(int) {}
        static void LevelFail(int) {}
    };
};

namespace Nimbrel::Common::Modules::InAppPurchases {

class IAPProduct : public platform::Asset {
    PLATFORM_TYPE(IAPProduct, platform::Asset, "Nimbrel.Common.Modules.InAppPurchases.IAPProduct")
public:
    IAPProduct() = default;

    std::string productId;
    int currencyQuantity = 0;
    bool isHardCurrency = false;
    bool isNonConsumable = false;
    // A whole number, so it cannot hold a fraction; a price such as 4.99 fits only the Decimal in
    // IAPPurchaseResult.
    int storePrice = 0;
    // Shared and const: several products may use one sprite, and none can alter it through this
    // pointer.
    std::shared_ptr<const platform::Sprite> iconPreview;
    std::string displayName;
    bool isBundle = false;
    // The type does not keep a bundle from listing another bundle or itself, so code that walks
    // the list must allow for cycles.
    std::vector<platform::Ref<IAPProduct>> bundleProducts;
};

// A 128-bit decimal: a signed 96-bit coefficient (three 32-bit words) and a power-of-ten
// scale, value = coefficient / 10^scale.
struct Decimal {
    // The coefficient is high * 2^64 + mid * 2^32 + low. 4.99 is low 499 with scale 2; mid 1 with
    // low 0 and scale 0 is 4294967296.
    std::uint32_t low = 0, mid = 0, high = 0;
    bool negative = false;
    std::uint8_t scale = 0;
    // Compares the fields, not the numeric value: 1.0 (low 10, scale 1) differs from 1 (low 1,
    // scale 0), and a negative zero differs from zero.
    friend bool operator==(const Decimal&, const Decimal&) = default;
};

// A plain value whose setters check nothing. The price is held both as a number and as text, and
// setting one leaves the other as it was, so they must be set together.
class IAPPurchaseResult {
public:
    // Returned by reference to avoid a copy: it is valid only while this object lives, and it
    // shows the effect of a later SetProductId.
    const std::string& ProductId() const { return _productId; }
    // Taken by value and moved, so passing a temporary string costs no copy.
    void SetProductId(std::string v) { _productId = std::move(v); }
    const std::string& TransactionId() const { return _transactionId; }
    void SetTransactionId(std::string v) { _transactionId = std::move(v); }
    const Decimal& LocalizedPrice() const { return _localizedPrice; }
    void SetLocalizedPrice(Decimal v) { _localizedPrice = v; }
    const std::string& LocalizedPriceString() const { return _localizedPriceString; }
    void SetLocalizedPriceString(std::string v) { _localizedPriceString = std::move(v); }
    // ISO 4217.
    const std::string& IsoCurrencyCode() const { return _isoCurrencyCode; }
    void SetIsoCurrencyCode(std::string v) { _isoCurrencyCode = std::move(v); }

private:
    std::string _productId, _transactionId;
    Decimal _localizedPrice;
    std::string _localizedPriceString, _isoCurrencyCode;
};

// Shows the soft and hard currency in two texts.
class Wallet : public platform::Behaviour {
    PLATFORM_TYPE(Wallet, platform::Behaviour, "Nimbrel.Common.Modules.InAppPurchases.Wallet")
public:
    Wallet() = default;

    // Other code changes an amount by setting the property, and the text follows while the wallet
    // is enabled. No bound is applied here, so a caller that spends must check for a negative
    // result itself.
    platform::ReactiveProperty<int> SoftCurrency{0};
    platform::ReactiveProperty<int> HardCurrency{0};

    // The first wallet that was enabled, while it lives.
    static Wallet* Instance();

    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    friend struct platform::TypeAccess;
    platform::Ref<platform::Text> _softCurrencyValueText;
    platform::Ref<platform::Text> _hardCurrencyValueText;
    // Holds the two currency subscriptions from OnEnabled until OnDisabled clears them.
    platform::CompositeDisposable _lifetimeDisposables;
};

}  // namespace Nimbrel::Common::Modules::InAppPurchases

namespace Nimbrel::Common::Modules::InAppPurchases::Example {

class IAPProductView : public platform::Behaviour {
    PLATFORM_TYPE(IAPProductView, platform::Behaviour,
                  "Nimbrel.Common.Modules.InAppPurchases.Example.IAPProductView")
public:
    IAPProductView() = default;

private:
    friend struct platform::TypeAccess;
    platform::Ref<platform::Button> _purchaseButton;
    platform::Ref<platform::Text> _displayNameText;
    platform::Ref<platform::Text> _currencyQuantityText;
    platform::Ref<platform::Text> _priceText;
    platform::Ref<platform::Image> _preview;
};

class IAPExample : public platform::Behaviour {
    PLATFORM_TYPE(IAPExample, platform::Behaviour,
                  "Nimbrel.Common.Modules.InAppPurchases.Example.IAPExample")
public:
    IAPExample() = default;

private:
    friend struct platform::TypeAccess;
    // Held by its component type, so the object assigned here must carry an IAPProductView.
    platform::Ref<IAPProductView> _productViewTemplate;
    platform::Ref<platform::SceneObject> _loadingPopup;
    platform::Ref<platform::RectTransform> _content;
    // References to product assets, so an edit to a product shows wherever it is listed.
    std::vector<platform::Ref<IAPProduct>> _inAppProducts;
};

}  // namespace Nimbrel::Common::Modules::InAppPurchases::Example
