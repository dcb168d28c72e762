/*
 * Replaces the level in play. LoadLevel queues its callers behind a running flag and leaves the
 * work to LoadLevelNow, which clears the old level, gets a template number from GetLevel,
 * instantiates that template and publishes it. Listeners see LevelLoaded fall, then
 * LevelReloading, then the new CurrentLevel, and LevelLoaded rise last, so whoever waits for it
 * finds the level already set.
 */
#include "game/m_world.h"

#include <stdexcept>
#include <string>

#include "platform/async/task_rx.h"
#include "platform/content/resources.h"
#include "platform/random/random.h"
#include "platform/text/format.h"

namespace Vantor::Quillet::Scripts::Managers {

using Configs::LevelsConfig;
using DataContainers::LevelData;
using Nimbrel::Common::ManagersCore::Managers;

platform::Task<> MWorld::ManagerInitialization() {
    LevelLoaded.SetValue(false);
    _data = co_await Managers::ResolveAsync<AppManagers::MData>();
    _config = co_await Managers::ResolveAsync<AppManagers::MConfig>();
    if (auto* config = _config.Get()) _levelsConfig = config->Levels();
}

platform::Task<> MWorld::LoadLevel() {
    // One load at a time: a later call waits for the running one, then loads its own level.
    while (_loadRunning) co_await platform::FirstValue(_loadFinished);
    // Nothing suspends between the loop's last test and this line, so of several callers woken
    // together one takes the flag and the others wait again.
    _loadRunning = true;
    try {
        co_await LoadLevelNow();
    } catch (...) {
        // A failed load also has to release the queue, or later calls would wait forever. The flag
        // falls before the signal because a woken caller tests it again.
        _loadRunning = false;
        _loadFinished.Execute();
        throw;
    }
    _loadRunning = false;
    _loadFinished.Execute();
}

platform::Task<> MWorld::ClearLevel() {
    LevelLoaded.SetValue(false);
    // The handle is empty before the first load. Destroying the owner removes the whole level
    // object, not just its LevelData.
    if (LevelData* level = _currentLevelObject.Get()) platform::Object::Destroy(&level->Owner());
    co_return;
}

platform::Task<> MWorld::LoadLevelNow() {
    // The old level goes before anything is checked, so a load that fails leaves no level in play
    // and LevelLoaded false.
    co_await ClearLevel();
    LevelReloading.Execute();

    AppManagers::MData* data = _data.Get();
    LevelsConfig* levels = _levelsConfig.Get();
    if (!data) throw std::logic_error("[MWorld] Cannot load a level: MData is not available");
    if (!levels)
        throw std::logic_error(
            "[MWorld] Cannot load a level: the levels configuration is not "
            "available");
    // Template names count from 1: stored level 0 loads Levels/1. Past the authored levels the
    // random modes draw again on each load, so a restart can bring a different template.
    const int n = GetLevel(data->Level.Value()) + 1;
    const std::string path = platform::Format("Levels/{0}", n);

    platform::Object* asset = co_await platform::Resources::LoadAsync<platform::Object>(path);
    auto* tmpl = dynamic_cast<platform::SceneObject*>(asset);
    if (!tmpl)
        throw std::runtime_error(platform::Format(
            "[MWorld] Level template \"{0}\" could not be loaded as a scene-object template",
            path));
    if (!tmpl->GetComponent<LevelData>())
        throw std::runtime_error(platform::Format(
            "[MWorld] Level template \"{0}\": object \"{1}\" has no LevelData at its root", path,
            tmpl->Name()));
    // The levels configuration may have gone with its manager while the template loaded.
    levels = _levelsConfig.Get();
    const glm::vec3 at = levels ? levels->levelSpawnPosition : glm::vec3(0.0f);

    platform::SceneObject& instance =
        platform::SceneObject::Instantiate(*tmpl, nullptr, at, glm::quat(1, 0, 0, 0));
    _currentLevelObject = platform::Ref<LevelData>(instance.GetComponent<LevelData>());
    CurrentLevel.SetValue(_currentLevelObject);
    // Objects are freed as they go; there is no collector to run after the instantiation.
    LevelLoaded.SetValue(true);
}

int MWorld::GetLevel(int levelIndex) {
    if (levelIndex < 0) {
        LogError("[MWorld] Level index is less than 0!");
        throw std::out_of_range("[MWorld] Level index is less than 0!");
    }
    const LevelsConfig* config = _levelsConfig.Get();
    if (!config) throw std::logic_error("[MWorld] The levels configuration is not available");
    const int count = config->levels;
    // Past the authored levels every mode divides by the level count or draws below it.
    if (count < 1)
        throw std::invalid_argument(platform::Format(
            "[MWorld] LevelsConfig \"{0}\": field \"levels\" is {1}; it must be at least 1",
            config->Name(), count));
    if (levelIndex < count) return levelIndex;

    const int x = config->interval.x;
    const int y = config->interval.y;
    // Run only by the interval modes; the others accept any interval. x <= y also keeps the
    // divisor y - x + 1 above zero.
    auto checkInterval = [&] {
        if (x < 0 || x > y || y >= count)
            throw std::invalid_argument(platform::Format(
                "[MWorld] LevelsConfig \"{0}\": field \"interval\" is ({1}, {2}); it must satisfy "
                "0 <= x <= y < levels ({3})",
                config->Name(), x, y, count));
    };
    switch (config->whenAllLevelsCompletedChoose) {
        case LevelsConfig::OnAllCompletedChoose::RandomFromAll:
            return platform::Random::Range(0, count);
        case LevelsConfig::OnAllCompletedChoose::LoopAll:
            return levelIndex % count;
        case LevelsConfig::OnAllCompletedChoose::RandomFromInterval:
            checkInterval();
            // The upper bound is exclusive, hence y + 1: interval (3, 6) draws 3 to 6.
            return platform::Random::Range(x, y + 1);
        case LevelsConfig::OnAllCompletedChoose::LoopInterval:
            checkInterval();
            // With 10 levels and interval (3, 6), index 10 gives 3, 13 gives 6 and 14 starts again
            // at 3.
            return (levelIndex - count) % (y - x + 1) + x;
    }
    throw std::out_of_range(platform::Format(
        "[MWorld] LevelsConfig \"{0}\": field \"whenAllLevelsCompletedChoose\" has the unknown "
        "value {1}",
        config->Name(), static_cast<int>(config->whenAllLevelsCompletedChoose)));
}

}  // namespace Vantor::Quillet::Scripts::Managers
