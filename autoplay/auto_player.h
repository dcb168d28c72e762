#pragma once
// An automated player: it plays the game through the same input a person gives it. Taps go to
// the engine's input as finger 0 at on-screen points found from the GUI's rect transforms and from
// the camera's projection of the spheres, never at fixed pixels, so a changed layout or camera
// moves the taps with it. The end-to-end tests and the headless demonstration both use it.
//
// The player never runs frames of its own: every wait calls the step function it was given (the
// test harness's Step, or the runner's loop body with its captures), and every wait has a bound in
// frames. An answer of false says what went wrong in Problem().

#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class RectTransform;
class Selectable;
}  // namespace platform

namespace Vantor::Gui {
class IGuiManager;
class GuiControllerBase;
}  // namespace Vantor::Gui

namespace Vantor::Quillet::Scripts::Components {
class CEnemy;
class CSphere;
}  // namespace Vantor::Quillet::Scripts::Components

namespace quillet::autoplay {

// Generous bounds at 60 frames a second: a screen or a round step that takes longer is stuck.
inline constexpr int kScreenFrames = 60 * 10;
inline constexpr int kRoundFrames = 60 * 120;

class AutoPlayer {
public:
    using StepFn = std::function<void()>;

    // `step` runs one frame.
    explicit AutoPlayer(StepFn step);

    // --- frames
    void Step(int frames = 1);
    // Steps until `done` holds, testing before each frame; false when `maxFrames` frames passed
    // without it.
    bool WaitUntil(const std::function<bool()>& done, int maxFrames);
    // Steps until `seconds` of unscaled time have passed (at least one frame).
    void WaitSeconds(double seconds);
    // Frames this player has stepped so far.
    long long FramesStepped() const { return frames_; }
    // Why the last call that answered false failed.
    const std::string& Problem() const { return problem_; }

    // --- screens; a class is named by its short name ("LobbyScreen") or its full registered name
    // The GUI manager once the GUI contract holds it, else null.
    static Vantor::Gui::IGuiManager* Gui();
    // The controller of that class on the GUI stack that is visible: active and not hidden by a
    // dialog. Null when there is none.
    static Vantor::Gui::GuiControllerBase* FindScreen(std::string_view className);
    static bool IsShown(std::string_view className) { return FindScreen(className) != nullptr; }
    // Short class names on the GUI stack, bottom first, hidden ones included.
    static std::vector<std::string> Stack();
    bool WaitForScreen(std::string_view className, int maxFrames = kScreenFrames);
    // Waits for the lobby; the rate prompt, which the lobby may open over itself on its return,
    // is closed with its back button on the way.
    bool WaitForLobby(int maxFrames = kScreenFrames);

    // --- buttons
    // A button (or toggle) of a visible screen: the reference field `name` of the screen's
    // controller or of any component below it (as authored, e.g. "playBtn"), else the first
    // selectable on an object called `name` below the screen. Null when there is none.
    static platform::Selectable* FindButton(std::string_view screenClass, std::string_view name);
    // A rect's centre as a screen point (pixels, origin at the lower left).
    static glm::vec2 CentreOf(const platform::RectTransform& rect);
    // Whether a tap at the button's centre reaches it now: active, enabled, interactable, the
    // centre on the screen, and the event system's topmost target there is the button or lies
    // inside it. When not, `why` (if given) says what stands in the way.
    static bool Tappable(const platform::Selectable& button, std::string* why = nullptr);
    // Waits until the button is tappable, then taps its centre; false when it never became so.
    bool TapButton(std::string_view screenClass, std::string_view name,
                   int maxFrames = kScreenFrames);
    bool TapButton(platform::Selectable& button, int maxFrames = kScreenFrames);
    // Finger 0 down and up at a screen point: the touch begins in the next frame and ends in the
    // one after, which this call also runs.
    void Tap(glm::vec2 screenPoint);
    // Finger 0 down at `from`, moved to `to` over `frames` frames and lifted there.
    void Swipe(glm::vec2 from, glm::vec2 to, int frames = 12);
    // The back key (Escape) pressed and released in the next frame, which this call runs.
    void PressBack();

    // --- the round
    // Screen points of the pressable spheres of the enemies the player fights: those of the
    // platform the player has reached (the camera's target first). Points behind the camera, off
    // the screen or under the GUI (where a touch never reaches the round) are left out.
    static std::vector<glm::vec2> SphereTargets();
    // The spheres of a live enemy that a press can still take: active and in the hierarchy.
    static std::vector<Vantor::Quillet::Scripts::Components::CSphere*> PressableSpheres(
        const Vantor::Quillet::Scripts::Components::CEnemy& enemy);
    // Whether a round is being played: the game screen shows.
    static bool InRound() { return IsShown("GameScreen"); }
    // Taps the first sphere target; false when there is none now.
    bool PressNextSphere();
    // Presses spheres as they come within reach until the win screen shows.
    bool PlayToWin(int maxFrames = kRoundFrames);
    // Touches nothing until the fail screen shows (an enemy reaches the standing player).
    bool WaitToLose(int maxFrames = kRoundFrames);
    // Spheres tapped by this player so far.
    int SpheresTapped() const { return spheres_; }

private:
    bool Fail(std::string problem);

    StepFn step_;
    long long frames_ = 0;
    int spheres_ = 0;
    std::string problem_;
};

}  // namespace quillet::autoplay
