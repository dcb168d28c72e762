// The lobby as a player first sees it, drawn headless from the shipped scenes: the level lies
// behind the GUI in its colour scheme, seen from the level's player, and the play button takes a
// touch at its place on the screen.

#include <gtest/gtest.h>

#include <memory>

#include "app/color_schemes.h"
#include "core/container.h"
#include "core/managers.h"
#include "game/components.h"
#include "game/m_game.h"
#include "gui/cgui.h"
#include "gui/gui_manager.h"
#include "platform/content/resources.h"
#include "platform/content/scenes.h"
#include "platform/object/transform.h"
#include "platform/render/camera.h"
#include "platform/render/camera_anchor.h"
#include "platform/render/graphics_device.h"
#include "platform/render/lighting.h"
#include "platform/render/quality.h"
#include "platform/render/render_system.h"
#include "platform/render/renderer.h"
#include "platform/testing/harness.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "screens/lobby_screen.h"

using namespace platform;
using Nimbrel::Common::ManagersCore::Managers;

namespace {

constexpr int kW = 540, kH = 960;

struct Rgb {
    double r = 0, g = 0, b = 0;
};

// The mean colour of the rows [from, to) of a bottom-first RGBA frame, and the share of its
// pixels that are near black.
Rgb Mean(const std::vector<std::uint8_t>& px, int from, int to, double* black = nullptr) {
    Rgb m;
    std::size_t n = 0, dark = 0;
    for (int y = from; y < to; ++y)
        for (int x = 0; x < kW; ++x) {
            const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kW + x) * 4];
            m.r += p[0], m.g += p[1], m.b += p[2];
            dark += p[0] < 24 && p[1] < 24 && p[2] < 24;
            ++n;
        }
    if (black) *black = static_cast<double>(dark) / static_cast<double>(n);
    return {m.r / n, m.g / n, m.b / n};
}

glm::vec2 Centre(const RectTransform& rect) {
    auto c = rect.WorldCorners();
    return (glm::vec2(c[0]) + glm::vec2(c[2])) * 0.5f;
}

TEST(LobbyFrame, TheLevelShowsBehindTheLobbyAndThePlayButtonTakesTouches) {
    platform::testing::Harness h;
    GraphicsDevice::InitHeadless(kW, kH);
    UiScreen::Set({kW, kH});
    auto render = std::make_unique<RenderSystem>(h.engine());
    Scenes::Load("Loading");
    Vantor::Quillet::Gui::LobbyScreen* lobby = nullptr;
    for (int i = 0; i < 60 * 20 && !lobby; ++i) {
        h.Step();
        if (auto contract = Nimbrel::Common::Modules::Modules::All().Resolve<Vantor::Gui::CGUI>())
            if (auto* gui = contract->GuiManager.Value().Get())
                lobby = gui->TryGet<Vantor::Quillet::Gui::LobbyScreen>();
    }
    ASSERT_NE(lobby, nullptr) << ::testing::PrintToString(h.log().Texts(LogType::Error));
    // Past the fader's 0.5 s wait and 0.5 s fade.
    h.StepSeconds(1.5);
    const auto px = GraphicsDevice::Require().ReadBackBuffer();

    // No black behind the GUI, and a sky of the first scheme above the top panel.
    double black = 1;
    Mean(px, 0, kH, &black);
    EXPECT_LT(black, 0.02);
    Rgb sky = Mean(px, kH - 20, kH);
    EXPECT_GT(sky.b, 200);
    EXPECT_GT(sky.b, sky.r + 30);

    // The camera looks from the level's player, and the level wears the current scheme.
    auto* game = Managers::Resolve<Vantor::Quillet::Scripts::Managers::MGame>();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(game->Player.Value().IsAlive());
    auto* anchor = game->Player.Value()->Owner().GetComponentInChildren<CameraAnchor>();
    ASSERT_NE(anchor, nullptr);
    ASSERT_NE(Camera::Main(), nullptr);
    EXPECT_LT(
        glm::distance(Camera::Main()->GetTransform().Position(), anchor->GetTransform().Position()),
        1e-4f);
    auto* schemes = Managers::Resolve<Vantor::Quillet::AppManagers::MColorSchemes>();
    ASSERT_NE(schemes, nullptr);
    ASSERT_TRUE(schemes->CurrentScheme.Value().IsAlive());
    // One directional light lights the world, and it is the one the schemes drive.
    int suns = 0;
    for (auto* l : h.engine().FindObjectsOfType<Light>())
        suns += l->IsActiveAndEnabled() && l->Type() == LightType::Directional;
    EXPECT_EQ(suns, 1);
    EXPECT_EQ(Light::Sun(), schemes->DirectionalLight());
    std::shared_ptr<Material> platformMaterial;
    for (auto& row : schemes->CurrentScheme.Value()->RendererColorSchemes())
        if (row.ID() == "platform") platformMaterial = row.Materials().at(0);
    ASSERT_NE(platformMaterial, nullptr);
    int tagged = 0;
    for (auto* tag :
         h.engine().FindObjectsOfType<Vantor::Quillet::Components::CRendererColorScheme>())
        if (tag->ID() == "platform") {
            ++tagged;
            ASSERT_NE(tag->TargetRenderer(), nullptr);
            EXPECT_EQ(tag->TargetRenderer()->SharedMaterials().at(0), platformMaterial);
        }
    EXPECT_GT(tagged, 0);

    // The topmost thing under the play button's centre is the button or lies inside it.
    ASSERT_TRUE(lobby->playBtn.IsAlive());
    auto& button = lobby->playBtn->Owner();
    auto* rect = dynamic_cast<RectTransform*>(&button.GetTransform());
    ASSERT_NE(rect, nullptr);
    auto hits = EventSystem::Current().RaycastAll(Centre(*rect));
    ASSERT_FALSE(hits.empty());
    bool inside = false;
    for (Transform* t = &hits.front().gameObject->GetTransform(); t && !inside; t = t->Parent())
        inside = &t->Owner() == &button;
    EXPECT_TRUE(inside) << hits.front().gameObject->Name();
    render.reset();
    QualitySettings::Reset();
}

}  // namespace
