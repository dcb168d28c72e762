// Hostile and damaged content: numbers beyond their types, deep nesting, huge and unprintable
// values. Each must end in a content error naming the file, never in a crash or a throw.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/content/document.h"
#include "platform/content/resources.h"
#include "platform/testing/harness.h"

using namespace platform;
using platform::testing::Harness;
namespace fs = std::filesystem;

namespace badtest {
enum class Mood { Calm, Wild };

class Numbers : public Asset {
    PLATFORM_TYPE(Numbers, Asset, "Tests.Bad.Numbers")
public:
    Numbers() = default;
    float f = 0;
    double d = 0;
    glm::vec3 v{0};
    AnimationCurve curve;
    Mood mood = Mood::Calm;
};
}  // namespace badtest

PLATFORM_ENUM(badtest::Mood, "Tests.Bad.Mood", {badtest::Mood::Calm, "Calm"},
              {badtest::Mood::Wild, "Wild"})
PLATFORM_FIELDS(badtest::Numbers, f) {
    using N = badtest::Numbers;
    f.Field("f", &N::f).Field("d", &N::d).Field("v", &N::v).Field("curve", &N::curve);
    f.Field("mood", &N::mood);
}

using badtest::Numbers;

namespace {
struct BadContentTest : ::testing::Test {
    Harness h;
    fs::path root = h.DataFolder() / "res";
    BadContentTest() { Resources::SetRoot(root); }
    ~BadContentTest() override { Resources::SetRoot(fs::path(QUILLET_SOURCE_DIR) / "assets"); }
    void Put(const std::string& path, const std::string& json) {
        fs::path p = root / (path + ".json");
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary | std::ios::trunc) << json;
    }
    static std::string Asset(const std::string& fields) {
        return R"({"type": "Tests.Bad.Numbers", "fields": )" + fields + "}";
    }
};

// The first problem of building `text` as "bad.json", or "" when it builds.
std::string FirstProblem(const std::string& text) {
    try {
        Content::Build(Content::Parse(text, "bad.json"), "bad.json", &Resources::LoadForReference);
        return "";
    } catch (const ContentError& e) {
        return e.Problems().empty() ? "(no problem listed)" : e.Problems()[0];
    }
}

std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// A template whose root has `levels` levels of objects in all.
std::string Chain(int levels) {
    std::string doc = R"({"root": )";
    for (int i = 0; i < levels; ++i)
        doc += R"({"name": "L)" + std::to_string(i + 1) + "\"" +
               (i + 1 < levels ? R"(, "children": [)" : "");
    for (int i = 0; i < levels; ++i) doc += i == 0 ? "}" : "]}";
    return doc + "}";
}

bool AllPrintableAscii(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}
}  // namespace

TEST_F(BadContentTest, ANumberBeyondADoubleIsAContentErrorAndTheAssetLoadsAgainQuietly) {
    Put("Huge", Asset(R"({"d": 1e400})"));
    Put("Holder", R"({"type": "Tests.Bad.Numbers", "fields": {}})");
    EXPECT_EQ(Resources::Load("Huge"), nullptr);
    EXPECT_EQ(h.log().Texts(LogType::Error),
              (std::vector<std::string>{"Huge.json: invalid JSON: line 1, column 51: the number "
                                        "1e400 is out of range"}));
    // Answered from the cache as broken: no false cycle, no second report.
    EXPECT_EQ(Resources::Load("Huge"), nullptr);
    EXPECT_THROW(Resources::LoadChecked("Huge"), ContentError);
    EXPECT_FALSE(h.log().ContainsSubstring("cycle"));
    EXPECT_EQ(h.log().Count(LogType::Error), 1u);
    // The checker reports instead of throwing.
    Put("Negative", Asset(R"({"d": -1e400})"));
    auto problems = Resources::CheckAll();
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[1],
              "Negative.json: invalid JSON: line 1, column 52: the number -1e400 is "
              "out of range");
}

TEST_F(BadContentTest, NumbersAFieldCannotHoldAreOutOfRange) {
    struct Case {
        const char* fields;
        const char* error;  // "" when it loads
    };
    const Case cases[] = {
        {R"({"f": 3.4e38, "d": 1e308, "v": [1e-30, -3e38, 0]})", ""},
        {R"({"f": 18446744073709551615, "d": -9223372036854775808})", ""},
        {R"({"f": 1e308})", "bad.json: bad: f: the number 1e+308 is out of range"},
        {R"({"f": -1e39})", "bad.json: bad: f: the number -1e+39 is out of range"},
        {R"({"f": 1e-50})", "bad.json: bad: f: the number 1e-50 is out of range"},
        {R"({"v": [0, 1e39, 0]})", "bad.json: bad: v: the number 1e+39 at [1] is out of range"},
        {R"({"curve": [{"time": 0, "value": 1e40}]})",
         "bad.json: bad: curve[0].value: the number 1e+40 is out of range"},
        {R"({"curve": [[0, 1e40]]})",
         "bad.json: bad: curve[0]: the number 1e+40 at [1] is out of range"},
        // What a double cannot hold is refused by the parser, whatever the field.
        {R"({"d": 1e-400})", "bad.json: invalid JSON: the number 1e-400 is out of range"},
        {R"({"f": 18446744073709551616})",
         "bad.json: invalid JSON: the integer 18446744073709551616 is out of range (beyond 64 "
         "bits)"},
        {R"({"f": -9223372036854775809})",
         "bad.json: invalid JSON: the integer -9223372036854775809 is out of range (beyond 64 "
         "bits)"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.fields);
        EXPECT_EQ(FirstProblem(Asset(c.fields)), c.error);
    }
}

TEST_F(BadContentTest, NestingBeyondTheLimitsIsRefusedWithAClearError) {
    EXPECT_NO_THROW(Content::Parse(Nested(Content::kMaxJsonDepth), "deep.json"));
    const std::string refused = "deep.json: invalid JSON: values nest deeper than 256 levels";
    for (int depth : {Content::kMaxJsonDepth + 1, 100000}) {
        try {
            Content::Parse(Nested(depth), "deep.json");
            ADD_FAILURE() << depth << " levels parsed";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.Problems(), std::vector<std::string>{refused});
        }
    }
    // Objects: a root and its descendants, at most kMaxObjectDepth levels in all.
    Put("Tall", Chain(Content::kMaxObjectDepth));
    auto* tall = Resources::Load<SceneObject>("Tall");
    ASSERT_NE(tall, nullptr) << ::testing::PrintToString(h.log().Texts());
    const std::string tooTall = FirstProblem(Chain(Content::kMaxObjectDepth + 1));
    EXPECT_NE(tooTall.find("/L64: children: objects nest deeper than 64 levels"), std::string::npos)
        << tooTall;
    EXPECT_EQ(tooTall.rfind("bad.json: L1/L2/L3/", 0), 0u) << tooTall;
}

TEST_F(BadContentTest, QuotedValuesAreCutShortAndUnprintableBytesEscaped) {
    const std::string big(1000000, 'x');
    const std::string enumError = FirstProblem(Asset(R"({"mood": ")" + big + R"("})"));
    EXPECT_EQ(enumError,
              "bad.json: bad: mood: \"" + std::string(64, 'x') +
                  "\"... (1000000 bytes) is not a member of Tests.Bad.Mood (Calm, Wild)");
    EXPECT_EQ(FirstProblem(Asset(R"({"m\u0001\u00e9": 1})")),
              "bad.json: bad: unknown field \"m\\x01\u00e9\" of Tests.Bad.Numbers");
    // A syntax error inside a huge string with a byte that is no UTF-8: the parser's own excerpt
    // of the text is cut and escaped too.
    const std::string broken = FirstProblem(Asset(R"({"mood": ")" + big + "\xFF\xFE" + R"("})"));
    EXPECT_LT(broken.size(), 400u) << broken.substr(0, 400);
    EXPECT_TRUE(AllPrintableAscii(broken)) << broken.substr(0, 400);
    EXPECT_EQ(broken.rfind("bad.json: invalid JSON: line 1, column ", 0), 0u) << broken;
    EXPECT_NE(broken.find("(1000002 bytes)"), std::string::npos) << broken;
    EXPECT_NE(FirstProblem(Asset("{\"mood\": \"ab\xFF\"}")).find("last read: '\"ab\\xFF'"),
              std::string::npos);
    // A huge object name is cut in the object path of every message about it.
    const std::string named =
        FirstProblem(R"({"root": {"name": ")" + big + R"(", "layer": "Lava"}})");
    EXPECT_EQ(named, "bad.json: " + std::string(64, 'x') +
                         "... (1000000 bytes): layer: unknown layer \"Lava\"");
}

namespace {
// This file's classes, registered before main runs (main registers the libraries').
[[maybe_unused]] const bool kLocalTypesRegistered =
    (platform::RegisterFields<badtest::Numbers>(), true);
}  // namespace
