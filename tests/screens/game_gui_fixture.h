/*
 * Builds a playable GUI scene in one call and gives tests short ways to use it. StartGame has to
 * come first: it sets the screen, optionally makes the renderer, starts the managers, builds the
 * static and fade canvases, and adds the GUI pool before the GUI manager that joins them, then
 * runs two frames. After that screens are opened through Show and looked up through Open, and Grab
 * returns pixels if a renderer was asked for. Process-wide settings are put back when the fixture
 * goes.
 */
#pragma once
// The game's GUI as the main scene holds it: the app and game managers, a static canvas on the
// 1080 x 1920 reference screen, the shipped "GuiPool" and a GUI manager. Optionally a headless
// renderer, so a test can look at what a screen draws.

#include <filesystem>
#include <memory>

#include "app/m_collection.h"
#include "app/m_rate_us.h"
#include "game/app_parameters.h"
#include "game/m_game.h"
#include "game/m_world.h"
#include "gui/canvases.h"
#include "gui/gui_manager.h"
#include "platform/render/capture.h"
#include "platform/render/graphics_device.h"
#include "platform/render/quality.h"
#include "platform/render/render_system.h"
#include "platform/ui/canvas.h"
#include "screens_fixture.h"

namespace ScreensTests {

struct GameGuiFixture : ScreensFixture {
    static constexpr int kW = 1080, kH = 1920;

    Vantor::Quillet::Scripts::Managers::MGame* game = nullptr;
    Vantor::Quillet::Scripts::Managers::MWorld* world = nullptr;
    Vantor::Quillet::AppManagers::MCollection* collection = nullptr;
    Vantor::Quillet::AppManagers::MRateUs* rateUs = nullptr;
    Vantor::Gui::GuiManager* gui = nullptr;
    platform::CanvasGroup* fade = nullptr;
    std::unique_ptr<platform::RenderSystem> render;
    // Taken when the fixture is constructed, so a test may change the static setting freely and
    // the destructor restores it.
    bool loadLevelInMenu = Vantor::Quillet::AppCore::AppParameters::LoadLevelInMenu;

    ~GameGuiFixture() override {
        // The renderer was built on the harness's engine, so it is released while that engine
        // still exists, and before the quality settings are reset.
        render.reset();
        Vantor::Quillet::AppCore::AppParameters::LoadLevelInMenu = loadLevelInMenu;
        platform::QualitySettings::Reset();
    }

    // Returns nothing because the fatal assertions inside leave the function with a plain return.
    void StartGame(bool withRenderer = false) {
        platform::UiScreen::Set({kW, kH});
        if (withRenderer) {
            platform::GraphicsDevice::InitHeadless(kW, kH);
            render = std::make_unique<platform::RenderSystem>(h.engine());
            // The day sky the 3D view would show behind the GUI.
            platform::SceneObject& sky = h.Make("Sky");
            platform::UseRect(sky);
            auto* skyCanvas = sky.AddComponent<platform::Canvas>();
            // Sorted below the static canvas at 10 and the fade at 100, so the sky shows only
            // where the GUI leaves it uncovered.
            skyCanvas->SetSortingOrder(-100);
            skyCanvas->FitToScreen();
            sky.AddComponent<platform::Image>()->SetColor({0.56f, 0.79f, 1.0f, 1.0f});
        }
        platform::UiScreen::Set({kW, kH});
        StartManagers();
        // The second argument is a null pointer used for its type alone; the lambda works out the
        // component from it and does not read through it.
        auto add = [&](const char* name, auto* tag) {
            using T = std::remove_pointer_t<decltype(tag)>;
            return h.Make(name).AddComponent<T>();
        };
        // The shipped managers template may already hold these.
        collection = managers->GetComponentInChildren<Vantor::Quillet::AppManagers::MCollection>();
        if (!collection)
            collection = add("MCollection", (Vantor::Quillet::AppManagers::MCollection*)nullptr);
        rateUs = managers->GetComponentInChildren<Vantor::Quillet::AppManagers::MRateUs>();
        if (!rateUs) rateUs = add("MRateUs", (Vantor::Quillet::AppManagers::MRateUs*)nullptr);
        world = add("MWorld", (Vantor::Quillet::Scripts::Managers::MWorld*)nullptr);
        game = add("MGame", (Vantor::Quillet::Scripts::Managers::MGame*)nullptr);

        platform::SceneObject& canvasObj = h.Make("StaticCanvas");
        platform::UseRect(canvasObj);
        auto* canvas = canvasObj.AddComponent<platform::Canvas>();
        canvas->SetSortingOrder(10);
        auto* scaler = canvasObj.AddComponent<platform::CanvasScaler>();
        scaler->SetUiScaleMode(platform::CanvasScaler::ScaleMode::ScaleWithScreenSize);
        // The reference equals the screen size, so the scale is 1 and layout units are pixels.
        scaler->SetReferenceResolution({kW, kH});
        canvasObj.AddComponent<platform::GraphicRaycaster>();
        canvasObj.AddComponent<platform::CanvasGroup>();
        canvas->FitToScreen();
        platform::SceneObject& fadeObj = h.Make("Fade");
        platform::UseRect(fadeObj);
        fadeObj.AddComponent<platform::Canvas>()->SetSortingOrder(100);
        fadeObj.AddComponent<platform::Image>()->SetColor({0, 0, 0, 1});
        fade = fadeObj.AddComponent<platform::CanvasGroup>();
        // The black image above everything else stays invisible at alpha 0, and with raycasts off
        // it lets clicks through to the screens below.
        fade->SetAlpha(0.0f);
        fade->SetBlocksRaycasts(false);
        auto* sc = canvasObj.AddComponent<Vantor::Gui::Canvases::StaticCanvas>();
        sc->fadeCanvasGroup = platform::Ref<platform::CanvasGroup>(fade);

        auto* pool = platform::Resources::Load<platform::SceneObject>("Gui/GuiPool");
        ASSERT_NE(pool, nullptr);
        platform::SceneObject::Instantiate(*pool);
        platform::SceneObject& m = h.Make("GuiManager");
        gui = m.AddComponent<Vantor::Gui::GuiManager>();
        // Assigned before the first frame runs, so the manager already has its canvas when it is
        // first stepped.
        gui->_staticCanvas = platform::Ref<Vantor::Gui::Canvases::StaticCanvas>(sc);
        h.Step(2);
        ASSERT_TRUE(Nimbrel::Common::ManagersCore::Managers::Resolve<
                    Vantor::Quillet::Scripts::Managers::MGame>());
    }

    template <class T>
    T* Show(Vantor::Gui::DisplayMode mode) {
        T* t = gui->Show<T>(mode);
        // Runs one frame before returning, so the caller sees the screen after its first update.
        h.Step();
        return t;
    }
    template <class T>
    T* Open() {
        return gui->TryGet<T>();
    }

    // The back buffer after this frame.
    std::vector<std::uint8_t> Grab() {
        // Draws a fresh frame first, so changes made since the last step are in the pixels. Needs
        // StartGame(true), which sets up the device.
        h.Step();
        return platform::GraphicsDevice::Require().ReadBackBuffer();
    }
};

}  // namespace ScreensTests
