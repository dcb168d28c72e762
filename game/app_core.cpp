#include "game/app_core.h"

#include "core/container.h"
#include "core/managers.h"
#include "ecs/systems_container.h"
#include "game/app_parameters.h"
#include "game/gui_by_name.h"
#include "game/m_world.h"
#include "graphics/quality_manager.h"
#include "gui/cgui.h"
#include "platform/async/awaitables.h"
#include "platform/async/task_rx.h"
#include "platform/device/application.h"
#include "platform/input/input.h"
#include "platform/render/lighting.h"
#include "platform/render/quality.h"

namespace Vantor::Quillet::Scripts::AppCore {

platform::ReactiveProperty<bool>& AppCore::AppInitialized() {
    static platform::ReactiveProperty<bool> initialized{false};
    return initialized;
}

void AppCore::OnWake() {
    // The social-network and analytics SDKs of the phone build have no counterpart here.
    Owner().MarkSurviveSceneLoads();
}

void AppCore::OnFirstFrame() {
    // Nobody waits for start-up: dropping the handle lets a failure reach the engine log when it
    // happens rather than when this object goes at the end of the process.
    StartUp().Forget();
}

void AppCore::SetAppParameters() {
    platform::QualitySettings::SetTargetFrameRate(60);
    if (!platform::Application::IsDevelopmentBuild()) {
        platform::Input::SetMultiTouchEnabled(false);
        platform::Log::SetEnabled(false);
    }
}

platform::Task<> AppCore::StartUp() {
    SetAppParameters();
    // The quality tier replaces the frame rate just set; it starts working only when asked.
    if (auto cqm = Nimbrel::Common::Modules::Modules::All().Resolve<GameGraphics::CQM>())
        if (GameGraphics::IQualityManager* quality = cqm->QualityManager.Value().Get())
            quality->InitManager();

    co_await Nimbrel::Common::ManagersCore::Managers::AllManagersRegistration();
    co_await Zonder::Core::Systems::AllSystemsInitialization();

    if (Vantor::Quillet::AppCore::AppParameters::LoadLevelInMenu) {
        platform::Ref<Managers::MWorld> world =
            co_await Nimbrel::Common::ManagersCore::Managers::ResolveAsync<Managers::MWorld>();
        if (!world) throw std::logic_error("[AppCore] Cannot load the first level: no MWorld");
        co_await world->LoadLevel();
        platform::RenderSettings::RefreshEnvironment();
    }

    AppInitialized().SetValue(true);

    std::shared_ptr<Vantor::Gui::CGUI> gui = co_await platform::FirstValue(
        Nimbrel::Common::Modules::Modules::All().ResolveAsync<Vantor::Gui::CGUI>());
    gui->DoFadeIn.Execute({0.0f, nullptr});
    co_await platform::Delay(0.5);
    gui->DoFadeOut.Execute({0.5f, nullptr});
    if (Vantor::Gui::IGuiManager* manager = gui->GuiManager.Value().Get()) {
        GuiByName::TryGetOrCreate(*manager, GuiByName::TopPanel,
                                  Vantor::Gui::DisplayMode::Persistent);
        GuiByName::TryGetOrCreate(*manager, GuiByName::LobbyScreen,
                                  Vantor::Gui::DisplayMode::Screen);
    }
}

}  // namespace Vantor::Quillet::Scripts::AppCore
