#pragma once
// The start-up driver of the main scene: sets the application parameters, waits for the manager
// and system catalogs, optionally loads the first level, publishes AppInitialized and opens the
// first GUIs behind a full-screen fade. One asynchronous sequence: an exception ends it, and
// AppInitialized then stays false.

#include "core/mb_with_log.h"
#include "platform/async/task.h"
#include "platform/rx/reactive_property.h"

namespace Vantor::Quillet::Scripts::AppCore {

struct AppConsts {
    static constexpr const char* GameProd = "GameProd";
    static constexpr const char* Loading = "Loading";
};

class AppCore : public Brindle::Utilities::MBWithLog {
    PLATFORM_TYPE(AppCore, Brindle::Utilities::MBWithLog,
                  "Vantor.Quillet._Scripts._AppCore.AppCore")
public:
    AppCore() = default;

    // False from process start; true once, at the end of start-up's waits; never reset.
    static platform::ReactiveProperty<bool>& AppInitialized();

    void OnWake() override;
    void OnFirstFrame() override;

private:
    platform::Task<> StartUp();
    void SetAppParameters();
};

}  // namespace Vantor::Quillet::Scripts::AppCore
