// A long run of mixed rounds on the shipped scenes: wins, losses, restarts from the top panel and
// returns to the lobby, all through injected touches, with no error in the log and no growth of
// the engine's live objects, subscriptions, pending waits, hooks or tweens from round 10 to the
// last. ctest runs it in its own process with leak detection on (see tests/CMakeLists.txt).
//
// The count of rounds is QUILLET_SOAK_ROUNDS (a multiple of 10, at least 20), 20 by default; the
// full soak is QUILLET_SOAK_ROUNDS=100.

#include <cstdlib>
#include <sstream>

#include "game_run.h"
#include "platform/content/resources.h"
#include "platform/rx/disposable.h"
#include "platform/tween/tween.h"

namespace E2E {
namespace {

struct Counts {
    std::int64_t objects = 0, subscriptions = 0;
    std::size_t waits = 0, hooks = 0, behaviours = 0;
    int tweens = 0;
    friend bool operator==(const Counts&, const Counts&) = default;
};

std::ostream& operator<<(std::ostream& o, const Counts& c) {
    return o << "objects " << c.objects << ", subscriptions " << c.subscriptions << ", waits "
             << c.waits << ", hooks " << c.hooks << ", behaviours " << c.behaviours << ", tweens "
             << c.tweens;
}

int SoakRounds() {
    const char* v = std::getenv("QUILLET_SOAK_ROUNDS");
    int n = v ? std::atoi(v) : 20;
    return n < 20 ? 20 : n - n % 10;
}

struct Soak : GameRun {
    enum class Kind { Win, Loss, Restart };

    Counts Now() {
        Counts c;
        c.objects = platform::Object::LiveCount();
        c.subscriptions = platform::LiveSubscriptionCount();
        c.waits = h.engine().PendingTimerCount();
        c.hooks = h.engine().HookCount();
        c.behaviours = h.engine().LiveBehaviourCount();
        c.tweens = platform::Tweens::ActiveCount();
        return c;
    }

    // One round from the lobby back to the lobby.
    void Round(Kind kind) {
        ASSERT_TRUE(player.TapButton("LobbyScreen", "playBtn")) << player.Problem();
        ASSERT_TRUE(player.WaitForScreen("GameScreen")) << player.Problem();
        switch (kind) {
            case Kind::Win:
                ASSERT_TRUE(player.PlayToWin()) << player.Problem() << Errors();
                ASSERT_TRUE(player.TapButton("WinScreen", "continueBtn")) << player.Problem();
                break;
            case Kind::Loss:
                ASSERT_TRUE(player.WaitToLose()) << player.Problem() << Errors();
                ASSERT_TRUE(player.TapButton("FailScreen", "continueBtn")) << player.Problem();
                break;
            case Kind::Restart:
                player.WaitSeconds(0.5);
                player.PressNextSphere();
                ASSERT_TRUE(player.TapButton("TopPanel", "_restartButton")) << player.Problem();
                break;
        }
        ASSERT_TRUE(player.WaitForLobby()) << player.Problem();
        // The return's fade and the lobby's opening are over.
        player.WaitSeconds(1.5);
    }
};

TEST_F(Soak, MixedRoundsLeaveNothingBehind) {
    // Six wins in every ten rounds: past the last template the levels loop over six templates,
    // so every tenth round ends in the lobby of the same level as round 10.
    const Kind cycle[10] = {Kind::Win, Kind::Win,  Kind::Loss, Kind::Win, Kind::Restart,
                            Kind::Win, Kind::Loss, Kind::Win,  Kind::Win, Kind::Restart};
    const int rounds = SoakRounds();
    StartGame();
    // Loaded templates stay cached; load them all first so the counts compare like with like.
    for (int i = 1; i <= 10; ++i)
        ASSERT_NE(platform::Resources::Load("Levels/" + std::to_string(i)), nullptr);

    Counts at10;
    std::ostringstream table;
    for (int r = 1; r <= rounds; ++r) {
        SCOPED_TRACE("round " + std::to_string(r) + ", stored level " +
                     std::to_string(Data().Level.Value()));
        Round(cycle[(r - 1) % 10]);
        if (HasFatalFailure()) return;
        if (r % 10 == 0) {
            Counts c = Now();
            table << "\n  round " << r << " (level " << Data().Level.Value() << "): " << c;
            if (r == 10) at10 = c;
        }
        ASSERT_TRUE(Errors().empty()) << Errors();
    }
    Counts last = Now();
    EXPECT_EQ(last, at10) << "growth from round 10 to round " << rounds << ":" << table.str();
    EXPECT_EQ(Data().Level.Value(), rounds / 10 * 6);
    std::printf("soak of %d rounds, %lld frames:%s\n", rounds, player.FramesStepped(),
                table.str().c_str());
}

}  // namespace
}  // namespace E2E
