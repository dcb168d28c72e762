#include "app/m_config.h"

#include <algorithm>
#include <string>

#include "platform/content/fields.h"

using Vantor::Quillet::AppManagers::MConfig;

PLATFORM_FIELDS(MConfig, f) {
    f.Field("_devConfig", &MConfig::_devConfig);
    f.Field("_coreConfig", &MConfig::_coreConfig);
    f.Field("_levelsConfig", &MConfig::_levelsConfig);
    f.Field("_upgradesConfig", &MConfig::_upgradesConfig);
    f.Field("_collectionPages", &MConfig::_collectionPages);
}

namespace Vantor::Quillet::AppManagers {

platform::Task<> MConfig::ManagerInitialization() {
    bool failed = false;
    auto check = [&](bool present, const char* message) {
        if (present) return;
        LogError(message);
        failed = true;
    };
    check(static_cast<bool>(_devConfig), "DevConfig is not stated");
    check(static_cast<bool>(_coreConfig), "CoreConfig is not stated");
    check(static_cast<bool>(_levelsConfig), "LevelsConfig is not stated");
    check(static_cast<bool>(_upgradesConfig), "UpgradesConfig is not stated");
    // The list itself is always present here; an unset page would break every reader that walks
    // the pages, so it counts as the list not being stated.
    check(std::all_of(_collectionPages.begin(), _collectionPages.end(),
                      [](const auto& page) { return static_cast<bool>(page); }),
          "CollectionPages is not stated");
    if (failed) {
        LogError("Couldn't initialize due to errors");
        AbortRegistration();
    }
    co_return;
}

}  // namespace Vantor::Quillet::AppManagers
