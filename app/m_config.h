#pragma once
// The configuration manager: holds the general configuration assets and lets the game reach them
// once it has registered.

#include <vector>

#include "app/configs.h"
#include "core/managers.h"

namespace Vantor::Quillet::AppManagers {

class MConfig : public Nimbrel::Common::ManagersCore::Manager<MConfig> {
    PLATFORM_TYPE(MConfig, Nimbrel::Common::ManagersCore::Manager<MConfig>,
                  "Vantor.Quillet.AppManagers.MConfig")
public:
    MConfig() = default;

    Configs::DevConfig* Dev() const { return _devConfig.Get(); }
    Configs::CoreConfig* Core() const { return _coreConfig.Get(); }
    Configs::LevelsConfig* Levels() const { return _levelsConfig.Get(); }
    Configs::UpgradesConfig* Upgrades() const { return _upgradesConfig.Get(); }
    const std::vector<platform::Ref<Configs::CollectionConfig>>& CollectionPages() const {
        return _collectionPages;
    }

protected:
    platform::Task<> ManagerInitialization() override;

private:
    platform::Ref<Configs::DevConfig> _devConfig;
    platform::Ref<Configs::CoreConfig> _coreConfig;
    platform::Ref<Configs::LevelsConfig> _levelsConfig;
    platform::Ref<Configs::UpgradesConfig> _upgradesConfig;
    // The collection's pages in order. Every entry must be set: the player data counts the skins
    // of every page.
    std::vector<platform::Ref<Configs::CollectionConfig>> _collectionPages;
};

}  // namespace Vantor::Quillet::AppManagers
