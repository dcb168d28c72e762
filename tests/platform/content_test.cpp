/*
 * Checks how JSON documents become live objects and assets, and how they are written back. The
 * classes in ctest describe their fields through the PLATFORM macros, and a constant at the end
 * registers them before main runs, so the documents can name them by their "Tests.Content"
 * strings. Tests go through the ContentTest fixture, which points the shared Resources root at a
 * folder under the harness's data folder; they put documents there and load them through
 * Resources, Scenes or Content::Build. Failures are then read from the harness log or from the
 * Problems list of a ContentError, so most expected values here are exact message texts.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/content/curve_asset.h"
#include "platform/content/document.h"
#include "platform/content/resources.h"
#include "platform/content/scenes.h"
#include "platform/testing/harness.h"

using namespace platform;
using platform::testing::Harness;
namespace fs = std::filesystem;

namespace ctest {
// Blue is 7, not 2, so code that mapped names to values by their position in the list would fail
// the hue check.
enum class Hue { Red, Green, Blue = 7 };

// Kitchen uses this record directly, in a list and as a dictionary value. The non-zero defaults
// let a test tell a field the document left out (speed stays 1.5) from one that was zeroed.
struct Stats {
    int hp = 10;
    float speed = 1.5f;
    std::vector<int> prices;
    Ref<SceneObject> anchor;
    // The round-trip test needs this to compare the byHue dictionaries. Exact float comparison
    // works there because both sides hold the untouched 1.5 default.
    friend bool operator==(const Stats& a, const Stats& b) {
        return a.hp == b.hp && a.speed == b.speed && a.prices == b.prices && a.anchor == b.anchor;
    }
};

// Kitchen holds a Ref to Config and Config holds one to Kitchen, so one of the two has to be
// declared ahead.
class Config;

// Gathers the field kinds that the round trip covers. A new kind needs a member here, a line in
// PLATFORM_FIELDS below and a value in kKitchenTemplate; without the last it would be tested with
// its default alone.
class Kitchen : public Behaviour {
    PLATFORM_TYPE(Kitchen, Behaviour, "Tests.Content.Kitchen")
public:
    Kitchen() = default;
    bool b = false;
    int i = 0;
    // The template stores 9000000000 here, above the 32-bit limit of 2147483647, so a reader that
    // went through int would lose the value.
    std::int64_t big = 0;
    float f = 0;
    std::string s;
    Hue hue = Hue::Red;
    glm::vec2 v2{0};
    glm::vec3 v3{0};
    glm::vec4 v4{0};
    glm::ivec2 iv{0};
    Color color;
    // The glm constructor takes w first, so this is the identity rotation.
    glm::quat q{1, 0, 0, 0};
    std::vector<std::string> names;
    Stats stats;
    std::vector<Stats> statsList;
    Ref<SceneObject> target;
    Ref<Transform> targetTransform;
    Ref<Kitchen> other;
    Ref<Config> config;
    AnimationCurve curve;
    SerializableDictionary<Hue, Stats> byHue;
    SerializableDictionary<std::string, int> counts;
    // Lets a test read the private field. The field table names _secret directly, so the value
    // gets in without a setter.
    int Secret() const { return _secret; }

private:
    int _secret = 0;
};

// A standalone asset that refers to two kinds of thing: player to a component on a template's
// root, ease to another asset. The default count of 5 differs from the 2 that the round-trip test
// stores, which shows that the document was really read.
class Config : public Asset {
    PLATFORM_TYPE(Config, Asset, "Tests.Content.Config")
public:
    Config() = default;
    int count = 5;
    std::vector<int> rewards;
    Ref<Kitchen> player;
    Ref<CurveAsset> ease;
};

// Another asset class, for references of the wrong type.
class OtherConfig : public Asset {
    // It has no field table, so it is registered with RegisterType, where the classes with fields
    // use RegisterFields.
    PLATFORM_TYPE(OtherConfig, Asset, "Tests.Content.OtherConfig")
public:
    OtherConfig() = default;
};
}  // namespace ctest

// The error for an unknown member lists the names in this order, "(Red, Green, Blue)", so a change
// here also changes a text expected below.
PLATFORM_ENUM(ctest::Hue, "Tests.Content.Hue", {ctest::Hue::Red, "Red"},
              {ctest::Hue::Green, "Green"}, {ctest::Hue::Blue, "Blue"})

PLATFORM_RECORD(ctest::Stats, "Tests.Content.Stats", f) {
    // The string is the key in the JSON and part of the error paths; the member pointer says where
    // the value goes. Renaming the member alone leaves documents valid, while changing the string
    // breaks the ones that use it.
    f.Field("hp", &ctest::Stats::hp);
    f.Field("speed", &ctest::Stats::speed);
    f.Field("prices", &ctest::Stats::prices);
    f.Field("anchor", &ctest::Stats::anchor);
}

PLATFORM_FIELDS(ctest::Kitchen, f) {
    using K = ctest::Kitchen;
    f.Field("b", &K::b).Field("i", &K::i).Field("big", &K::big).Field("f", &K::f).Field("s", &K::s);
    f.Field("hue", &K::hue)
        .Field("v2", &K::v2)
        .Field("v3", &K::v3)
        .Field("v4", &K::v4)
        .Field("iv", &K::iv);
    f.Field("color", &K::color)
        .Field("q", &K::q)
        .Field("names", &K::names)
        .Field("stats", &K::stats);
    f.Field("statsList", &K::statsList)
        .Field("target", &K::target)
        .Field("targetTransform", &K::targetTransform);
    f.Field("other", &K::other).Field("config", &K::config).Field("curve", &K::curve);
    // The private member can be named here, so the table reaches fields that outside code cannot.
    f.Field("byHue", &K::byHue).Field("counts", &K::counts).Field("_secret", &K::_secret);
}

PLATFORM_FIELDS(ctest::Config, f) {
    // The names count and player also appear in expected messages such as "bad.json: bad: count:
    // ...", so they have to stay in step with the cases below.
    f.Field("count", &ctest::Config::count);
    f.Field("rewards", &ctest::Config::rewards);
    f.Field("player", &ctest::Config::player);
    f.Field("ease", &ctest::Config::ease);
}

using ctest::Config;
using ctest::Hue;
using ctest::Kitchen;

namespace {

// The folders come first because an ofstream does not create them. The stream is a temporary that
// closes at the end of its statement, so the text is in the file before a test goes on to load it.
void WriteText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// A resource folder of its own per test, so the shipped assets and other tests stay apart.
struct ContentTest : ::testing::Test {
    // Has to stay above root, whose initialiser asks the harness for its data folder; members are
    // initialised in the order they are declared.
    Harness h;
    fs::path root = h.DataFolder() / "res";
    ContentTest() { Resources::SetRoot(root); }
    // The root is shared state that outlives the fixture, so it is set back to the source tree's
    // assets for whatever runs next in this process.
    ~ContentTest() override { Resources::SetRoot(fs::path(QUILLET_SOURCE_DIR) / "assets"); }
    // Takes the path as Resources::Load does, without the extension: "Configs/Main" becomes
    // res/Configs/Main.json.
    void Put(const std::string& path, const std::string& json) {
        WriteText(root / (path + ".json"), json);
    }
};

const char* kKitchenTemplate = R"({
  "root": {
    "name": "Root", "id": "root", "layer": "UI", "tag": "Player",
    "transform": {"id": "rootT", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
    "components": [{
      "type": "Tests.Content.Kitchen", "id": "k1",
      "fields": {
        "b": true, "i": -42, "big": 9000000000, "f": 0.25, "s": "text \u00e9",
        "hue": "Blue", "v2": [1, 2], "v3": [1, 2, 3], "v4": [1, 2, 3, 4], "iv": [-1, 5],
        "color": "#FF800080", "q": [0, 0, 0.7071068, 0.7071068],
        "names": ["a", "b"],
        "stats": {"hp": 3, "prices": [100, 200], "anchor": {"ref": "child"}},
        "statsList": [{"hp": 1}, {"speed": 4}],
        "target": {"ref": "child"}, "targetTransform": {"ref": "rootT"}, "other": {"ref": "k2"},
        "config": {"asset": "Configs/Main"},
        "curve": [[0, 0], {"time": 1, "value": 2, "inTangent": 1, "outTangent": 0}],
        "byHue": [{"key": "Green", "value": {"hp": 7}}, {"key": "Red", "value": {"hp": 8}}],
        "counts": [{"key": "x", "value": 1}],
        "_secret": 99
      }
    }],
    "children": [{
      "name": "Child", "id": "child", "active": false,
      "components": [{"type": "Tests.Content.Kitchen", "id": "k2", "enabled": false, "fields": {"other": {"ref": "k1"}}}]
    }]
  }
})";

}  // namespace

TEST_F(ContentTest, EveryFieldKindReadsAndSurvivesARoundTrip) {
    // The template refers to this asset by path, so it has to be on disk before Chef is loaded.
    Put("Configs/Main",
        R"({"type": "Tests.Content.Config", "fields": {"count": 2, "rewards": [5, 10]}})");
    Put("Chef", kKitchenTemplate);
    auto* root = Resources::Load<SceneObject>("Chef");
    // Load answers a broken document with null and puts the reasons in the log, so the log is
    // printed when this fails.
    ASSERT_NE(root, nullptr) << ::testing::PrintToString(h.log().Texts());
    EXPECT_TRUE(root->IsTemplate());
    EXPECT_EQ(root->Layer(), Layers::NameToLayer("UI"));
    EXPECT_EQ(root->Tag(), "Player");
    EXPECT_EQ(root->GetTransform().LocalPosition(), glm::vec3(1, 2, 3));
    // The angle comes back from a stored rotation through trigonometry, so it is compared with a
    // tolerance, unlike the position.
    EXPECT_NEAR(root->GetTransform().LocalEulerAngles().y, 90.0f, 1e-3);
    auto* k = root->GetComponent<Kitchen>();
    ASSERT_NE(k, nullptr);
    SceneObject& child = root->Child(0);
    EXPECT_FALSE(child.ActiveSelf());
    auto* k2 = child.GetComponent<Kitchen>();
    EXPECT_FALSE(k2->Enabled());

    EXPECT_TRUE(k->b);
    EXPECT_EQ(k->i, -42);
    EXPECT_EQ(k->big, 9000000000LL);
    EXPECT_EQ(k->f, 0.25f);
    EXPECT_EQ(k->s, "text \u00e9");
    EXPECT_EQ(k->hue, Hue::Blue);
    EXPECT_EQ(k->v4, glm::vec4(1, 2, 3, 4));
    EXPECT_EQ(k->iv, glm::ivec2(-1, 5));
    // The digits are read as red, green, blue, alpha: FF is 1, 80 is 128/255 (about 0.502), 00 is
    // 0, and the last 80 is the alpha.
    EXPECT_EQ(k->color, Color(1.0f, 128 / 255.0f, 0.0f, 128 / 255.0f));
    EXPECT_NEAR(glm::length(k->q), 1.0f, 1e-6);
    EXPECT_EQ(k->names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(k->stats.hp, 3);
    EXPECT_EQ(k->stats.speed, 1.5f);  // absent fields keep their defaults
    EXPECT_EQ(k->stats.prices, (std::vector<int>{100, 200}));
    // The id "child" belongs to an object further down the tree, and a reference inside a nested
    // record has to find it as well as one directly on the component.
    EXPECT_EQ(k->stats.anchor.Get(), &child);
    ASSERT_EQ(k->statsList.size(), 2u);
    EXPECT_EQ(k->statsList[1].speed, 4.0f);
    EXPECT_EQ(k->target.Get(), &child);
    // The transform carries the id "rootT", apart from the object's "root", so the two can be
    // referred to separately.
    EXPECT_EQ(k->targetTransform.Get(), &root->GetTransform());
    EXPECT_EQ(k->other.Get(), k2);
    EXPECT_EQ(k2->other.Get(), k);
    ASSERT_TRUE(k->config.IsAlive());
    EXPECT_EQ(k->config->count, 2);
    // The document gives no name, so the asset takes the last part of its path, "Main".
    EXPECT_EQ(k->config->ToString(), "Main (Tests.Content.Config)");
    EXPECT_EQ(k->curve.Length(), 2);
    // Time 1 is that of the last key, so the result is the key's own value of 2, whatever the
    // tangents are.
    EXPECT_EQ(k->curve.Evaluate(1.0f), 2.0f);
    EXPECT_EQ(k->byHue.Count(), 2);
    EXPECT_EQ(k->byHue[Hue::Red].hp, 8);
    EXPECT_TRUE(k->byHue.ContainsKey(Hue::Green));
    EXPECT_FALSE(k->byHue.ContainsKey(Hue::Blue));
    // Indexing with an absent key throws, where a std::map would quietly insert a default entry.
    EXPECT_THROW(k->byHue[Hue::Blue], std::out_of_range);
    EXPECT_EQ(k->counts["x"], 1);
    EXPECT_EQ(k->Secret(), 99);

    // Written and read back, the document says the same; written again, it is identical.
    Json written = Content::WriteTemplate(*root);
    // The name "again.json" just labels messages, as the JSON comes from memory. The function
    // passed last resolves asset paths; ids inside the document are resolved against the new tree.
    LoadedDocument again = Content::Build(written, "again.json", &Resources::LoadForReference);
    Json rewritten = Content::WriteTemplate(*again.roots[0]);
    // Equal texts alone would not show a field that the writer drops, since it would be absent
    // from both. The member checks that follow look at the rebuilt objects for that reason.
    EXPECT_EQ(written, rewritten);
    auto* k1b = again.roots[0]->GetComponent<Kitchen>();
    EXPECT_EQ(k1b->other.Get(), again.roots[0]->Child(0).GetComponent<Kitchen>());
    EXPECT_EQ(k1b->stats.anchor.Get(), &again.roots[0]->Child(0));
    // Asset references are kept as paths, so both trees end up at the one loaded Configs/Main. The
    // local references above point into the rebuilt tree instead.
    EXPECT_EQ(k1b->config.Get(), k->config.Get());
    EXPECT_EQ(k1b->byHue, k->byHue);
    EXPECT_EQ(k1b->curve, k->curve);
    EXPECT_EQ(k1b->color, k->color);
    EXPECT_EQ(k1b->Secret(), 99);
}

// Builds one faulty document after another from a table and compares the first problem word for
// word, so a case should hold a single fault or have the intended one reported first.
TEST_F(ContentTest, MalformedDocumentsReportFileObjectAndField) {
    Put("Configs/Main", R"({"type": "Tests.Content.Config"})");
    // Present and valid, so the case that refers to it fails on the type of the asset and not on
    // its absence.
    Put("Configs/Other", R"({"type": "Tests.Content.OtherConfig"})");
    struct Case {
        const char* doc;
        const char* error;
    };
    // A message runs from the file label through the object path to the field: a child C of R is
    // "R/C", and the 2.5 in [1, 2.5] is found at "prices[1]", counted from zero. The integer
    // 3000000000 is refused because i is an int, which ends at 2147483647. An asset document
    // without a name is called "bad", after its file.
    const Case cases[] = {
        {R"({"root": {"name": "R", "components": [{"type": "Tests.Nope"}]}})",
         "bad.json: R: components[0]: unknown component type \"Tests.Nope\""},
        {R"({"root": {"name": "R", "components": [{"type": "Tests.Content.Kitchen", "fields": {"speed": 1}}]}})",
         "bad.json: R: Tests.Content.Kitchen: unknown field \"speed\" of Tests.Content.Kitchen"},
        {R"({"root": {"name": "R", "children": [{"name": "C", "components": [{"type": "Tests.Content.Kitchen", "fields": {"i": "many"}}]}]}})",
         "bad.json: R/C: Tests.Content.Kitchen.i: expected an integer, got a string"},
        {R"({"root": {"name": "R", "components": [{"type": "Tests.Content.Kitchen", "fields": {"stats": {"prices": [1, 2.5]}}}]}})",
         "bad.json: R: Tests.Content.Kitchen.stats.prices[1]: expected an integer, got a number"},
        {R"({"root": {"name": "R", "components": [{"type": "Tests.Content.Kitchen", "fields": {"i": 3000000000}}]}})",
         "bad.json: R: Tests.Content.Kitchen.i: the integer 3000000000 is out of range"},
        {R"({"root": {"name": "R", "components": [{"type": "Tests.Content.Kitchen", "fields": {"hue": "Purple"}}]}})",
         "bad.json: R: Tests.Content.Kitchen.hue: \"Purple\" is not a member of Tests.Content.Hue "
         "(Red, Green, Blue)"},
        {R"({"root": {"name": "R", "components": [{"type": "Tests.Content.Kitchen", "fields": {"target": {"ref": "ghost"}}}]}})",
         "bad.json: R: Tests.Content.Kitchen.target: reference to unknown id \"ghost\""},
        {R"({"root": {"name": "R", "id": "r", "components": [{"type": "Tests.Content.Kitchen", "fields": {"other": {"ref": "r"}}}]}})",
         "bad.json: R: Tests.Content.Kitchen.other: reference to \"r\" is a Platform.SceneObject, "
         "not a Tests.Content.Kitchen"},
        {R"({"root": {"name": "R", "components": [{"type": "Tests.Content.Kitchen", "fields": {"config": {"asset": "Configs/Other"}}}]}})",
         "bad.json: R: Tests.Content.Kitchen.config: asset \"Configs/Other\" is a "
         "Tests.Content.OtherConfig, not a Tests.Content.Config"},
        {R"({"root": {"name": "R", "components": [{"type": "Tests.Content.Kitchen", "fields": {"config": {"asset": "Configs/Missing"}}}]}})",
         "bad.json: R: Tests.Content.Kitchen.config: no asset at \"Configs/Missing\""},
        {R"({"root": {"name": "R", "components": [{"type": "Tests.Content.Kitchen", "fields": {"config": {"asset": "../../outside"}}}]}})",
         "bad.json: R: Tests.Content.Kitchen.config: asset path \"../../outside\" leaves the "
         "resource folder"},
        {R"({"root": {"name": "R", "components": [{"type": "Tests.Content.Kitchen", "fields": {"counts": [{"key": "a", "value": 1}, {"key": "a", "value": 2}]}}]}})",
         "bad.json: R: Tests.Content.Kitchen.counts[1]: duplicate key \"a\""},
        {R"({"root": {"name": "R", "layer": "Lava"}})",
         "bad.json: R: layer: unknown layer \"Lava\""},
        {R"({"root": {"name": "R", "id": "x", "children": [{"name": "C", "id": "x"}]}})",
         "bad.json: R/C: id: duplicate id \"x\""},
        {R"({"root": {"name": "R", "colour": "red"}})",
         "bad.json: R: unknown key \"colour\" of an object (active, children, components, id, "
         "layer, name, tag, template, transform)"},
        {R"({"root": {"name": "R", "transform": {"position": [1, 2]}}})",
         "bad.json: R: transform.position: expected an array of 3 numbers, got an array of 2"},
        {R"({"root": {"children": [{}]}})", "bad.json: root: name: an object needs a \"name\""},
        {R"({"type": "Tests.Content.Config", "fields": {"count": true}})",
         "bad.json: bad: count: expected an integer, got true/false"},
        {R"({"type": "Tests.Content.Config", "fields": {"player": {"ref": "k"}}})",
         "bad.json: bad: player: a local reference (\"k\") works only inside scene and template "
         "documents"},
        {R"({"type": "Tests.Content.Kitchen"})",
         "bad.json: bad: type: \"Tests.Content.Kitchen\" is not an asset type"},
        {R"({"kind": "scene"})",
         "bad.json: a document needs \"objects\" (a scene), \"root\" (a template) or \"type\" (a "
         "configuration asset)"},
    };
    for (auto& c : cases) {
        // The cases share the same assertions, so the trace shows which document a failure belongs
        // to.
        SCOPED_TRACE(c.doc);
        try {
            Content::Build(Json::parse(c.doc), "bad.json", &Resources::LoadForReference);
            // Unlike FAIL, this does not leave the function, so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const ContentError& e) {
            // Stops the test on an empty list, which the next line would index.
            ASSERT_FALSE(e.Problems().empty());
            EXPECT_EQ(e.Problems()[0], c.error);
        }
    }
}

TEST_F(ContentTest, EveryProblemIsReportedAndABrokenAssetCountsAsMissing) {
    // Two unrelated faults, to show that reading goes on after the first one.
    Put("Broken",
        R"({"root": {"name": "R", "layer": "Lava", "components": [{"type": "Tests.Nope"}]}})");
    Put("Syntax", R"({"root": {"name": )");
    EXPECT_EQ(Resources::Load("Broken"), nullptr);
    EXPECT_EQ(h.log().Texts(LogType::Error),
              (std::vector<std::string>{
                  "Broken.json: R: layer: unknown layer \"Lava\"",
                  "Broken.json: R: components[0]: unknown component type \"Tests.Nope\""}));
    // Reported once; later loads answer missing quietly.
    EXPECT_EQ(Resources::Load("Broken"), nullptr);
    // The failed load is remembered: the count stays at the two lines of the first attempt.
    EXPECT_EQ(h.log().Count(LogType::Error), 2u);
    // The checked variant throws even though the failure has already been logged and the plain
    // Load has answered null.
    EXPECT_THROW(Resources::LoadChecked("Broken"), ContentError);
    EXPECT_EQ(Resources::Load("Syntax"), nullptr);
    EXPECT_TRUE(h.log().ContainsSubstring("Syntax.json: invalid JSON"));
    // A reference into a broken asset names both.
    Put("Holder", R"({"type": "Tests.Content.Config", "fields": {"player": {"asset": "Broken"}}})");
    try {
        Resources::LoadChecked("Holder");
        ADD_FAILURE();
    } catch (const ContentError& e) {
        // The outer document comes first, with the field that holds the reference, and the reason
        // from the inner document follows in the same text. Whoever reads it can go straight to
        // the file at fault.
        EXPECT_NE(
            std::string(e.what()).find("Holder.json: Holder: player: asset \"Broken\" is broken:"),
            std::string::npos);
        EXPECT_NE(std::string(e.what()).find("unknown layer \"Lava\""), std::string::npos);
    }
    // Loading Loop asks for Loop while it is still being loaded. The asset is also of the wrong
    // class for ease, yet the cycle gets reported, so it has to be noticed before a finished
    // object could be checked for its type.
    Put("Loop", R"({"type": "Tests.Content.Config", "fields": {"ease": {"asset": "Loop"}}})");
    EXPECT_THROW(Resources::LoadChecked("Loop"), ContentError);
    EXPECT_TRUE(h.log().ContainsSubstring("reference cycle through asset \"Loop\""));
}

TEST_F(ContentTest, AResourceOfAnotherTypeCountsAsMissing) {
    // Refers to Chef before that file is written, which is fine because nothing is read until the
    // first Load.
    Put("Configs/Main",
        R"({"type": "Tests.Content.Config", "fields": {"player": {"asset": "Chef"}}})");
    Put("Chef", R"({"root": {"name": "Chef", "components": [{"type": "Tests.Content.Kitchen"}]}})");
    EXPECT_NE(Resources::Load<Config>("Configs/Main"), nullptr);
    // Asking for the wrong class gives null with no log entry, as the error count at the end of
    // the test confirms.
    EXPECT_EQ(Resources::Load<ctest::OtherConfig>("Configs/Main"), nullptr);
    EXPECT_EQ(Resources::Load<SceneObject>("Configs/Main"), nullptr);
    EXPECT_EQ(Resources::Load<Config>("Chef"), nullptr);
    // A template answers for the component class on its root.
    auto* chef = Resources::Load<Kitchen>("Chef");
    ASSERT_NE(chef, nullptr);
    // A Ref to a component class accepts a template path and takes the component on the root. It
    // is the same object that Load<Kitchen> returned, so the template was not built twice.
    EXPECT_EQ(Resources::Load<Config>("Configs/Main")->player.Get(), chef);
    EXPECT_EQ(Resources::Load("Nowhere"), nullptr);
    EXPECT_EQ(h.log().Count(LogType::Error), 0u);
}

TEST_F(ContentTest, CheckAllReportsTheProblemsOfEveryDocument) {
    Put("Configs/Main", R"({"type": "Tests.Content.Config"})");
    Put("Scenes/Bad", R"({"objects": [{"name": "A", "layer": "Lava"}]})");
    Put("Levels/1", R"({"root": {"name": "L", "components": [{"type": "Tests.Nope"}]}})");
    int checked = 0;
    auto problems = Resources::CheckAll(&checked);
    // Documents without problems are counted too: three were read and two have something to
    // report.
    EXPECT_EQ(checked, 3);
    // The list follows the paths and not the order of writing: Levels/1 was put last and comes
    // first.
    EXPECT_EQ(problems,
              (std::vector<std::string>{
                  "Levels/1.json: L: components[0]: unknown component type \"Tests.Nope\"",
                  "Scenes/Bad.json: A: layer: unknown layer \"Lava\""}));
}

TEST_F(ContentTest, TheStartUpCheckNamesEveryUnregisteredTypeWithItsFileAndObject) {
    Put("Configs/Main", R"({"type": "Tests.Content.Config"})");
    // Has a name of its own, so the message says "Old" where an unnamed asset would go by its file
    // name.
    Put("Configs/Gone", R"({"type": "Tests.Gone.Config", "name": "Old"})");
    // Covers the places a type can stand in a scene: the component list, and the transform of a
    // nested child.
    Put("Scenes/Menu", R"({"objects": [
        {"name": "A", "components": [{"type": "Tests.Content.Kitchen"}, {"type": "Tests.Nope"}],
         "children": [{"name": "B", "transform": {"type": "Tests.NoTransform"}}]}]})");
    // The child has no name, so the message identifies it by its position, "L/children[0]".
    Put("Levels/1",
        R"({"root": {"name": "L", "children": [{"components": [{"type": "Tests.X"}]}]}})");
    // Broken documents are the loader's to report; the walk reads what it can and goes on.
    WriteText(root / "Levels/2.json", "{\"root\": ");
    // A number as the type and a bare string as a component are not type names, so this check
    // passes over them without a message.
    Put("Levels/3", R"({"root": {"name": "M", "components": [{"type": 7}, "loose"]}})");
    try {
        Resources::RequireRegisteredTypes();
        FAIL() << "an unregistered type passed the check";
    } catch (const ContentError& e) {
        // The first entry is a heading, and the findings follow in path order. The two broken
        // documents, Levels/2 and Levels/3, do not appear.
        EXPECT_EQ(
            e.Problems(),
            (std::vector<std::string>{
                "the content names types that are not registered:",
                "Configs/Gone.json: Old: type: \"Tests.Gone.Config\" is not a registered type",
                "Levels/1.json: L/children[0]: components[0]: \"Tests.X\" is not a registered type",
                "Scenes/Menu.json: A: components[1]: \"Tests.Nope\" is not a registered type",
                "Scenes/Menu.json: A/B: transform.type: \"Tests.NoTransform\" is not a "
                "registered type"}));
    }
    // With the three offending files gone the check passes, although the broken Levels documents
    // are still there.
    for (auto* name : {"Configs/Gone", "Scenes/Menu", "Levels/1"})
        fs::remove(root / (std::string(name) + ".json"));
    EXPECT_NO_THROW(Resources::RequireRegisteredTypes());
}

TEST_F(ContentTest, FilesOfOtherKindsLoadThroughTheirRegisteredLoader) {
    // The extension is given with its dot. The loader hands over ownership of the object it makes,
    // and it reports failure by throwing.
    Resources::RegisterLoader(
        ".qtxt", [](const fs::path& file, const std::string&) -> std::unique_ptr<Object> {
            std::ifstream in(file);
            std::string text;
            std::getline(in, text);
            // The exception does not reach the caller of Load, which gets null; its text is logged
            // behind the file's path.
            if (text == "bad") throw std::runtime_error("unreadable text");
            auto o = std::make_unique<ctest::OtherConfig>();
            o->SetName(text);
            return o;
        });
    WriteText(root / "Notes/hello.qtxt", "Hello");
    WriteText(root / "Notes/bad.qtxt", "bad");
    auto* o = Resources::Load<ctest::OtherConfig>("Notes/hello");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Name(), "Hello");
    // The path works with the extension as well as without it.
    EXPECT_NE(Resources::Load<ctest::OtherConfig>("Notes/hello.qtxt"), nullptr);
    EXPECT_EQ(Resources::Load("Notes/bad"), nullptr);
    EXPECT_TRUE(h.log().Contains("Notes/bad.qtxt: unreadable text"));
}

namespace ctest {
// A transform class of its own, as UI rectangles have.
class Panel : public Transform {
    PLATFORM_TYPE(Panel, Transform, "Tests.Content.Panel")
public:
    Panel() = default;
    glm::vec2 size{0};
    // Points from a transform to a component on the same object, so the reference is resolved
    // across two parts of one document.
    Ref<Kitchen> owner;
};
}  // namespace ctest

PLATFORM_FIELDS(ctest::Panel, f) {
    f.Field("size", &ctest::Panel::size);
    f.Field("owner", &ctest::Panel::owner);
}

TEST_F(ContentTest, ATransformClassOfItsOwnKeepsItsPoseAndFields) {
    // The "type" key picks the transform class. The pose keys stay directly under "transform",
    // while what Panel adds goes under "fields".
    Put("Ui", R"({"root": {"name": "Ui",
        "transform": {"type": "Tests.Content.Panel", "position": [1, 2, 0], "fields": {"size": [300, 40], "owner": {"ref": "k"}}},
        "components": [{"type": "Tests.Content.Kitchen", "id": "k"}]}})");
    auto* ui = Resources::Load<SceneObject>("Ui");
    ASSERT_NE(ui, nullptr) << ::testing::PrintToString(h.log().Texts());
    auto* panel = dynamic_cast<ctest::Panel*>(&ui->GetTransform());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->LocalPosition(), glm::vec3(1, 2, 0));
    EXPECT_EQ(panel->size, glm::vec2(300, 40));
    EXPECT_EQ(panel->owner.Get(), ui->GetComponent<Kitchen>());
    SceneObject& copy = SceneObject::Instantiate(*ui);
    auto* copied = dynamic_cast<ctest::Panel*>(&copy.GetTransform());
    ASSERT_NE(copied, nullptr);
    // A copy's references are moved over to the copy. Left as they were, this one would still
    // point at the Kitchen of the loaded template.
    EXPECT_EQ(copied->owner.Get(), copy.GetComponent<Kitchen>());
    Json written = Content::WriteTemplate(*ui);
    // Without the type in the output, a rebuild would produce a plain Transform and lose size and
    // owner.
    EXPECT_EQ(written["root"]["transform"]["type"], "Tests.Content.Panel");
    // The built document is a temporary that lives to the end of this statement, so its root is
    // still there while it is written out.
    EXPECT_EQ(Content::WriteTemplate(
                  *Content::Build(written, "w.json", &Resources::LoadForReference).roots[0]),
              written);
}

TEST_F(ContentTest, AnObjectMayStartAsACopyOfAnotherTemplate) {
    Put("Parts/Unit", R"({"root": {"name": "Unit", "components": [
        {"type": "Tests.Content.Kitchen", "id": "k", "fields": {"i": 5, "target": {"ref": "inner"}}}],
        "children": [{"name": "Inner", "id": "inner"}]}})");
    // Uses the template twice: as a scene root with a new name and position, and as a nested child
    // that adds a child of its own.
    Put("Scenes/Nest", R"({"objects": [
        {"name": "First", "template": "Parts/Unit", "transform": {"position": [1, 0, 0]}},
        {"name": "Holder", "children": [{"name": "Second", "template": "Parts/Unit",
            "children": [{"name": "Extra"}]}]}]})");
    // Scene names are looked up under "Scenes/", so "Nest" finds Scenes/Nest.json.
    Scene& scene = Scenes::Load("Nest");
    ASSERT_EQ(scene.Roots().size(), 2u) << ::testing::PrintToString(h.log().Texts());
    SceneObject& first = *scene.Roots()[0];
    EXPECT_EQ(first.Name(), "First");
    EXPECT_EQ(first.GetTransform().LocalPosition(), glm::vec3(1, 0, 0));
    auto* k = first.GetComponent<Kitchen>();
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->i, 5);
    // References inside the copy point into the copy, not into the cached template.
    EXPECT_EQ(k->target.Get(), first.Find("Inner"));
    SceneObject* second = scene.Roots()[1]->Find("Second");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->Find("Inner"), nullptr);
    // The child listed in the scene joins the template's own Inner and does not replace it.
    EXPECT_NE(second->Find("Extra"), nullptr);
    // Checked on the second copy too, since ids shared between the copies would send both targets
    // to the same Inner.
    EXPECT_EQ(second->GetComponent<Kitchen>()->target.Get(), second->Find("Inner"));

    // One template path that does not exist and one that is not a string. Both are reported, in
    // the order of the objects.
    Put("Scenes/BadNest", R"({"objects": [{"name": "A", "template": "Parts/None"},
        {"name": "B", "template": 3}]})");
    try {
        // Load returns a reference and has no null to answer with, so a broken scene is reported
        // by an exception.
        Scenes::Load("BadNest");
        ADD_FAILURE() << "a missing nested template must fail the load";
    } catch (const ContentError& e) {
        ASSERT_EQ(e.Problems().size(), 2u);
        EXPECT_NE(e.Problems()[0].find("A"), std::string::npos);
        EXPECT_NE(e.Problems()[0].find("template"), std::string::npos);
        EXPECT_NE(e.Problems()[1].find("expected a template path"), std::string::npos);
    }
}

namespace {
// This file's classes, registered before main runs (main registers the libraries').
[[maybe_unused]] const bool kLocalTypesRegistered =
    (platform::RegisterFields<ctest::Stats>(), platform::RegisterFields<ctest::Kitchen>(),
     platform::RegisterFields<ctest::Config>(), platform::RegisterType<ctest::OtherConfig>(),
     platform::RegisterFields<ctest::Panel>(), true);
}  // namespace
