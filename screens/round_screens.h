#pragma once
// The screens of the round flow: the one shown while a round is played, and the win and fail
// screens that lead back to the lobby.

#include <memory>

#include "app/m_config.h"
#include "app/m_data.h"
#include "gui/cgui.h"
#include "gui/gui_controller.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphic.h"
#include "screens/special_button.h"

namespace Vantor::Quillet::Scripts::Managers {
class MGame;
}

namespace Vantor::Quillet::Gui {

class GameScreen : public Vantor::Gui::GuiController {
    PLATFORM_TYPE(GameScreen, Vantor::Gui::GuiController, "Vantor.Quillet.Gui.GameScreen")
public:
    GameScreen() = default;

    // Authored; held for a tutorial that this screen does not drive.
    platform::Ref<platform::RectTransform> tutorialFinger;
    platform::SceneObject* TutorialFingerObject() const { return tutorialFingerGO.Get(); }

    void OnWake() override;

protected:
    platform::Task<> Init() override;

private:
    platform::Ref<platform::SceneObject> tutorialFingerGO;
    platform::Ref<Scripts::Managers::MGame> _game;
    platform::Ref<AppManagers::MConfig> _config;
    int _tapCount = 0;
    platform::Tween _fingerTween;
};

class WinScreen : public Vantor::Gui::GuiController {
    PLATFORM_TYPE(WinScreen, Vantor::Gui::GuiController, "Vantor.Quillet.Gui.WinScreen")
public:
    WinScreen() = default;

    // Authored.
    platform::Ref<platform::Text> rewardText;
    platform::Ref<SpecialButton> continueBtn;

    // The reward of the level index from the table: past its end the last entry, before its start
    // (a level lowered below 0) the first, and 0 for an empty table.
    static int Reward(const std::vector<int>& levelRewards, int level);

protected:
    platform::Task<> Init() override;

private:
    platform::Ref<AppManagers::MData> _data;
    platform::Ref<AppManagers::MConfig> _config;
    platform::Ref<Scripts::Managers::MGame> _game;
    std::shared_ptr<Vantor::Gui::CGUI> _gui;
};

class FailScreen : public Vantor::Gui::GuiController {
    PLATFORM_TYPE(FailScreen, Vantor::Gui::GuiController, "Vantor.Quillet.Gui.FailScreen")
public:
    FailScreen() = default;

    // Authored.
    platform::Ref<SpecialButton> continueBtn;

protected:
    platform::Task<> Init() override;

private:
    platform::Ref<Scripts::Managers::MGame> _game;
};

}  // namespace Vantor::Quillet::Gui
