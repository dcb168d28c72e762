// Start-up and the lobby, from the shipped scenes.
//
// BM_StartUpGameProcess starts the game itself, headless at 1080 x 1920 on the virtual clock, for
// exactly the frames the start-up takes until the lobby is opened (counted in-process first), and
// reports the child's CPU time (user + system, all threads) and its peak resident memory. The
// authored waits (the loading dots, the fader's wait and fades) cost frames, not wall time, here.
//
// BM_LobbyFrame* then step the lobby as it stands after start-up: the level behind it, the level
// strip, the top panel, the tutorial hand pulsing; without the render phase and drawn headless.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/container.h"
#include "gui/cgui.h"
#include "gui/gui_manager.h"
#include "platform/content/scenes.h"
#include "platform/render/graphics_device.h"
#include "platform/render/render_system.h"
#include "platform/testing/harness.h"
#include "platform/ui/canvas.h"
#include "screens/lobby_screen.h"

extern char** environ;

namespace {

constexpr int kW = 1080, kH = 1920;

bool LobbyOpen() {
    auto contract = Nimbrel::Common::Modules::Modules::All().Resolve<Vantor::Gui::CGUI>();
    auto* gui = contract ? contract->GuiManager.Value().Get() : nullptr;
    auto* lobby = gui ? gui->TryGet<Vantor::Quillet::Gui::LobbyScreen>() : nullptr;
    return lobby && lobby->Owner().ActiveInHierarchy();
}

// One game per process: start-up publishes process-wide state that a second start would see.
struct Game {
    platform::testing::Harness h;
    std::unique_ptr<platform::RenderSystem> render;
    int framesToLobby = 0;

    Game() {
        platform::GraphicsDevice::InitHeadless(kW, kH);
        platform::UiScreen::Set({kW, kH});
        render = std::make_unique<platform::RenderSystem>(h.engine());
        platform::Scenes::Load("Loading");
        while (!LobbyOpen() && framesToLobby < 60 * 30) {
            h.Step();
            ++framesToLobby;
        }
        // Past the fader, so the lobby frames are the steady ones.
        h.StepSeconds(1.5);
    }
};

Game& TheGame() {
    static Game game;
    return game;
}

void BM_StartUpGameProcess(benchmark::State& state) {
    const int frames = TheGame().framesToLobby;
    double cpu = 0, wall = 0;
    long peakKiB = 0;
    for (auto _ : state) {
        const auto data =
            std::filesystem::temp_directory_path() / ("quillet-bench-" + std::to_string(getpid()));
        std::filesystem::remove_all(data);
        std::vector<std::string> args = {
            QUILLET_BIN, "--headless", "--frames", std::to_string(frames), "--data", data.string()};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t io;
        posix_spawn_file_actions_init(&io);
        posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, QUILLET_BIN, &io, nullptr, argv.data(), environ) != 0) {
            posix_spawn_file_actions_destroy(&io);
            state.SkipWithError("the game could not be started");
            return;
        }
        posix_spawn_file_actions_destroy(&io);
        int status = 0;
        rusage use{};
        wait4(pid, &status, 0, &use);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::filesystem::remove_all(data);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the game did not end cleanly");
            return;
        }
        const double used = static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                            static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) * 1e-6;
        state.SetIterationTime(used);
        cpu += used;
        wall += seconds;
        peakKiB = std::max(peakKiB, use.ru_maxrss);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["frames"] = frames;
    state.counters["cpu_s"] = cpu / n;
    state.counters["wall_s"] = wall / n;
    state.counters["peak_rss_MiB"] = static_cast<double>(peakKiB) / 1024.0;
}

void BM_LobbyFrame(benchmark::State& state) {
    Game& g = TheGame();
    g.render.reset();
    for (auto _ : state) g.h.Step();
}

void BM_LobbyFrameRendered1080x1920(benchmark::State& state) {
    Game& g = TheGame();
    if (!g.render) g.render = std::make_unique<platform::RenderSystem>(g.h.engine());
    for (auto _ : state) g.h.Step();
}

}  // namespace

BENCHMARK(BM_StartUpGameProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_LobbyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LobbyFrameRendered1080x1920)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
