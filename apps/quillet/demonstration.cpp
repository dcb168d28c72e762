#include "demonstration.h"

#include <cstdio>
#include <filesystem>

#include "app/m_data.h"
#include "autoplay/auto_player.h"
#include "core/managers.h"
#include "platform/loop/time.h"

namespace quillet::runner {

namespace {

using quillet::autoplay::AutoPlayer;
using Vantor::Quillet::AppManagers::MData;

struct Progress {
    int level = 0, money = 0;
};

Progress Read() {
    auto* data = Nimbrel::Common::ManagersCore::Managers::Resolve<MData>();
    if (!data) return {};
    return {data->Level.Value(), data->Money.Value()};
}

}  // namespace

DemonstrationResult PlayDemonstration(const std::function<void()>& step,
                                      const std::function<void(const std::string&)>& capture,
                                      const std::string& folder) {
    AutoPlayer p(step);
    int shots = 0;
    auto shot = [&](const char* name) {
        capture((std::filesystem::path(folder) / name).string());
        p.Step();  // the capture is written at the end of this frame
        ++shots;
    };
    std::string stage;
    auto stopped = [&]() {
        return DemonstrationResult{false, "quillet: demonstration stopped while " + stage + ": " +
                                              p.Problem() + " (frames so far in " + folder + ")"};
    };
    // A round from the lobby's play button; the first one also shows a press and its shake.
    int won = 0, lost = 0;
    auto play = [&](bool win, const char* pressShot, const char* endShot) -> bool {
        // As a player does: once the lobby has faded in and the level behind it stands.
        p.WaitSeconds(1.2);
        if (!p.TapButton("LobbyScreen", "playBtn") || !p.WaitForScreen("GameScreen")) return false;
        if (pressShot) {
            // Past the lobby's fade-out; the enemy shakes for a third of a second after a press,
            // caught half-way.
            p.WaitSeconds(0.5);
            if (!p.WaitUntil([] { return !AutoPlayer::SphereTargets().empty(); },
                             quillet::autoplay::kRoundFrames) ||
                !p.PressNextSphere())
                return false;
            p.Step(8);
            shot(pressShot);
        }
        const char* result = win ? "WinScreen" : "FailScreen";
        if (!(win ? p.PlayToWin() : p.WaitToLose())) return false;
        // The screens pop in and the reward counts up for about a second.
        p.WaitSeconds(1.2);
        if (endShot) shot(endShot);
        (win ? won : lost) += 1;
        return p.TapButton(result, "continueBtn") && p.WaitForScreen("LobbyScreen");
    };

    stage = "loading";
    p.Step(20);
    shot("1-loading.png");
    stage = "starting up";
    if (!p.WaitForScreen("LobbyScreen")) return stopped();
    p.WaitSeconds(1.2);  // the fader's wait and fade
    shot("2-lobby.png");
    const Progress before = Read();
    stage = "playing the first round";
    if (!play(true, "3-press.png", "4-win.png")) return stopped();
    stage = "playing the second round";
    if (!play(true, nullptr, nullptr)) return stopped();
    stage = "opening the collection";
    p.WaitSeconds(1.2);  // the lobby's fade
    if (!p.TapButton("LobbyScreen", "collectionBtn") || !p.WaitForScreen("CollectionScreen"))
        return stopped();
    p.WaitSeconds(0.6);
    shot("5-collection.png");
    p.PressBack();
    if (!p.WaitForScreen("LobbyScreen")) return stopped();
    p.WaitSeconds(1.2);
    stage = "losing the third round";
    if (!play(false, nullptr, "6-fail.png")) return stopped();
    const Progress after = Read();

    char line[512];
    std::snprintf(
        line, sizeof line,
        "quillet: demonstration done: won %d rounds and lost %d (level %d -> %d, money %d "
        "-> %d), opened the collection; %lld frames, %.1f s of game time; %d frames "
        "written to %s",
        won, lost, before.level + 1, after.level + 1, before.money, after.money, p.FramesStepped(),
        platform::Time::UnscaledTime(), shots, folder.c_str());
    return {true, line};
}

}  // namespace quillet::runner
