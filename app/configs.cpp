/*
 * Gives the authored configuration assets their content names and holds the few calculations on
 * them. The registrations map each stored key to a member; below them, the OnValidate methods
 * bring authored numbers into range, and the two lookups turn an upgrade level or a count of
 * unlocked skins into a value. The lookups change nothing and throw std::out_of_range instead of
 * returning a made-up number.
 */
#include "app/configs.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "platform/content/fields.h"
#include "platform/ui/sprite_codec.h"

using namespace Vantor::Quillet::Configs;

// The outer class belongs to the registered name, since the enum is nested in LevelsConfig.
PLATFORM_ENUM(LevelsConfig::OnAllCompletedChoose,
              "Vantor.Quillet.Configs.LevelsConfig.OnAllCompletedChoose",
              {LevelsConfig::OnAllCompletedChoose::RandomFromAll, "RandomFromAll"},
              {LevelsConfig::OnAllCompletedChoose::LoopAll, "LoopAll"},
              {LevelsConfig::OnAllCompletedChoose::RandomFromInterval, "RandomFromInterval"},
              {LevelsConfig::OnAllCompletedChoose::LoopInterval, "LoopInterval"})

PLATFORM_RECORD(Nimbrel::Common::Int2, "Nimbrel.Common.Int2", f) {
    f.Field("x", &Nimbrel::Common::Int2::x);
    f.Field("y", &Nimbrel::Common::Int2::y);
}

PLATFORM_FIELDS(CoreConfig, f) {
    // Keys repeat the member names letter by letter, underscores and spelling included. Changing
    // one means changing the documents that use it.
    f.Field("levelRewards", &CoreConfig::levelRewards);
    f.Field("rateUsFrequency", &CoreConfig::rateUsFrequency);
    f.Field("NotificationsPermissionLevel", &CoreConfig::NotificationsPermissionLevel);
    f.Field("_winScreenDelay", &CoreConfig::_winScreenDelay);
    f.Field("_looseScreenDelay", &CoreConfig::_looseScreenDelay);
    f.Field("_showRestartOnGameScreen", &CoreConfig::_showRestartOnGameScreen);
    f.Field("player", &CoreConfig::player);
    f.Field("enemyHuman", &CoreConfig::enemyHuman);
    f.Field("enemyAmong", &CoreConfig::enemyAmong);
    f.Field("enemyDinosaur", &CoreConfig::enemyDinosaur);
    f.Field("enemyRobot", &CoreConfig::enemyRobot);
    f.Field("pushDistance", &CoreConfig::pushDistance);
    f.Field("spherePushForce", &CoreConfig::spherePushForce);
    f.Field("enemyPushForce", &CoreConfig::enemyPushForce);
    f.Field("rotateTimeEnemy", &CoreConfig::rotateTimeEnemy);
    f.Field("pushSphereTime", &CoreConfig::pushSphereTime);
}

PLATFORM_FIELDS(LevelsConfig, f) {
    f.Field("whenAllLevelsCompletedChoose", &LevelsConfig::whenAllLevelsCompletedChoose);
    // Stored as an Int2, whose two numbers are the first and last level index of the range.
    f.Field("interval", &LevelsConfig::interval);
    f.Field("levelSpawnPosition", &LevelsConfig::levelSpawnPosition);
    f.Field("levels", &LevelsConfig::levels);
}

PLATFORM_RECORD(UpgradesConfig::UpgradeItem, "Vantor.Quillet.Configs.UpgradesConfig.UpgradeItem",
                f) {
    f.Field("baseValue", &UpgradesConfig::UpgradeItem::baseValue);
    f.Field("upgradeStep", &UpgradesConfig::UpgradeItem::upgradeStep);
    f.Field("upgradePrices", &UpgradesConfig::UpgradeItem::upgradePrices);
}

// The position in this list is the id passed to GetUpgradedItemValue, so reordering entries gives
// existing ids another upgrade.
PLATFORM_FIELDS(UpgradesConfig, f) { f.Field("upgrades", &UpgradesConfig::upgrades); }

PLATFORM_RECORD(SkinItemConfig, "Vantor.Quillet.Configs.SkinItemConfig", f) {
    f.Field("preview", &SkinItemConfig::preview);
    f.Field("weight", &SkinItemConfig::weight);
}

PLATFORM_FIELDS(CollectionConfig, f) {
    f.Field("skinItemConfigs", &CollectionConfig::skinItemConfigs);
    // Indexed by how many skins are already unlocked, not by skin, so its length need not match
    // the list of skins.
    f.Field("skinPrices", &CollectionConfig::skinPrices);
}

PLATFORM_FIELDS(DevConfig, f) {
    f.Field("enableDevPanel", &DevConfig::enableDevPanel);
    f.Field("skipTutorial", &DevConfig::skipTutorial);
    f.Field("disableAds", &DevConfig::disableAds);
}

PLATFORM_FIELDS(DynamicDifficultyConfig, f) {
    f.Field("minMaxDifficulties", &DynamicDifficultyConfig::minMaxDifficulties);
    f.Field("matchesCoundStartAfter", &DynamicDifficultyConfig::matchesCoundStartAfter);
    f.Field("winsInARowToIncreaseDifficulty",
            &DynamicDifficultyConfig::winsInARowToIncreaseDifficulty);
    f.Field("losesInARowToDecreaseDifficulty",
            &DynamicDifficultyConfig::losesInARowToDecreaseDifficulty);
}

namespace Vantor::Quillet::Configs {

void LevelsConfig::OnValidate() {
    // With no levels the range is empty; the lower end wins so the interval reads (0, 0).
    int hi = std::max(levels - 1, 0);
    // Indices are zero-based and both ends inclusive: with 10 levels, (3, 15) becomes (3, 9).
    // Keeping hi at 0 or above matters, as std::clamp requires its lower bound not to exceed the
    // upper one.
    interval.x = std::clamp(interval.x, 0, hi);
    interval.y = std::clamp(interval.y, 0, hi);
}

// Linear growth: base 10 and step 2.5 give 20 at level 4, and level 0 gives the base itself. Only
// the id is checked; the level is limited neither by zero nor by the number of prices.
float UpgradesConfig::GetUpgradedItemValue(int id, int level) const {
    if (id < 0 || static_cast<std::size_t>(id) >= upgrades.size())
        throw std::out_of_range("Upgrade id " + std::to_string(id) + " is outside the " +
                                std::to_string(upgrades.size()) + " configured upgrades");
    const UpgradeItem& item = upgrades[static_cast<std::size_t>(id)];
    return item.baseValue + item.upgradeStep * static_cast<float>(level);
}

int CollectionConfig::GetSkinItemPrice(int unlockedSkinItemsNumber) const {
    // Has to come first: with no prices, the last index below would be -1.
    if (skinPrices.empty()) throw std::out_of_range("The collection page has no skin prices");
    if (unlockedSkinItemsNumber < 0)
        throw std::out_of_range("Negative number of unlocked skins: " +
                                std::to_string(unlockedSkinItemsNumber));
    auto last = static_cast<int>(skinPrices.size()) - 1;
    // With prices 100, 200 and 300, no unlocked skins cost 100, two cost 300, and seven also cost
    // 300 because the index stops at the last entry.
    return skinPrices[static_cast<std::size_t>(std::min(unlockedSkinItemsNumber, last))];
}

void DynamicDifficultyConfig::OnValidate() {
    // Cuts toward zero in both components, so (1.9, -2.7) becomes (1, -2).
    minMaxDifficulties = glm::trunc(minMaxDifficulties);
    constexpr int kMax = std::numeric_limits<int>::max();
    // The upper limit is the largest int, so only the lower one has an effect: zero is allowed
    // here, while the two streak lengths below are raised to at least 1.
    matchesCoundStartAfter = std::clamp(matchesCoundStartAfter, 0, kMax);
    winsInARowToIncreaseDifficulty = std::clamp(winsInARowToIncreaseDifficulty, 1, kMax);
    losesInARowToDecreaseDifficulty = std::clamp(losesInARowToDecreaseDifficulty, 1, kMax);
}

}  // namespace Vantor::Quillet::Configs
