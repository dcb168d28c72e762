/*
 * Loads templates, assets and scenes from JSON files and checks the objects they produce, the
 * frame in which asynchronous loads finish and how failures are reported. The fixture writes the
 * files into a folder of its own and points the global resource root there, while the
 * shipped-asset test uses the source tree instead. Components of a test type append their life
 * cycle calls, mostly with the frame number, to a list reached through a global pointer. Comparing
 * that list shows which objects woke, were enabled or were destroyed, and in what order.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/async/task.h"
#include "platform/content/curve_asset.h"
#include "platform/content/resources.h"
#include "platform/content/scenes.h"
#include "platform/pool/template_pool.h"
#include "platform/testing/harness.h"

using namespace platform;
using platform::testing::Harness;
namespace fs = std::filesystem;

namespace ltest {
// Points to the running fixture's list and is null otherwise, in which case Record does nothing.
std::vector<std::string>* g_events = nullptr;
void Record(const std::string& e) {
    if (g_events) g_events->push_back(e);
}

// Has one field for each kind of reference a loader must resolve: a scene object, a list of
// components and an asset. The JSON in the tests names it by the string given here.
class Linked : public Behaviour {
    PLATFORM_TYPE(Linked, Behaviour, "Tests.Loading.Linked")
public:
    Linked() = default;
    std::string label;
    Ref<SceneObject> partner;
    std::vector<Ref<Linked>> peers;
    Ref<CurveAsset> ease;
    // The label is read at the time of the call, so an entry such as "a.wake@0" also proves that
    // the fields were filled in before the component woke.
    void OnWake() override { Record(label + ".wake@" + std::to_string(Time::FrameCount())); }
    void OnEnabled() override { Record(label + ".enable@" + std::to_string(Time::FrameCount())); }
    void OnDisabled() override { Record(label + ".disable@" + std::to_string(Time::FrameCount())); }
    void OnFirstFrame() override { Record(label + ".first@" + std::to_string(Time::FrameCount())); }
    void OnDestroyed() override { Record(label + ".destroy"); }
};
}  // namespace ltest

// The strings are the keys used under "fields" in the JSON, and they also make the references
// known to Instantiate, which has to redirect them in copies.
PLATFORM_FIELDS(ltest::Linked, f) {
    f.Field("label", &ltest::Linked::label);
    f.Field("partner", &ltest::Linked::partner);
    f.Field("peers", &ltest::Linked::peers);
    f.Field("ease", &ltest::Linked::ease);
}

using ltest::Linked;

namespace {
// Members are destroyed in reverse order, so the harness goes before the event list. The
// destructor body runs before both and clears the global pointer, so objects torn down with the
// harness record nothing.
struct LoadingTest : ::testing::Test {
    std::vector<std::string> events;
    Harness h;
    fs::path root = h.DataFolder() / "res";
    LoadingTest() {
        ltest::g_events = &events;
        Resources::SetRoot(root);
    }
    ~LoadingTest() override {
        ltest::g_events = nullptr;
        // The root is global, so it is set back to the shipped assets for whatever runs next.
        Resources::SetRoot(fs::path(QUILLET_SOURCE_DIR) / "assets");
    }
    // Writes a resource under the name it is loaded by: "Scenes/Next" becomes Scenes/Next.json
    // below the root, with folders created as needed and an earlier file replaced.
    void Put(const std::string& path, const std::string& json) {
        fs::path p = root / (path + ".json");
        fs::create_directories(p.parent_path());
        // The stream is a temporary, closed at the end of this statement, so the content is on
        // file before a load can ask for it.
        std::ofstream(p, std::ios::binary | std::ios::trunc) << json;
    }
};

// Covers references in several directions: the parent refers to its child and to a component
// inside it, the child refers back to the parent, and component a lists itself. "Ease" is the one
// reference that leaves the document.
const char* kPair = R"({"root": {"name": "Pair", "id": "pair", "components": [
    {"type": "Tests.Loading.Linked", "id": "a", "fields": {"label": "a", "partner": {"ref": "kid"},
        "peers": [{"ref": "b"}, {"ref": "a"}], "ease": {"asset": "Ease"}}}],
    "children": [{"name": "Kid", "id": "kid", "components": [
        {"type": "Tests.Loading.Linked", "id": "b", "fields": {"label": "b", "partner": {"ref": "pair"}}}]}]}})";
const char* kEase = R"({"type": "Platform.CurveAsset", "fields": {"curve": [[0, 0], [1, 1]]}})";
}  // namespace

TEST_F(LoadingTest, InstantiatePointsReflectedReferencesAtTheCopies) {
    Put("Pair", kPair);
    Put("Ease", kEase);
    auto* tmpl = Resources::Load<SceneObject>("Pair");
    ASSERT_NE(tmpl, nullptr);
    // References to objects inside the template are redirected to their counterparts in the copy.
    // Without that, a change made through a copy's partner would land in the shared template.
    SceneObject& copy = SceneObject::Instantiate(*tmpl);
    auto* a = copy.GetComponent<Linked>();
    auto* b = copy.Child(0).GetComponent<Linked>();
    EXPECT_EQ(a->partner.Get(), &copy.Child(0));
    EXPECT_EQ(b->partner.Get(), &copy);
    ASSERT_EQ(a->peers.size(), 2u);
    EXPECT_EQ(a->peers[0].Get(), b);
    EXPECT_EQ(a->peers[1].Get(), a);
    // References outside the template (assets) stay as they were.
    EXPECT_EQ(a->ease.Get(), Resources::Load<CurveAsset>("Ease"));
    // The template itself is untouched.
    EXPECT_EQ(tmpl->GetComponent<Linked>()->partner.Get(), &tmpl->Child(0));
    // The copy woke inside Instantiate; the template never does.
    EXPECT_EQ(events,
              (std::vector<std::string>{"a.wake@0", "a.enable@0", "b.wake@0", "b.enable@0"}));
}

TEST_F(LoadingTest, AsyncLoadCompletesOnALaterFrame) {
    Put("Ease", kEase);
    CurveAsset* got = nullptr;
    bool done = false;
    std::int64_t doneFrame = -1;
    Resources::LoadAsync<CurveAsset>("Ease", [&](CurveAsset* c) {
        got = c;
        done = true;
        doneFrame = Time::FrameCount();
    });
    bool missingDone = false;
    // Starts as a real object, so that the null check at the end can only pass if the callback
    // delivered null.
    SceneObject* wrong = &SceneObject::Create("placeholder");
    // The asset exists but is a curve, not a scene object. The callback still runs, with null, so
    // a caller waiting for it is not left hanging.
    Resources::LoadAsync<SceneObject>("Ease", [&](SceneObject* o) {
        wrong = o;
        missingDone = true;
    });
    EXPECT_FALSE(done);
    h.Step();
    EXPECT_TRUE(done);
    EXPECT_EQ(doneFrame, 1);
    ASSERT_NE(got, nullptr);
    // The curve runs from (0, 0) to (1, 1), so halfway along it gives 0.5.
    EXPECT_EQ(got->curve.Evaluate(0.5f), 0.5f);
    EXPECT_TRUE(missingDone);
    EXPECT_EQ(wrong, nullptr);
}

TEST_F(LoadingTest, SingleSceneLoadKeepsSurvivorsAndDestroysTheRest) {
    Put("Ease", kEase);
    Put("Scenes/Next",
        R"({"objects": [{"name": "Fresh", "components": [{"type": "Tests.Loading.Linked", "fields": {"label": "fresh"}}]}]})");
    Put("Scenes/Broken", R"({"objects": [{"name": "X", "components": [{"type": "Tests.Nope"}]}]})");
    h.engine().LoadScene("First", [](Scene& s) {
        s.CreateObject("Old").AddComponent<Linked>()->label = "old";
        s.CreateObject("Keeper").AddComponent<Linked>()->label = "keeper";
    });
    SceneObject* keeper = nullptr;
    for (auto* o : h.engine().ActiveScene()->RootObjects())
        if (o->Name() == "Keeper") keeper = o;
    keeper->MarkSurviveSceneLoads();
    // Frame 1 gets the first-frame calls of both objects out of the way, and clearing the list
    // then leaves only what the loads below cause.
    h.Step();
    events.clear();

    // A broken scene is reported to the caller and the loaded scenes stay.
    std::exception_ptr error;
    bool failed = false;
    Scenes::LoadAsync("Broken", true, [&](Scene* s, std::exception_ptr e) {
        failed = !s;
        error = e;
    });
    h.Step();
    ASSERT_TRUE(failed);
    // The failure arrives as a null scene plus an exception, which is rethrown here to check its
    // type.
    EXPECT_THROW(std::rethrow_exception(error), ContentError);
    EXPECT_EQ(h.engine().ActiveScene()->Name(), "First");
    EXPECT_TRUE(events.empty());

    Scene* loaded = nullptr;
    std::int64_t loadedFrame = -1;
    // The failed load used up frame 2, so this one finishes in frame 3, the number expected in the
    // events below.
    Scenes::LoadAsync("Next", true, [&](Scene* s, std::exception_ptr) {
        loaded = s;
        loadedFrame = Time::FrameCount();
    });
    EXPECT_EQ(loaded, nullptr);
    h.Step();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Name(), "Next");
    EXPECT_EQ(h.engine().ActiveScene(), loaded);
    // The old object went, the survivor stayed, the new one woke and was enabled during the load
    // and gets its first frame on the next frame.
    EXPECT_EQ(events, (std::vector<std::string>{"old.disable@3", "old.destroy", "fresh.wake@3",
                                                "fresh.enable@3"}));
    EXPECT_TRUE(keeper->ActiveInHierarchy());
    events.clear();
    h.Step();
    EXPECT_EQ(events, (std::vector<std::string>{"fresh.first@4"}));
    // A scene that does not exist is a different error from one with bad content, which gives a
    // ContentError.
    EXPECT_THROW(Scenes::Load("NoSuchScene"), std::invalid_argument);
}

TEST_F(LoadingTest, PoolEnablesOnEverySpawnAndIgnoresASecondDespawn) {
    Put("Gui/Screen",
        R"({"root": {"name": "Screen", "components": [{"type": "Tests.Loading.Linked", "fields": {"label": "s"}}]}})");
    Put("Scenes/Main",
        R"({"objects": [{"name": "Pool", "components": [{"type": "Platform.TemplatePool",
        "fields": {"poolName": "GuiPool", "templates": [{"asset": "Gui/Screen"}]}}]}]})");
    Scenes::Load("Main");
    // The pool can be found straight after the synchronous load, without a step.
    TemplatePool* pool = TemplatePool::Find("GuiPool");
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->Spawn("NoSuchGui"), nullptr);

    Transform* t = pool->Spawn("Screen");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->Owner().ActiveInHierarchy());
    EXPECT_EQ(t->Owner().Name(), "Screen");
    // Made active (wake and first enabling), parked, then activated for the spawn.
    EXPECT_EQ(events,
              (std::vector<std::string>{"s.wake@0", "s.enable@0", "s.disable@0", "s.enable@0"}));
    events.clear();

    SceneObject& elsewhere = SceneObject::Create("Root");
    // Moves the instance away from the pool, so that the checks below show Despawn bringing it
    // back under the pool's object.
    t->Owner().SetParent(&elsewhere, false);
    pool->Despawn(*t);
    EXPECT_EQ(t->Owner().Parent(), &pool->Owner());
    EXPECT_FALSE(t->Owner().ActiveSelf());
    EXPECT_FALSE(pool->IsSpawned(t->Owner()));
    // Already parked, so this must change nothing and only warn. The event list further down
    // confirms it, with a single "s.disable@0".
    pool->Despawn(*t);
    EXPECT_EQ(h.log().Count(LogType::Warning), 1u);
    EXPECT_TRUE(h.log().ContainsSubstring("already back in pool 'GuiPool'"));
    pool->Despawn(elsewhere);
    EXPECT_TRUE(h.log().ContainsSubstring("pool 'GuiPool' did not spawn it"));

    // The same instance comes back, enabled again.
    Transform* again =
        pool->Spawn("Screen", glm::vec3(1, 2, 3), glm::quat(1, 0, 0, 0), &elsewhere.GetTransform());
    EXPECT_EQ(again, t);
    EXPECT_EQ(again->Owner().Parent(), &elsewhere);
    EXPECT_EQ(again->Position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(events, (std::vector<std::string>{"s.disable@0", "s.enable@0"}));
    // Still 1 after two spawns, because the parked instance was reused. The next spawn finds it in
    // use and has to make another, which raises the count to 2.
    EXPECT_EQ(pool->InstanceCount(*pool->FindTemplate("Screen")), 1);
    Transform* second = pool->Spawn("Screen");
    EXPECT_NE(second, t);
    EXPECT_EQ(pool->InstanceCount(*pool->FindTemplate("Screen")), 2);

    // The table forgets a destroyed pool.
    Object::Destroy(&pool->Owner());
    h.Step();
    EXPECT_EQ(TemplatePool::Find("GuiPool"), nullptr);
}

// Runs without the fixture, on the assets of the source tree, so a shipped file that no longer
// loads fails here.
TEST(ShippedAssets, SampleSceneLoadsWithItsPoolAndCurve) {
    Harness h;
    Resources::SetRoot(fs::path(QUILLET_SOURCE_DIR) / "assets");
    Scene& s = Scenes::Load("Sample");
    EXPECT_EQ(s.RootObjects().size(), 2u);
    TemplatePool* pool = TemplatePool::Find("SamplePool");
    ASSERT_NE(pool, nullptr);
    Transform* crate = pool->Spawn("Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->Owner().Tag(), "Crate");
    EXPECT_NE(crate->Owner().Find("Lid"), nullptr);
    auto* ease = Resources::Load<CurveAsset>("Samples/EaseIn");
    ASSERT_NE(ease, nullptr);
    EXPECT_EQ(ease->ToString(), "EaseIn (Platform.CurveAsset)");
    EXPECT_EQ(ease->curve.Evaluate(1.0f), 1.0f);
    EXPECT_EQ(h.log().Count(LogType::Error), 0u);
    // Unloads while the harness still exists, since h is destroyed only when the test returns.
    Resources::UnloadAll();
}

namespace {
// Runs four loads one after another, each started only when the one before has finished. The log
// is held by reference and must outlive the coroutine.
Task<> LoadThenSwitch(std::vector<std::string>& log) {
    CurveAsset* ease = co_await Resources::LoadAsync<CurveAsset>("Ease");
    log.push_back("ease " + std::to_string(ease != nullptr) + "@" +
                  std::to_string(Time::FrameCount()));
    // A type mismatch gives null and no exception, as in the callback form, so the sequence goes
    // on.
    SceneObject* wrong = co_await Resources::LoadAsync<SceneObject>("Ease");
    log.push_back("wrong type " + std::to_string(wrong != nullptr));
    Scene* next = co_await Scenes::LoadAsync("Next");
    log.push_back("scene " + next->Name() + "@" + std::to_string(Time::FrameCount()));
    // With no callback to take an exception_ptr, the content error is thrown out of the co_await
    // itself.
    try {
        co_await Scenes::LoadAsync("Broken");
    } catch (const ContentError& e) {
        log.push_back(std::string("broken: ") + e.what());
    }
}
}  // namespace

TEST_F(LoadingTest, AwaitableLoadsResumeOnLaterFramesAndCarryErrors) {
    Put("Ease", kEase);
    Put("Scenes/Next", R"({"objects": [{"name": "Fresh"}]})");
    Put("Scenes/Broken", R"({"objects": [{"name": "X", "layer": "Lava"}]})");
    std::vector<std::string> log;
    Task<> t = LoadThenSwitch(log);
    EXPECT_TRUE(log.empty());
    // The loads finish one per frame: the curve in 1, the mismatch in 2 and the scene in 3. Five
    // steps leave room for the failing one.
    h.Step(5);
    EXPECT_TRUE(t.IsCompleted());
    EXPECT_EQ(log, (std::vector<std::string>{
                       "ease 1@1", "wrong type 0", "scene Next@3",
                       "broken: Scenes/Broken.json: X: layer: unknown layer \"Lava\""}));
    // Rethrows if the coroutine ended with an exception, so an unexpected failure inside it cannot
    // pass unnoticed.
    t.Result();
}

namespace {
// This file's classes, registered before main runs (main registers the libraries').
[[maybe_unused]] const bool kLocalTypesRegistered =
    (platform::RegisterFields<ltest::Linked>(), true);
}  // namespace
