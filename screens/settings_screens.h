#pragma once
// The player's settings: the rate dialog, and the drop-down with the sound and vibration switches
// and the rate button.

#include <string>

#include "app/m_data.h"
#include "gui/gui_controller.h"
#include "platform/rx/disposable.h"
#include "platform/ui/selectable.h"

namespace Vantor::Quillet::AppManagers {
class MRateUs;
}

namespace Vantor::Quillet::Gui {

class RateUsScreen : public Vantor::Gui::GuiController {
    PLATFORM_TYPE(RateUsScreen, Vantor::Gui::GuiController, "Vantor.Quillet.Gui.RateUsScreen")
public:
    // The store's page of application details; only the package id is filled in.
    static constexpr const char* kStoreDetailsPage = "https://play.google.com/store/apps/details";

    RateUsScreen() = default;

    // Authored.
    platform::Ref<platform::Button> backButton;
    platform::Ref<platform::Button> rateUsButton;
    // The row of stars: a tap on it rates as the rate button does (optional).
    platform::Ref<platform::Button> starsButton;

    // The details page of `packageId`, percent-encoded into the query.
    static std::string StorePageUrl(const std::string& packageId);

protected:
    platform::Task<> Init() override;
};

class SettingsMenu : public platform::Behaviour {
    PLATFORM_TYPE(SettingsMenu, platform::Behaviour, "Vantor.Quillet.Gui.SettingsMenu")
public:
    SettingsMenu() = default;

    // Authored.
    platform::Ref<platform::Button> settingsButton;
    platform::Ref<platform::SceneObject> settingsMenu;
    platform::Ref<platform::Toggle> soundToggle;
    platform::Ref<platform::Toggle> vibroToggle;
    platform::Ref<platform::Button> rateUsButton;

    bool IsInit() const { return _isInit; }

    void OnEnabled() override;
    void OnDisabled() override;

private:
    platform::Task<> Initialize();
    void Feedback();

    platform::Ref<AppManagers::MData> _data;
    platform::Ref<AppManagers::MRateUs> _rateUs;
    bool _isInit = false;
    platform::CompositeDisposable _lifetimeDisposables;
};

}  // namespace Vantor::Quillet::Gui
