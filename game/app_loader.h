#pragma once
// The loading screen, the authored content of the "Loading" scene: animates its label, loads the
// main scene in its place, waits for start-up to finish, fades out and destroys itself.

#include "platform/async/task.h"
#include "platform/object/component.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

namespace Vantor::Quillet::Scripts::AppCore {

class AppLoader : public platform::Behaviour {
    PLATFORM_TYPE(AppLoader, platform::Behaviour, "Vantor.Quillet._Scripts._AppCore.AppLoader")
public:
    AppLoader() = default;

    void OnWake() override;
    void OnEnabled() override;

private:
    friend struct platform::TypeAccess;
    platform::Task<> Run();

    platform::Ref<platform::Text> _loadingText;
    platform::Ref<platform::CanvasGroup> _cg;
};

}  // namespace Vantor::Quillet::Scripts::AppCore
