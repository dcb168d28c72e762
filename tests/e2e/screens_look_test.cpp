// What the player sees, drawn headless at a small size: every screen opened twice in one run
// looks the same both times, and every element a finger can use lies on the screen, uncovered.

#include <cstdlib>

#include "game_run.h"
#include "gui/gui_controller.h"
#include "platform/render/graphics_device.h"
#include "platform/render/render_system.h"
#include "platform/ui/event_system.h"
#include "platform/ui/selectable.h"

namespace E2E {
namespace {

struct ScreensLook : GameRun {
    // Small, so that drawing every frame stays cheap; the canvas scales to it as on a phone.
    static constexpr int kLookW = 270, kLookH = 480;
    std::unique_ptr<platform::RenderSystem> render;

    void SetUp() override {
        platform::UiScreen::Set({kLookW, kLookH});
        platform::GraphicsDevice::InitHeadless(kLookW, kLookH);
        render = std::make_unique<platform::RenderSystem>(h.engine());
    }
    void TearDown() override { render.reset(); }

    std::vector<std::uint8_t> Frame() {
        player.Step();
        return platform::GraphicsDevice::Require().ReadBackBuffer();
    }

    // Share of pixels that differ clearly between two frames.
    static double Differs(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        if (a.size() != b.size() || a.empty()) return 1.0;
        std::size_t n = 0;
        for (std::size_t i = 0; i + 3 < a.size(); i += 4) {
            const int d = std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) +
                          std::abs(a[i + 2] - b[i + 2]);
            n += d > 60;
        }
        return static_cast<double>(n) / static_cast<double>(a.size() / 4);
    }

    // Every active, interactable element of the screen: inside the screen, and the topmost
    // target at its centre and near each corner is the element itself.
    void ExpectUsable(std::string_view screenClass) {
        SCOPED_TRACE(std::string(screenClass));
        Vantor::Gui::GuiControllerBase* screen = AutoPlayer::FindScreen(screenClass);
        ASSERT_NE(screen, nullptr);
        const glm::vec2 size(platform::UiScreen::Size());
        int checked = 0;
        for (auto* s : screen->Owner().GetComponentsInChildren<platform::Selectable>()) {
            if (!s->IsActiveAndEnabled() || !s->IsInteractable()) continue;
            auto* rect = platform::RectOf(*s);
            if (!rect) continue;
            ++checked;
            const std::string name = s->Owner().Name();
            const auto c = rect->WorldCorners();
            for (auto& p : c)
                EXPECT_TRUE(p.x >= -0.5f && p.y >= -0.5f && p.x <= size.x + 0.5f &&
                            p.y <= size.y + 0.5f)
                    << name << " reaches off the screen at (" << p.x << ", " << p.y << ")";
            std::string why;
            EXPECT_TRUE(AutoPlayer::Tappable(*s, &why)) << name << ": " << why;
            const glm::vec2 centre = AutoPlayer::CentreOf(*rect);
            for (auto& corner : c) {
                const glm::vec2 p = centre + (glm::vec2(corner) - centre) * 0.8f;
                auto hits = platform::EventSystem::Current().RaycastAll(p);
                bool mine = false;
                if (!hits.empty())
                    for (auto* o = hits.front().gameObject.Get(); o && !mine; o = o->Parent())
                        mine = o == &s->Owner();
                EXPECT_TRUE(mine) << name << " is covered near its corner at (" << p.x << ", "
                                  << p.y << ") by "
                                  << (hits.empty() ? std::string("nothing")
                                                   : hits.front().gameObject->Name());
            }
        }
        EXPECT_GT(checked, 0) << "no element to use";
    }

    // Opens a screen with `open`, waits for its animations, checks it and draws it; closes it
    // with `close`; twice. The two drawings must match.
    void OpenTwice(const char* screenClass, const std::function<void()>& open,
                   const std::function<void()>& close) {
        SCOPED_TRACE(screenClass);
        std::vector<std::uint8_t> first;
        for (int round = 0; round < 2; ++round) {
            open();
            ASSERT_TRUE(player.WaitForScreen(screenClass)) << player.Problem();
            player.WaitSeconds(1.0);
            ExpectUsable(screenClass);
            auto frame = Frame();
            if (round == 0)
                first = std::move(frame);
            else
                EXPECT_LT(Differs(first, frame), 0.03) << "drawn elsewhere the second time";
            close();
            player.WaitSeconds(1.2);
        }
    }
    void Tap(std::string_view screen, std::string_view button) {
        EXPECT_TRUE(player.TapButton(screen, button)) << player.Problem();
    }
};

TEST_F(ScreensLook, EveryScreenLooksTheSameTheSecondTimeAndCanBeUsed) {
    StartGame();
    Data().Money.SetValue(100);
    ExpectUsable("LobbyScreen");
    ExpectUsable("TopPanel");
    OpenTwice(
        "CollectionScreen", [&] { Tap("LobbyScreen", "collectionBtn"); },
        [&] { Tap("CollectionScreen", "closeButton"); });
    OpenTwice(
        "RateUsScreen",
        [&] {
            Tap("TopPanel", "settingsButton");
            Tap("TopPanel", "rateUsButton");
        },
        [&] { Tap("RateUsScreen", "backButton"); });
    // The drop-down is part of the top panel: drawn twice the same, its switches usable.
    std::vector<std::uint8_t> first;
    for (int round = 0; round < 2; ++round) {
        Tap("TopPanel", "settingsButton");
        player.WaitSeconds(0.5);
        auto* sound = AutoPlayer::FindButton("TopPanel", "soundToggle");
        ASSERT_NE(sound, nullptr);
        std::string why;
        EXPECT_TRUE(AutoPlayer::Tappable(*sound, &why)) << why;
        auto frame = Frame();
        if (round == 0)
            first = std::move(frame);
        else
            EXPECT_LT(Differs(first, frame), 0.03) << "the settings drawn elsewhere";
        Tap("TopPanel", "settingsButton");
        player.WaitSeconds(0.5);
    }
    OpenTwice(
        "WinScreen",
        [&] {
            Tap("LobbyScreen", "playBtn");
            ASSERT_TRUE(player.PlayToWin()) << player.Problem();
        },
        [&] {
            Tap("WinScreen", "continueBtn");
            ASSERT_TRUE(player.WaitForLobby()) << player.Problem();
        });
    OpenTwice(
        "FailScreen",
        [&] {
            Tap("LobbyScreen", "playBtn");
            ASSERT_TRUE(player.WaitToLose()) << player.Problem();
        },
        [&] {
            Tap("FailScreen", "continueBtn");
            ASSERT_TRUE(player.WaitForLobby()) << player.Problem();
        });
    ExpectNoErrors();
}

// The level check opens the rate dialog over the lobby at levels 5 and 10: both times it is in
// place, and after NOT NOW the lobby's buttons are there to tap. (The levels differ in their
// colours, so the frames are not compared here; the dialog's place is.)
TEST_F(ScreensLook, TheRateDialogOfTheLevelCheckWorksEachTime) {
    StartGame();
    for (int level : {4, 9}) {
        SCOPED_TRACE(level);
        Data().Level.SetValue(level);
        Tap("LobbyScreen", "playBtn");
        ASSERT_TRUE(player.PlayToWin()) << player.Problem();
        Tap("WinScreen", "continueBtn");
        ASSERT_TRUE(player.WaitForScreen("RateUsScreen")) << player.Problem();
        player.WaitSeconds(1.0);
        ExpectUsable("RateUsScreen");
        const auto c =
            platform::RectOf(AutoPlayer::FindScreen("RateUsScreen")->Owner())->WorldCorners();
        EXPECT_EQ(glm::vec2(c[0]), glm::vec2(0, 0));
        EXPECT_EQ(glm::vec2(c[2]), glm::vec2(kLookW, kLookH));
        Tap("RateUsScreen", "backButton");
        ASSERT_TRUE(player.WaitForScreen("LobbyScreen")) << player.Problem();
        player.WaitSeconds(1.0);
        ExpectUsable("LobbyScreen");
    }
    ExpectNoErrors();
}

// Windows of any shape from 480 x 640 to 1920 x 1080: the canvas keeps the whole reference
// layout on the screen, so the lobby's parts stay apart and its buttons stay usable.
TEST_F(GameRun, TheLobbyKeepsItsPartsApartOnScreensOfAnyShape) {
    StartGame();
    auto rectOf = [](std::string_view screen, const char* name) -> platform::RectTransform* {
        Vantor::Gui::GuiControllerBase* c = AutoPlayer::FindScreen(screen);
        platform::SceneObject* o = c ? c->Owner().Find(name) : nullptr;
        return o ? platform::RectOf(*o) : nullptr;
    };
    const std::vector<std::pair<const char*, const char*>> parts = {
        {"TopPanel", "Level"},
        {"TopPanel", "Money"},
        {"TopPanel", "Settings/Gear"},
        {"LobbyScreen", "LevelStrip"},
        {"LobbyScreen", "Upgrades/Upgrade0"},
        {"LobbyScreen", "Upgrades/Upgrade1"},
        {"LobbyScreen", "Play"},
        {"LobbyScreen", "Collection"}};
    for (glm::ivec2 size : {glm::ivec2(480, 640), glm::ivec2(800, 600), glm::ivec2(540, 700),
                            glm::ivec2(1920, 1080), glm::ivec2(1080, 2400)}) {
        SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y));
        platform::UiScreen::Set(size);
        player.Step(3);
        std::vector<platform::UiRectF> rects;
        for (auto& [screen, name] : parts) {
            platform::RectTransform* r = rectOf(screen, name);
            ASSERT_NE(r, nullptr) << name;
            const auto c = r->WorldCorners();
            const platform::UiRectF box{c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
            EXPECT_TRUE(box.x >= -0.5f && box.y >= -0.5f && box.x + box.width <= size.x + 0.5f &&
                        box.y + box.height <= size.y + 0.5f)
                << name << " is not wholly on the screen";
            for (std::size_t i = 0; i < rects.size(); ++i)
                EXPECT_FALSE(box.Overlaps(rects[i])) << name << " overlaps " << parts[i].second;
            rects.push_back(box);
        }
        for (const char* button : {"playBtn", "collectionBtn"}) {
            platform::Selectable* b = AutoPlayer::FindButton("LobbyScreen", button);
            ASSERT_NE(b, nullptr);
            std::string why;
            EXPECT_TRUE(AutoPlayer::Tappable(*b, &why)) << button << ": " << why;
        }
    }
}

}  // namespace
}  // namespace E2E
