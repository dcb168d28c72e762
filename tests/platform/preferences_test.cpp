/*
 * Exercises a typed key-value store kept as a JSON file, judging it by what it returns, logs and
 * leaves on disk. A typical test saves or hand-writes a file, then opens another store on the same
 * path to stand for a restart. Damaged files, failed saves and contended locks are provoked with
 * raw bytes, test hooks and a forked child. The last test uses the static Preferences calls
 * instead and drives frame, pause and quit to see when they write.
 */
#include "platform/device/preferences.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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
// Returns raw bytes, so comparisons notice any rewrite. A file that cannot be opened gives an
// empty string, just as an empty one does.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
// Creates no folders, so callers make the parent first. The stream closes on return, before a
// store opens the path.
void WriteFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// GoogleTest builds a new fixture for each test. The harness must stay declared before the path,
// whose initializer asks it for the data folder.
struct PreferencesTest : ::testing::Test {
    Harness h;
    // The subfolder keeps this file apart from the one the static Preferences calls write directly
    // in the data folder.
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
    // Exact equality is meant: 0.1 has no exact binary form, so text with too few digits would
    // come back as a neighbouring float.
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
        // The hook gets the temporary file's path before the rename over the real file, so
        // throwing here stops the save at the last point where the old file is still in place.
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
    for (auto& entry : fs::directory_iterator(file.parent_path()))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    PreferenceStore restarted(file);
    EXPECT_EQ(restarted.GetInt("Money"), 100);
}

TEST_F(PreferencesTest, AFileThatIsNoObjectAsAWholeIsKeptAsideAndTheStoreStartsEmpty) {
    const std::vector<std::string> bad = {
        "{\"Level\": {\"int\": 3",  // cut short
        "[1, 2, 3]",                // not an object
        "{\"Level\": {\"int\": 3}} trailing",
        "",
        "\xEF\xBB\xBF[1]",  // a byte-order mark does not make it an object
    };
    for (std::size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(bad[i]);
        // Without a fresh folder each round, the previous round's copy would still be there when
        // .corrupt-1 is checked.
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
        // The bad file was moved, not copied, so the save below creates the path anew.
        EXPECT_FALSE(fs::exists(file));
        // The store works on, and reports nothing more.
        s.SetInt("Level", 1);
        EXPECT_TRUE(s.Save());
        EXPECT_EQ(PreferenceStore(file).GetInt("Level"), 1);
        EXPECT_EQ(h.log().Count(LogType::Error), 1u);
    }
}

TEST_F(PreferencesTest, OneBadValueCostsOnlyItselfAndTheOriginalIsKeptAside) {
    fs::create_directories(file.parent_path());
    // Mixes good entries with nine bad ones. Big is 2^32 + 100, which cut to 32 bits would pass as
    // 100. 1e39 is above the largest float, about 3.4e38, 1e-50 would round to zero, and 1e400
    // does not even fit a double. 1x is not JSON at all, yet may cost only Odd. The literal is
    // broken after \xFF because a hex escape swallows every hex digit that follows, and b is one.
    const std::string original =
        "{\"Level\": {\"int\": 3}, \"Gold\": {\"int\": \"three\"}, \"Name\": {\"string\": "
        "\"Ann\"},\n \"Bad\": {\"string\": \"a\xFF"
        "b\"}, \"Untagged\": 5, \"Big\": {\"int\": "
        "4294967396},\n \"Huge\": {\"float\": 1e39}, \"Tiny\": {\"float\": 1e-50}, \"Over\": "
        "{\"float\": 1e400},\n \"K\xFE\": {\"int\": 1}, \"Vol\": {\"float\": 0.5}, \"Low\": "
        "{\"int\": -2147483648}, \"Odd\": {\"int\": 1x}}";
    WriteFile(file, original);
    {
        PreferenceStore s(file);
        EXPECT_EQ(s.GetInt("Level"), 3);
        EXPECT_EQ(s.GetString("Name"), "Ann");
        EXPECT_EQ(s.GetFloat("Vol"), 0.5f);
        EXPECT_EQ(s.GetInt("Low"), std::numeric_limits<int>::min());
        // Eight names against nine in the warning: the ninth is the key with the invalid byte,
        // looked for below in its escaped spelling.
        for (const char* gone : {"Gold", "Bad", "Untagged", "Big", "Huge", "Tiny", "Over", "Odd"})
            EXPECT_FALSE(s.HasKey(gone)) << gone;
        EXPECT_EQ(h.log().Count(LogType::Error), 0u);
        ASSERT_EQ(h.log().Count(LogType::Warning), 1u);
        const std::string warning = h.log().Texts(LogType::Warning)[0];
        EXPECT_NE(warning.find("dropped 9 value(s)"), std::string::npos) << warning;
        for (const char* named : {"\"Gold\"", "\"Bad\"", "\"Untagged\"", "\"Big\"", "\"Huge\"",
                                  "\"Tiny\"", "\"Over\"", "\"K\\xFE\"", "\"Odd\""})
            EXPECT_NE(warning.find(named), std::string::npos) << named;
        // The original stays for whoever wants to look at it; the file is written again clean.
        EXPECT_EQ(ReadFile(file.string() + ".corrupt-1"), original);
        // No setter has run: dropping values while loading is enough to make the store dirty,
        // since memory no longer matches the file.
        EXPECT_TRUE(s.Dirty());
        EXPECT_TRUE(s.Save());
    }
    h.log().Clear();
    PreferenceStore again(file);
    EXPECT_EQ(again.GetInt("Level"), 3);
    EXPECT_EQ(again.GetString("Name"), "Ann");
    EXPECT_TRUE(h.log().Texts().empty());
}

TEST_F(PreferencesTest, AByteOrderMarkBeforeAGoodFileIsReadPastAndNoneIsWritten) {
    fs::create_directories(file.parent_path());
    WriteFile(file, "\xEF\xBB\xBF{\"Level\": {\"int\": 3}, \"Money\": {\"int\": 50}}");
    PreferenceStore s(file);
    EXPECT_EQ(s.GetInt("Level"), 3);
    EXPECT_EQ(s.GetInt("Money"), 50);
    EXPECT_TRUE(h.log().Texts().empty());
    EXPECT_FALSE(fs::exists(file.string() + ".corrupt-1"));
    s.SetInt("Level", 4);
    ASSERT_TRUE(s.Save());
    EXPECT_EQ(ReadFile(file).substr(0, 1), "{");
    EXPECT_EQ(PreferenceStore(file).GetInt("Money"), 50);
}

TEST_F(PreferencesTest, AStringThatIsNoUtf8IsRefusedWhenSetAndBlocksNoLaterSave) {
    PreferenceStore s(file);
    s.SetString("Name", "Ann");
    // C3 opens a two-byte sequence whose second byte is missing. The refused call must leave the
    // earlier value in place.
    EXPECT_THROW(s.SetString("Name", "An\xC3"), std::invalid_argument);
    EXPECT_THROW(s.SetString("Name", "\xED\xA0\x80"), std::invalid_argument);  // a surrogate
    EXPECT_THROW(s.SetInt("Lev\xFF", 1), std::invalid_argument);
    EXPECT_EQ(s.GetString("Name"), "Ann");
    EXPECT_FALSE(s.HasKey("Lev\xFF"));
    // This save has to succeed after three refusals, which shows that nothing of them stayed
    // behind.
    s.SetInt("Level", 2);
    EXPECT_TRUE(s.Save());
    // Non-ASCII text is accepted when complete: the last letter is C3 AB, with the same lead byte
    // as above.
    s.SetString("Name", "Zo\u00eb");
    EXPECT_TRUE(s.Save());
    PreferenceStore restarted(file);
    EXPECT_EQ(restarted.GetString("Name"), "Zo\u00eb");
    EXPECT_EQ(restarted.GetInt("Level"), 2);
    EXPECT_EQ(h.log().Count(LogType::Error), 0u);
}

TEST_F(PreferencesTest, AFileThatCannotBeReadIsLeftAloneAndThisRunDoesNotSave) {
    // A folder where the file should be: it exists, and reading it fails.
    fs::create_directories(file);
    WriteFile(file / "inside", "kept");
    {
        PreferenceStore s(file);
        EXPECT_EQ(s.GetInt("Level", -1), -1);
        ASSERT_EQ(h.log().Count(LogType::Error), 1u);
        EXPECT_TRUE(h.log().ContainsSubstring("cannot be read"));
        s.SetInt("Level", 5);
        // Saving would put one new value in place of content the store never managed to read, so
        // it is refused and SaveProblem gives the reason.
        EXPECT_FALSE(s.Save());
        EXPECT_NE(s.SaveProblem().find("cannot be read"), std::string::npos) << s.SaveProblem();
        EXPECT_TRUE(s.Dirty());
    }
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_EQ(ReadFile(file / "inside"), "kept");
    EXPECT_FALSE(fs::exists(file.string() + ".corrupt-1"));
}

TEST_F(PreferencesTest, OneStoreAtATimeSavesIntoADataFolder) {
    fs::create_directories(file.parent_path());
    // Left by a save that was cut short.
    const fs::path stale = file.string() + ".4242-1.tmp";
    WriteFile(stale, "{");
    PreferenceStore first(file);
    first.SetInt("Level", 1);
    fs::path tmp;
    first.SetBeforeRenameHookForTest([&](const fs::path& p) { tmp = p; });
    ASSERT_TRUE(first.Save());
    EXPECT_FALSE(fs::exists(stale));
    // A fixed temporary name would let two processes write into the same file; the process id
    // keeps them apart.
    EXPECT_NE(tmp, fs::path(file.string() + ".tmp"));
    EXPECT_NE(tmp.filename().string().find(std::to_string(::getpid())), std::string::npos);
    {
        // The first store is still alive and keeps its hold after saving, so even a second store
        // in the same process is turned away, with the message that speaks of another process.
        PreferenceStore second(file);
        EXPECT_EQ(second.GetInt("Level"), 1);  // it reads
        EXPECT_TRUE(h.log().ContainsSubstring("in use by another process"));
        second.SetInt("Level", 9);
        EXPECT_FALSE(second.Save());
        EXPECT_NE(second.SaveProblem().find("in use by another process"), std::string::npos);
    }
    EXPECT_EQ(PreferenceStore(file).GetInt("Level"), 1);
    first.SetInt("Level", 2);
    EXPECT_TRUE(first.Save());
    EXPECT_TRUE(first.SaveProblem().empty());
}

TEST_F(PreferencesTest, AFolderThatCannotBeListedIsLockedAllTheSame) {
    // Write and search but no read, as an unprivileged user: root reads any folder, so the child
    // drops to nobody first. The exit code names the check that failed.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The lambda lets the stores be destroyed before its result reaches _exit, which then
        // skips clean-up of the harness copied from the parent. The parent still needs that
        // harness's folder.
        const int code = [] {
            // Order matters: groups go first and the user id last, because giving up root takes
            // away the right to change groups.
            if (::geteuid() == 0 &&
                (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
                return 77;
            // mkdtemp writes the chosen name back into its argument, so the template must be a
            // writable string.
            std::string tmpl = (fs::temp_directory_path() / "quillet-prefs-XXXXXX").string();
            if (!::mkdtemp(tmpl.data())) return 78;
            const fs::path folder = tmpl;
            ::chmod(folder.c_str(), 0300);
            int result = 0;
            // With mode 0300 this open should fail. If it succeeds, permissions do not bind this
            // user and the situation cannot be set up, hence a skip and not a failure.
            const int probe = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
            if (probe >= 0) {
                ::close(probe);
                result = 79;
            } else {
                const fs::path f = folder / PreferenceStore::kFileName;
                PreferenceStore first(f);
                first.SetInt("Level", 1);
                PreferenceStore second(f);
                second.SetInt("Level", 9);
                if (!first.Save())
                    result = 1;
                else if (second.Save())
                    result = 2;
                else if (second.SaveProblem().find("in use by another process") ==
                         std::string::npos)
                    result = 3;
                else if (PreferenceStore(f).GetInt("Level") != 1)
                    result = 4;
            }
            ::chmod(folder.c_str(), 0700);
            std::error_code ec;
            fs::remove_all(folder, ec);
            return result;
        }();
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A child killed by a signal, for example after an uncaught exception, has no exit code to
    // read.
    ASSERT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    if (code == 77) GTEST_SKIP() << "cannot drop to an unprivileged user here";
    if (code == 78) GTEST_SKIP() << "the unprivileged user cannot make a temporary folder";
    if (code == 79) GTEST_SKIP() << "folder permissions are not enforced for this user";
    EXPECT_EQ(code, 0) << "1: the first store did not save; 2: the second saved as well; 3: the "
                          "second gave another reason; 4: the file lost the first store's value";
}

TEST_F(PreferencesTest, ALockThatCannotBeTakenBlamesAnotherProcessOnlyWhenOneHoldsIt) {
    struct Case {
        int error;
        bool saves;
        const char* says;
    };
    // Of the three errors only EWOULDBLOCK means that somebody holds the lock, so only it may
    // block saving. The other two cost the protection, not the data, and are merely announced.
    for (const Case& c : {Case{ENOLCK, true, "file locks are not supported there"},
                          Case{EIO, true, "cannot be locked (Input/output error)"},
                          Case{EWOULDBLOCK, false, "in use by another process"}}) {
        SCOPED_TRACE(c.says);
        fs::remove_all(file.parent_path());
        h.log().Clear();
        std::vector<std::string> told;
        {
            PreferenceStore s(file);
            s.SetLockFunctionForTest([&c](int) { return c.error; });
            // The list is declared outside the block so that it outlives the store holding this
            // handler.
            s.SetNoticeHandler([&told](LogType, const std::string& text) { told.push_back(text); });
            s.SetInt("Level", 2);
            EXPECT_EQ(s.Save(), c.saves);
            ASSERT_FALSE(told.empty());
            EXPECT_NE(told[0].find(c.says), std::string::npos) << told[0];
            EXPECT_EQ(told[0].find("another process") != std::string::npos, !c.saves) << told[0];
            EXPECT_EQ(h.log().Texts(LogType::Warning).at(0), told[0]) << "and in the engine log";
        }
        // The folder was removed at the start of the round, so a refused save leaves no file and
        // the default -1 comes back.
        EXPECT_EQ(PreferenceStore(file).GetInt("Level", -1), c.saves ? 2 : -1);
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
    // With the file deleted, a needless write would show by its return.
    h.Step();
    EXPECT_FALSE(fs::exists(shared));

    Preferences::SetString("Skin", "red");
    // No frame has ended since the change, so the write must come from the pause; the quit below
    // is tested the same way.
    h.engine().Pause(true);
    EXPECT_EQ(PreferenceStore(shared).GetString("Skin"), "red");

    Preferences::SetFloat("Volume", 0.5f);
    h.engine().Quit();
    EXPECT_EQ(PreferenceStore(shared).GetFloat("Volume"), 0.5f);
}
