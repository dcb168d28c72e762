#pragma once
// Dynamic difficulty: counts rounds and win and loss streaks in the player data after every round.
// No difficulty value changes yet: the streak thresholds only reset the counters.

#include "app/configs.h"
#include "core/managers.h"

namespace Vantor::Quillet::AppManagers {

class MData;

class MDynamicDifficulty : public Nimbrel::Common::ManagersCore::Manager<MDynamicDifficulty> {
    PLATFORM_TYPE(MDynamicDifficulty, Nimbrel::Common::ManagersCore::Manager<MDynamicDifficulty>,
                  "Vantor.Quillet.AppManagers.MDynamicDifficulty")
public:
    MDynamicDifficulty() = default;

    void ApplyDifficulty() {}

protected:
    platform::Task<> ManagerInitialization() override;

private:
    friend struct platform::TypeAccess;
    void OnRoundFinished(bool won);
    void IncreaseDifficulty() {}
    void DecreaseDifficulty() {}

    platform::Ref<Configs::DynamicDifficultyConfig> _difConfig;
    platform::Ref<MData> _data;
    // The round manager (MGame).
    platform::Ref<Nimbrel::Common::ManagersCore::Manager<>> _game;
};

}  // namespace Vantor::Quillet::AppManagers
