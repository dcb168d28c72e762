#pragma once
// The screen between rounds: the play button, the collection button, the strip of level cells
// around the current level, and the pulsing hand that points the way.

#include <memory>
#include <vector>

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

// One cell of the level strip: one object per state (0 passed, 1 current, 2 ahead) and the texts
// that show its level number.
class LevelToggle : public platform::Behaviour {
    PLATFORM_TYPE(LevelToggle, platform::Behaviour, "Vantor.Quillet.Gui.LevelToggle")
public:
    LevelToggle() = default;

    std::vector<platform::Ref<platform::SceneObject>> states;
    std::vector<platform::Ref<platform::Text>> levelNum;

    void Init(int lvlNum, int state);
};

class LobbyScreen : public Vantor::Gui::GuiController {
    PLATFORM_TYPE(LobbyScreen, Vantor::Gui::GuiController, "Vantor.Quillet.Gui.LobbyScreen")
public:
    static constexpr float _scale = 1.25f;
    static constexpr float _time = 0.25f;

    LobbyScreen() = default;

    // Authored.
    platform::Ref<platform::Button> collectionBtn;
    platform::Ref<SpecialButton> playBtn;
    std::vector<platform::Ref<LevelToggle>> levelToggles;
    platform::Ref<platform::SceneObject> _tutorHand;

    // The strip for the stored level index `level`: the block of cells, aligned to multiples of
    // their count, that holds it.
    void UpdateLevelStrip(int level);

    void OnWake() override;

protected:
    platform::Task<> Init() override;

private:
    void ShowHand();
    void HideHand();
    platform::CanvasGroup* HandGroup();

    platform::Tween _descr;
    platform::Ref<Scripts::Managers::MGame> _game;
    platform::Ref<AppManagers::MData> _data;
    std::shared_ptr<Vantor::Gui::CGUI> _gui;
};

}  // namespace Vantor::Quillet::Gui
