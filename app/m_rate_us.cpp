/*
 * Waits for the player data, the config and the GUI module, then connects the two commands to
 * Show. RateUs opens the dialog directly, while RateUsCheck first compares the current level with
 * the configured frequency.
 */
#include "app/m_rate_us.h"

#include "app/m_config.h"
#include "app/m_data.h"
#include "core/container.h"
#include "platform/async/task_rx.h"

namespace Vantor::Quillet::AppManagers {

using Nimbrel::Common::ManagersCore::Managers;

bool MRateUs::IsRateLevel(int level, int frequency) {
    // The frequency is tested first, so the remainder never divides by zero. With frequency 5,
    // level 10 passes, while levels 0 and 7 do not.
    return frequency >= 1 && level > 0 && level % frequency == 0;
}

platform::Task<> MRateUs::ManagerInitialization() {
    co_await platform::BindOwner(this);
    _data = co_await Managers::ResolveAsync<MData>();
    if (!Available(_data, "MData")) co_return;
    _config = co_await Managers::ResolveAsync<MConfig>();
    if (!Available(_config, "MConfig")) co_return;
    _guiManager = co_await platform::FirstValue(
        Nimbrel::Common::Modules::Modules::All().ResolveAsync<Vantor::Gui::CGUI>());
    // A re-enabling subscribes afresh.
    _lifetimeDisposables.Clear();
    RateUs.Subscribe([this](platform::Unit) { Show(); }).AddTo(_lifetimeDisposables);
    RateUsCheck
        .Subscribe([this](platform::Unit) {
            if (!_data || !_config || !_config->Core()) return;
            if (IsRateLevel(_data->Level.Value(), _config->Core()->rateUsFrequency)) Show();
        })
        .AddTo(_lifetimeDisposables);
}

void MRateUs::Show() {
    // The GUI manager is looked up at each call, so one that starts after initialization is still
    // found.
    Vantor::Gui::IGuiManager* gui = _guiManager ? _guiManager->GuiManager.Value().Get() : nullptr;
    if (!gui) {
        LogError("The GUI manager has not started; the rate dialog cannot open");
        return;
    }
    gui->ShowByName(RateUsScreenClass, Vantor::Gui::DisplayMode::DialogHideScreen);
}

}  // namespace Vantor::Quillet::AppManagers
