#pragma once
// The whole game on its shipped scenes, headless on the virtual clock, played by the automated
// player through injected touches. A "process restart" runs this test binary again on the same data
// folder (a fresh process has fresh statics, as the game's next start would).

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/m_data.h"
#include "autoplay/auto_player.h"
#include "core/managers.h"
#include "game/components.h"
#include "game/level_data.h"
#include "game/m_game.h"
#include "game/m_world.h"
#include "platform/content/scenes.h"
#include "platform/device/preferences.h"
#include "platform/testing/harness.h"
#include "platform/ui/canvas.h"

extern char** environ;

namespace E2E {

using quillet::autoplay::AutoPlayer;
using Catalog = Nimbrel::Common::ManagersCore::Managers;

// The variable that hands a data folder to the restarted run.
inline constexpr const char* kResumeDir = "QUILLET_E2E_RESUME_DIR";

struct GameRun : ::testing::Test {
    static constexpr int kW = 1080, kH = 1920;
    platform::testing::Harness h;
    AutoPlayer player{[this] { h.Step(); }};

    GameRun() { platform::UiScreen::Set({kW, kH}); }

    // From the loading scene to the lobby with the top panel.
    void StartGame() {
        platform::Scenes::Load("Loading");
        ASSERT_TRUE(player.WaitForScreen("LobbyScreen", 60 * 20)) << player.Problem() << Errors();
        ASSERT_TRUE(player.WaitForScreen("TopPanel")) << player.Problem();
        // The start-up fade is over and the lobby's buttons are bound.
        player.WaitSeconds(1.2);
    }
    // The data folder given by the run that restarted this one, or empty.
    static std::string ResumeDir() {
        const char* d = std::getenv(kResumeDir);
        return d ? d : "";
    }

    Vantor::Quillet::AppManagers::MData& Data() {
        auto* d = Catalog::Resolve<Vantor::Quillet::AppManagers::MData>();
        if (!d) throw std::logic_error("no MData");
        return *d;
    }
    Vantor::Quillet::Scripts::Managers::MGame& Game() {
        auto* g = Catalog::Resolve<Vantor::Quillet::Scripts::Managers::MGame>();
        if (!g) throw std::logic_error("no MGame");
        return *g;
    }
    int LiveLevels() {
        return static_cast<int>(
            h.engine()
                .FindObjectsOfType<Vantor::Quillet::Scripts::DataContainers::LevelData>()
                .size());
    }

    // What the preference file on disk holds under `key` (an "int" entry), or `fallback`.
    int StoredInt(const std::string& key, int fallback = -1) {
        std::ifstream in(platform::Preferences::DataFolder() /
                         platform::PreferenceStore::kFileName);
        if (!in) return fallback;
        auto j = nlohmann::json::parse(in, nullptr, false);
        if (!j.is_object() || !j.contains(key) || !j[key].contains("int")) return fallback;
        return j[key]["int"].get<int>();
    }
    std::string StoredString(const std::string& key) {
        std::ifstream in(platform::Preferences::DataFolder() /
                         platform::PreferenceStore::kFileName);
        auto j = nlohmann::json::parse(in, nullptr, false);
        if (!j.is_object() || !j.contains(key) || !j[key].contains("string")) return "";
        return j[key]["string"].get<std::string>();
    }

    std::string Errors() {
        std::string out;
        for (auto& e : h.log().Texts(platform::LogType::Error)) out += "\n  error: " + e;
        for (auto& e : h.log().Texts(platform::LogType::Exception)) out += "\n  exception: " + e;
        return out;
    }
    void ExpectNoErrors() { EXPECT_TRUE(Errors().empty()) << Errors(); }

    // Ends this run as the process would end, then runs `test` (a disabled test of this binary)
    // in a new process on the same data folder; answers its exit status.
    int RestartInto(const std::string& test) {
        h.engine().Quit();
        const std::filesystem::path folder = platform::Preferences::DataFolder();
        // Saves and lets go of the folder, as the ending process would; nothing is written later.
        platform::Preferences::SetDataFolder(folder / "after-restart");
        const std::string filter = "--gtest_filter=" + test;
        std::vector<std::string> args = {"/proc/self/exe", filter,
                                         "--gtest_also_run_disabled_tests"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::setenv(kResumeDir, folder.c_str(), 1);
        pid_t pid = 0;
        int rc = ::posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ);
        ::unsetenv(kResumeDir);
        if (rc != 0) return -1;
        int status = 0;
        ::waitpid(pid, &status, 0);
        platform::Preferences::SetDataFolder(folder);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // In the restarted run: play on the folder the first run left.
    bool UseResumeDir() {
        if (ResumeDir().empty()) return false;
        platform::Preferences::SetDataFolder(ResumeDir());
        return true;
    }
};

}  // namespace E2E
