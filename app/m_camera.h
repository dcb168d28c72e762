#pragma once
// The game camera: fits its orthographic size to the screen against the 1080 x 1920 reference
// layout, and offers two timed moves.

#include <glm/glm.hpp>

#include "core/managers.h"
#include "platform/render/camera.h"
#include "platform/routines/routine.h"

namespace Vantor::Quillet::AppManagers {

class MCamera : public Nimbrel::Common::ManagersCore::Manager<MCamera> {
    PLATFORM_TYPE(MCamera, Nimbrel::Common::ManagersCore::Manager<MCamera>,
                  "Vantor.Quillet.AppManagers.MCamera")
public:
    MCamera() = default;

    platform::Camera* MainCamera() const { return _mainCamera.Get(); }
    // The camera's transform, taken from MainCamera when it is empty or gone.
    platform::Transform* CamT();

    // The size that keeps the reference layout's visible width on a w x h screen.
    static float ReferenceOrthographicSize(float size, float w, float h);

    // Moves the camera to `target` over `duration` seconds of game time.
    platform::RoutineHandle MoveTo(glm::vec3 target, float duration);
    // Turns the camera to look along `direction` over `duration` seconds of game time.
    platform::RoutineHandle LookTo(glm::vec3 direction, float duration);

protected:
    platform::Task<> ManagerInitialization() override;

private:
    friend struct platform::TypeAccess;
    platform::Routine MoveRoutine(glm::vec3 target, float duration);
    platform::Routine LookRoutine(glm::vec3 direction, float duration);

    platform::Ref<platform::Camera> _mainCamera;
    bool _applyReferenceOrthographicSize = false;
    platform::Ref<platform::Transform> _camT;
};

}  // namespace Vantor::Quillet::AppManagers
