#pragma once
// The game's authored tuning: configuration assets filled in the authoring tool and shipped as
// JSON documents under assets/Configs. Read-only at run time.

#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "core/int2.h"
#include "platform/content/document.h"
#include "platform/object/scene_object.h"
#include "platform/ui/sprite.h"

namespace Vantor::Quillet::Configs {

class CoreConfig : public platform::Asset {
    PLATFORM_TYPE(CoreConfig, platform::Asset, "Vantor.Quillet.Configs.CoreConfig")
public:
    CoreConfig() = default;

    std::vector<int> levelRewards;
    int rateUsFrequency = 5;
    int NotificationsPermissionLevel = 1;
    // Character templates; the game reads the player and enemy components on their roots.
    platform::Ref<platform::SceneObject> player;
    platform::Ref<platform::SceneObject> enemyHuman;
    platform::Ref<platform::SceneObject> enemyAmong;
    platform::Ref<platform::SceneObject> enemyDinosaur;
    platform::Ref<platform::SceneObject> enemyRobot;
    float pushDistance = 10.0f;
    float spherePushForce = 50.0f;
    float enemyPushForce = 7.5f;
    float rotateTimeEnemy = 0.35f;
    float pushSphereTime = 1.0f;

    float WinScreenDelay() const { return _winScreenDelay; }
    float LooseScreenDelay() const { return _looseScreenDelay; }
    bool ShowRestartOnGameScreen() const { return _showRestartOnGameScreen; }

private:
    float _winScreenDelay = 0.75f;
    float _looseScreenDelay = 0.25f;
    bool _showRestartOnGameScreen = false;
};

class LevelsConfig : public platform::Asset {
    PLATFORM_TYPE(LevelsConfig, platform::Asset, "Vantor.Quillet.Configs.LevelsConfig")
public:
    enum class OnAllCompletedChoose {
        RandomFromAll = 0,
        LoopAll = 1,
        RandomFromInterval = 2,
        LoopInterval = 3
    };

    LevelsConfig() = default;

    OnAllCompletedChoose whenAllLevelsCompletedChoose = OnAllCompletedChoose::RandomFromAll;
    Nimbrel::Common::Int2 interval;
    glm::vec3 levelSpawnPosition{0.0f};
    int levels = 0;

    // The authoring tool's validation: the interval within the level range.
    void OnValidate();
};

class UpgradesConfig : public platform::Asset {
    PLATFORM_TYPE(UpgradesConfig, platform::Asset, "Vantor.Quillet.Configs.UpgradesConfig")
public:
    struct UpgradeItem {
        float baseValue = 0.0f;
        float upgradeStep = 0.0f;
        std::vector<int> upgradePrices;
    };

    UpgradesConfig() = default;

    std::vector<UpgradeItem> upgrades;

    // baseValue + upgradeStep * level of upgrade `id`; std::out_of_range for an unknown id.
    float GetUpgradedItemValue(int id, int level) const;
};

struct SkinItemConfig {
    std::shared_ptr<const platform::Sprite> preview;
    int weight = 0;
};

// One page of the skin collection.
class CollectionConfig : public platform::Asset {
    PLATFORM_TYPE(CollectionConfig, platform::Asset, "Vantor.Quillet.Configs.CollectionConfig")
public:
    CollectionConfig() = default;

    std::vector<SkinItemConfig> skinItemConfigs;
    std::vector<int> skinPrices;

    // The ladder's price for the next skin; its last price repeats. std::out_of_range for an
    // empty ladder.
    int GetSkinItemPrice(int unlockedSkinItemsNumber) const;
};

class DevConfig : public platform::Asset {
    PLATFORM_TYPE(DevConfig, platform::Asset, "Vantor.Quillet.Configs.DevConfig")
public:
    DevConfig() = default;

    bool enableDevPanel = false;
    bool skipTutorial = false;
    bool disableAds = false;
};

class DynamicDifficultyConfig : public platform::Asset {
    PLATFORM_TYPE(DynamicDifficultyConfig, platform::Asset,
                  "Vantor.Quillet.Configs.DynamicDifficultyConfig")
public:
    DynamicDifficultyConfig() = default;

    glm::vec2 minMaxDifficulties{0.0f};
    int matchesCoundStartAfter = 0;
    int winsInARowToIncreaseDifficulty = 1;
    int losesInARowToDecreaseDifficulty = 1;

    // The authoring tool's validation: whole difficulty steps, counts in range.
    void OnValidate();
};

}  // namespace Vantor::Quillet::Configs
