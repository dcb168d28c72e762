#pragma once
// A point that carries the main camera. Objects of one document cannot be parented to objects of
// another, so a template (a level's player, say) marks where the scene's camera belongs with an
// anchor instead: every late frame the main camera's object takes the anchor's world position.
// The camera's rotation stays with whoever turns it; only when the anchor wakes (its template was
// just instantiated) and `alignRotation` is set does the camera take the anchor's rotation once,
// so a fresh level starts with the look its author gave it.

#include "platform/object/component.h"
#include "platform/object/object.h"

namespace platform {

class Camera;

class CameraAnchor : public Behaviour {
    PLATFORM_TYPE(CameraAnchor, Behaviour, "Platform.CameraAnchor")
public:
    CameraAnchor() = default;

    bool alignRotation = true;

    void OnWake() override;
    void OnLateFrame() override;

    // Moves the main camera to the anchor now; answers false when there is no main camera.
    bool Carry(bool withRotation);

private:
    Ref<Camera> camera_;
};

}  // namespace platform
