#include "platform/render/camera_anchor.h"

#include "platform/content/fields.h"
#include "platform/object/scene_object.h"
#include "platform/object/transform.h"
#include "platform/render/camera.h"

PLATFORM_FIELDS(platform::CameraAnchor, f) {
    f.Field("alignRotation", &platform::CameraAnchor::alignRotation);
}

namespace platform {

void CameraAnchor::OnWake() { Carry(alignRotation); }

void CameraAnchor::OnLateFrame() { Carry(false); }

bool CameraAnchor::Carry(bool withRotation) {
    // The main camera is looked up again only when the one found last is gone or switched off.
    if (!camera_.IsAlive() || !camera_->IsActiveAndEnabled()) camera_ = Ref<Camera>(Camera::Main());
    Camera* cam = camera_.Get();
    if (!cam) return false;
    Transform& to = cam->GetTransform();
    const Transform& from = GetTransform();
    to.SetPosition(from.Position());
    if (withRotation) to.SetRotation(from.Rotation());
    return true;
}

}  // namespace platform
