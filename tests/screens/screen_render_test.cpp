// Each screen drawn headless at 1080 x 1920 and written as a PNG (into "screens_png" beside the
// test executable, in the build folder, or into $QUILLET_SCREENS_PNG), so that the layout can be
// looked at; each must draw something over the sky and show its texts.

#include <cstdlib>
#include <functional>

#include "game_gui_fixture.h"
#include "gui/screen_message.h"
#include "screens/collection_screen.h"
#include "screens/dev_panel.h"
#include "screens/lobby_screen.h"
#include "screens/round_screens.h"
#include "screens/settings_screens.h"
#include "screens/top_panel.h"

using namespace platform;
using namespace Vantor::Quillet::Gui;
using Vantor::Gui::DisplayMode;

namespace ScreensTests {
namespace {

std::filesystem::path ShotFolder() {
    if (const char* dir = std::getenv("QUILLET_SCREENS_PNG")) return dir;
    // Not the working folder: started by hand from a checkout, that would be the checkout.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "screens_png";
}

// Runs the test from a folder of its own, as a start from anywhere would, and checks it stays
// empty.
struct ElsewhereFolder {
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::path folder;
    explicit ElsewhereFolder(const std::filesystem::path& f) : folder(f) {
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
    }
    ~ElsewhereFolder() { std::filesystem::current_path(before); }
};

// Share of pixels that differ clearly from the sky colour behind the GUI.
double Covered(const std::vector<std::uint8_t>& px) {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
        // The sky colour in bytes: 0.56 * 255 is about 143, 0.79 * 255 about 201, and 1.0 is 255.
        // It must stay in step with the colour the fixture gives its sky image.
        const int dr = px[i] - 143, dg = px[i + 1] - 201, db = px[i + 2] - 255;
        // The squared distance is compared with 30 squared, so rounding and faint blending do not
        // count. A pixel off by 30 in one channel gives 900 and is left out; 31 gives 961 and is
        // counted.
        n += dr * dr + dg * dg + db * db > 900;
    }
    return static_cast<double>(n) / static_cast<double>(px.size() / 4);
}

struct ScreenRender : GameGuiFixture {};

TEST_F(ScreenRender, EveryScreenIsDrawnAndWritten) {
    StartGame(true);
    const ElsewhereFolder elsewhere(h.DataFolder() / "started-here");
    data->Money.SetValue(1250);
    data->Level.SetValue(6);
    gui->Show<Vantor::Quillet::TopPanel>(DisplayMode::Persistent);
    gui->Show<CheatsScreen>(DisplayMode::Persistent);
    h.Step();

    struct Shot {
        const char* name;
        std::function<void()> show;
        double minCover;
    };
    const std::vector<Shot> shots = {
        {"LobbyScreen", [&] { gui->Show<LobbyScreen>(DisplayMode::Screen); }, 0.05},
        {"SettingsMenu",
         [&] {
             auto* panel = gui->TryGet<Vantor::Quillet::TopPanel>();
             auto* menu = panel->Owner().GetComponentInChildren<SettingsMenu>();
             Click(*menu->settingsButton);
         },
         0.12},
        {"CollectionScreen",
         [&] {
             auto* panel = gui->TryGet<Vantor::Quillet::TopPanel>();
             Click(*panel->Owner().GetComponentInChildren<SettingsMenu>()->settingsButton);
             gui->Show<CollectionScreen>(DisplayMode::DialogHideScreen);
         },
         0.5},
        {"RateUsScreen",
         [&] {
             gui->CloseAllDialogs();
             gui->Show<RateUsScreen>(DisplayMode::DialogHideScreen);
         },
         0.3},
        {"GameScreen",
         [&] {
             gui->CloseAllDialogs();
             gui->Show<GameScreen>(DisplayMode::Screen);
         },
         0.01},
        {"WinScreen", [&] { gui->Show<WinScreen>(DisplayMode::Screen); }, 0.5},
        {"FailScreen", [&] { gui->Show<FailScreen>(DisplayMode::Screen); }, 0.5},
        {"DevPanel", [&] { gui->Show<DevPanel>(DisplayMode::Dialog); }, 0.3},
        {"ScreenMessage",
         [&] {
             gui->CloseAllDialogs();
             gui->Show<LobbyScreen>(DisplayMode::Screen);
             gui->ShowMessage("Not enough money");
         },
         0.05},
    };
    std::filesystem::create_directories(ShotFolder());
    for (const Shot& s : shots) {
        s.show();
        h.StepSeconds(1.5);
        const auto px = Grab();
        const auto path = (ShotFolder() / (std::string(s.name) + ".png")).string();
        ASSERT_TRUE(ScreenCapture::WritePng(path, kW, kH, px)) << path;
        int w = 0, hh = 0;
        std::vector<std::uint8_t> back;
        ASSERT_TRUE(ScreenCapture::ReadPng(path, w, hh, back));
        EXPECT_EQ(w, kW);
        EXPECT_GT(Covered(back), s.minCover) << s.name << " draws too little";
    }
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.folder)) << "nothing is written where it ran";
}

}  // namespace
}  // namespace ScreensTests
