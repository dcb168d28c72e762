#pragma once
// The app's configuration in a temporary content root, plus level templates and the game's
// managers, as the main scene would hold them.

#include <string>

#include "app/app_fixture.h"
#include "ecs/entity.h"
#include "game/level_data.h"
#include "game/m_world.h"
#include "platform/loop/engine.h"
#include "platform/text/format.h"

namespace GameTests {

// Joins the systems like any data component; the level templates carry one so tests can see
// when a level's entities have registered.
class Probe : public Zonder::Core::EntityComponent<Probe> {
    PLATFORM_TYPE(Probe, Zonder::Core::EntityComponent<Probe>, "Tests.Game.Probe")
public:
    Probe() = default;
};

struct GameFixture : AppTests::AppFixture {
    GameFixture() {
        WriteConfigs(0, {1});
        WriteConfigManager();
    }

    // `count` level templates and a levels configuration for them.
    void WriteLevels(int count, const std::string& mode = "LoopAll", int x = 0, int y = 0,
                     const std::string& spawn = "[0, 0, 0]") {
        Put("Configs/Levels", platform::Format(R"({{"type": "Vantor.Quillet.Configs.LevelsConfig",
            "fields": {{"levels": {0}, "whenAllLevelsCompletedChoose": "{1}",
            "interval": {{"x": {2}, "y": {3}}}, "levelSpawnPosition": {4}}}}})",
                                               count, mode, x, y, spawn));
        for (int i = 1; i <= count; ++i)
            Put("Levels/" + std::to_string(i), platform::Format(R"({{"root": {{"name": "Level {0}",
                "components": [{{"type": "Vantor.Quillet._Scripts._DataContainers.LevelData"}}],
                "children": [{{"name": "Platform", "components": [{{"type": "Tests.Game.Probe"}}]}}]}}}})",
                                                                i));
    }

    Vantor::Quillet::Scripts::Managers::MWorld* MakeWorld() {
        return h.Make("MWorld").AddComponent<Vantor::Quillet::Scripts::Managers::MWorld>();
    }

    // Every live level instance in the loaded scenes.
    int LiveLevels() {
        return static_cast<int>(
            h.engine()
                .FindObjectsOfType<Vantor::Quillet::Scripts::DataContainers::LevelData>()
                .size());
    }
};

}  // namespace GameTests
