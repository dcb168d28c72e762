// The shipped scenes with every library, headless on the virtual clock: from the loading scene
// to the lobby.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/container.h"
#include "core/managers.h"
#include "ecs/attributes.h"
#include "ecs/systems_container.h"
#include "game/app_core.h"
#include "game/app_loader.h"
#include "game/m_world.h"
#include "gui/cgui.h"
#include "gui/gui_manager.h"
#include "platform/content/resources.h"
#include "platform/content/scenes.h"
#include "platform/testing/harness.h"

using namespace platform;
using Vantor::Quillet::Scripts::AppCore::AppCore;
using Vantor::Quillet::Scripts::AppCore::AppLoader;

TEST(StartUpScenes, FromTheLoadingSceneToTheLobby) {
    platform::testing::Harness h;
    if (!Resources::Load("Levels/1")) GTEST_SKIP() << "no shipped level templates yet";
    Scenes::Load("Loading");
    auto* loader = h.engine().FindFirstObjectOfType<AppLoader>();
    ASSERT_NE(loader, nullptr);
    Ref<SceneObject> loaderObject(&loader->Owner());
    auto* label = loader->Owner().GetComponentInChildren<Text>();
    ASSERT_NE(label, nullptr);
    h.StepSeconds(0.31);
    EXPECT_EQ(label->GetText(), "Loading.");

    double initializedAt = -1;
    std::vector<std::string> opened;
    for (int i = 0; i < 60 * 20 && opened.size() < 2; ++i) {
        h.Step();
        if (initializedAt < 0 && AppCore::AppInitialized().Value())
            initializedAt = Time::UnscaledTime();
        if (auto contract = Nimbrel::Common::Modules::Modules::All().Resolve<Vantor::Gui::CGUI>())
            if (auto* gui = contract->GuiManager.Value().Get()) {
                opened.clear();
                for (auto* c : gui->GetAllControllers()) opened.push_back(c->GetType().Name());
            }
    }
    ASSERT_GE(initializedAt, 0) << ::testing::PrintToString(h.log().Texts(LogType::Error));
    // Both open; the history (newest first) shows the top panel was opened before the lobby.
    std::sort(opened.begin(), opened.end());
    EXPECT_EQ(opened, (std::vector<std::string>{"LobbyScreen", "TopPanel"}));
    auto contract = Nimbrel::Common::Modules::Modules::All().Resolve<Vantor::Gui::CGUI>();
    ASSERT_TRUE(contract->GuiManager.Value()->OpenedGui().has_value());
    EXPECT_EQ(*contract->GuiManager.Value()->OpenedGui(),
              (std::vector<std::string>{"LobbyScreen", "TopPanel"}));
    auto* world = Nimbrel::Common::ManagersCore::Managers::Resolve<
        Vantor::Quillet::Scripts::Managers::MWorld>();
    ASSERT_NE(world, nullptr);
    EXPECT_TRUE(world->LevelLoaded.Value());
    EXPECT_TRUE(world->CurrentLevel.Value().IsAlive());
    h.StepSeconds(1.0);
    EXPECT_FALSE(loaderObject.IsAlive());
    EXPECT_TRUE(h.log().Texts(LogType::Error).empty())
        << ::testing::PrintToString(h.log().Texts(LogType::Error));
}

TEST(StartUpScenes, TheGamesAutomaticSystemsAreMadeOnceTheFirstSceneHasLoaded) {
    // A round system its library's registration forgets is never made, without an error: the
    // shipped game must make each of them, in the order the registration lists them (the order
    // they run in each frame). Names, not classes, so nothing here registers them on the side.
    platform::testing::Harness h;
    Scenes::Load("Loading");
    auto* catalog = Zonder::Core::SystemsContainer::Instance();
    ASSERT_NE(catalog, nullptr);
    std::vector<std::string> made;
    for (auto& s : catalog->CatalogedSystems())
        if (s && s->GetType().HasAttribute<Zonder::Core::RegisterAutomatically>())
            made.push_back(s->GetType().Name());
    EXPECT_EQ(made,
              (std::vector<std::string>{"CSSpawn", "CSPlatform", "CSPlayerPressing",
                                        "CSSphereCollision", "CSCameraMovement", "CSEnemyMovement",
                                        "CSPlayerCollisions", "CSFXEndGame"}));
}
