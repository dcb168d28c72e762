#pragma once
// Tools for the game's developers: the developer panel (level steps, money, a wipe of the saved
// data, the quality tier) and the frame of a cheat menu with its always-open screen.

#include <memory>
#include <string>
#include <vector>

#include "app/m_config.h"
#include "app/m_data.h"
#include "core/asset_singleton.h"
#include "graphics/quality_manager.h"
#include "gui/gui_controller.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

namespace Vantor::Quillet::Scripts::Managers {
class MGame;
}

namespace Vantor::Quillet::Gui {

class DevPanel : public Vantor::Gui::GuiController {
    PLATFORM_TYPE(DevPanel, Vantor::Gui::GuiController, "Vantor.Quillet.Gui.DevPanel")
public:
    static constexpr int kMoneyStep = 500;

    DevPanel() = default;

    // Authored.
    platform::Ref<platform::Button> closeButton;
    platform::Ref<platform::Button> previousLevelButton;
    platform::Ref<platform::Button> nextLevelButton;
    platform::Ref<platform::Button> addMoneyButton;
    platform::Ref<platform::Button> resetButton;
    platform::Ref<platform::Button> qualityButton;
    platform::Ref<platform::Text> qualityText;

    // Development builds, and builds whose developer configuration enables the panel.
    static bool IsAvailable(const AppManagers::MConfig* config);
    // The tier after `current`, back to Low after the last.
    static GameGraphics::Quality NextQuality(GameGraphics::Quality current);

protected:
    platform::Task<> Init() override;

private:
    void StepLevel(int delta);

    platform::Ref<Scripts::Managers::MGame> _game;
    platform::Ref<AppManagers::MData> _data;
    std::shared_ptr<GameGraphics::CQM> _qm;
};

// Stays open across the round's screen changes, so that a cheat overlay can stay up.
class CheatsScreen : public Vantor::Gui::GuiController {
    PLATFORM_TYPE(CheatsScreen, Vantor::Gui::GuiController, "Vantor.Quillet.Gui.CheatsScreen")
public:
    CheatsScreen() = default;
};

class CheatMenu : public platform::Behaviour {
    PLATFORM_TYPE(CheatMenu, platform::Behaviour, "Vantor.Quillet.Gui.CheatMenu")
public:
    CheatMenu() = default;
};

class CheatItemView : public platform::Behaviour {
    PLATFORM_TYPE(CheatItemView, platform::Behaviour, "Vantor.Quillet.Gui.CheatItemView")
public:
    CheatItemView() = default;
};

}  // namespace Vantor::Quillet::Gui

namespace Vantor {
// One entry of the cheat menu; the menu has no content yet.
class CheatItem {};
}  // namespace Vantor

// Which groups of the cheat menu are unfolded.
class CheatFoldouts : public AssetSingleton<CheatFoldouts> {
    PLATFORM_TYPE(CheatFoldouts, AssetSingleton<CheatFoldouts>, "CheatFoldouts")
public:
    CheatFoldouts() = default;

    std::vector<std::string> unfolded;

protected:
    void OnCreate() override { unfolded = {"root"}; }
};
