#include "screens/special_button.h"

#include <algorithm>

#include "app/m_sound.h"
#include "platform/loop/time.h"
#include "platform/render/quality.h"

using namespace platform;

namespace Vantor::Quillet::Gui {

namespace {
// Must match the name that the header registers with AddMethod, since the timed call is made by
// name.
constexpr const char* kLongPress = "OnLongPress";
// In seconds for one leg: a press takes one leg, a release two, so about 0.1 in all.
constexpr float kLegDuration = 0.05f;
}  // namespace

// An owner counts once however often it locks, so one unlock releases it. If A and B lock and A
// unlocks, B still keeps the button disabled. An unlock by an object that holds no lock changes no
// entry, but it still enables the button when the list is empty.
void SpecialButton::Lock(bool locked, const Object& lockOwner) {
    const std::uint64_t id = lockOwner.InstanceId();
    auto it = std::find(_locks.begin(), _locks.end(), id);
    if (locked && it == _locks.end()) _locks.push_back(id);
    if (!locked && it != _locks.end()) _locks.erase(it);
    SetEnabled(_locks.empty());
}

bool SpecialButton::IsLockedBy(const Object& lockOwner) const {
    return std::find(_locks.begin(), _locks.end(), lockOwner.InstanceId()) != _locks.end();
}

void SpecialButton::OnWake() {
    Button::OnWake();
    if (!ScaleTarget) ScaleTarget = Ref<RectTransform>(RectOf(*this));
}

void SpecialButton::OnFirstFrame() {
    Button::OnFirstFrame();
    // The cheapest tier keeps its buttons still for good.
    if (QualitySettings::GetQualityLevel() == 0) EnableAnimation = false;
}

void SpecialButton::OnPointerDown(PointerEventData& data) {
    if (HandlesLongPress) {
        // Every press-down forgets the last long press; a new one is armed also on a button that
        // is not interactable.
        held = false;
        Invoke(kLongPress, LongPressTimeout);
    }
    Button::OnPointerDown(data);
    if (!EnableAnimation || !IsInteractable() || !ScaleTarget) return;
    _pointerPressed = true;
    if (_normalAnimationScale == glm::vec3(0.0f)) {
        _normalAnimationScale = ScaleTarget->LocalScale() * _settingNormalAnimationScale;
        _minAnimationScale = _normalAnimationScale * _settingMinAnimationScale;
        _maxAnimationScale = _normalAnimationScale * _settingMaxAnimationScale;
    }
    ScaleAnimation(_normalAnimationScale, _minAnimationScale, kLegDuration, nullptr);
}

void SpecialButton::OnPointerUp(PointerEventData& data) {
    if (HandlesLongPress) CancelInvoke(kLongPress);
    Button::OnPointerUp(data);
    if (!EnableAnimation || !IsInteractable() || !ScaleTarget) return;
    // A button first pressed while it could not take it (a GUI animation blocking input) has no
    // scales yet: releasing it towards them would shrink it to nothing for good.
    if (_normalAnimationScale == glm::vec3(0.0f)) return;
    // The settling leg is started from the end of the overshoot. _pointerPressed stays true until
    // that leg is done, so OnDisabled knows that there is a scale to restore.
    ScaleAnimation(_minAnimationScale, _maxAnimationScale, kLegDuration, [this] {
        ScaleAnimation(_maxAnimationScale, _normalAnimationScale, kLegDuration,
                       [this] { _pointerPressed = false; });
    });
}

// Dragging off the button gives up the long press; the scale waits for the release.
void SpecialButton::OnPointerExit(PointerEventData&) { CancelInvoke(kLongPress); }

void SpecialButton::OnLongPress() {
    held = true;
    onLongPress.Invoke();
}

void SpecialButton::OnPointerClick(PointerEventData& data) {
    // After a long press neither the callbacks nor the click listeners run, while the sound and
    // vibration below still play.
    if (!(HandlesLongPress && held)) {
        // Invoked from a copy, so a callback may add or remove callbacks while the list is being
        // run.
        auto before = BeforeClick;
        before.Invoke();
        Button::OnPointerClick(data);
    }
    AppManagers::Sound::PlaySound(ClickSound);
    AppManagers::Vibrations::PlayVibration(VibroType);
}

// Scaling happens around the rect's pivot, so the rect is moved to make up for it. With size 200
// by 100, pivot (0, 0) and animation pivot (0.5, 0.5), going from 1 to 0.95 shifts it by 0.05 *
// 200 * 0.5 = 5 and 0.05 * 100 * 0.5 = 2.5. ScaleTarget must be set.
glm::vec2 SpecialButton::Corrected(glm::vec3 current, glm::vec3 target) const {
    const RectTransform& r = *ScaleTarget;
    return r.AnchoredPosition() +
           (glm::vec2(current) - glm::vec2(target)) * r.SizeDelta() * (AnimationPivot - r.Pivot());
}

void SpecialButton::ScaleAnimation(glm::vec3 from, glm::vec3 to, float duration,
                                   std::function<void()> finish) {
    // One animation at a time; the finish callback of a stopped one does not run.
    if (_scaleAnimation.IsSet()) StopRoutine(_scaleAnimation);
    _scaleAnimation = RoutineHandle();
    auto handle = StartRoutine(ScaleRoutine(from, to, duration, std::move(finish)));
    // A routine that already finished inside its first step cleared the slot itself.
    if (handle.IsRunning()) _scaleAnimation = handle;
}

Routine SpecialButton::ScaleRoutine(glm::vec3 from, glm::vec3 to, float duration,
                                    std::function<void()> finish) {
    RectTransform* target = ScaleTarget.Get();
    if (!target) co_return;
    const glm::vec3 current = target->LocalScale();
    const glm::vec2 positionFrom = Corrected(current, from);
    const glm::vec2 positionTo = Corrected(current, to);
    const glm::vec2 d = positionTo - positionFrom;
    const bool movePosition = glm::dot(d, d) >= 0.001f;
    float elapsed = 0.0f;
    float progress = 0.0f;
    do {
        if (!ScaleTarget) co_return;
        progress = duration > 0.0f ? elapsed / duration : 2.0f;
        const float t = std::clamp(progress, 0.0f, 1.0f);
        ScaleTarget->SetLocalScale(from + (to - from) * t);
        if (movePosition) ScaleTarget->SetAnchoredPosition(positionFrom + d * t);
        elapsed += static_cast<float>(Time::DeltaTime());
        co_yield WaitForNextFrame{};
    } while (progress <= 1.0f);
    _scaleAnimation = RoutineHandle();
    if (finish) finish();
}

void SpecialButton::OnDisabled() {
    Button::OnDisabled();
    // A lock disables only the component, which leaves routines and timed calls running: the
    // press animation is stopped here, a pending long press still fires.
    if (_scaleAnimation.IsSet()) StopRoutine(_scaleAnimation);
    _scaleAnimation = RoutineHandle();
    if (_pointerPressed && ScaleTarget) {
        ScaleTarget->SetAnchoredPosition(
            Corrected(ScaleTarget->LocalScale(), _normalAnimationScale));
        ScaleTarget->SetLocalScale(_normalAnimationScale);
        _pointerPressed = false;
    }
}

void SpecialButton::OnDestroyed() {
    Button::OnDestroyed();
    BeforeClick.Clear();
}

}  // namespace Vantor::Quillet::Gui
