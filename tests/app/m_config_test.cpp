/*
 * Checks that the configuration manager registers when its assets are all set and refuses with
 * named errors when one is not, and that the assets guard their own values. The manager tests
 * write asset files and a manager prefab, then create the manager and ask the registry for it. The
 * asset tests build the objects directly in memory and need no scene.
 */
#include "app/m_config.h"

#include <gtest/gtest.h>

#include "app/m_sound.h"
#include "app/network_manager.h"
#include "app/offline_bonus.h"
#include "app_fixture.h"
#include "core/container.h"

using namespace platform;
using namespace Vantor::Quillet::AppManagers;
using namespace Vantor::Quillet::Configs;
using AppTests::AppFixture;
using M = Nimbrel::Common::ManagersCore::Managers;

namespace {
struct MConfigTest : AppFixture {};
}  // namespace

TEST_F(MConfigTest, RegistersWithEveryReferenceAndNoPages) {
    // Two upgrades and no pages: an empty page list is valid, unlike a list with an unset entry.
    WriteConfigs(2, {});
    WriteConfigManager();
    MConfig* c = MakeConfig();
    ASSERT_EQ(M::Resolve<MConfig>(), c);
    EXPECT_TRUE(c->CollectionPages().empty());
    EXPECT_EQ(c->Upgrades()->upgrades.size(), 2u);
    EXPECT_FLOAT_EQ(c->Core()->WinScreenDelay(), 0.75f);
    EXPECT_FLOAT_EQ(c->Core()->pushDistance, 10.0f);
    EXPECT_EQ(c->Core()->rateUsFrequency, 5);
    EXPECT_EQ(c->Levels()->whenAllLevelsCompletedChoose,
              LevelsConfig::OnAllCompletedChoose::RandomFromAll);
    EXPECT_TRUE(h.log().Texts().empty());
}

TEST_F(MConfigTest, MissingReferencesAreNamedInOrderAndStopTheRegistration) {
    WriteConfigs(1, {1});
    // The names passed here are the references left unset. Each gets its own error before the
    // closing one, so a single run shows everything that has to be filled in.
    WriteConfigManager({"_coreConfig", "_levelsConfig"});
    MakeConfig();
    EXPECT_EQ(M::Resolve<MConfig>(), nullptr);
    EXPECT_EQ(Errors(),
              (std::vector<std::string>{"<b>[MConfig]:</b> CoreConfig is not stated",
                                        "<b>[MConfig]:</b> LevelsConfig is not stated",
                                        "<b>[MConfig]:</b> Couldn't initialize due to errors"}));
}

TEST_F(MConfigTest, AnUnsetPageFailsTheInitialization) {
    WriteConfigs(1, {1});
    // The prefab is written out by hand so that its page list can hold a null after a valid page.
    // One unset entry is enough to fail the whole list.
    Put("Managers/Config", R"({"root": {"name": "MConfig", "components": [
        {"type": "Vantor.Quillet.AppManagers.MConfig", "fields": {
            "_devConfig": {"asset": "Configs/Dev"}, "_coreConfig": {"asset": "Configs/Core"},
            "_levelsConfig": {"asset": "Configs/Levels"},
            "_upgradesConfig": {"asset": "Configs/Upgrades"},
            "_collectionPages": [{"asset": "Configs/Page0"}, null]}}]}})");
    MakeConfig();
    EXPECT_EQ(M::Resolve<MConfig>(), nullptr);
    EXPECT_EQ(Errors(),
              (std::vector<std::string>{"<b>[MConfig]:</b> CollectionPages is not stated",
                                        "<b>[MConfig]:</b> Couldn't initialize due to errors"}));
}

TEST(ConfigAssets, PricesAndUpgradeValues) {
    CollectionConfig page;
    page.skinPrices = {100, 200, 400};
    // The number of unlocked skins is the index into the prices: 0 gives 100 and 2 gives 400.
    // Larger counts such as 7 stay at the last price, while a negative count or an empty list has
    // no price to give and throws.
    for (auto [unlocked, price] : {std::pair{0, 100}, {1, 200}, {2, 400}, {7, 400}})
        EXPECT_EQ(page.GetSkinItemPrice(unlocked), price) << unlocked;
    EXPECT_THROW(page.GetSkinItemPrice(-1), std::out_of_range);
    page.skinPrices.clear();
    EXPECT_THROW(page.GetSkinItemPrice(0), std::out_of_range);

    UpgradesConfig upgrades;
    upgrades.upgrades.push_back({1.5f, 0.25f, {}});
    // Level 4 gives 1.5 + 4 * 0.25 = 2.5.
    EXPECT_FLOAT_EQ(upgrades.GetUpgradedItemValue(0, 4), 2.5f);
    EXPECT_THROW(upgrades.GetUpgradedItemValue(1, 0), std::out_of_range);
    EXPECT_THROW(upgrades.GetUpgradedItemValue(-1, 0), std::out_of_range);
}

TEST(ConfigAssets, ValidationClampsIntoRange) {
    LevelsConfig levels;
    levels.levels = 5;
    // Five levels have the indices 0 to 4, so the upper end drops from 9 to 4 and the lower end
    // stays.
    levels.interval = {2, 9};
    levels.OnValidate();
    EXPECT_EQ(levels.interval.x, 2);
    EXPECT_EQ(levels.interval.y, 4);
    // Without levels both ends become 0; the upper end must not turn into 0 - 1 = -1.
    levels.levels = 0;
    levels.interval = {-3, 3};
    levels.OnValidate();
    EXPECT_EQ(levels.interval.x, 0);
    EXPECT_EQ(levels.interval.y, 0);

    DynamicDifficultyConfig dd;
    // The difficulties lose their fraction towards zero: -1.7 becomes -1, where rounding down
    // would give -2, and 2.9 becomes 2.
    dd.minMaxDifficulties = {-1.7f, 2.9f};
    dd.matchesCoundStartAfter = -4;
    // A streak needs at least one win, so 0 is raised to 1, whereas the number of matches before
    // the start may be 0.
    dd.winsInARowToIncreaseDifficulty = 0;
    dd.losesInARowToDecreaseDifficulty = 3;
    dd.OnValidate();
    EXPECT_EQ(dd.minMaxDifficulties, glm::vec2(-1.0f, 2.0f));
    EXPECT_EQ(dd.matchesCoundStartAfter, 0);
    EXPECT_EQ(dd.winsInARowToIncreaseDifficulty, 1);
    EXPECT_EQ(dd.losesInARowToDecreaseDifficulty, 3);
}

TEST_F(MConfigTest, ABadFieldIsNamedWithItsFile) {
    // A fraction in an integer field is not rounded: the load returns null, and the error names
    // both the file and the field.
    Put("Configs/Core", R"({"type": "Vantor.Quillet.Configs.CoreConfig", "fields": {
        "rateUsFrequency": 2.5}})");
    EXPECT_EQ(Resources::Load<CoreConfig>("Configs/Core"), nullptr);
    ASSERT_FALSE(Errors().empty());
    EXPECT_NE(Errors()[0].find("Configs/Core"), std::string::npos) << Errors()[0];
    EXPECT_NE(Errors()[0].find("rateUsFrequency"), std::string::npos) << Errors()[0];
}

// The game's shipped configuration and manager template load and register.
