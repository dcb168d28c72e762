/*
 * Pointer handlers leave their input in shared fields, and OnLateFrame turns it into movement.
 * During a drag the stored delta moves the value and sets the velocity; afterwards that velocity
 * decays, with a magnet pull added when one is active. OnEndDrag judges a swipe by the velocity of
 * the last dragged frame, so it depends on OnLateFrame having run during the drag.
 */
#include "widgets/circular_drag_scroller.h"

#include <algorithm>
#include <cmath>

#include "platform/content/fields.h"
#include "platform/device/screen.h"
#include "platform/loop/time.h"

namespace Vantor::Gui {

namespace {
float Sign(float x) { return x >= 0 ? 1.0f : -1.0f; }
// Into [0, 1). A value just below a whole number rounds to 1 in float; that is 0 on the circle.
float Wrap(float x) {
    // floor also folds negatives: -0.25 becomes 0.75, and 1.25 becomes 0.25.
    float r = x - std::floor(x);
    return r < 1.0f ? r : 0.0f;
}
}  // namespace

// A threshold of 0 makes this true even at rest, and then the magnet in OnLateFrame does not pull.
bool CustomHorizontalScroller::HighVelocity() const {
    return std::abs(_velocity) >= _highVelocityThreshold && !_dragging;
}

void CustomHorizontalScroller::SetMagnetPosition(float pos) {
    _magnetPosition = std::clamp(pos, 0.0f, 1.0f);
    _useMagnet = true;
}

// Dragging starts at the press, not at the first movement, so a touch stops any coasting: the next
// frame sees a delta of 0 and sets the velocity to 0.
void CustomHorizontalScroller::OnPointerDown(platform::PointerEventData& data) {
    _startClickTime = static_cast<float>(platform::Time::TimeSinceStart());
    _startClickPos = data.position;
    _useMagnet = false;
    _dragging = true;
    _dragDelta = 0;
}

void CustomHorizontalScroller::OnPointerUp(platform::PointerEventData& data) {
    _dragging = false;
    float held = static_cast<float>(platform::Time::TimeSinceStart()) - _startClickTime;
    glm::vec2 travel = data.position - _startClickPos;
    // The distance is compared squared: a travel of 3 by 4 counts as 25 against _clickThreshold.
    if (held <= _clickTime && glm::dot(travel, travel) <= _clickThreshold)
        Click.Invoke(glm::vec3(data.position, 0));
}

void CustomHorizontalScroller::OnDrag(platform::PointerEventData& data) {
    // Only the horizontal movement steers; a drag to the right lowers the value.
    _dragDelta = data.delta.x;
}

void CustomHorizontalScroller::OnEndDrag(platform::PointerEventData&) {
    _dragDelta = 0;
    // Scaled before the test below, so the threshold applies to the speed the value will coast
    // with.
    _velocity *= _dragForce;
    float since = static_cast<float>(platform::Time::TimeSinceStart()) - _startClickTime;
    if (std::abs(_velocity) < _highVelocityThreshold && since < _smallScrollTime) {
        ScrollToNext.Invoke(Sign(_velocity));
        _useMagnet = true;
    }
    _dragging = false;
}

void CustomHorizontalScroller::OnLateFrame() {
    float dt = static_cast<float>(platform::Time::DeltaTime());
    if (_dragging) {
        float width = static_cast<float>(platform::Screen::Width());
        float dpi = platform::Screen::Dpi();
        if (dpi <= 0) dpi = kFallbackDpi;
        // Without a screen there is no drag distance to speak of.
        float d = width > 0 ? _dragDelta * 1920.0f / (dpi * width) : 0.0f;
        // With a delta of 10, a width of 1920 and 160 dpi, d is 0.0625 and the velocity -0.0625;
        // sensitivity affects only the value.
        _velocity = -d;
        NormalizedValue = Wrap(NormalizedValue - dt * d * _sensitivity);
        // Each delta is used once, so a finger held still before release leaves no speed to coast
        // with.
        _dragDelta = 0;
        return;
    }
    float a = _magnetPosition - NormalizedValue;
    // From 0.9 to a magnet at 0.1 the difference is -0.8, which becomes +0.2 across the wrap.
    if (std::abs(a) >= 0.5f) a -= Sign(a);
    float pull = 0;
    float damping = _inertia;
    if (_useMagnet && std::abs(_velocity) < _highVelocityThreshold) {
        pull = a * _decelerationRate;
        damping = _inertia * 0.125f;
    }
    // A damping time of zero or less stops the coasting at once (and never divides by it).
    float keep = damping > 0 ? std::max(0.0f, 1.0f - dt / damping) : 0.0f;
    // With a damping of 0.5 and dt of 0.1, keep is 0.8. The clamp at 0 stops a long frame from
    // reversing the velocity.
    _velocity = _velocity * keep + pull;
    NormalizedValue = Wrap(NormalizedValue + dt * _velocity);
}

}  // namespace Vantor::Gui

PLATFORM_FIELDS(Vantor::Gui::CustomHorizontalScroller, f) {
    using T = Vantor::Gui::CustomHorizontalScroller;
    f.Field("_clickThreshold", &T::_clickThreshold);
    f.Field("_clickTime", &T::_clickTime);
    f.Field("_smallScrollTime", &T::_smallScrollTime);
    f.Field("_sideClickVelocity", &T::_sideClickVelocity);
    f.Field("_sensitivity", &T::_sensitivity);
    f.Field("_inertia", &T::_inertia);
    f.Field("_highVelocityThreshold", &T::_highVelocityThreshold);
    f.Field("_nextCardVelocityThreshold", &T::_nextCardVelocityThreshold);
    f.Field("_dragForce", &T::_dragForce);
    f.Field("_magnetPower", &T::_magnetPower);
    f.Field("_decelerationRate", &T::_decelerationRate);
    f.Field("_minDistanceToDrag", &T::_minDistanceToDrag);
    f.Field("_minVelocityToDrag", &T::_minVelocityToDrag);
    f.Field("NormalizedValue", &T::NormalizedValue);
}
