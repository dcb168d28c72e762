/*
 * Drives the running game by finding targets in its live objects and sending finger and key events
 * to the engine's input. The static finders look at the present state, while the tapping methods
 * poll them through WaitUntil, send the input and then step frames so that the game can react.
 * Step is the one place where frames run, so frames_ counts them all and serves as the clock for
 * limits that span several waits. Failures travel up as false, and an outer method often replaces
 * the inner message with one that says more.
 */
#include "autoplay/auto_player.h"

#include <algorithm>
#include <cmath>

#include "core/container.h"
#include "core/managers.h"
#include "game/components.h"
#include "game/m_game.h"
#include "gui/cgui.h"
#include "gui/gui_controller.h"
#include "gui/igui_manager.h"
#include "platform/content/fields.h"
#include "platform/input/input.h"
#include "platform/loop/time.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

namespace quillet::autoplay {

using platform::SceneObject;
using platform::Selectable;
using Vantor::Gui::GuiControllerBase;
using namespace Vantor::Quillet::Scripts;

namespace {

bool NameMatches(const GuiControllerBase& c, std::string_view className) {
    const platform::TypeInfo& t = c.GetType();
    return t.Name() == className || t.FullName() == className;
}

// The object a reference field of `owner` points at; null when the field is no reference or is
// empty. Written through the field's own writer, which hands every referenced object to the
// context.
platform::Object* ReferenceField(platform::Object& owner, std::string_view name) {
    // The first list with a writable field of this name decides: if that field is empty, the
    // answer is null and later lists are not tried.
    for (auto& [list, self] : platform::FieldListsOf(owner)) {
        const platform::FieldInfo* f = list->Find(std::string(name));
        if (!f || !f->write) continue;
        const platform::Object* found = nullptr;
        platform::WriteContext wx;
        // Keeps the first object the writer hands over, so a field holding several references
        // yields only that one. The returned text just lets the writer carry on; the written
        // result is not used.
        wx.localId = [&found](const platform::Object& o) -> std::optional<std::string> {
            if (!found) found = &o;
            return std::string("ref");
        };
        wx.assetPath = [](const platform::Object&) { return std::optional<std::string>("asset"); };
        try {
            f->write(self, wx);
        } catch (const std::exception&) {
            // A field whose writer throws counts as empty, even if an object had already been
            // noted.
            return nullptr;
        }
        return const_cast<platform::Object*>(found);
    }
    return nullptr;
}

// Accepts the selectable itself or a scene object that carries one. A reference to some other
// component gives null, even when a selectable sits on the same object.
Selectable* AsSelectable(platform::Object* o) {
    if (!o) return nullptr;
    if (auto* s = dynamic_cast<Selectable*>(o)) return s;
    if (auto* so = dynamic_cast<SceneObject*>(o)) return so->GetComponent<Selectable>();
    return nullptr;
}

// The walk starts at the object itself, so the root counts as inside itself; a null object gives
// false.
bool Inside(const SceneObject* object, const SceneObject& root) {
    for (const SceneObject* o = object; o; o = o->Parent())
        if (o == &root) return true;
    return false;
}

// What the UI shows topmost at a rect's centre, for messages.
std::string TopHitAt(const platform::Transform& t) {
    auto* rect = dynamic_cast<const platform::RectTransform*>(&t);
    if (!rect) return "no rect transform";
    auto hits = platform::EventSystem::Current().RaycastAll(AutoPlayer::CentreOf(*rect));
    if (hits.empty()) return "nothing at all";
    // Each parent is put in front of the path so far: a hit on Label below Button below Canvas
    // reads "Canvas/Button/Label".
    std::string path;
    for (const SceneObject* o = hits.front().gameObject.Get(); o; o = o->Parent())
        path = o->Name() + (path.empty() ? "" : "/" + path);
    return path;
}

// The platform the player has reached and its enemies, for messages.
std::string DescribeReached() {
    auto* game = Nimbrel::Common::ManagersCore::Managers::Resolve<Managers::MGame>();
    Components::CPlayer* player = game ? game->Player.Value().Get() : nullptr;
    Components::CPlatform* reached = player ? player->ActivePlatform.Value().Get() : nullptr;
    if (!reached) return "no platform reached";
    std::string out = "platform of order " + std::to_string(reached->order) + ":";
    for (auto& e : reached->Enemies) {
        if (!e.Get()) continue;
        int pressable = 0;
        for (auto& s : e->Spheres)
            if (s.Get() && s->sphereIsActive) ++pressable;
        out += " " + e->Owner().Name() + " health " + std::to_string(e->Health) + " with " +
               std::to_string(pressable) + " pressable spheres;";
    }
    return out + " " + std::to_string(AutoPlayer::SphereTargets().size()) + " targets on screen";
}

}  // namespace

// The function must be callable, since an empty one makes the first Step throw
// std::bad_function_call.
AutoPlayer::AutoPlayer(StepFn step) : step_(std::move(step)) {}

// Answers false so that callers can return its result directly. Success never clears the text, so
// Problem() has meaning only right after a false answer.
bool AutoPlayer::Fail(std::string problem) {
    problem_ = std::move(problem);
    return false;
}

void AutoPlayer::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        step_();
        ++frames_;
    }
}

// Tests once more than it steps, so the effect of the last frame still counts: a limit of 2 gives
// test, step, test, step, test. A limit of 0 tests once and runs no frame, which WaitForLobby
// uses.
bool AutoPlayer::WaitUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        Step();
    }
    if (done()) return true;
    return Fail("a condition did not hold within " + std::to_string(maxFrames) + " frames");
}

void AutoPlayer::WaitSeconds(double seconds) {
    const double until = platform::Time::UnscaledTime() + seconds;
    do {
        // The small slack absorbs rounding in summed frame times: ten steps of 0.1 add up to
        // 0.9999999999999999, and a plain comparison with 1.0 would run an eleventh frame.
        Step();
    } while (platform::Time::UnscaledTime() < until - 1e-9);
}

// --- screens

Vantor::Gui::IGuiManager* AutoPlayer::Gui() {
    auto contract = Nimbrel::Common::Modules::Modules::All().Resolve<Vantor::Gui::CGUI>();
    return contract ? contract->GuiManager.Value().Get() : nullptr;
}

GuiControllerBase* AutoPlayer::FindScreen(std::string_view className) {
    auto* gui = Gui();
    if (!gui) return nullptr;
    for (GuiControllerBase* c : gui->GetAllControllers())
        if (c && NameMatches(*c, className) && !c->IsHidden() && c->Owner().ActiveInHierarchy())
            return c;
    return nullptr;
}

std::vector<std::string> AutoPlayer::Stack() {
    std::vector<std::string> out;
    if (auto* gui = Gui())
        for (GuiControllerBase* c : gui->GetAllControllers())
            if (c) out.push_back(c->GetType().Name());
    return out;
}

bool AutoPlayer::WaitForScreen(std::string_view className, int maxFrames) {
    if (WaitUntil([&] { return IsShown(className); }, maxFrames)) return true;
    // WaitUntil has already stored a general message; the stack's contents are gathered to replace
    // it with one that shows where the game was instead.
    std::string stack;
    for (auto& s : Stack()) stack += (stack.empty() ? "" : ", ") + s;
    return Fail(std::string(className) + " was not shown within " + std::to_string(maxFrames) +
                " frames (the GUI stack holds: " + (stack.empty() ? "nothing" : stack) + ")");
}

bool AutoPlayer::WaitForLobby(int maxFrames) {
    // The deadline is fixed once in counted frames, so closing prompts uses up the same budget.
    // With a limit of 600 and a prompt after 100 frames, each wait inside TapButton gets at most
    // 500.
    const long long until = frames_ + maxFrames;
    while (frames_ < until) {
        // Asked before the lobby, so success is reported only when no rate prompt is showing.
        if (IsShown("RateUsScreen")) {
            if (!TapButton("RateUsScreen", "backButton", static_cast<int>(until - frames_)))
                return false;
            // No step is needed here, because the tap has already run frames.
            continue;
        }
        if (IsShown("LobbyScreen")) return true;
        Step();
    }
    // A limit of 0 takes one last look after the final frame and, on failure, supplies the message
    // with the stack.
    return WaitForScreen("LobbyScreen", 0);
}

// --- buttons

Selectable* AutoPlayer::FindButton(std::string_view screenClass, std::string_view name) {
    GuiControllerBase* screen = FindScreen(screenClass);
    if (!screen) return nullptr;
    SceneObject& root = screen->Owner();
    // Fields come before object names over the whole screen, so a matching field deep in the tree
    // beats an object of that name near the top. A field that leads to no selectable does not end
    // the search.
    for (auto* c : root.GetComponentsInChildren<platform::Component>(true))
        if (Selectable* s = AsSelectable(ReferenceField(*c, name))) return s;
    for (auto* s : root.GetComponentsInChildren<Selectable>(true))
        if (s->Owner().Name() == name) return s;
    return nullptr;
}

// The mean of the four corners does not depend on the pivot and holds for a rotated rect: corners
// spanning (100, 200) to (300, 260) give (200, 230). World x and y are taken as pixels and z is
// dropped.
glm::vec2 AutoPlayer::CentreOf(const platform::RectTransform& rect) {
    auto corners = rect.WorldCorners();
    glm::vec3 sum(0.0f);
    for (auto& c : corners) sum += c;
    return glm::vec2(sum) / 4.0f;
}

// The checks run in order and the first to fail supplies the reason; on success `why` is left as
// it was.
bool AutoPlayer::Tappable(const Selectable& button, std::string* why) {
    auto fail = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    if (!button.IsActiveAndEnabled()) return fail("it is not active");
    if (!button.IsInteractable()) return fail("it is not interactable");
    auto* rect = dynamic_cast<const platform::RectTransform*>(&button.GetTransform());
    if (!rect) return fail("it has no rect transform");
    // A finger only reaches what is on the screen, whatever the event system would hit beyond it.
    const glm::vec2 centre = CentreOf(*rect);
    const glm::vec2 screen(platform::UiScreen::Size());
    // The upper edges are exclusive: on a screen 1080 wide, 1079.5 is on it and 1080 is off.
    if (!(centre.x >= 0 && centre.y >= 0 && centre.x < screen.x && centre.y < screen.y))
        return fail("its centre (" + std::to_string(static_cast<int>(centre.x)) + ", " +
                    std::to_string(static_cast<int>(centre.y)) + ") is off the " +
                    std::to_string(static_cast<int>(screen.x)) + " x " +
                    std::to_string(static_cast<int>(screen.y)) + " screen");
    auto hits = platform::EventSystem::Current().RaycastAll(centre);
    // Only the front hit matters. A label inside the button passes, because Inside climbs from it
    // to the button; an overlay elsewhere in the tree does not.
    if (hits.empty() || !Inside(hits.front().gameObject.Get(), button.Owner()))
        return fail("something else covers its centre: " + TopHitAt(button.GetTransform()));
    return true;
}

// The limit applies separately to finding the button and to its becoming tappable, so a call may
// run twice that many frames, plus those of the tap.
bool AutoPlayer::TapButton(std::string_view screenClass, std::string_view name, int maxFrames) {
    Selectable* button = nullptr;
    if (!WaitUntil([&] { return (button = FindButton(screenClass, name)) != nullptr; }, maxFrames))
        return Fail("no button \"" + std::string(name) + "\" on a shown " +
                    std::string(screenClass) + " within " + std::to_string(maxFrames) + " frames");
    return TapButton(*button, maxFrames);
}

bool AutoPlayer::TapButton(Selectable& button, int maxFrames) {
    // Frames run during the wait may destroy the button, so it is watched through a Ref and its
    // name is copied now for the message.
    platform::Ref<Selectable> ref(&button);
    const std::string name = button.Owner().Name();
    std::string why;
    auto tappable = [&] {
        if (ref.IsAlive()) return Tappable(*ref, &why);
        why = "it was destroyed";
        return false;
    };
    if (!WaitUntil(tappable, maxFrames)) {
        return Fail("button \"" + name + "\" could not be tapped within " +
                    std::to_string(maxFrames) + " frames: " + why);
    }
    // The centre is read afresh because the button may have moved while waiting. The cast holds,
    // since Tappable has just found a rect transform and no frame has run since.
    Tap(CentreOf(dynamic_cast<const platform::RectTransform&>(ref->GetTransform())));
    return true;
}

void AutoPlayer::Tap(glm::vec2 screenPoint) {
    if (auto* input = platform::Input::System()) {
        input->FingerDown(0, screenPoint);
        input->FingerUp(0, screenPoint);
    }
    // Down and up are both sent before any frame runs, and the input spreads them over two; a
    // single step would return before the touch ended.
    Step(2);
}

void AutoPlayer::Swipe(glm::vec2 from, glm::vec2 to, int frames) {
    auto* input = platform::Input::System();
    if (!input) return;
    input->FingerDown(0, from);
    Step();
    // At least one move is made, so the finger reaches `to` before it lifts. With 4 frames from x
    // = 0 to 100 the moves go to 25, 50, 75 and 100, and the call runs 6 frames with the down and
    // the lift.
    frames = std::max(1, frames);
    for (int i = 1; i <= frames; ++i) {
        input->FingerMove(0, from + (to - from) * (static_cast<float>(i) / frames));
        Step();
    }
    input->FingerUp(0, to);
    Step();
}

void AutoPlayer::PressBack() {
    if (auto* input = platform::Input::System()) {
        input->KeyDown(platform::KeyCode::Escape);
        input->KeyUp(platform::KeyCode::Escape);
    }
    Step();
}

// --- the round

std::vector<glm::vec2> AutoPlayer::SphereTargets() {
    std::vector<glm::vec2> out;
    auto* game = Nimbrel::Common::ManagersCore::Managers::Resolve<Managers::MGame>();
    platform::Camera* camera = platform::Camera::Main();
    if (!game || !camera) return out;
    Components::CPlayer* player = game->Player.Value().Get();
    Components::CPlatform* reached = player ? player->ActivePlatform.Value().Get() : nullptr;
    if (!reached) return out;
    std::vector<Components::CEnemy*> enemies;
    if (auto* target = player->CurrentTarget.Value().Get()) enemies.push_back(target);
    // The current target is already in the list, so it is skipped here to keep its spheres from
    // appearing twice.
    for (auto& e : reached->Enemies)
        if (e.Get() && e.Get() != player->CurrentTarget.Value().Get()) enemies.push_back(e.Get());
    const glm::vec2 screen(platform::UiScreen::Size());
    for (Components::CEnemy* enemy : enemies) {
        for (Components::CSphere* sphere : PressableSpheres(*enemy)) {
            auto* collider = sphere->Owner().GetComponent<platform::Collider>();
            glm::vec3 world =
                collider ? collider->GetBounds().center : sphere->GetTransform().Position();
            glm::vec3 p = camera->WorldToScreenPoint(world);
            // Depth is tested as well, because a point behind the camera can still project to
            // coordinates within the screen.
            if (p.z <= 0 || p.x < 0 || p.y < 0 || p.x >= screen.x || p.y >= screen.y) continue;
            // Moves the point to the middle of its pixel, so 412.8 becomes 412.5. The GUI test
            // below uses this same point, the one that will be tapped.
            glm::vec2 point(std::floor(p.x) + 0.5f, std::floor(p.y) + 0.5f);
            if (!platform::EventSystem::Current().RaycastAll(point).empty()) continue;
            out.push_back(point);
        }
    }
    return out;
}

std::vector<Components::CSphere*> AutoPlayer::PressableSpheres(const Components::CEnemy& enemy) {
    std::vector<Components::CSphere*> out;
    if (enemy.Health <= 0) return out;
    for (auto& ref : enemy.Spheres) {
        Components::CSphere* sphere = ref.Get();
        if (sphere && sphere->sphereIsActive && sphere->Owner().ActiveInHierarchy())
            out.push_back(sphere);
    }
    return out;
}

// Targets are worked out anew for each press, as frames move both spheres and camera. The count is
// of taps sent, whether or not they hit.
bool AutoPlayer::PressNextSphere() {
    auto targets = SphereTargets();
    if (targets.empty()) return Fail("no sphere to press");
    Tap(targets.front());
    ++spheres_;
    return true;
}

bool AutoPlayer::PlayToWin(int maxFrames) {
    const long long until = frames_ + maxFrames;
    while (frames_ < until) {
        if (IsShown("WinScreen")) return true;
        if (IsShown("FailScreen"))
            return Fail("the round was lost while pressing spheres (" + std::to_string(spheres_) +
                        " tapped; " + DescribeReached() + ")");
        // Each pass must run at least one frame, or the loop would never reach its limit: a press
        // steps through Tap, and the other cases step here.
        if (!InRound() || !PressNextSphere()) Step();
    }
    // The last frames may have brought up the win screen after the check in the loop.
    if (IsShown("WinScreen")) return true;
    return Fail("the round was not won within " + std::to_string(maxFrames) + " frames (" +
                std::to_string(spheres_) + " spheres tapped)");
}

bool AutoPlayer::WaitToLose(int maxFrames) {
    // Either result screen ends the wait, so an unexpected win is reported at once instead of
    // running out the limit.
    if (WaitUntil([] { return IsShown("FailScreen") || IsShown("WinScreen"); }, maxFrames) &&
        IsShown("FailScreen"))
        return true;
    return Fail(IsShown("WinScreen")
                    ? "the round was won without a touch"
                    : "the round was not lost within " + std::to_string(maxFrames) + " frames");
}

}  // namespace quillet::autoplay
