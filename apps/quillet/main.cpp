// The game executable. A window (SDL2 + OpenGL ES 3) when a display is present, else headless
// (EGL surfaceless into an offscreen back buffer). It starts the game's loading scene; headless and
// without --frames or --script it plays a demonstration; --demo shows the engine demo scene.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "demo.h"
#include "demonstration.h"
#include "game/app_core.h"
#include "game/content_check.h"
#include "game/physics_settings.h"
#include "platform/audio/audio_system.h"
#include "platform/content/resources.h"
#include "platform/content/scenes.h"
#include "platform/device/preferences.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "platform/render/capture.h"
#include "platform/render/graphics_device.h"
#include "platform/render/quality.h"
#include "platform/render/render_system.h"
#include "platform/ui/canvas.h"
#include "runner.h"
#include "screens/register_types.h"
#include "widgets/register_types.h"
#include "x_errors.h"

namespace fs = std::filesystem;
using namespace quillet::runner;

namespace {

bool DisplayPresent() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    ~Window() {
        // A window destroyed from outside cannot be destroyed again (X answers BadWindow, and
        // SDL's teardown would end the process with it); the process ends now anyway.
        if (quillet::app::XWindowGone()) return;
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

// Opens the window and its GLES 3 context; null (with the reason in `why`) when that fails.
std::unique_ptr<Window> OpenWindow(int width, int height, std::string& why) {
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    // Only the display that is named (SDL_VIDEODRIVER in the environment still wins): probing
    // Wayland without one only prints noise.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland && *wayland ? "wayland,x11" : "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = SDL_GetError();
        return nullptr;
    }
    // SDL's fallbacks draw into memory: a window nobody sees, waiting forever to be closed.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver.empty() || driver == "offscreen" || driver == "dummy") {
        why = "the video driver \"" + driver + "\" shows nothing";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    auto w = std::make_unique<Window>();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    w->window =
        SDL_CreateWindow("Quillet", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->window) {
        why = std::string("no window: ") + SDL_GetError();
        return nullptr;
    }
    w->context = SDL_GL_CreateContext(w->window);
    if (!w->context) {
        why = std::string("no GLES 3 context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window, w->context);
    if (driver == "x11") quillet::app::InstallXErrorHandler();
    return w;
}

// Mouse and keyboard: the mouse is the finger (y flipped to the engine's bottom-left origin),
// Escape the back key. Answers false when the window was closed.
bool PumpEvents(SDL_Window* window) {
    auto& in = Input();
    int h = platform::GraphicsDevice::Require().Height();
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    float sx = ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.0f;
    float sy = wh > 0 ? static_cast<float>(dh) / static_cast<float>(wh) : 1.0f;
    auto toScreen = [&](int x, int y) {
        return glm::vec2(static_cast<float>(x) * sx,
                         static_cast<float>(h) - static_cast<float>(y) * sy);
    };
    // Destroyed by someone else: ends like a close, so the run saves and exits cleanly.
    if (quillet::app::XWindowGone()) return false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (auto* engineInput = platform::Input::System())
            engineInput->HandleSdlEvent(e, {dw, dh}, {ww, wh});
        switch (e.type) {
            case SDL_QUIT:
                return false;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) in.Down(toScreen(e.button.x, e.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT) in.Up(toScreen(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                in.Move(toScreen(e.motion.x, e.motion.y));
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
                    in.backPressed = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    SDL_GL_GetDrawableSize(window, &dw, &dh);
                    if (dw > 0 && dh > 0) {
                        platform::GraphicsDevice::Require().Resize(dw, dh);
                        platform::UiScreen::Set({dw, dh});
                    }
                }
                break;
            default:
                break;
        }
    }
    return true;
}

// Feeds the script's events that are due by `now`. Answers false on a quit event.
bool RunScript(const std::vector<ScriptEvent>& script, std::size_t& next, double now,
               bool& tapRelease, const std::function<void(const std::string&)>& capture) {
    auto& in = Input();
    if (tapRelease) {
        in.Up(in.pointer);
        tapRelease = false;
    }
    while (next < script.size() && script[next].time <= now) {
        const auto& e = script[next++];
        // The engine's input sees the script as finger 0 and keys (a tap ends a frame later).
        if (auto* engineInput = platform::Input::System()) {
            switch (e.kind) {
                case ScriptEvent::Kind::Down:
                    engineInput->FingerDown(0, e.pos);
                    break;
                case ScriptEvent::Kind::Move:
                    engineInput->FingerMove(0, e.pos);
                    break;
                case ScriptEvent::Kind::Up:
                    engineInput->FingerUp(0, e.pos);
                    break;
                case ScriptEvent::Kind::Tap:
                    engineInput->FingerDown(0, e.pos);
                    engineInput->FingerUp(0, e.pos);
                    break;
                case ScriptEvent::Kind::Key: {
                    platform::KeyCode k = e.arg == "space"    ? platform::KeyCode::Space
                                          : e.arg == "return" ? platform::KeyCode::Return
                                                              : platform::KeyCode::Escape;
                    engineInput->KeyDown(k);
                    engineInput->KeyUp(k);
                    break;
                }
                default:
                    break;
            }
        }
        switch (e.kind) {
            case ScriptEvent::Kind::Down:
                in.Down(e.pos);
                break;
            case ScriptEvent::Kind::Move:
                in.Move(e.pos);
                break;
            case ScriptEvent::Kind::Up:
                in.Up(e.pos);
                break;
            case ScriptEvent::Kind::Tap:
                in.Down(e.pos);
                tapRelease = true;  // released on the next frame
                break;
            case ScriptEvent::Kind::Key:
                if (e.arg == "escape" || e.arg == "back") in.backPressed = true;
                break;
            case ScriptEvent::Kind::Capture:
                capture(e.arg);
                break;
            case ScriptEvent::Kind::Quit:
                return false;
        }
    }
    return true;
}

// A fresh folder under the system's temporary folder, for a demonstration's frames or data.
std::string FreshFolder(const char* prefix) {
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error(std::string("cannot make a folder like '") + pattern + "'");
    return pattern;
}

int Run(const Options& opt) {
    std::vector<ScriptEvent> script;
    if (!opt.scriptFile.empty()) script = LoadScript(opt.scriptFile);
    // A class the content names but nobody registered stops the start here, all of them named,
    // instead of failing at its first use somewhere in a round.
    platform::Resources::RequireRegisteredTypes();

    std::unique_ptr<Window> window;
    if (!opt.headless && DisplayPresent()) {
        std::string why;
        window = OpenWindow(opt.width ? opt.width : 540, opt.height ? opt.height : 960, why);
        if (!window)
            std::fprintf(stderr, "quillet: no display could be opened (%s); running headless\n",
                         why.c_str());
    }
    // Headless and told neither what to play nor for how long: the automated player shows the
    // game, on data of its own unless a folder is named, and ends by itself.
    const bool demonstration = !window && !opt.demo && opt.frames <= 0 && opt.scriptFile.empty();
    std::string scratchData;
    if (demonstration && opt.dataDir.empty()) scratchData = FreshFolder("quillet-demo-data-");

    std::string dataDir = !scratchData.empty()  ? scratchData
                          : opt.dataDir.empty() ? platform::Preferences::DataFolder().string()
                                                : opt.dataDir;
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    platform::ScreenCapture::SetDataFolder(dataDir);
    platform::ScreenCapture::ReserveNames("the player data", &platform::PreferenceStore::UsesName);
    // The game switches the engine log off; what happened to the player's data is shown anyway.
    platform::Preferences::SetNoticeHandler([](platform::LogType type, const std::string& text) {
        std::fprintf(stderr, "quillet: %s: %s\n",
                     type == platform::LogType::Warning ? "warning" : "error", text.c_str());
    });
    platform::Preferences::SetDataFolder(dataDir);
    // Relative capture names land in the data folder, so the capture folder is made absolute.
    const std::string captureDir = !opt.captureDir.empty()
                                       ? fs::absolute(opt.captureDir).lexically_normal().string()
                                   : demonstration ? FreshFolder("quillet-demo-")
                                                   : std::string();
    if (!captureDir.empty()) {
        fs::create_directories(captureDir, ec);
        if (ec)
            throw std::runtime_error("--capture: cannot create '" + captureDir +
                                     "': " + ec.message());
        platform::ScreenCapture::AllowFolder(captureDir);
    }

    std::unique_ptr<platform::Clock> clock;
    if (window) {
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window->window, &dw, &dh);
        platform::GraphicsDevice::InitWithCurrentContext(dw, dh);
        clock = std::make_unique<platform::RealClock>();
    } else {
        platform::GraphicsDevice::InitHeadless(opt.width ? opt.width : 1080,
                                               opt.height ? opt.height : 1920);
        clock = std::make_unique<platform::VirtualClock>(1.0 / 60.0);
    }
    auto& device = platform::GraphicsDevice::Require();
    std::printf("quillet: %s %dx%d, %s (%s)%s\n", window ? "window" : "headless", device.Width(),
                device.Height(), device.Version().c_str(), device.Renderer().c_str(),
                demonstration ? "; no display: playing a demonstration" : "");
    std::fflush(stdout);

    // Real sound only with a window; headless runs keep the null device (and record).
    platform::AudioSystem::UseRealDevice(window != nullptr);
    platform::Engine engine(std::move(clock));
    // The UI's screen belongs to the engine's run, so it is set once the engine exists: set
    // before, the UI kept laying out for the reference screen while touches came in pixels.
    platform::UiScreen::Set({device.Width(), device.Height()});
    platform::RenderSystem render(engine);
    if (opt.demo)
        quillet::demo::BuildDemoScene(engine, render);
    else
        platform::Scenes::Load(Vantor::Quillet::Scripts::AppCore::AppConsts::Loading);

    int frames = opt.frames > 0 ? opt.frames : (window || demonstration ? -1 : 120);
    // The engine's log may be switched off by the game; what the runner was asked for and could
    // not do is reported here, and makes the exit status non-zero.
    std::vector<std::string> failures;
    int captures = 0;
    platform::ScreenCapture::SetResultHandler([&](const std::string&, const std::string& error) {
        if (error.empty())
            ++captures;
        else
            failures.push_back(error);
    });
    auto capture = [&](const std::string& name) {
        std::string error;
        if (platform::ScreenCapture::ResolvePath(name, &error).empty())
            failures.push_back(error);
        else
            platform::ScreenCapture::CaptureScreenshot(name);
    };
    std::size_t nextEvent = 0;
    bool tapRelease = false;
    int swapInterval = -1;
    int frame = 0;
    bool over = false;
    auto frameStart = std::chrono::steady_clock::now();
    // One frame of the run; `over` once the window closed, the script quit or the game did.
    auto runFrame = [&] {
        if (over) return;
        ++frame;
        if (window) {
            int interval = platform::QualitySettings::VSyncCount() > 0 ? 1 : 0;
            if (interval != swapInterval) SDL_GL_SetSwapInterval(swapInterval = interval);
            if (!PumpEvents(window->window)) {
                over = true;
                return;
            }
        }
        // A script's quit makes this frame the last one, captured like any last frame.
        const bool quit =
            !RunScript(script, nextEvent, platform::Time::UnscaledTime(), tapRelease, capture);
        bool last = quit || (frames > 0 && frame == frames);
        if (!captureDir.empty() &&
            ((last && !demonstration) || (opt.captureEvery > 0 && frame % opt.captureEvery == 0))) {
            char name[64];
            std::snprintf(name, sizeof name, "frame_%06d.png", frame);
            capture((fs::path(captureDir) / name).string());
        }
        engine.Step();
        Input().EndFrame();
        if (window) {
            SDL_GL_SwapWindow(window->window);
            int fps = platform::QualitySettings::TargetFrameRate();
            if (fps > 0 && platform::QualitySettings::VSyncCount() == 0) {
                auto due = frameStart + std::chrono::microseconds(1000000 / fps);
                std::this_thread::sleep_until(due);
            }
            frameStart = std::chrono::steady_clock::now();
        }
        if (quit || engine.QuitRequested()) over = true;
    };
    std::string summary;
    if (demonstration) {
        auto result = PlayDemonstration(runFrame, capture, captureDir);
        summary = result.summary;
        if (!result.ok) failures.push_back("the demonstration did not finish");
    } else {
        while (!over && (frames < 0 || frame < frames)) runFrame();
    }
    engine.Quit();
    platform::ScreenCapture::SetResultHandler({});
    auto& store = platform::Preferences::Store();
    if (store.Dirty())
        failures.push_back("player data could not be saved to " + store.File().string() + ": " +
                           store.SaveProblem());
    if (!scratchData.empty()) fs::remove_all(scratchData, ec);
    for (auto& f : failures) std::fprintf(stderr, "quillet: %s\n", f.c_str());
    if (demonstration)
        std::printf("%s\n", summary.c_str());
    else
        std::printf("quillet: ran %lld frames, %d captures written%s%s\n",
                    static_cast<long long>(engine.FrameCount()), captures,
                    captures && !captureDir.empty() ? ", frames in " : "",
                    captures && !captureDir.empty() ? captureDir.c_str() : "");
    return failures.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The shipped game's classes (the top libraries register what they use).
    Vantor::Quillet::Gui::RegisterScreenTypes();
    Vantor::Gui::RegisterWidgetTypes();
    Options opt;
    try {
        opt = ParseOptions(argc, argv);
    } catch (const std::invalid_argument& e) {
        if (*e.what()) std::fprintf(stderr, "quillet: %s\n", e.what());
        std::fputs(Usage().c_str(), stderr);
        return *e.what() ? 2 : 0;
    }
    if (opt.checkContent) {
        int checked = 0;
        // Every problem is printed below, once.
        platform::Log::SetEnabled(false);
        std::vector<std::string> problems;
        // Layer names are project data that the documents refer to.
        try {
            Vantor::Quillet::Scripts::PhysicsProjectSettings::ApplyShipped();
        } catch (const std::exception& e) {
            problems.push_back(e.what());
        }
        // Unregistered classes first: the loads below would report each again, less plainly.
        bool registered = true;
        try {
            platform::Resources::RequireRegisteredTypes();
        } catch (const platform::ContentError& e) {
            registered = false;
            for (auto& p : e.Problems()) problems.push_back(p);
        }
        if (registered)
            for (auto& p : platform::Resources::CheckAll(&checked)) problems.push_back(p);
        // What the round needs of the levels, enemies and player beyond loading.
        if (problems.empty()) {
            auto round = Vantor::Quillet::Scripts::RoundContentCheck::CheckShipped();
            for (auto& p : round.errors) problems.push_back(p);
            for (auto& w : round.warnings) std::fprintf(stderr, "warning: %s\n", w.c_str());
        }
        for (auto& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
        std::printf("checked %d documents under %s: %zu problems\n", checked,
                    platform::Resources::Root().string().c_str(), problems.size());
        return problems.empty() ? 0 : 1;
    }
    try {
        return Run(opt);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quillet: %s\n", e.what());
        return 1;
    }
}
