#pragma once
// The main scene's one authored switch: whether levels are loaded while the lobby shows.

#include "core/mb_with_log.h"

namespace Vantor::Quillet::AppCore {

class AppParameters : public Brindle::Utilities::MBWithLog {
    PLATFORM_TYPE(AppParameters, Brindle::Utilities::MBWithLog,
                  "Vantor.Quillet.AppCore.AppParameters")
public:
    AppParameters() = default;

    // False until an AppParameters wakes, then its authored value.
    static bool LoadLevelInMenu;

    void OnWake() override;

private:
    friend struct platform::TypeAccess;
    bool _loadLevelInMenu = false;
};

}  // namespace Vantor::Quillet::AppCore
