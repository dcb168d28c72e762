/*
 * Plays a round by calling Look until a result screen shows or the frame limit is reached. Look
 * ranks the visible spheres by depth, notes when each was first seen, and either steps a frame or
 * taps the nearest. Timing uses unscaled time, so a change of the game's time scale leaves the
 * reactions alone.
 */
#include "autoplay/reaction_player.h"

#include <algorithm>
#include <cmath>

#include "core/managers.h"
#include "game/components.h"
#include "game/m_game.h"
#include "platform/loop/time.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"

namespace quillet::autoplay {

using namespace Vantor::Quillet::Scripts;

ReactionPlayer::ReactionPlayer(AutoPlayer& player, ReactionModel model)
    : player_(player), model_(model), rng_(model.seed) {}

std::vector<SphereOnScreen> ReactionPlayer::VisibleSpheres() {
    std::vector<SphereOnScreen> out;
    auto* game = Nimbrel::Common::ManagersCore::Managers::Resolve<Managers::MGame>();
    platform::Camera* camera = platform::Camera::Main();
    Components::CPlayer* player = game ? game->Player.Value().Get() : nullptr;
    if (!camera || !player) return out;
    platform::SceneObject* level = player->Owner().Parent();
    if (!level) return out;
    const glm::vec2 screen(platform::UiScreen::Size());
    const glm::vec3 right = camera->GetTransform().Rotation() * glm::vec3(1, 0, 0);
    for (Components::CEnemy* enemy : level->GetComponentsInChildren<Components::CEnemy>()) {
        for (Components::CSphere* sphere : AutoPlayer::PressableSpheres(*enemy)) {
            auto* collider = sphere->Owner().GetComponent<platform::Collider>();
            if (!collider) continue;
            const platform::Bounds b = collider->GetBounds();
            const glm::vec3 c = camera->WorldToScreenPoint(b.center);
            if (c.z <= 0 || c.x < 0 || c.y < 0 || c.x >= screen.x || c.y >= screen.y) continue;
            if (!platform::EventSystem::Current().RaycastAll(glm::vec2(c)).empty()) continue;
            // A point offset along the camera's right axis lies at the same depth as the centre,
            // so the distance between the two projections is the radius in pixels.
            const glm::vec3 edge = camera->WorldToScreenPoint(b.center + right * b.extents.x);
            out.push_back({sphere, glm::vec2(c), glm::length(glm::vec2(edge) - glm::vec2(c)), c.z});
        }
    }
    std::sort(out.begin(), out.end(),
              [](const SphereOnScreen& a, const SphereOnScreen& b) { return a.depth < b.depth; });
    return out;
}

void ReactionPlayer::Look() {
    const double now = platform::Time::UnscaledTime();
    auto seen = VisibleSpheres();
    // try_emplace keeps the earliest time, so a sphere that leaves the view and returns does not
    // start its reaction delay again.
    for (auto& s : seen) firstSeen_.try_emplace(s.sphere, now);
    // The eye is on the nearest sphere; the finger follows once the player has reacted to it.
    if (seen.empty() || now - lastTap_ < 1.0 / model_.maxTapsPerSecond - 1e-9 ||
        now - firstSeen_[seen.front().sphere] < model_.reactionSeconds - 1e-9) {
        player_.Step();
        return;
    }
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float angle = unit(rng_) * 6.2831853f;
    // The square root spreads taps evenly over the disc; without it they would crowd the centre. A
    // draw of 0.25 with spread 0.5 and radius 40 lands 10 pixels out.
    const float r = std::sqrt(unit(rng_)) * model_.aimSpread * seen.front().radius;
    const glm::vec2 at = seen.front().centre + r * glm::vec2(std::cos(angle), std::sin(angle));
    // Recorded before the tap, whose frames advance the clock.
    lastTap_ = now;
    taps_.push_back({now, firstSeen_[seen.front().sphere]});
    player_.Tap(at);
}

ReactionPlayer::Outcome ReactionPlayer::PlayRound(int maxFrames) {
    // The keys are addresses, which a new round's spheres may reuse, so old times must go.
    // lastTap_ stays, keeping the tap spacing across rounds.
    firstSeen_.clear();
    taps_.clear();
    const long long until = player_.FramesStepped() + maxFrames;
    while (player_.FramesStepped() < until) {
        if (AutoPlayer::IsShown("WinScreen")) return Outcome::Won;
        if (AutoPlayer::IsShown("FailScreen")) return Outcome::Lost;
        if (AutoPlayer::InRound())
            Look();
        else
            player_.Step();
    }
    return Outcome::Stuck;
}

}  // namespace quillet::autoplay
