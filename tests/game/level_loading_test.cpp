/*
 * Checks how the world manager turns a stored level index into a template and how it swaps one
 * level instance for another. The mapping tests call GetLevel directly on a config held in a
 * local, while the load tests write templates to temporary content and run LoadLevel as a
 * coroutine. A load test writes levels, makes config, data and world, steps one frame, sets the
 * stored level, starts a load and steps until it ends. Results are read from the done flag, the
 * error text, the world's published values and the number of live level instances.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "game/m_world.h"
#include "game_fixture.h"
#include "platform/async/task_rx.h"
#include "platform/random/random.h"

using namespace platform;
using GameTests::GameFixture;
using Vantor::Quillet::Configs::LevelsConfig;
using Vantor::Quillet::Scripts::DataContainers::LevelData;
using Vantor::Quillet::Scripts::Managers::MWorld;

namespace Vantor::Quillet::Scripts::Managers {
// Sits in MWorld's own namespace and gathers the tests' reach into its members in one place.
struct MWorldTestAccess {
    static int GetLevel(MWorld& w, int index) { return w.GetLevel(index); }
    // Hands the config over by address: the tests edit their local afterwards and the next
    // GetLevel call sees the edit.
    static void UseLevels(MWorld& w, LevelsConfig* c) { w._levelsConfig = c; }
};
}  // namespace Vantor::Quillet::Scripts::Managers
using Vantor::Quillet::Scripts::Managers::MWorldTestAccess;

namespace {

using Mode = LevelsConfig::OnAllCompletedChoose;

// A row of the mapping table. The index counts from 0 too, so with ten levels 9 is the last
// authored one and 10 the first past the end.
struct LevelChoice {
    Mode mode;
    int index;
    int expected;  // template index from 0
};

}  // namespace

TEST_F(GameFixture, GetLevelMapsStoredIndicesOntoTemplates) {
    LevelsConfig cfg;
    cfg.levels = 10;
    cfg.interval = {3, 7};
    MWorld* world = MakeWorld();
    MWorldTestAccess::UseLevels(*world, &cfg);
    // Below 10 the index comes back unchanged in each mode. Past the end LoopAll wraps over the
    // ten levels (12 gives 2, 15 gives 5), while LoopInterval starts at 3 and wraps over the five
    // levels 3 to 7: 12 gives 3 + 2 = 5, and 15 gives 3 + 5 % 5 = 3.
    const LevelChoice table[] = {
        {Mode::LoopAll, 0, 0},       {Mode::LoopInterval, 0, 0},  {Mode::RandomFromAll, 9, 9},
        {Mode::LoopAll, 4, 4},       {Mode::LoopInterval, 4, 4},  {Mode::RandomFromInterval, 4, 4},
        {Mode::LoopAll, 10, 0},      {Mode::LoopInterval, 10, 3}, {Mode::LoopAll, 12, 2},
        {Mode::LoopInterval, 12, 5}, {Mode::LoopAll, 15, 5},      {Mode::LoopInterval, 15, 3},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(::testing::Message()
                     << "mode " << static_cast<int>(c.mode) << " index " << c.index);
        cfg.whenAllLevelsCompletedChoose = c.mode;
        EXPECT_EQ(MWorldTestAccess::GetLevel(*world, c.index), c.expected);
    }
    // The random modes draw anew each time, within their ranges.
    Random::InitState(7);
    std::set<int> all, interval;
    // Indices 10 to 209 all lie past the authored levels, so each call has to draw. With 200 even
    // draws a given one of ten values is missed with a chance of about 0.9^200, and the fixed seed
    // keeps the outcome the same between runs.
    for (int i = 0; i < 200; ++i) {
        cfg.whenAllLevelsCompletedChoose = Mode::RandomFromAll;
        all.insert(MWorldTestAccess::GetLevel(*world, 10 + i));
        cfg.whenAllLevelsCompletedChoose = Mode::RandomFromInterval;
        interval.insert(MWorldTestAccess::GetLevel(*world, 10 + i));
    }
    EXPECT_EQ(all, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Both ends of the interval belong to it: 3 and 7 must turn up as well.
    EXPECT_EQ(interval, (std::set<int>{3, 4, 5, 6, 7}));
}

TEST_F(GameFixture, GetLevelRefusesBadIndicesAndConfigurations) {
    LevelsConfig cfg;
    // The name has to appear in the error text, which is how a reader of the log finds the faulty
    // asset.
    cfg.SetName("Levels");
    MWorld* world = MakeWorld();
    MWorldTestAccess::UseLevels(*world, &cfg);

    cfg.levels = 10;
    EXPECT_THROW(MWorldTestAccess::GetLevel(*world, -1), std::out_of_range);
    EXPECT_TRUE(h.log().Contains("<b>[MWorld]:</b> [MWorld] Level index is less than 0!"));

    struct Bad {
        int levels;
        Mode mode;
        int x, y;
        const char* field;
    };
    // The interval rows break one rule each: x above y, x below 0, and y of 10 where the last
    // template index of ten levels is 9.
    const Bad bad[] = {
        {0, Mode::LoopAll, 0, 0, "\"levels\" is 0"},
        {-2, Mode::RandomFromAll, 0, 0, "\"levels\" is -2"},
        {0, Mode::LoopAll, 0, 0, "\"levels\" is 0"},
        {10, Mode::LoopInterval, 5, 4, "\"interval\" is (5, 4)"},
        {10, Mode::LoopInterval, -1, 4, "\"interval\" is (-1, 4)"},
        {10, Mode::RandomFromInterval, 3, 10, "\"interval\" is (3, 10)"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.field);
        cfg.levels = b.levels;
        cfg.whenAllLevelsCompletedChoose = b.mode;
        cfg.interval = {b.x, b.y};
        try {
            // Index 12 is past the end in each row, which forces the interval to be read. An
            // exception of another type escapes the catch below and fails the test.
            MWorldTestAccess::GetLevel(*world, 12);
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(b.field), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("LevelsConfig \"Levels\""), std::string::npos);
        }
    }
    // Within the authored levels an interval is never read.
    cfg.levels = 10;
    // The last row left the interval at (3, 10) in a random interval mode, yet index 9 still
    // resolves.
    EXPECT_EQ(MWorldTestAccess::GetLevel(*world, 9), 9);
    // A mode value outside the enumerators used above is an out_of_range, not the invalid_argument
    // of a bad field.
    cfg.whenAllLevelsCompletedChoose = static_cast<Mode>(9);
    EXPECT_THROW(MWorldTestAccess::GetLevel(*world, 12), std::out_of_range);
}

namespace {

// Turns the outcome of a load into plain flags. The world, done and error are held by reference or
// pointer across the suspension, so they must outlive the task; the callback is taken by value and
// lives in the coroutine frame. Neither flag is reset here, so a caller that reuses them clears
// them first.
Task<> Load(MWorld& world, bool* done, std::string* error, std::function<void()> then = nullptr) {
    try {
        co_await world.LoadLevel();
        *done = true;
        // Runs in the same resumption that completed the load, before another frame can pass.
        if (then) then();
    } catch (const std::exception& e) {
        *error = e.what();
    }
}

}  // namespace

TEST_F(GameFixture, LoadLevelReplacesTheLevelAndPublishesIt) {
    WriteLevels(3, "LoopAll", 0, 0, "[0, 0, 5]");
    MakeConfig();
    auto* data = MakeData();
    MWorld* world = MakeWorld();
    h.Step();
    std::vector<bool> loaded;
    int reloading = 0;
    platform::CompositeDisposable subs;  // goes before the locals it captures do
    world->LevelLoaded.Subscribe([&](bool v) { loaded.push_back(v); }).AddTo(subs);
    world->LevelReloading.Subscribe([&](Unit) { ++reloading; }).AddTo(subs);
    // With three levels 4 wraps to index 4 % 3 = 1, and files count from 1, so this is "Levels/2".
    data->Level.SetValue(4);  // template 2

    bool done = false;
    std::string error;
    // Its entities join the systems only frames after the load, never inside it.
    bool joinedInside = true;
    Task<> t = Load(*world, &done, &error, [&] {
        auto* probe =
            world->CurrentLevel.Value()->Owner().GetComponentInChildren<GameTests::Probe>();
        joinedInside = probe->GetEntity() != nullptr;
    });
    EXPECT_FALSE(done);  // the template loads on a later frame
    // The reload is announced before the load first suspends, so it has arrived without a frame
    // being stepped.
    EXPECT_EQ(reloading, 1);
    h.Step(2);
    ASSERT_TRUE(done) << error;
    LevelData* first = world->CurrentLevel.Value().Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Owner().Name(), "Level 2(Clone)");
    EXPECT_EQ(first->GetTransform().Position(), glm::vec3(0, 0, 5));
    EXPECT_EQ(loaded, (std::vector<bool>{false, true}));

    EXPECT_FALSE(joinedInside);
    auto* probe = first->Owner().GetComponentInChildren<GameTests::Probe>();
    h.Step(2);
    ASSERT_NE(probe->GetEntity(), nullptr);
    EXPECT_TRUE(probe->GetEntity()->EnabledComponents().Contains(&GameTests::Probe::StaticType()));

    data->Level.SetValue(0);
    done = false;
    t = Load(*world, &done, &error);
    // The old level counts as unloaded as soon as the new load starts, not when it finishes.
    EXPECT_EQ(loaded.back(), false);
    h.Step(2);
    ASSERT_TRUE(done) << error;
    EXPECT_EQ(LiveLevels(), 1);
    EXPECT_EQ(world->CurrentLevel.Value()->Owner().Name(), "Level 1(Clone)");
    EXPECT_EQ(loaded, (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(reloading, 2);
}

TEST_F(GameFixture, AFailedLoadLeavesTheOldLevelDestroyedAndNothingLoaded) {
    WriteLevels(2);
    // Overwrites the second template with a root that parses but carries no LevelData.
    Put("Levels/2", R"({"root": {"name": "Bare"}})");
    MakeConfig();
    auto* data = MakeData();
    MWorld* world = MakeWorld();
    h.Step();
    bool done = false;
    std::string error;
    Task<> t = Load(*world, &done, &error);
    h.Step(2);
    ASSERT_TRUE(done);
    // Kept past the level's destruction, to compare identity and liveness afterwards.
    Ref<LevelData> old = world->CurrentLevel.Value();

    struct Case {
        int level;
        const char* error;
    };
    // Level 1 picks the bare template "Levels/2"; -1 fails while the index is being mapped, before
    // a template is chosen.
    const Case cases[] = {{1, "Level template \"Levels/2\": object \"Bare\" has no LevelData"},
                          {-1, "Level index is less than 0!"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        Put("Levels/3", "");
        data->Level.SetValue(c.level);
        int reloading = 0;
        auto sub = world->LevelReloading.Subscribe([&](Unit) { ++reloading; });
        done = false;
        error.clear();
        t = Load(*world, &done, &error);
        h.Step(2);
        sub.Dispose();
        EXPECT_FALSE(done);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(reloading, 1);
        EXPECT_FALSE(world->LevelLoaded.Value());
        // A failed load does not clear the property: it still refers to the destroyed level, so
        // readers must check liveness or LevelLoaded.
        EXPECT_EQ(world->CurrentLevel.Value(), old);
        EXPECT_FALSE(old.IsAlive());
        EXPECT_EQ(LiveLevels(), 0);
    }
    // A template that does not parse.
    Put("Levels/3", "not json");
    // Raises the count on the loaded config asset. With two levels index 2 would wrap to 0 and
    // load a good template instead of "Levels/3".
    Resources::Load<LevelsConfig>("Configs/Levels")->levels = 3;
    data->Level.SetValue(2);
    t = Load(*world, &done, &error);
    h.Step(2);
    EXPECT_NE(error.find("\"Levels/3\" could not be loaded"), std::string::npos) << error;
}

TEST_F(GameFixture, LoadsNeverOverlap) {
    WriteLevels(2);
    MakeConfig();
    MakeData();
    MWorld* world = MakeWorld();
    h.Step();
    bool first = false, second = false;
    std::string error;
    // Both loads start with no frame between them, so the second is requested while the first is
    // still waiting for its template.
    Task<> a = Load(*world, &first, &error);
    Task<> b = Load(*world, &second, &error);
    int most = 0;
    for (int i = 0; i < 8; ++i) {
        h.Step();
        // Sampled after each frame, since a short overlap would not show in the final count.
        most = std::max(most, LiveLevels());
    }
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(most, 1);
    EXPECT_EQ(LiveLevels(), 1);
    EXPECT_TRUE(world->LevelLoaded.Value());
}

namespace {
// This file's classes, registered before main runs (main registers the libraries').
[[maybe_unused]] const bool kLocalTypesRegistered =
    (platform::RegisterType<GameTests::Probe>(), true);
}  // namespace
