/*
 * Checks how saved player data is tied to the preference store, from a first start through
 * changes, a kill, a reset and unreadable contents. A test may put text into the store first, then
 * brings up the config and MData, and compares up to three views: the live fields, what
 * Preferences answers in memory, and what a separately opened store finds on disk. The disk view
 * follows after a frame step, so the order of change, step and restart matters. After Restart the
 * tests go on with a newly made MData.
 */
#include "app/m_data.h"

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "platform/device/preferences.h"

using namespace platform;
using namespace Vantor::Quillet::AppManagers;
using AppTests::AppFixture;
using M = Nimbrel::Common::ManagersCore::Managers;

namespace {
struct MDataTest : AppFixture {
    MDataTest() {
        // The tests count on these sizes: 3 gives the three upgrade levels, and {2, 3} gives 2 + 3
        // = 5 skins in one flat list. A change here shifts the expected lists below.
        WriteConfigs(3, {2, 3});
        WriteConfigManager();
    }
    // The config exists before MData here, so MData is registered without a frame step. Stored
    // values must be seeded before this call, since MData has read them by the time it returns.
    MData* Start() {
        MakeConfig();
        MData* data = MakeData();
        EXPECT_EQ(M::Resolve<MData>(), data);
        return data;
    }
    std::vector<bool> Unlocked(MData& d) {
        std::vector<bool> out;
        for (auto& r : d.SkinItemsData) out.push_back(r->IsUnlocked);
        return out;
    }
    // What a process killed now would find on disk.
    PreferenceStore OnDisk() {
        // Opens the file anew rather than asking Preferences, so a value that is still only in
        // memory does not show.
        return PreferenceStore(h.DataFolder() / PreferenceStore::kFileName);
    }
};
}  // namespace

TEST_F(MDataTest, FirstStartWritesTheScalarDefaultsAndNoListKeys) {
    MData* d = Start();
    EXPECT_TRUE(d->SoundEnabled.Value());
    EXPECT_TRUE(d->VibrationEnabled.Value());
    EXPECT_FALSE(d->TutorialCompleted.Value());
    EXPECT_EQ(d->UpgradeLevels.Items(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(Unlocked(*d), (std::vector<bool>{true, false, false, false, false}));
    const std::pair<const char*, int> expected[] = {
        {"SoundEnabled", 1},      {"VibrationEnabled", 1}, {"Level", 0},        {"Money", 0},
        {"TutorialCompleted", 0}, {"GamesPlayed", 0},      {"RoundsPlayed", 0}, {"WinsInARow", 0},
        {"LosesInARow", 0},       {"SelectedSkinId", 0}};
    for (auto& [key, value] : expected) {
        EXPECT_TRUE(Preferences::HasKey(key)) << key;
        // The fallback -7 matches no expected value, so a missing key cannot pass for a stored 0
        // or 1.
        EXPECT_EQ(Preferences::GetInt(key, -7), value) << key;
    }
    EXPECT_FALSE(Preferences::HasKey("UpgradeLevels"));
    EXPECT_FALSE(Preferences::HasKey("SkinItemsData"));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(MDataTest, ChangesReachTheFileAtTheFrameEndAndTheNextStartReadsThem) {
    MData* d = Start();
    d->Money = 250;
    d->Level = 4;
    d->RoundsPlayed() = 9;
    d->UpgradeLevels.Set(0, 1);
    d->OnUpgrade.Execute();
    auto item = std::make_shared<CollectionItem>();
    item->SetId(3);
    d->OnItemUnlocked.Execute(item);
    EXPECT_EQ(Preferences::GetString("UpgradeLevels"), "[1,0,0]");
    EXPECT_EQ(Preferences::GetString("SkinItemsData"),
              R"([{"IsUnlocked":true},{"IsUnlocked":false},{"IsUnlocked":false},)"
              R"({"IsUnlocked":true},{"IsUnlocked":false}])");
    h.Step();  // no SaveData: the store's own flush at the frame end makes it durable
    PreferenceStore disk = OnDisk();
    EXPECT_EQ(disk.GetInt("Money"), 250);
    EXPECT_EQ(disk.GetString("UpgradeLevels"), "[1,0,0]");

    Restart(d->Owner());
    MData* next = MakeData();
    EXPECT_EQ(next->Money.Value(), 250);
    EXPECT_EQ(next->Level.Value(), 4);
    EXPECT_EQ(next->RoundsPlayed().Value(), 9);
    EXPECT_EQ(next->UpgradeLevels.Items(), (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(Unlocked(*next), (std::vector<bool>{true, false, false, true, false}));
}

// The reward is paid on the win screen and the level raised only on the way back to the lobby: a
// kill in between must not leave the money without the level (the level could be won again).
TEST_F(MDataTest, AWinsRewardAndLevelStepSurviveAKillTogether) {
    MData* d = Start();
    d->Level = 6;
    d->Money = 800;
    h.Step();
    // Only the money moves now, 800 + 120 = 920. The step to level 7 is left pending in the store,
    // and the next start carries it out if the level has not been set by then.
    d->PayLevelReward(120);
    EXPECT_EQ(d->Money.Value(), 920);
    EXPECT_EQ(d->Level.Value(), 6) << "the level is raised by the return to the lobby";
    h.Step();
    EXPECT_EQ(OnDisk().GetInt("Money"), 920);

    Restart(d->Owner());  // killed on the win screen
    d = MakeData();
    EXPECT_EQ(d->Money.Value(), 920);
    EXPECT_EQ(d->Level.Value(), 7) << "the paid level counts as won";
    // The raised level must reach the disk together with the end of the pending win; were the win
    // still pending, the next start would give 8.
    h.Step();
    Restart(d->Owner());
    d = MakeData();
    EXPECT_EQ(d->Level.Value(), 7) << "completed once only";

    // Played through: the raise ends the pending win, so no later start raises again.
    d->PayLevelReward(130);
    d->Level = d->Level.Value() + 1;
    h.Step();
    Restart(d->Owner());
    d = MakeData();
    EXPECT_EQ(d->Level.Value(), 8);
    EXPECT_EQ(d->Money.Value(), 1050);

    // A level set by hand after the payment (the developer panel) is kept as set.
    d->PayLevelReward(10);
    // 2 lies below the paid level 8, so a start that still completed the win would show as another
    // number, such as 3 or 9.
    d->Level = 2;
    h.Step();
    Restart(d->Owner());
    EXPECT_EQ(MakeData()->Level.Value(), 2);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(MDataTest, ListEntriesPersistOnlyThroughTheirCommands) {
    MData* d = Start();
    d->UpgradeLevels.Set(1, 5);
    EXPECT_FALSE(Preferences::HasKey("UpgradeLevels"));
    d->OnUpgrade.Execute();
    // Now the live list is [0,5,7], but the text keeps the state of the last command, [0,5,0].
    d->UpgradeLevels.Set(2, 7);
    EXPECT_EQ(Preferences::GetString("UpgradeLevels"), "[0,5,0]");
}

TEST_F(MDataTest, BooleansReadAnyNonZeroAsTrueAndWriteBackOne) {
    Preferences::SetInt("SoundEnabled", 2);
    Preferences::SetInt("VibrationEnabled", 0);
    MData* d = Start();
    EXPECT_TRUE(d->SoundEnabled.Value());
    EXPECT_FALSE(d->VibrationEnabled.Value());
    EXPECT_EQ(Preferences::GetInt("SoundEnabled"), 1);
    d->SoundEnabled = false;
    EXPECT_EQ(Preferences::GetInt("SoundEnabled"), 0);
}

TEST_F(MDataTest, UnusableStoredListsGiveTheErrorAndTheDefault) {
    const std::string prefix =
        "[DataManager]: couldn't get correct data for serializable from key \"SkinItemsData\"";
    struct Case {
        const char* stored;
        bool exactMessage;  // the message alone, or followed by the parser's reason
    };
    // An empty text and a JSON null leave no parser reason to add; the cut-off array and the
    // object in place of an array do. In all four cases the defaults apply, with the first skin
    // unlocked.
    for (Case c : {Case{"", true}, Case{"null", true}, Case{"[{\"IsUnlocked\":tr", false},
                   Case{"{\"IsUnlocked\":true}", false}}) {
        SCOPED_TRACE(c.stored);
        platform::testing::Harness run;
        Resources::SetRoot(root);
        Preferences::SetString("SkinItemsData", c.stored);
        MakeConfig();
        MData* d = MakeData();
        ASSERT_EQ(M::Resolve<MData>(), d);
        EXPECT_EQ(Unlocked(*d), (std::vector<bool>{true, false, false, false, false}));
        auto errors = run.log().Texts(LogType::Error);
        ASSERT_EQ(errors.size(), 1u);
        if (c.exactMessage)
            EXPECT_EQ(errors[0], prefix);
        else
            EXPECT_EQ(errors[0].rfind(prefix + ": ", 0), 0u) << errors[0];
        // The text is neither repaired nor removed.
        EXPECT_EQ(Preferences::GetString("SkinItemsData"), c.stored);
    }
}

TEST_F(MDataTest, ABadOrWiderSkinEntryCostsOnlyItself) {
    // The extra field Seen is ignored. The number 1, the null and the empty object hold no
    // boolean, which makes the three warnings, and each keeps its place as a locked skin, so the
    // fourth entry still unlocks the fourth skin.
    Preferences::SetString(
        "SkinItemsData",
        R"([{"IsUnlocked":true,"Seen":3},{"IsUnlocked":1},null,{"IsUnlocked":true},{}])");
    MakeConfig();
    MData* d = MakeData();
    ASSERT_EQ(M::Resolve<MData>(), d);
    EXPECT_EQ(Unlocked(*d), (std::vector<bool>{true, false, false, true, false}));
    EXPECT_TRUE(Errors().empty());
    auto warnings = h.log().Texts(LogType::Warning);
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_EQ(
        warnings[0],
        R"([MData]: a stored skin entry has no boolean IsUnlocked, read as locked: {"IsUnlocked":1})");
}

TEST_F(MDataTest, StoredListsShorterThanTheConfigurationGrowToIt) {
    Preferences::SetString("UpgradeLevels", "[4]");
    Preferences::SetString("SkinItemsData", R"([{"IsUnlocked":true},{"IsUnlocked":true}])");
    MData* d = Start();
    EXPECT_EQ(d->UpgradeLevels.Items(), (std::vector<int>{4, 0, 0}));
    EXPECT_EQ(Unlocked(*d), (std::vector<bool>{true, true, false, false, false}));
    // Unlocking a skin the old list did not have works and keeps the owned ones.
    auto item = std::make_shared<CollectionItem>();
    // Ids count from 0: with five skins, 4 is the last valid one and 5 the first refused.
    item->SetId(4);
    d->OnItemUnlocked.Execute(item);
    EXPECT_EQ(Unlocked(*d), (std::vector<bool>{true, true, false, false, true}));
    // An id past the list is refused with an error, not a crash.
    item->SetId(5);
    d->OnItemUnlocked.Execute(item);
    EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(MDataTest, ResetDataRemovesEveryKeyAndTheNextStartIsAFirstStart) {
    Preferences::SetString("qualitySettings", "{}");
    MData* d = Start();
    d->Money = 40;
    d->OnUpgrade.Execute();
    d->ResetData();
    for (const char* key : {"qualitySettings", "Money", "SoundEnabled", "UpgradeLevels"})
        EXPECT_FALSE(Preferences::HasKey(key)) << key;
    // Saving right after the reset must not bring the old 40 back from the live fields.
    d->SaveData();
    Restart(d->Owner());
    MData* next = MakeData();
    EXPECT_EQ(next->Money.Value(), 0);
    EXPECT_TRUE(next->SoundEnabled.Value());
    EXPECT_FALSE(Preferences::HasKey("UpgradeLevels"));
}

TEST_F(MDataTest, WaitsForTheConfigurationAndStopsWritingWhenDisabled) {
    MData* d = MakeData();
    EXPECT_EQ(M::Resolve<MData>(), nullptr);
    EXPECT_TRUE(Preferences::HasKey("Money"));  // bound before the wait
    MakeConfig();
    ASSERT_EQ(M::Resolve<MData>(), d);
    // Disabling also cuts the link to the store: Money becomes 99 in the object, yet the stored
    // value stays 0, and the list command writes nothing.
    d->SetEnabled(false);
    EXPECT_EQ(M::Resolve<MData>(), nullptr);
    d->Money = 99;
    d->OnUpgrade.Execute();
    EXPECT_EQ(Preferences::GetInt("Money"), 0);
    EXPECT_FALSE(Preferences::HasKey("UpgradeLevels"));
}

TEST_F(MDataTest, ACorruptStoreFileStartsFromTheDefaults) {
    { std::ofstream(h.DataFolder() / PreferenceStore::kFileName) << "{\"Money\": {\"int\": 5"; }
    // The broken text is written after the harness was set up, so the folder is set again to have
    // the store read it before MData does.
    Preferences::SetDataFolder(h.DataFolder());
    MData* d = Start();
    EXPECT_EQ(d->Money.Value(), 0);
    d->Money = 12;
    h.Step();
    EXPECT_EQ(OnDisk().GetInt("Money"), 12);
}
