/*
 * Answers requests for an offline reward and supplies the clock they are measured with. While
 * enabled, OfflineBonusX subscribes to the two commands of the contract and registers it; a caller
 * resolves the contract, executes a command with a last play time, a rate and a callback, and gets
 * the amount through that callback. Both paths run PassedSeconds and then Bonus, one in float and
 * the other in double. The last play time must come from the same clock as GetCurrentTime, since
 * the two are subtracted.
 */
#include "app/offline_bonus.h"

#include <algorithm>
#include <cmath>

#include "core/container.h"
#include "platform/content/fields.h"
#include "platform/device/clocks.h"
#include "platform/log/log.h"
#include "platform/loop/per_run.h"
#include "platform/text/format.h"

using namespace Nimbrel::Common::Modules::OfflineBonus;

PLATFORM_FIELDS(OfflineBonusConfig, f) {
    f.Field("maxWaitDays", &OfflineBonusConfig::maxWaitDays);
    f.Field("limitMaxBonusAmount", &OfflineBonusConfig::limitMaxBonusAmount);
    f.Field("maxBonusAmount", &OfflineBonusConfig::maxBonusAmount);
    f.Field("secondsForGenerateBonus", &OfflineBonusConfig::secondsForGenerateBonus);
}
PLATFORM_FIELDS(OfflineBonusX, f) { f.Field("_config", &OfflineBonusX::_config); }

namespace Nimbrel::Common::Modules::OfflineBonus {

namespace {
// A service of the engine run, so a clock one test set never reaches the next.
struct ClockState {
    COfflineBonusX::BootClock clock;
};
}  // namespace

void COfflineBonusX::SetBootClock(BootClock clock) {
    platform::RunService<ClockState>().clock = std::move(clock);
}

float COfflineBonusX::GetCurrentTime() const {
    const auto& clock = platform::RunService<ClockState>().clock;
    const std::int64_t ms = clock ? clock() : platform::Clocks::BootTimeMs();
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    return std::nearbyint(static_cast<float>(ms) / 1000.0f);
}

void OfflineBonusX::OnEnabled() {
    if (!_config) {
        platform::Log::Error("[OfflineBonusX]: Config is not stated", this);
        return;
    }
    _contract = COfflineBonusX::Get(this, "");
    _contract->GenerateBonus
        .Subscribe([this](const COfflineBonusX::FloatArgs& a) {
            auto& [last, perSecond, callback] = a;
            float passed = PassedSeconds(last, _contract->GetCurrentTime(), _config->maxWaitDays);
            float bonus = Bonus(*_config, passed, perSecond);
            if (callback) callback(bonus);
        })
        .AddTo(_lifetimeDisposables);
    _contract->GenerateBonusDouble
        .Subscribe([this](const COfflineBonusX::DoubleArgs& a) {
            auto& [last, perSecond, callback] = a;
            // The braces widen each float to double, so that T is deduced as double for all three
            // arguments; mixed types would not compile.
            double passed = PassedSeconds(double{last}, double{_contract->GetCurrentTime()},
                                          double{_config->maxWaitDays});
            double bonus = Bonus(*_config, passed, perSecond);
            if (callback) callback(bonus);
        })
        .AddTo(_lifetimeDisposables);
    // Registered after both subscriptions, so a caller that resolves the contract finds its
    // handlers in place.
    Modules::All().Register(_contract).AddTo(_lifetimeDisposables);
}

void OfflineBonusX::OnDisabled() {
    // Releases the subscriptions and the registration; a later enabling makes them again.
    _lifetimeDisposables.Clear();
}

void OfflineBonusExample::OnEnabled() {
    _waiting = Modules::All().ResolveAsync<COfflineBonusX>().Subscribe(
        [this](const std::shared_ptr<COfflineBonusX>& c) { _offlineBonus = c; });
}

// Ends the wait only; a contract already received stays in _offlineBonus.
void OfflineBonusExample::OnDisabled() { _waiting.Dispose(); }

void OfflineBonusExample::Generate() {
    if (!_offlineBonus) {
        platform::Log::Warning("GenerateBonus controller not initialized.", this);
        return;
    }
    // With the default config, 10000 seconds pass the 300-second threshold and stay under the cap
    // of 3 days, 259200 seconds, so the bonus is 10000 times 3.275, or 32750. Until the clock has
    // passed 10000 seconds the last play time is not positive, and the bonus is 0.
    _offlineBonus->GenerateBonus.Execute(
        {_offlineBonus->GetCurrentTime() - 10000.0f, 3.275f, [this](float bonus) {
             platform::Log::Info("GENERATED BONUS: " + platform::Format("{0}", bonus), this);
         }});
}

}  // namespace Nimbrel::Common::Modules::OfflineBonus
