/*
 * Runs the rate dialog and the settings drop-down. The dialog opens the store page for this
 * application's package id and closes itself. The drop-down is wired anew on each enabling and
 * unwired on disabling: its switches and the stored sound and vibration values follow each other
 * in both directions, through subscriptions held in one disposable set. The _isInit flag keeps
 * click feedback silent until that wiring is complete.
 */
#include "screens/settings_screens.h"

#include <cstdio>

#include "app/m_rate_us.h"
#include "app/m_sound.h"
#include "core/managers.h"
#include "platform/device/application.h"

using namespace platform;
using Catalog = Nimbrel::Common::ManagersCore::Managers;

namespace Vantor::Quillet::Gui {

std::string RateUsScreen::StorePageUrl(const std::string& packageId) {
    std::string url = std::string(kStoreDetailsPage) + "?id=";
    // Unsigned, so a byte above 127 stays positive when passed to snprintf. A space becomes %20,
    // and a two-byte UTF-8 letter becomes two escapes.
    for (unsigned char c : packageId) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-' || c == '~';
        if (plain) {
            url += static_cast<char>(c);
        } else {
            // Holds the percent sign, two hex digits and the terminator.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            url += hex;
        }
    }
    return url;
}

Task<> RateUsScreen::Init() {
    co_await GuiController::Init();
    if (Button* b = backButton.Get())
        b->OnClickAsObservable().Subscribe([this](Unit) { Close(); }).AddTo(ButtonBindings);
    // The stars look like the place to rate, so a tap on them rates too.
    for (Button* b : {rateUsButton.Get(), starsButton.Get()})
        if (b)
            b->OnClickAsObservable()
                .Subscribe([this](Unit) {
                    Application::OpenURL(StorePageUrl(Application::PackageId()));
                    Close();
                })
                .AddTo(ButtonBindings);
}

void SettingsMenu::OnEnabled() { Initialize().Forget(); }

void SettingsMenu::OnDisabled() {
    // Cleared first, so a change event raised during the teardown gives no click sound.
    _isInit = false;
    if (SceneObject* m = settingsMenu.Get()) m->SetActive(false);
    _lifetimeDisposables.Clear();
}

void SettingsMenu::Feedback() {
    if (!_isInit) return;
    AppManagers::Vibrations::PlayVibration(Configs::VibrationsTypes::UIButtonClick);
    AppManagers::Sound::PlaySound(Configs::SoundTypes::UIButtonClick);
}

Task<> SettingsMenu::Initialize() {
    // Drops the earlier subscriptions, so a second run cannot leave two listeners on one button.
    _lifetimeDisposables.Clear();
    _isInit = false;
    co_await BindOwner(this);
    _data = co_await Catalog::ResolveAsync<AppManagers::MData>();
    // Not required below: without it the rate button still closes the drop-down, but no rate
    // command runs.
    _rateUs = co_await Catalog::ResolveAsync<AppManagers::MRateUs>();
    // Disabled while waiting: the next enabling starts afresh.
    if (!IsActiveAndEnabled() || !_data) co_return;

    if (Button* b = settingsButton.Get())
        b->OnClickAsObservable()
            .Subscribe([this](Unit) {
                // Each tap flips the drop-down from what is visible now, so no separate open flag
                // can get out of step.
                if (SceneObject* m = settingsMenu.Get()) m->SetActive(!m->ActiveInHierarchy());
            })
            .AddTo(_lifetimeDisposables);
    // The switches take the stored values before they listen, so the values are not written back.
    _data->SoundEnabled
        .Subscribe([this](bool on) {
            if (Toggle* t = soundToggle.Get()) t->SetIsOn(on);
        })
        .AddTo(_lifetimeDisposables);
    _data->VibrationEnabled
        .Subscribe([this](bool on) {
            if (Toggle* t = vibroToggle.Get()) t->SetIsOn(on);
        })
        .AddTo(_lifetimeDisposables);
    if (Toggle* t = soundToggle.Get())
        t->OnValueChangedAsObservable()
            .Subscribe([this](bool on) {
                // Stored before Feedback, so the click is played with the new setting already in
                // place.
                _data->SoundEnabled.SetValue(on);
                Feedback();
            })
            .AddTo(_lifetimeDisposables);
    if (Toggle* t = vibroToggle.Get())
        t->OnValueChangedAsObservable()
            .Subscribe([this](bool on) {
                _data->VibrationEnabled.SetValue(on);
                Feedback();
            })
            .AddTo(_lifetimeDisposables);
    if (Button* b = rateUsButton.Get())
        b->OnClickAsObservable()
            .Subscribe([this](Unit) {
                if (SceneObject* m = settingsMenu.Get()) m->SetActive(false);
                if (_rateUs) _rateUs->RateUs.Execute();
                Feedback();
            })
            .AddTo(_lifetimeDisposables);
    // Set last: values the streams deliver while the subscriptions are being made must not sound
    // like taps.
    _isInit = true;
}

}  // namespace Vantor::Quillet::Gui
