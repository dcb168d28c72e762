#pragma once
// The heads-up strip over every screen: the level, the money, the settings area and the restart
// button. It follows the GUI stack and shows its parts for the flow screen that opened last.

#include <memory>

#include "app/m_config.h"
#include "app/m_data.h"
#include "gui/cgui.h"
#include "gui/gui_controller.h"
#include "platform/ui/graphic.h"
#include "screens/special_button.h"

namespace Vantor::Quillet::Scripts::Managers {
class MGame;
class MWorld;
}  // namespace Vantor::Quillet::Scripts::Managers

namespace Vantor::Quillet {

class TopPanel : public Vantor::Gui::GuiController {
    PLATFORM_TYPE(TopPanel, Vantor::Gui::GuiController, "Vantor.Quillet.TopPanel")
public:
    TopPanel() = default;

    // Authored.
    platform::Ref<platform::RectTransform> _settings;
    platform::Ref<platform::Text> _levelNumText;
    platform::Ref<platform::Text> _moneyText;
    platform::Ref<platform::RectTransform> _levelProgressBar;
    platform::Ref<platform::Image> _levelProgressFill;
    platform::Ref<platform::Text> _levelProgressText;
    platform::Ref<Gui::SpecialButton> _restartButton;
    platform::Ref<platform::Text> _enemyHealth;

    void Dispose() override;
    void OnStackChanged(Vantor::Gui::GuiControllerBase* gui, bool opened);

protected:
    platform::Task<> Init() override;

private:
    void SetShown(platform::Object* part, bool shown);
    // The restart button acts once per showing of the game screen, and not once the round ends.
    void ArmRestart(bool armed);
    void OnRestart();
    void StopListening();

    std::shared_ptr<Vantor::Gui::CGUI> _gui;
    platform::Ref<AppManagers::MData> _data;
    platform::Ref<Scripts::Managers::MGame> _game;
    platform::Ref<Scripts::Managers::MWorld> _world;
    platform::Ref<AppManagers::MConfig> _config;
    Vantor::Gui::GuiManagerHandle _listened;
    platform::Delegate<void(Vantor::Gui::GuiControllerBase*, bool)> _stackListener;
    bool _restartArmed = false;
};

}  // namespace Vantor::Quillet
