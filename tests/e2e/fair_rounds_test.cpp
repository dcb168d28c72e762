// Whether every shipped level is fair to a person: each enemy is seen well before it can reach the
// player, a casual player's reactions win the level, and doing nothing loses it. The rounds are
// played headless through the screens, without drawing; the camera's projection alone says what
// a person would see.
//
// A release build plays ten seeded tries of the reaction model per level (the figures of the
// level design); the sanitizer builds play one, which still checks what each enemy shows.
// QUILLET_FAIR_TRIES in the environment sets the count.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "autoplay/reaction_player.h"
#include "game_run.h"
#include "platform/loop/time.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "screens/round_screens.h"

namespace E2E {
namespace {

using namespace Vantor::Quillet::Scripts::Components;
using quillet::autoplay::ReactionModel;
using quillet::autoplay::ReactionPlayer;

int ShippedLevels() {
    std::ifstream in(std::string(QUILLET_SOURCE_DIR) + "/assets/Configs/LevelsConfig.json");
    auto j = nlohmann::json::parse(in, nullptr, false);
    return j.is_object() ? j["fields"].value("levels", 0) : 0;
}

int Tries() {
    if (const char* t = std::getenv("QUILLET_FAIR_TRIES")) return std::max(1, std::atoi(t));
#ifdef NDEBUG
    return 10;
#else
    return 1;
#endif
}

// Screen rectangle of everything an enemy draws; `inFront` false when a part is behind the camera.
struct ScreenBox {
    glm::vec2 lo{std::numeric_limits<float>::max()}, hi{-std::numeric_limits<float>::max()};
    bool inFront = true;
};

void AddMesh(ScreenBox& box, const platform::Camera& camera, const platform::Mesh& mesh,
             const platform::Transform& t) {
    const platform::Bounds b = mesh.GetBounds();
    const glm::mat4 m = t.LocalToWorldMatrix();
    for (int i = 0; i < 8; ++i) {
        glm::vec3 corner =
            b.center + b.extents * glm::vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
        glm::vec3 p = camera.WorldToScreenPoint(glm::vec3(m * glm::vec4(corner, 1.0f)));
        if (p.z <= 0) box.inFront = false;
        box.lo = glm::min(box.lo, glm::vec2(p));
        box.hi = glm::max(box.hi, glm::vec2(p));
    }
}

ScreenBox BoxOf(const platform::SceneObject& root, const platform::Camera& camera) {
    ScreenBox box;
    for (auto* r : root.GetComponentsInChildren<platform::MeshRenderer>()) {
        auto* filter = r->Owner().GetComponent<platform::MeshFilter>();
        if (r->IsVisible() && filter && filter->SharedMesh())
            AddMesh(box, camera, *filter->SharedMesh(), r->GetTransform());
    }
    for (auto* r : root.GetComponentsInChildren<platform::SkinnedMeshRenderer>())
        if (r->IsVisible() && r->SharedMesh())
            AddMesh(box, camera, *r->SharedMesh(), r->GetTransform());
    return box;
}
ScreenBox BoxOf(const CEnemy& enemy, const platform::Camera& camera) {
    return BoxOf(enemy.Owner(), camera);
}

// Seen as a person sees it: wholly on the screen and no wider than a third of it.
bool Seen(const CEnemy& enemy) {
    const platform::Camera* camera = platform::Camera::Main();
    if (!camera) return false;
    const ScreenBox b = BoxOf(enemy, *camera);
    const glm::vec2 screen(platform::UiScreen::Size());
    return b.inFront && b.lo.x >= 0 && b.lo.y >= 0 && b.hi.x <= screen.x && b.hi.y <= screen.y &&
           b.hi.x - b.lo.x <= screen.x / 3.0f;
}

std::string Describe(const CEnemy& enemy) {
    const platform::Camera* camera = platform::Camera::Main();
    if (!camera) return "(no camera)";
    const ScreenBox b = BoxOf(enemy, *camera);
    char text[96];
    std::snprintf(text, sizeof text, "x %.0f to %.0f, y %.0f to %.0f%s", b.lo.x, b.hi.x, b.lo.y,
                  b.hi.y, b.inFront ? "" : ", partly behind the camera");
    return text;
}

// The earliest time after its walk begins at which an enemy walking straight at the player at
// full speed (no acceleration) could overlap the lose trigger; infinite when its agent stops short.
double EarliestTouch(const CEnemy& enemy, const CPlayer& player) {
    const auto* agent = enemy.agent.Get();
    const auto* body = enemy.Owner().GetComponent<platform::Collider>();
    const auto* lose = player.loseCollider.Get();
    if (!agent || !body || !lose || agent->Speed() <= 0) return 0;
    const platform::Bounds e = body->GetBounds(), l = lose->GetBounds();
    const glm::vec2 target(player.GetTransform().Position().x, player.GetTransform().Position().z);
    glm::vec2 at(e.center.x, e.center.z);
    const glm::vec2 reach(e.extents.x + l.extents.x, e.extents.z + l.extents.z);
    const glm::vec2 lc(l.center.x, l.center.z);
    const float total = glm::length(target - at);
    const glm::vec2 dir = total > 0 ? (target - at) / total : glm::vec2(0);
    for (float walked = 0; walked <= total - agent->StoppingDistance(); walked += 0.01f) {
        glm::vec2 p = at + dir * walked;
        if (std::abs(p.x - lc.x) < reach.x && std::abs(p.y - lc.y) < reach.y)
            return walked / agent->Speed();
    }
    return std::numeric_limits<double>::infinity();
}

struct EnemyRecord {
    platform::Ref<CEnemy> enemy;
    std::string name;
    int platform = 0;
    double seen = -1, walk = -1, touch = std::numeric_limits<double>::infinity(), died = -1;
};

struct RoundRecord {
    double started = -1, won = -1, winScreen = -1;
    std::vector<EnemyRecord> enemies;
    std::vector<std::string> unseenOnArrival;
    std::vector<platform::Ref<CPlatform>> arrivals;
};

struct FairRounds : GameRun, ::testing::WithParamInterface<int> {
    platform::CompositeDisposable roundSubs;
    RoundRecord round;
    AutoPlayer eye{[this] {
        h.Step();
        Observe();
    }};
    ~FairRounds() override { roundSubs.Dispose(); }

    static double Now() { return platform::Time::UnscaledTime(); }

    EnemyRecord* RecordOf(const CEnemy* e) {
        for (auto& r : round.enemies)
            if (r.enemy.Get() == e) return &r;
        return nullptr;
    }

    // What the camera shows after each frame, and the first frame of the result screen.
    void Observe() {
        if (round.started < 0) return;
        for (auto& r : round.enemies)
            if (r.seen < 0 && r.died < 0 && r.enemy.IsAlive() && Seen(*r.enemy)) r.seen = Now();
        for (auto& p : round.arrivals) {
            // The platform's first threat: its enemy nearest to the player.
            const CPlayer* pl = Game().Player.Value().Get();
            const CEnemy* nearest = nullptr;
            float best = std::numeric_limits<float>::max();
            for (auto& e : p->Enemies) {
                if (!e.Get() || !pl) continue;
                float d = glm::length(e->GetTransform().Position() - pl->GetTransform().Position());
                if (d < best) best = d, nearest = e.Get();
            }
            if (nearest && !Seen(*nearest))
                round.unseenOnArrival.push_back(
                    nearest->Owner().Name() + " on the platform of order " +
                    std::to_string(p->order) + " at " + Describe(*nearest));
        }
        round.arrivals.clear();
        if (round.winScreen < 0 && AutoPlayer::IsShown("WinScreen")) round.winScreen = Now();
    }

    // Watches the round about to start: its enemies, the player's arrivals, the win.
    void WatchRound() {
        roundSubs.Clear();
        round = RoundRecord{};
        Game().OnRoundStarted.Subscribe([this] { BeginRound(); }).AddTo(roundSubs);
        Game().WinConditionReached.Subscribe([this] { round.won = Now(); }).AddTo(roundSubs);
    }
    void BeginRound() {
        round.started = Now();
        CPlayer* pl = Game().Player.Value().Get();
        ASSERT_NE(pl, nullptr);
        platform::Ref<CPlayer> player(pl);
        for (auto* p : pl->Owner().Parent()->GetComponentsInChildren<CPlatform>())
            for (auto& e : p->Enemies) {
                EnemyRecord r;
                r.enemy = e;
                r.name = e->Owner().Name();
                r.platform = p->order;
                round.enemies.push_back(r);
                CEnemy* enemy = e.Get();
                e->OnDied
                    .Subscribe([this, enemy] {
                        if (auto* rec = RecordOf(enemy)) rec->died = Now();
                    })
                    .AddTo(roundSubs);
            }
        pl->OnReachActivePlatform
            .Subscribe([this, player](platform::Ref<CPlatform> p) {
                if (!p.Get() || !player.IsAlive()) return;
                round.arrivals.push_back(p);
                for (auto& e : p->Enemies)
                    if (auto* rec = RecordOf(e.Get()); rec && rec->died < 0) {
                        rec->walk = Now();
                        rec->touch = Now() + EarliestTouch(*e, *player);
                    }
            })
            .AddTo(roundSubs);
    }

    // From any screen to the lobby on stored level `level`, then PLAY.
    void StartRoundOn(int level) {
        Data().Level.SetValue(level);
        Game().OpenLobby(false, false);
        ASSERT_TRUE(eye.WaitForLobby()) << eye.Problem();
        eye.WaitSeconds(1.2);
        WatchRound();
        ASSERT_TRUE(eye.TapButton("LobbyScreen", "playBtn")) << eye.Problem();
        ASSERT_TRUE(eye.WaitForScreen("GameScreen")) << eye.Problem();
    }
};

TEST_P(FairRounds, EveryEnemyIsSeenInTimeAReactingPlayerWinsAndDoingNothingLoses) {
    const int level = GetParam();
    StartGame();
    const int tries = Tries();
    int wins = 0;
    double shortest = 1e9, longest = 0, total = 0, tightest = 1e9, slowestEnd = 0;
    for (int t = 0; t < tries; ++t) {
        SCOPED_TRACE("level " + std::to_string(level + 1) + ", try " + std::to_string(t + 1));
        StartRoundOn(level);
        if (HasFatalFailure()) return;
        ReactionPlayer reacting(eye, ReactionModel{.seed = static_cast<std::uint32_t>(t + 1)});
        const auto outcome = reacting.PlayRound();
        ASSERT_NE(outcome, ReactionPlayer::Outcome::Stuck) << Errors();
        eye.Step(2);
        // The player kept to a person's pace.
        const auto& taps = reacting.TapLog();
        ASSERT_FALSE(taps.empty());
        for (std::size_t i = 0; i < taps.size(); ++i) {
            EXPECT_GE(taps[i].at - taps[i].seen, 0.35 - 1e-6) << "tap " << i;
            if (i > 0) {
                EXPECT_GE(taps[i].at - taps[i - 1].at, 1.0 / 3.0 - 1e-6) << "tap " << i;
            }
        }

        // Each enemy was wholly in view for 1.5 s before it could first touch the player.
        for (auto& r : round.enemies) {
            if (r.walk < 0) continue;  // never walked: the player never stood on its platform
            EXPECT_GE(r.seen, 0) << r.name << " on the platform of order " << r.platform
                                 << " was never wholly in view";
            if (r.seen >= 0) {
                EXPECT_LE(r.seen, r.touch - 1.5)
                    << r.name << " on the platform of order " << r.platform << ": seen "
                    << r.seen - r.walk << " s after its walk began, could touch at "
                    << r.touch - r.walk << " s";
            }
            if (r.died >= 0 && std::isfinite(r.touch))
                tightest = std::min(tightest, r.touch - r.died);
        }
        EXPECT_TRUE(round.unseenOnArrival.empty())
            << "not in view as the player arrived: "
            << ::testing::PrintToString(round.unseenOnArrival);

        if (outcome == ReactionPlayer::Outcome::Won) {
            ++wins;
            const double length = round.won - round.started;
            shortest = std::min(shortest, length);
            longest = std::max(longest, length);
            total += length;
            double lastDeath = 0;
            for (auto& r : round.enemies) lastDeath = std::max(lastDeath, r.died);
            ASSERT_GE(round.winScreen, 0);
            slowestEnd = std::max(slowestEnd, round.winScreen - lastDeath);
            EXPECT_LT(round.winScreen - lastDeath, 1.0)
                << "from the last enemy's fall to the win screen";
        }
    }
    // Eight wins in ten; a single try must be won.
    EXPECT_GE(wins * 10, tries * 8) << wins << " of " << tries << " tries won";

    // With no taps at all the enemies win.
    StartRoundOn(level);
    ASSERT_TRUE(eye.WaitToLose()) << eye.Problem() << Errors();
    const double lostAfter = Now() - round.started;

    std::printf(
        "fair-rounds: level %d: won %d/%d, round %.1f s (%.1f-%.1f), tightest %.2f s, "
        "last fall to win screen %.2f s, lost untouched after %.1f s\n",
        level + 1, wins, tries, wins ? total / wins : 0.0, wins ? shortest : 0.0, longest, tightest,
        slowestEnd, lostAfter);
    ExpectNoErrors();
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, FairRounds, ::testing::Range(0, ShippedLevels()),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return "Level" + std::to_string(i.param + 1);
                         });

}  // namespace
}  // namespace E2E

namespace E2E {
namespace {

// What a player sees around the rounds: the lobby's framing and the round's hint.
struct ShippedLook : GameRun {
    bool HintShown() {
        auto* screen =
            dynamic_cast<Vantor::Quillet::Gui::GameScreen*>(AutoPlayer::FindScreen("GameScreen"));
        return screen && screen->TutorialFingerObject() &&
               screen->TutorialFingerObject()->ActiveInHierarchy();
    }
    void Play() {
        ASSERT_TRUE(player.WaitForLobby()) << player.Problem();
        player.WaitSeconds(1.2);
        ASSERT_TRUE(player.TapButton("LobbyScreen", "playBtn")) << player.Problem();
        ASSERT_TRUE(player.WaitForScreen("GameScreen")) << player.Problem();
    }
};

// In the lobby the camera frames the level's characters (the enemies and the player's fist) in
// the middle of the screen, where no panel or button of the lobby or the top panel covers them.
TEST_F(ShippedLook, TheLobbyShowsEveryLevelsCharactersUncovered) {
    StartGame();
    const glm::vec2 screen(platform::UiScreen::Size());
    for (int level = 0; level < ShippedLevels(); ++level) {
        Data().Level.SetValue(level);
        Game().OpenLobby(false, false);
        ASSERT_TRUE(player.WaitForLobby()) << player.Problem();
        player.WaitSeconds(1.2);
        std::vector<std::pair<std::string, ScreenBox>> covers;
        for (const char* screenClass : {"LobbyScreen", "TopPanel"}) {
            auto* gui = AutoPlayer::FindScreen(screenClass);
            ASSERT_NE(gui, nullptr) << screenClass;
            for (auto* image : gui->Owner().GetComponentsInChildren<platform::Image>()) {
                auto* rect = dynamic_cast<const platform::RectTransform*>(&image->GetTransform());
                if (!rect || image->Owner().Name() == "Hand") continue;  // the pulsing hint
                ScreenBox b;
                for (const glm::vec3& c : rect->WorldCorners()) {
                    b.lo = glm::min(b.lo, glm::vec2(c));
                    b.hi = glm::max(b.hi, glm::vec2(c));
                }
                if (b.hi.x - b.lo.x >= screen.x * 0.99f && b.hi.y - b.lo.y >= screen.y * 0.99f)
                    continue;  // a full-screen backdrop
                covers.emplace_back(image->Owner().Name(), b);
            }
        }
        ASSERT_FALSE(covers.empty());
        const platform::Camera* camera = platform::Camera::Main();
        ASSERT_NE(camera, nullptr);
        auto* lv =
            h.engine().FindFirstObjectOfType<Vantor::Quillet::Scripts::DataContainers::LevelData>();
        ASSERT_NE(lv, nullptr);
        std::vector<const platform::SceneObject*> characters;
        for (auto* e : lv->Owner().GetComponentsInChildren<CEnemy>())
            characters.push_back(&e->Owner());
        if (auto* p = Game().Player.Value().Get(); p && p->hand.Get())
            characters.push_back(p->hand.Get());
        for (const platform::SceneObject* c : characters) {
            const ScreenBox b = BoxOf(*c, *camera);
            if (!b.inFront || b.hi.x < 0 || b.lo.x > screen.x || b.hi.y < 0 || b.lo.y > screen.y)
                continue;  // not in the picture at all
            for (auto& [name, r] : covers)
                EXPECT_TRUE(b.hi.x <= r.lo.x || b.lo.x >= r.hi.x || b.hi.y <= r.lo.y ||
                            b.lo.y >= r.hi.y)
                    << "level " << level + 1 << ": " << name << " covers " << c->Name();
        }
    }
}

// The hint shows until a round is won, and no tutorial flag is written.
TEST_F(ShippedLook, TheHintGoesOnceARoundIsWon) {
    StartGame();
    Play();
    EXPECT_TRUE(HintShown()) << "a new player sees the hint";
    ASSERT_TRUE(player.WaitToLose()) << player.Problem();
    ASSERT_TRUE(player.TapButton("FailScreen", "continueBtn")) << player.Problem();
    Play();
    EXPECT_TRUE(HintShown()) << "a lost round teaches nothing yet";
    ASSERT_TRUE(player.PlayToWin()) << player.Problem();
    ASSERT_TRUE(player.TapButton("WinScreen", "continueBtn")) << player.Problem();
    Play();
    EXPECT_FALSE(HintShown()) << "after a won round the hint is gone";
    EXPECT_FALSE(Data().TutorialCompleted.Value());
    ExpectNoErrors();
}

}  // namespace
}  // namespace E2E
