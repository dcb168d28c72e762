/*
 * Turns the first touch into position values, joystick offsets and swipe commands. Control runs as
 * a chain of subscriptions: round events write IsEnabled, its subscription calls EnableSwitch, and
 * that installs or clears the polling held in _updateDisposables. Poll sorts the touch by phase
 * into TouchStart, TouchHold and TouchEnd. TouchStart has to come first in a touch, because swipes
 * and joystick offsets are measured from the positions it stores.
 */
#include "app/m_input.h"

#include <cstdio>

#include "core/misc_utils.h"
#include "platform/content/fields.h"
#include "platform/input/input.h"
#include "platform/rx/observables.h"
#include "platform/ui/event_system.h"

using namespace Vantor::Quillet::AppManagers;

PLATFORM_ENUM(InputUpdate, "Vantor.Quillet.AppManagers.InputUpdate",
              {InputUpdate::Update, "Update"}, {InputUpdate::Fixed, "Fixed"},
              {InputUpdate::Late, "Late"})
PLATFORM_ENUM(DisplayOptions, "Vantor.Quillet.AppManagers.DisplayOptions",
              {DisplayOptions::ShowOnInput, "ShowOnInput"}, {DisplayOptions::Always, "Always"},
              {DisplayOptions::Hide, "Hide"})

PLATFORM_FIELDS(MInput, f) {
    f.Field("_updateType", &MInput::_updateType);
    f.Field("_sideThreshold", &MInput::_sideThreshold);
    f.Field("_useJoyStick", &MInput::_useJoyStick);
    f.Field("_display", &MInput::_display);
    f.Field("_isStatic", &MInput::_isStatic);
    f.Field("_maxMagnitude", &MInput::_maxMagnitude);
    f.Field("_joystickGroup", &MInput::_joystickGroup);
    f.Field("_stick", &MInput::_stick);
    f.Field("_stickArea", &MInput::_stickArea);
    // _debug is a reactive property, so it is read and written through accessors; the assignment
    // goes through the property, which is how a changed setting reaches DebugSwitch.
    f.Property<bool>(
        "_debug", [](const MInput& m) { return m._debug.Value(); },
        [](MInput& m, bool v) { m._debug = v; });
    f.Field("_inputDebug", &MInput::_inputDebug);
}

namespace Vantor::Quillet::AppManagers {

// The subscriptions are made after the round manager has resolved; if it is unavailable the method
// returns early and nothing here switches input on.
platform::Task<> MInput::ManagerInitialization() {
    co_await platform::BindOwner(this);
    _game = co_await Vantor::Quillet::Managers::ResolveRoundsAsync();
    auto* rounds = Vantor::Quillet::Managers::AsRounds(_game);
    if (!Available(rounds, "MGame")) co_return;
    rounds->OnRoundStartedEvent()
        .Subscribe([this](platform::Unit) { IsEnabled = true; })
        .AddTo(LifetimeDisposables);
    rounds->OnRoundFinishedEvent()
        .Subscribe([this](bool) { IsEnabled = false; })
        .AddTo(LifetimeDisposables);
    _debug.Subscribe([this](bool on) { DebugSwitch(on); }).AddTo(LifetimeDisposables);
    IsEnabled.Subscribe([this](bool on) { EnableSwitch(on); }).AddTo(LifetimeDisposables);
}

// Stops polling but leaves the round and debug subscriptions alone, as those belong to other
// disposables.
void MInput::OnManagerDisable() { _updateDisposables.Clear(); }

void MInput::SetJoystickAlpha(float a) {
    if (_joystickGroup) _joystickGroup->SetAlpha(a);
}

// Applies the state of IsEnabled. Off stops polling and leaves the joystick visible in mode Always
// alone; on sets the joystick's alpha and then starts polling on the configured loop.
void MInput::EnableSwitch(bool on) {
    if (!on) {
        _updateDisposables.Clear();
        SetJoystickAlpha(_display == DisplayOptions::Always ? 1.0f : 0.0f);
        return;
    }
    // ShowOnInput is left out because TouchStart and TouchEnd fade the joystick in that mode.
    // Always ends at alpha 1 and Hide at 0.
    if (_useJoyStick && _display != DisplayOptions::ShowOnInput) {
        SetJoystickAlpha(1.0f);
        if (_display == DisplayOptions::Hide) SetJoystickAlpha(0.0f);
    }
    // Polling restarts from nothing, so a second "on" never polls twice.
    _updateDisposables.Clear();
    auto poll = [this](std::int64_t) { Poll(); };
    switch (_updateType) {
        case InputUpdate::Update:
            platform::Observables::EveryFrame().Subscribe(poll).AddTo(_updateDisposables);
            break;
        case InputUpdate::Fixed:
            platform::Observables::EveryFixedStep().Subscribe(poll).AddTo(_updateDisposables);
            break;
        case InputUpdate::Late:
            platform::Observables::EveryLateFrame().Subscribe(poll).AddTo(_updateDisposables);
            break;
    }
}

// Shows or hides the debug label and ties its text to OnJoystickHold, so the text changes only
// while the joystick is in use.
void MInput::DebugSwitch(bool on) {
    if (_inputDebug) _inputDebug->Owner().SetActive(on);
    if (!on) {
        _debugDisposables.Clear();
        return;
    }
    OnJoystickHold
        .Subscribe([this](const glm::vec3& v) {
            if (!_inputDebug) return;
            // TouchHold writes OnInputHold before OnJoystickHold, so this position belongs to the
            // same poll as v. The first line of the text shows the raw position in whole units,
            // the second the scaled offset with two decimals.
            glm::vec3 hold = OnInputHold.Value();
            char text[160];
            std::snprintf(text, sizeof text, "x: %.0f, y: %.0f\n x: %.2f,y: %.2f",
                          static_cast<double>(hold.x), static_cast<double>(hold.y),
                          static_cast<double>(v.x), static_cast<double>(v.y));
            _inputDebug->SetText(text);
        })
        .AddTo(_debugDisposables);
}

void MInput::Poll() {
    if (platform::Input::TouchCount() == 0) return;
    platform::Touch touch = platform::Input::GetTouch(0);
    if (platform::EventSystem::Current().IsPointerOverGameObject(touch.fingerId)) return;
    glm::vec3 p(touch.position, 0.0f);
    switch (touch.phase) {
        case platform::TouchPhase::Began:
            TouchStart(p);
            break;
        case platform::TouchPhase::Moved:
        case platform::TouchPhase::Stationary:
            TouchHold(p);
            break;
        // A cancelled touch ends like a lifted one, so it too can raise a swipe.
        case platform::TouchPhase::Ended:
        case platform::TouchPhase::Canceled:
            TouchEnd(p);
            break;
    }
}

void MInput::TouchStart(glm::vec3 p) {
    _inputStartPos = p;
    // Kept apart from _inputStartPos because JoystickStep may move this one along with a floating
    // base, while swipes need the point where the touch really began.
    _stickInputStartPos = p;
    // Every touch is a new start, also one at the pixel of the last: two taps on one spot are two
    // presses.
    OnInputStart.SetValueAndForceNotify(p);
    if (_useJoyStick) {
        OnJoystickStart.Execute(glm::vec3(0.0f));
        if (_display == DisplayOptions::ShowOnInput) SetJoystickAlpha(1.0f);
    }
}

void MInput::TouchHold(glm::vec3 p) {
    _inputCurrentPos = p;
    OnInputHold = p;
    if (_useJoyStick) OnJoystickHold = JoystickStep(p);
}

// Publishes the end position, finishes the joystick and then recognises a swipe from the straight
// line between start and end; the path in between does not count.
void MInput::TouchEnd(glm::vec3 p) {
    // Has to be stored before JoystickStep runs, which compares p with it to bring the stick back
    // to the centre.
    _inputEndPos = p;
    OnInputEnd = p;
    if (_useJoyStick) {
        OnJoystickEnd.Execute(JoystickStep(p));
        if (_display == DisplayOptions::ShowOnInput) SetJoystickAlpha(0.0f);
    }
    _inputPrevPos = p;
    glm::vec3 delta = p - _inputStartPos;
    // A tap without movement has no direction, and normalising a zero vector would divide by zero.
    // With the zero direction none of the four swipe tests below holds.
    glm::vec2 dir = glm::length(delta) > 0.0f ? glm::vec2(glm::normalize(delta)) : glm::vec2(0.0f);
    float s = _sideThreshold;
    // A swipe counts when the other axis of the unit direction stays within the threshold. With
    // 0.5, a drag of (30, 100) gives about (0.29, 0.96): sideX holds and the swipe is up. A drag
    // of (100, 100) gives 0.71 on both axes and raises nothing.
    bool sideX = -s < dir.x && dir.x < s;
    bool sideY = -s < dir.y && dir.y < s;
    if (dir.y > 0 && sideX) OnSwipeUp.Execute();
    if (dir.y < 0 && sideX) OnSwipeDown.Execute();
    if (dir.x < 0 && sideY) OnSwipeLeft.Execute();
    if (dir.x > 0 && sideY) OnSwipeRight.Execute();
}

// Moves the stick and its area for finger position p and returns the offset from the base, limited
// to the radius and scaled per axis to -1..1.
glm::vec3 MInput::JoystickStep(glm::vec3 p) {
    const float m = _maxMagnitude;
    if (_stick) _stick->SetPosition(p);
    glm::vec3 d = p - _stickInputStartPos;
    float length = glm::length(d);
    // Shortens the offset to the radius and keeps its direction: with a radius of 150, a pull of
    // (300, 0) becomes (150, 0).
    if (length > m && length > 0.0f) d *= m / length;
    // A floating base follows the finger once it is pulled past the radius, so the finger is
    // never further than the radius from it.
    if (!_isStatic && length > m) _stickInputStartPos = p - d;
    _prevStickMagn = glm::length(d);
    // For a floating base p - d is the base itself: the unchanged start while the finger is inside
    // the radius, the moved one beyond it. From start (100, 100) with p at (400, 100) and radius
    // 150, the area lands on (250, 100).
    if (_stickArea) _stickArea->SetPosition(_isStatic ? _stickInputStartPos : p - d);
    // A static base stays put, so the stick, set to the raw finger position above, is pulled back
    // to the limited offset.
    if (_isStatic && _stick) _stick->SetPosition(_stickInputStartPos + d);
    if (p == _inputEndPos && _stick && _stickArea) _stick->SetPosition(_stickArea->Position());
    using Math = Nimbrel::Common::Misc::Utils::Math;
    return {Math::Remap(d.x, -m, m, -1.0f, 1.0f), Math::Remap(d.y, -m, m, -1.0f, 1.0f), 0.0f};
}

}  // namespace Vantor::Quillet::AppManagers
