/*
 * Keeps the application's identity, build flag and address opener in one AppState for each engine
 * run, which the static methods read and change. OpenURL passes an address through IsOpenableUrl
 * first, then hands it to the opener that was set or, without one, to a spawned xdg-open.
 */
#include "platform/device/application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <thread>

#include "platform/identity/app_identity.h"
#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "platform/loop/per_run.h"

extern char** environ;

namespace platform {

namespace {

struct AppState {
    // Read from the identity when the state is made; SetPackageId later changes this run's copy
    // only.
    std::string packageId = CurrentAppIdentity().packageId;
#ifdef NDEBUG
    bool development = false;
#else
    bool development = true;
#endif
    Application::UrlOpener opener;
};

// One for each engine run, so that one test's settings never reach the next.
AppState& S() { return RunService<AppState>(); }

bool SpawnOpener(const std::string& url) {
    std::string prog = "xdg-open";
    // The argument list must end in a null pointer, and posix_spawnp wants non-const strings,
    // hence the cast.
    std::vector<char*> argv{prog.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv.data(), environ);
    // The call returns its error number; zero means only that the process was started, not that a
    // page was shown.
    if (rc != 0) {
        Log::Error("OpenURL: could not start xdg-open for \"" + url + "\"");
        return false;
    }
    // Reaped aside so that no zombie stays behind and the frame never waits on the browser.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace

const std::string& Application::PackageId() { return S().packageId; }
void Application::SetPackageId(const std::string& id) { S().packageId = id; }
bool Application::IsDevelopmentBuild() { return S().development; }
void Application::SetDevelopmentBuild(bool on) { S().development = on; }

void Application::Quit() {
    if (Engine* e = Engine::Current()) e->RequestQuit();
}

bool Application::IsOpenableUrl(const std::string& url) {
    auto lower = [](std::string s) {
        for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    std::string head = lower(url.substr(0, 8));
    std::size_t rest;
    if (head.rfind("https://", 0) == 0)
        rest = 8;
    else if (head.rfind("http://", 0) == 0)
        rest = 7;
    else
        return false;
    if (url.size() <= rest) return false;
    // Read as unsigned so that bytes of 0x80 and above, as in UTF-8 text, do not turn negative and
    // count as control characters.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

bool Application::OpenURL(const std::string& url) {
    if (!IsOpenableUrl(url)) {
        Log::Error("OpenURL: refused \"" + url + "\": only http and https addresses are opened");
        return false;
    }
    auto& s = S();
    return s.opener ? s.opener(url) : SpawnOpener(url);
}

void Application::SetUrlOpener(UrlOpener opener) { S().opener = std::move(opener); }

}  // namespace platform
