/*
 * Covers singleton assets, the routine manager, throttled clicks, scenario subscriptions, awaited
 * time spans and cached component lookups. Every test has its own Harness, and where time matters
 * h.Step advances it by a fixed frame length. The two asset tests share a fixture that points
 * Resources at a folder below the harness's data folder and afterwards puts the usual assets
 * folder back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/asset_singleton.h"
#include "core/routine_manager.h"
#include "core/stream_extensions.h"
#include "core/trigger_scene_object.h"
#include "core/vantor_log.h"
#include "platform/async/task.h"
#include "platform/content/fields.h"
#include "platform/loop/time.h"
#include "platform/testing/harness.h"

using namespace platform;
using namespace Nimbrel::Common::Extensions;
using platform::testing::Harness;
namespace fs = std::filesystem;

namespace Tests::Core {
class Foldouts : public AssetSingleton<Foldouts> {
    PLATFORM_TYPE(Foldouts, AssetSingleton<Foldouts>, "Tests.Core.Foldouts")
public:
    Foldouts() = default;
    std::vector<std::string> unfolded;
    int created = 0;

protected:
    // Runs when the instance is built from defaults and not when it is loaded, so created tells
    // the two paths apart: 1 for the first, 0 for the second.
    void OnCreate() override {
        ++created;
        unfolded.push_back("root");
    }
};

class Shout : public Nimbrel::Common::Scenario<int> {
public:
    std::vector<int> seen;
    void Run(int args) override { seen.push_back(args); }
};
}  // namespace Tests::Core

// Only unfolded is a field; created stays out, so a resource file cannot set it. The name here
// must match the key in the JSON written below.
PLATFORM_FIELDS(Tests::Core::Foldouts, f) { f.Field("unfolded", &Tests::Core::Foldouts::unfolded); }

using Tests::Core::Foldouts;

namespace {
// The member order matters, since root is computed from h. The folder is not created here because
// the first test relies on its absence.
struct AssetSingletonTest : ::testing::Test {
    Harness h;
    fs::path root = h.DataFolder() / "res";
    Vantor::Utils::VantorLogPassScope open;
    AssetSingletonTest() { Resources::SetRoot(root); }
    ~AssetSingletonTest() override { Resources::SetRoot(fs::path(QUILLET_SOURCE_DIR) / "assets"); }
};
}  // namespace

TEST_F(AssetSingletonTest, CreatedWithDefaultsOnceWhenThereIsNoResource) {
    h.log().Clear();
    Foldouts* a = Foldouts::Instance();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->unfolded, std::vector<std::string>{"root"});
    EXPECT_EQ(Foldouts::Instance(), a);
    EXPECT_EQ(a->created, 1);
    // Exactly one warning after two calls to Instance: the second call returned the existing
    // object without searching again.
    EXPECT_EQ(h.log().Texts(LogType::Warning),
              std::vector<std::string>{"No instance of Foldouts found, using default values"});
}

TEST_F(AssetSingletonTest, ALoadedResourceIsUsedAsItIs) {
    fs::create_directories(root);
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before Instance reads it. The file carries the class name, and its type entry repeats the
    // string given to PLATFORM_TYPE.
    std::ofstream(root / "Foldouts.json")
        << R"({"type": "Tests.Core.Foldouts", "fields": {"unfolded": ["a", "b"]}})";
    h.log().Clear();
    Foldouts* a = Foldouts::Instance();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->unfolded, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(a->created, 0);
    EXPECT_EQ(Foldouts::Instance(), a);
    EXPECT_TRUE(h.log().Entries().empty());
}

namespace {
// Adds one when started and one per frame, and ends only when stopped from outside. The int behind
// n must outlive the routine.
Routine Count(int* n) {
    for (;;) {
        ++*n;
        co_yield WaitForNextFrame{};
    }
}
}  // namespace

TEST(RoutineManagerTest, CreatedAfterTheFirstSceneAndRunsRoutines) {
    Harness h;
    EXPECT_EQ(Vantor::Utils::RoutineManager::Instance(), nullptr);
    h.engine().LoadScene("First", nullptr);
    auto* rm = Vantor::Utils::RoutineManager::Instance();
    ASSERT_NE(rm, nullptr);
    int n = 0;
    auto handle = rm->Run(Count(&n));
    // Run carries the routine to its first co_yield before returning, so n is already 1; two
    // frames then make it 3.
    EXPECT_EQ(n, 1);
    h.Step(2);
    EXPECT_EQ(n, 3);
    rm->Stop(handle);
    h.Step(2);
    EXPECT_EQ(n, 3);
    // It survives a single-mode scene load.
    h.engine().LoadScene("Second", nullptr);
    EXPECT_EQ(Vantor::Utils::RoutineManager::Instance(), rm);
}

TEST(StreamExtensionsTest, ThrottledClicksAndScenarios) {
    Harness h(0.1);
    auto& o = h.Make("Button");
    UseRect(o);
    auto* button = o.AddComponent<Button>();
    int passed = 0;
    IObservableExtensions::OnThrottledClickAsObservable(*button).Subscribe([&] { ++passed; });
    PointerEventData click;
    // Clicks fall at 0, 0.1, 0.2, 0.3 and 0.4 s. The first passes at once and the others land
    // inside the throttle window, which must be over by 0.6 s.
    for (int i = 0; i < 5; ++i) {
        button->OnPointerClick(click);
        h.Step();
    }
    EXPECT_EQ(passed, 1);
    h.Step();  // 0.6 s after the first click
    button->OnPointerClick(click);
    EXPECT_EQ(passed, 2);

    Subject<int> numbers;
    auto shout = std::make_shared<Tests::Core::Shout>();
    // The scenario's Run receives each value until the subscription is disposed, so 4 is recorded
    // and 5 is not.
    auto sub = IObservableExtensions::SubscribeScenario<Subject<int>, int>(numbers, shout);
    numbers.OnNext(4);
    sub.Dispose();
    numbers.OnNext(5);
    EXPECT_EQ(shout->seen, std::vector<int>{4});
}

namespace {
Task<> AwaitSpan(bool* done) {
    co_await TimeSpanExtension::GetAwaiter(TimeSpan::FromSeconds(0.25));
    *done = true;
}
}  // namespace

TEST(StreamExtensionsTest, AnAwaitedTimeSpanIsAScaledTimer) {
    Harness h(0.1);
    bool done = false;
    auto t = AwaitSpan(&done);
    // Two frames reach 0.2 s, short of the 0.25 s span; the third reaches 0.3 s and resumes the
    // task.
    h.Step(2);
    EXPECT_FALSE(done);
    h.Step(1);
    EXPECT_TRUE(done);
}

TEST(TriggerSceneObjectTest, CachedAccessors) {
    Harness h;
    auto& o = h.Make("T");
    auto* t = o.AddComponent<TriggerSceneObject>();
    EXPECT_EQ(t->ThisSceneObject(), &o);
    EXPECT_EQ(t->ThisTransform(), &o.GetTransform());
    // A failed lookup must not be remembered, or the controller added next would never be found.
    EXPECT_EQ(t->ChController(), nullptr);
    auto* cc = o.AddComponent<platform::CharacterController>();
    EXPECT_EQ(t->ChController(), cc);
    EXPECT_EQ(t->ChController(), cc);
    // Destroyed immediately, so the cached pointer is already stale on the next line and the
    // accessor has to notice that.
    platform::Object::DestroyImmediate(cc);
    EXPECT_EQ(t->ChController(), nullptr) << "looked up again once destroyed";
}

namespace {
// This file's classes, registered before main runs (main registers the libraries').
[[maybe_unused]] const bool kLocalTypesRegistered =
    (platform::RegisterFields<Tests::Core::Foldouts>(), true);
}  // namespace
