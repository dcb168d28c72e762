#pragma once
// Horizontal drags on a UI area become a circular position in [0, 1) that wraps around, for card
// carousels drawn from it: it follows the finger, coasts after release, can be pulled to a
// position by a magnet the shorter way round, turns a short slow swipe into a step request and a
// tap into a click.

#include <glm/glm.hpp>

#include "platform/object/component.h"
#include "platform/object/delegate.h"
#include "platform/ui/event_system.h"

namespace Vantor::Gui {

class CustomHorizontalScroller : public platform::Behaviour,
                                 public platform::IDragHandler,
                                 public platform::IEndDragHandler,
                                 public platform::IPointerDownHandler,
                                 public platform::IPointerUpHandler {
    PLATFORM_TYPE(CustomHorizontalScroller, platform::Behaviour,
                  "Vantor.Gui.CustomHorizontalScroller")
public:
    // Density assumed when the screen reports none, so a drag still moves the value.
    static constexpr float kFallbackDpi = 160.0f;

    CustomHorizontalScroller() = default;

    float NormalizedValue = 0;
    platform::Multicast<void(glm::vec3)> Click;
    platform::Multicast<void(float)> ScrollToNext;

    float Velocity() const { return _velocity; }
    bool HighVelocity() const;
    void SetMagnetPosition(float pos);

    void OnPointerDown(platform::PointerEventData& data) override;
    void OnPointerUp(platform::PointerEventData& data) override;
    void OnDrag(platform::PointerEventData& data) override;
    void OnEndDrag(platform::PointerEventData& data) override;
    void OnLateFrame() override;

private:
    friend struct platform::TypeAccess;
    float _clickThreshold = 0;
    float _clickTime = 0;
    float _smallScrollTime = 0.5f;
    float _sideClickVelocity = 0;
    float _sensitivity = 0;
    float _inertia = 0;
    float _highVelocityThreshold = 0;
    float _nextCardVelocityThreshold = 0;
    float _dragForce = 0;
    bool _useMagnet = false;
    float _magnetPosition = 0;
    float _magnetPower = 0;
    float _decelerationRate = 1;
    float _minDistanceToDrag = 0;
    float _minVelocityToDrag = 0;
    float _velocity = 0;
    float _startClickTime = 0;
    glm::vec2 _startClickPos{0, 0};
    float _dragDelta = 0;
    bool _dragging = false;
};

}  // namespace Vantor::Gui
