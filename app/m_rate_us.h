#pragma once
// The rate prompt: shows the rate dialog on request, or when the player's level calls for it.
// The dialog is the class registered as RateUsScreenClass, shown in display mode DialogHideScreen.

#include <memory>
#include <string_view>

#include "core/managers.h"
#include "gui/cgui.h"
#include "platform/rx/reactive_command.h"

namespace Vantor::Quillet::AppManagers {

class MConfig;
class MData;

class MRateUs : public Nimbrel::Common::ManagersCore::Manager<MRateUs> {
    PLATFORM_TYPE(MRateUs, Nimbrel::Common::ManagersCore::Manager<MRateUs>,
                  "Vantor.Quillet.AppManagers.MRateUs")
public:
    static constexpr std::string_view RateUsScreenClass = "Vantor.Quillet.Gui.RateUsScreen";

    MRateUs() = default;

    // Shows the rate dialog.
    platform::ReactiveCommand<> RateUs;
    // Shows the rate dialog when the level is a positive multiple of the configured frequency.
    platform::ReactiveCommand<> RateUsCheck;

    // Whether the check shows the dialog at level `level` with frequency `frequency`; a frequency
    // below 1 never does.
    static bool IsRateLevel(int level, int frequency);

protected:
    platform::Task<> ManagerInitialization() override;

private:
    void Show();

    platform::Ref<MData> _data;
    platform::Ref<MConfig> _config;
    std::shared_ptr<Vantor::Gui::CGUI> _guiManager;
    platform::CompositeDisposable _lifetimeDisposables;
};

}  // namespace Vantor::Quillet::AppManagers
