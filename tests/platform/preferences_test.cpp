#include "platform/device/preferences.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/testing/harness.h"

using namespace platform;
using platform::testing::Harness;
namespace fs = std::filesystem;

namespace {
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
void WriteFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

struct PreferencesTest : ::testing::Test {
    Harness h;
    fs::path file = h.DataFolder() / "store" / PreferenceStore::kFileName;
};
}  // namespace

TEST_F(PreferencesTest, ValuesKeepTheirTypeAcrossARestart) {
    {
        PreferenceStore s(file);
        s.SetInt("Level", 3);
        s.SetFloat("Volume", 0.1f);
        s.SetFloat("Whole", 2.0f);
        s.SetString("Name", "Ann \"the\" player");
        s.SetString("Empty", "");
        s.SetFloat("Huge", std::numeric_limits<float>::infinity());
        s.SetFloat("Nan", std::numeric_limits<float>::quiet_NaN());
        s.SetInt("Gone", 1);
        s.DeleteKey("Gone");
        ASSERT_TRUE(s.Save());
    }
    PreferenceStore s(file);
    EXPECT_EQ(s.GetInt("Level"), 3);
    EXPECT_EQ(s.GetFloat("Volume"), 0.1f);
    // A float that happens to be whole stays a float, not an int.
    EXPECT_EQ(s.GetFloat("Whole", -1.0f), 2.0f);
    EXPECT_EQ(s.GetInt("Whole", -1), -1);
    EXPECT_EQ(s.GetString("Name"), "Ann \"the\" player");
    EXPECT_TRUE(s.HasKey("Empty"));
    // Values JSON cannot spell do not cost the file.
    EXPECT_EQ(s.GetFloat("Huge"), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(s.GetFloat("Nan")));
    EXPECT_FALSE(s.HasKey("Gone"));
    // A type mismatch answers the default; HasKey does not care about the type.
    EXPECT_EQ(s.GetString("Level", "dflt"), "dflt");
    EXPECT_EQ(s.GetFloat("Level", 7.5f), 7.5f);
    EXPECT_EQ(s.GetInt("Name", 9), 9);
    EXPECT_TRUE(s.HasKey("Level"));
    EXPECT_EQ(s.GetInt("Missing", 42), 42);

    s.DeleteAll();
    ASSERT_TRUE(s.Save());
    PreferenceStore after(file);
    EXPECT_FALSE(after.HasKey("Level"));
    EXPECT_FALSE(after.HasKey("Name"));
}

TEST_F(PreferencesTest, AnInterruptedSaveLeavesTheOldFileWhole) {
    {
        PreferenceStore s(file);
        s.SetInt("Money", 100);
        ASSERT_TRUE(s.Save());
    }
    std::string before = ReadFile(file);
    {
        PreferenceStore s(file);
        s.SetInt("Money", 5000);
        s.SetBeforeRenameHookForTest(
            [](const fs::path&) { throw std::runtime_error("power cut"); });
        EXPECT_FALSE(s.Save());
        EXPECT_TRUE(s.Dirty());
        EXPECT_EQ(h.log().Count(LogType::Error), 1u);
        EXPECT_TRUE(h.log().ContainsSubstring("power cut"));
        // A second failure is not reported again.
        EXPECT_FALSE(s.Save());
        EXPECT_EQ(h.log().Count(LogType::Error), 1u);
    }
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_FALSE(fs::exists(fs::path(file.string() + ".tmp")));
    PreferenceStore restarted(file);
    EXPECT_EQ(restarted.GetInt("Money"), 100);
}

TEST_F(PreferencesTest, ACorruptFileIsKeptAsideAndTheStoreStartsEmpty) {
    const std::vector<std::string> bad = {
        "{\"Level\": {\"int\": 3",            // cut short
        "[1, 2, 3]",                          // not an object
        "{\"Level\": 3}",                     // untyped value
        "{\"Level\": {\"int\": \"three\"}}",  // wrong kind
        "",
    };
    for (std::size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(bad[i]);
        fs::remove_all(file.parent_path());
        fs::create_directories(file.parent_path());
        WriteFile(file, bad[i]);
        h.log().Clear();
        PreferenceStore s(file);
        EXPECT_FALSE(s.HasKey("Level"));
        EXPECT_EQ(s.GetInt("Level", -1), -1);
        ASSERT_EQ(h.log().Count(LogType::Error), 1u);
        EXPECT_TRUE(h.log().ContainsSubstring("is corrupt"));
        fs::path aside = file.string() + ".corrupt-1";
        EXPECT_TRUE(h.log().ContainsSubstring(aside.string()));
        EXPECT_EQ(ReadFile(aside), bad[i]);
        EXPECT_FALSE(fs::exists(file));
        // The store works on, and reports nothing more.
        s.SetInt("Level", 1);
        EXPECT_TRUE(s.Save());
        EXPECT_EQ(PreferenceStore(file).GetInt("Level"), 1);
        EXPECT_EQ(h.log().Count(LogType::Error), 1u);
    }
}

TEST_F(PreferencesTest, FlushesAtTheEndOfAFrameThatChangedItAndOnPauseAndQuit) {
    fs::path shared = h.DataFolder() / PreferenceStore::kFileName;
    Preferences::SetInt("Level", 4);
    EXPECT_FALSE(fs::exists(shared));
    h.Step();
    ASSERT_TRUE(fs::exists(shared));
    EXPECT_EQ(PreferenceStore(shared).GetInt("Level"), 4);

    // A frame without changes writes nothing.
    fs::remove(shared);
    h.Step();
    EXPECT_FALSE(fs::exists(shared));

    Preferences::SetString("Skin", "red");
    h.engine().Pause(true);
    EXPECT_EQ(PreferenceStore(shared).GetString("Skin"), "red");

    Preferences::SetFloat("Volume", 0.5f);
    h.engine().Quit();
    EXPECT_EQ(PreferenceStore(shared).GetFloat("Volume"), 0.5f);
}
