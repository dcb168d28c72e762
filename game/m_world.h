#pragma once
// The level manager: maps the stored level index onto an authored level template, replaces the
// level in play with a fresh instance of it and publishes the new level.
//
// Loads never overlap: a LoadLevel called while one runs waits for it and then makes its own, so
// at most one level is live at any time.

#include "app/configs.h"
#include "app/m_config.h"
#include "app/m_data.h"
#include "app/round_flow.h"
#include "core/managers.h"
#include "game/level_data.h"
#include "platform/async/task.h"
#include "platform/rx/reactive_command.h"
#include "platform/rx/reactive_property.h"

namespace Vantor::Quillet::Scripts::Managers {

class MWorld : public Nimbrel::Common::ManagersCore::Manager<MWorld>,
               public Vantor::Quillet::Managers::ILevelEvents {
    PLATFORM_TYPE(MWorld, Nimbrel::Common::ManagersCore::Manager<MWorld>,
                  "Vantor.Quillet._Scripts._Managers.MWorld")
public:
    MWorld() = default;
    // A copy (an instantiated template) starts with fresh members, as a new object would.

    // The instantiated level's root; empty until the first load. It keeps its handle when that
    // level is destroyed, so readers test it for liveness.
    platform::ReactiveProperty<platform::Ref<DataContainers::LevelData>> CurrentLevel;
    platform::ReactiveProperty<bool> LevelLoaded{false};
    platform::ReactiveCommand<> LevelReloading;

    // Completes once the new level is instantiated and published; fails with the load's error.
    platform::Task<> LoadLevel();

    platform::ReactiveProperty<bool>& LevelLoadedProperty() override { return LevelLoaded; }

protected:
    platform::Task<> ManagerInitialization() override;

private:
    friend struct platform::TypeAccess;
    friend struct MWorldTestAccess;

    // The template index (from 0) for a stored level index.
    int GetLevel(int levelIndex);
    platform::Task<> LoadLevelNow();
    platform::Task<> ClearLevel();

    platform::Ref<AppManagers::MData> _data;
    platform::Ref<AppManagers::MConfig> _config;
    platform::Ref<Configs::LevelsConfig> _levelsConfig;
    platform::Ref<DataContainers::LevelData> _currentLevelObject;
    // Set while a load runs; the next one starts after _loadFinished.
    bool _loadRunning = false;
    platform::ReactiveCommand<> _loadFinished;
};

}  // namespace Vantor::Quillet::Scripts::Managers
