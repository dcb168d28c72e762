#pragma once
// The offline-bonus module: turns the time a player was away into a reward amount. Callers keep
// the time of the last play as GetCurrentTime() gave it then.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>

#include "core/contract.h"
#include "platform/content/document.h"
#include "platform/object/component.h"
#include "platform/rx/disposable.h"
#include "platform/rx/reactive_command.h"

namespace Nimbrel::Common::Modules::OfflineBonus {

class OfflineBonusConfig : public platform::Asset {
    PLATFORM_TYPE(OfflineBonusConfig, platform::Asset,
                  "Nimbrel.Common.Modules.OfflineBonus.OfflineBonusConfig")
public:
    OfflineBonusConfig() = default;

    float maxWaitDays = 3.0f;
    bool limitMaxBonusAmount = false;
    float maxBonusAmount = 0.0f;
    float secondsForGenerateBonus = 300.0f;
};

class COfflineBonusX : public Contract<COfflineBonusX> {
    PLATFORM_TYPE(COfflineBonusX, Contract<COfflineBonusX>,
                  "Nimbrel.Common.Modules.OfflineBonus.COfflineBonusX")
public:
    COfflineBonusX() = default;

    // (last play time in seconds, bonus per second, callback with the bonus)
    using FloatArgs = std::tuple<float, float, std::function<void(float)>>;
    using DoubleArgs = std::tuple<float, double, std::function<void(double)>>;

    platform::ReactiveCommand<FloatArgs> GenerateBonus;
    platform::ReactiveCommand<DoubleArgs> GenerateBonusDouble;

    // Seconds since the device booted, sleep included, rounded half to even.
    float GetCurrentTime() const;

    // The milliseconds-since-boot source GetCurrentTime reads: the device's boot clock, unless a
    // test set another for the current engine run (an empty function restores the boot clock).
    using BootClock = std::function<std::int64_t()>;
    static void SetBootClock(BootClock clock);
};

class OfflineBonusX : public platform::Behaviour {
    PLATFORM_TYPE(OfflineBonusX, platform::Behaviour,
                  "Nimbrel.Common.Modules.OfflineBonus.OfflineBonusX")
public:
    static constexpr int HoursInDay = 24;
    static constexpr int SecondsInHour = 3600;

    OfflineBonusX() = default;

    // Seconds away: 0 for no last play time, else now - lastPlay within [0, the cap]. The float
    // generator works in float and the double one in double, each rounding as its type does.
    template <class T>
    static T PassedSeconds(T lastPlayTime, T now, T maxWaitDays) {
        if (lastPlayTime <= 0) return 0;
        T cap = maxWaitDays * HoursInDay * SecondsInHour;
        return std::clamp(now - lastPlayTime, T{0}, std::max(cap, T{0}));
    }
    // The bonus for `passed` seconds at `perSecond`: 0 up to the threshold, capped when asked,
    // never negative, rounded down.
    template <class T>
    static T Bonus(const OfflineBonusConfig& config, T passed, T perSecond) {
        if (!(passed > static_cast<T>(config.secondsForGenerateBonus))) return 0;
        T bonus = passed * perSecond;
        if (config.limitMaxBonusAmount)
            bonus = std::min(bonus, static_cast<T>(config.maxBonusAmount));
        return std::floor(std::max(bonus, T{0}));
    }

    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend struct platform::TypeAccess;
    platform::Ref<OfflineBonusConfig> _config;
    std::shared_ptr<COfflineBonusX> _contract;
    platform::CompositeDisposable _lifetimeDisposables;
};

// Shows the module at work: a bonus at the first frame and after every return from a pause.
class OfflineBonusExample : public platform::Behaviour {
    PLATFORM_TYPE(OfflineBonusExample, platform::Behaviour,
                  "Nimbrel.Common.Modules.OfflineBonus.OfflineBonusExample")
public:
    OfflineBonusExample() = default;

    void OnEnabled() override;
    void OnDisabled() override;
    void OnFirstFrame() override { Generate(); }
    void OnAppPause(bool paused) override {
        if (!paused) Generate();
    }

private:
    void Generate();

    std::shared_ptr<COfflineBonusX> _offlineBonus;
    platform::Disposable _waiting;
};

}  // namespace Nimbrel::Common::Modules::OfflineBonus
