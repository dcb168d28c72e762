// The runner: its script reader, and as a process (exit status, reports, captures, display).
#include "runner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace fs = std::filesystem;
using namespace quillet::runner;

namespace {

// Gives the message of the refusal, or an empty text when the script parses, so one comparison
// checks both that a script is refused and how. The script comes in as text; "s.txt" is just the
// name the messages quote.
std::string ErrorOf(const std::string& script) {
    try {
        ParseScript(script, "s.txt");
        return "";
    } catch (const std::runtime_error& e) {
        return e.what();
    }
}

TEST(RunnerScript, OnlyFiniteDecimalTimesAndPositionsAreTaken) {
    // Digits may be missing on one side of the point: ".5" is 0.5 and "2." is 2.0. The expected
    // values are exact in binary, so comparing doubles for equality holds here.
    auto events = ParseScript("0 tap 1 2\n.5 key back\n2. capture a.png\n10.25 quit\n", "s.txt");
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1].time, 0.5);
    EXPECT_EQ(events[2].time, 2.0);
    EXPECT_EQ(events[3].time, 10.25);
    // strtod would take "nan", "inf", "-1", "0x10", "1e3" and "+1", so a reader built on it alone
    // does not pass; "1..2" and "." are malformed in any notation.
    for (const char* time : {"nan", "inf", "-1", "0x10", "1e3", "1..2", "+1", ".", "NAN"}) {
        SCOPED_TRACE(time);
        // The bad time stands on the second line, after a good one, which also checks that lines
        // are counted from 1.
        EXPECT_EQ(ErrorOf("0 tap 1 1\n" + std::string(time) + " quit\n"),
                  "Script 's.txt' line 2: '" + std::string(time) + "' is not a time in seconds");
    }
    EXPECT_EQ(ErrorOf("0 tap nan 3\n"), "Script 's.txt' line 1: tap needs X and Y in pixels");
    EXPECT_EQ(ErrorOf("0 move 1 inf\n"), "Script 's.txt' line 1: move needs X and Y in pixels");
}

std::string LoadError(const std::string& path) {
    try {
        LoadScript(path);
        return "";
    } catch (const std::runtime_error& e) {
        return e.what();
    }
}

TEST(RunnerScript, ScriptsAndLinesHaveABoundedSizeAndComeOnlyFromRegularFiles) {
    // The second line has 2 + 4096 = 4098 bytes. Starting with # does not exempt it from the
    // limit.
    EXPECT_EQ(ErrorOf("0 quit\n# " + std::string(kMaxLineBytes, 'x') + "\n"),
              "Script 's.txt' line 2: the line is longer than 4096 bytes");
    std::string tmpl = (fs::temp_directory_path() / "quillet-script-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so it needs the string's own writable
    // buffer.
    const fs::path dir = ::mkdtemp(tmpl.data());
    const fs::path big = dir / "big.txt";
    // One byte over the limit, 1048577 in all. The text is also a single overlong line, so the
    // expected message shows that the size of the file is checked before its lines.
    std::ofstream(big, std::ios::binary) << std::string(kMaxScriptBytes + 1, '#');
    EXPECT_EQ(LoadError(big.string()),
              "Script '" + big.string() + "' is larger than 1048576 bytes");
    // An endless device, and a pipe nobody writes to (reading it waited for ever).
    EXPECT_EQ(LoadError("/dev/zero"), "Script '/dev/zero' is not a regular file");
    // A plain open of a FIFO for reading blocks until a writer opens it, so without a check of the
    // file's kind beforehand this test would hang rather than fail.
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(LoadError(fifo.string()), "Script '" + fifo.string() + "' is not a regular file");
    EXPECT_EQ(LoadError(dir.string()), "Script '" + dir.string() + "' is not a regular file");
    fs::remove_all(dir);
}

// A run of the game executable, headless and in a folder of its own.
struct RunnerProcess : ::testing::Test {
    fs::path dir;
    // GoogleTest builds a new fixture object for each test, so no test finds files left by
    // another.
    RunnerProcess() {
        std::string tmpl = (fs::temp_directory_path() / "quillet-runner-XXXXXX").string();
        dir = ::mkdtemp(tmpl.data());
    }
    // The overload with an error code does not throw on a failed removal; an exception leaving a
    // destructor would end the whole test program.
    ~RunnerProcess() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    struct Result {
        // Stays -1 when no exit code could be had, which no real exit code (0 to 255) can be
        // mistaken for.
        int status = -1;
        std::string out, err;
    };
    // A file that cannot be opened reads as an empty text, so tests that care whether a file
    // exists ask the file system instead.
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Replaces the whole file. The parent folder must exist already: a failed open is not
    // reported, so tests create the folder first.
    void Write(const fs::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
    }
    // `env` goes before the command ("DISPLAY=:42") and wins over the defaults; no display unless
    // it names one. The game runs with leak checks on.
    Result Run(const std::string& args, const std::string& env = "") {
        // env removes the display variables first and then applies assignments from left to right,
        // which is how `env` can bring DISPLAY back. Its first word that is no assignment starts
        // the command. The single quotes keep paths with spaces in one piece, and the empty
        // standard input keeps the game from waiting on a terminal.
        const std::string cmd =
            "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR "
            "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 " +
            env + " '" QUILLET_BIN "' " + args + " >'" + (dir / "out").string() + "' 2>'" +
            (dir / "err").string() + "' </dev/null";
        int rc = std::system(cmd.c_str());
        Result r;
        // system() returns a wait status, not the exit code: an exit with 1 arrives as 256 on
        // Linux and has to be unpacked.
        r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        // Both texts are copied out at once because the next Run in the same test overwrites the
        // two files.
        r.out = Read(dir / "out");
        r.err = Read(dir / "err");
        return r;
    }
    // Both folders lie inside the test's own folder but are not created here; tests that need
    // files in them beforehand create them.
    std::string Common() const {
        return "--size 54x96 --data '" + (dir / "data").string() + "' --capture '" +
               (dir / "shots").string() + "'";
    }
};

TEST_F(RunnerProcess, EveryCaptureWrittenIsCountedAndAScriptsQuitStillCapturesTheLastFrame) {
    // Two captures share time 0, so one moment has to serve both. The quit at 0.05 s is meant to
    // end the run before the 100 frames are used up.
    Write(dir / "s.txt", "0 capture a.png\n0 capture b.png\n0.02 capture c.png\n0.05 quit\n");
    auto r =
        Run("--headless --frames 100 " + Common() + " --script '" + (dir / "s.txt").string() + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    // Three captures from the script and one of the last frame make 4.
    EXPECT_NE(r.out.find("4 captures written"), std::string::npos) << r.out;
    // Relative names in a script land in the data folder, while the last frame goes to the
    // --capture folder under a name starting with "frame_".
    for (const char* name : {"a.png", "b.png", "c.png"})
        EXPECT_TRUE(fs::is_regular_file(dir / "data" / name)) << name;
    int frames = 0;
    for (auto& e : fs::directory_iterator(dir / "shots"))
        if (e.path().filename().string().rfind("frame_", 0) == 0) ++frames;
    EXPECT_EQ(frames, 1);
}

TEST_F(RunnerProcess, RefusedAndFailedCapturesAreReportedAndTheExitStatusSaysSo) {
    fs::create_directories(dir / "shots");
    // A plain file in the place of a parent folder makes the write fail even for root, which a
    // folder without write permission would not.
    Write(dir / "shots" / "blocker", "a file where a folder would go");
    Write(dir / "s.txt", "0 capture /etc/passwd\n0 capture " +
                             (dir / "shots" / "blocker" / "x.png").string() + "\n");
    auto r =
        Run("--headless --frames 2 " + Common() + " --script '" + (dir / "s.txt").string() + "'");
    // Neither failure stops the run: the last frame is still written, which is the 1 capture
    // counted below, and the status turns 1 at the end.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("quillet: Screen capture '/etc/passwd' refused"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("x.png' could not be written"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("1 captures written"), std::string::npos) << r.out;
}

TEST_F(RunnerProcess, CapturesNeverReplaceThePlayersDataNorAnyFileThatIsNoCapture) {
    const fs::path data = dir / "data";
    fs::create_directories(data);
    const std::string prefs = "{\"Level\": {\"int\": 5}, \"Money\": {\"int\": 300}}";
    Write(data / "prefs.json", prefs);
    Write(data / "notes.txt", "mine");
    // The link's target is relative to the link's own folder. Its name looks like an ordinary
    // picture, but writing through it would replace prefs.json.
    fs::create_symlink("prefs.json", data / "link.png");
    Write(dir / "s.txt",
          "0 capture prefs.json\n0 capture prefs.json.lock\n0 capture prefs.json.corrupt-1\n"
          "0 capture notes.txt\n0 capture link.png\n0 capture again.png\n0.05 capture "
          "again.png\n0.1 quit\n");
    auto r =
        Run("--headless --frames 100 " + Common() + " --script '" + (dir / "s.txt").string() + "'");
    EXPECT_EQ(r.status, 1) << r.err;
    // No prefs.json.corrupt-1 exists beforehand, so this refusal goes by the name and not by what
    // is on the disk.
    for (const char* name : {"prefs.json", "prefs.json.lock", "prefs.json.corrupt-1"})
        EXPECT_NE(r.err.find("quillet: Screen capture '" + std::string(name) +
                             "' refused: the player data keeps files of that name"),
                  std::string::npos)
            << name << "\n"
            << r.err;
    EXPECT_NE(r.err.find("notes.txt exists and is no screen capture"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("quillet: Screen capture 'link.png' refused"), std::string::npos) << r.err;
    // A capture replaces an earlier one: both of again.png and the last frame are written.
    EXPECT_NE(r.out.find("3 captures written"), std::string::npos) << r.out;
    // With exceptions off, a broken text gives a discarded value that is no object, so the
    // assertion fails with a message. That message is cut to 16 bytes, as the file could hold
    // binary picture data by then.
    auto kept = nlohmann::json::parse(Read(data / "prefs.json"), nullptr, false);
    ASSERT_TRUE(kept.is_object()) << Read(data / "prefs.json").substr(0, 16);
    // Compared by value and not as text, so the check also holds if the store writes the file
    // again in another layout.
    EXPECT_EQ(kept["Level"].value("int", -1), 5);
    EXPECT_EQ(kept["Money"].value("int", -1), 300);
    EXPECT_EQ(Read(data / "notes.txt"), "mine");
    EXPECT_FALSE(fs::exists(data / "prefs.json.corrupt-1"));
}

TEST_F(RunnerProcess, WhatHappenedToThePlayersDataIsShownOnStandardError) {
    // The game switches its log off, so the runner shows the store's warnings itself.
    struct Case {
        // The content of prefs.json for the case, not a path.
        const char* file;
        const char* says;
    };
    // In the first text one entry has the wrong shape (Money is a string, not an object), which is
    // a warning; the second cannot be parsed at all, which is an error. Either way the run goes on
    // and a copy is kept.
    for (const Case& c :
         {Case{"{\"Level\": {\"int\": 4}, \"Money\": \"777\", \"GamesPlayed\": {\"int\": 2}}",
               "quillet: warning: Preference file "},
          Case{"no JSON at all", "quillet: error: Preference file "}}) {
        SCOPED_TRACE(c.file);
        // Without this, the prefs.json.corrupt-1 of the first case would satisfy the check of the
        // second.
        fs::remove_all(dir / "data");
        fs::create_directories(dir / "data");
        Write(dir / "data" / "prefs.json", c.file);
        auto r = Run("--headless --frames 2 --size 54x96 --data '" + (dir / "data").string() + "'");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("prefs.json.corrupt-1"), std::string::npos) << r.err;
        EXPECT_TRUE(fs::exists(dir / "data" / "prefs.json.corrupt-1"));
    }
    // Starts once more on what the last case left behind: damage is reported when it is found, not
    // again on the next start.
    auto r = Run("--headless --frames 2 --size 54x96 --data '" + (dir / "data").string() + "'");
    EXPECT_TRUE(r.err.empty()) << "a good file says nothing: " << r.err;
}

TEST_F(RunnerProcess, AnEmptyDataPathAndAScriptThatIsNoFileAreRefused) {
    // Neither home folder exists, so falling back to a default data location would show as a new
    // folder. Status 2 marks a refused command line, while a script that cannot be loaded gives 1
    // below.
    auto r = Run(
        "--headless --frames 2 --data ''",
        "HOME='" + (dir / "home").string() + "' XDG_DATA_HOME='" + (dir / "xdg").string() + "'");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("quillet: --data: the path is empty\n", 0), 0u) << r.err;
    EXPECT_FALSE(fs::exists(dir / "home"));
    EXPECT_FALSE(fs::exists(dir / "xdg"));
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // Put after the variables, `timeout` runs the game: a run that waits on the pipe fails.
    r = Run("--headless --frames 2 --size 54x96 --data '" + (dir / "data").string() +
                "' --script '" + (dir / "fifo").string() + "'",
            "timeout 60");
    // timeout exits with 124 when its time is up, so a hanging run cannot pass as the expected 1.
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("is not a regular file"), std::string::npos) << r.err;
}

TEST_F(RunnerProcess, ADisplayWithNoServerBehindItRunsHeadlessAndSaysSoOnce) {
    // SDL's video probe loads D-Bus here; the built-in suppression keeps its buffers out of the
    // leak report.
    auto r =
        Run("--size 54x96 --frames 120 --data '" + (dir / "data").string() + "'", "DISPLAY=:4242");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("quillet: headless", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("ran 120 frames"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("running headless"), std::string::npos) << r.err;
    // The first line break is also the last character, so there is exactly one line. An empty text
    // would satisfy this too (npos equals 0 - 1), which the check above rules out.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    // Run removes this variable from the environment, and a complaint about that must not reach
    // the player.
    EXPECT_EQ(r.err.find("XDG_RUNTIME_DIR"), std::string::npos) << r.err;
}

TEST_F(RunnerProcess, ATapWhereThePlayButtonIsDrawnOnAHalfSizeScreenPlaysARound) {
    // At 540 x 960 the lobby's play button is drawn around (270, 261), half its place on the
    // 1080 x 1920 reference; untouched, the round is lost within seconds and counted.
    Write(dir / "s.txt", "3 tap 270 261\n");
    auto r = Run("--headless --size 540x960 --frames 660 --data '" + (dir / "data").string() +
                 "' --script '" + (dir / "s.txt").string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    auto prefs = nlohmann::json::parse(Read(dir / "data" / "prefs.json"), nullptr, false);
    ASSERT_TRUE(prefs.is_object()) << Read(dir / "data" / "prefs.json");
    // A missing entry falls back to an empty object and then to -1, so the comparison fails with
    // the printed preferences instead of throwing.
    EXPECT_EQ(prefs.value("RoundsPlayed", nlohmann::json::object()).value("int", -1), 1)
        << prefs.dump();
}

TEST_F(RunnerProcess, WithoutADisplayOrAFrameCountADemonstrationPlaysAndEndsByItself) {
    // Its frames and its data go to fresh folders under the temporary folder; the player's own
    // data folder is left alone.
    fs::create_directories(dir / "tmp");
    // Neither --headless, --frames nor --data is given, which is what brings up the demonstration.
    // TMPDIR steers its folders into a place the test can list afterwards.
    auto r = Run("--size 108x192", "HOME='" + (dir / "home").string() + "' XDG_DATA_HOME='" +
                                       (dir / "xdg").string() + "' TMPDIR='" +
                                       (dir / "tmp").string() + "'");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    EXPECT_NE(r.out.find("playing a demonstration"), std::string::npos) << r.out;
    ASSERT_FALSE(r.out.empty());
    // Starting the search at size - 2 skips the closing line break. For "a\nbc\n" it finds the
    // break at 1 and keeps "bc\n"; with a single line npos + 1 is 0 and the whole text stays. The
    // text must not be empty, hence the assertion before.
    const std::string last = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
    EXPECT_EQ(last.rfind("quillet: demonstration done: won 2 rounds and lost 1 (level 1 -> 3", 0),
              0u)
        << last;
    EXPECT_NE(last.find("opened the collection"), std::string::npos) << last;
    const std::string marker = "written to ";
    const auto at = last.find(marker);
    ASSERT_NE(at, std::string::npos) << last;
    // The last - 1 drops the line break. For "written to /t\n" the marker takes 11 of 14
    // characters, leaving 14 - 0 - 11 - 1 = 2, which is "/t".
    const fs::path shots = last.substr(at + marker.size(), last.size() - at - marker.size() - 1);
    EXPECT_EQ(shots.parent_path(), dir / "tmp") << shots;
    for (const char* name : {"1-loading.png", "2-lobby.png", "3-press.png", "4-win.png",
                             "5-collection.png", "6-fail.png"})
        EXPECT_TRUE(fs::is_regular_file(shots / name)) << name;
    EXPECT_FALSE(fs::exists(dir / "home"));
    EXPECT_FALSE(fs::exists(dir / "xdg"));
    int left = 0;
    // Each entry other than the picture folder adds 1.
    for (auto& e : fs::directory_iterator(dir / "tmp")) left += e.path() != shots;
    EXPECT_EQ(left, 0) << "the demonstration's data folder is removed";
}

}  // namespace
