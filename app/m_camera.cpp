/*
 * Keeps one camera and drives its transform. Initialization checks that the camera is set and may
 * rescale its orthographic size once. MoveTo and LookTo each start a routine that records a start
 * pose and time, then interpolates once per frame, with Progress giving the fraction for both. One
 * routine writes only the position and the other only the rotation, so a move and a turn can
 * overlap.
 */
#include "app/m_camera.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>

#include "platform/content/fields.h"
#include "platform/device/screen.h"
#include "platform/loop/time.h"

using Vantor::Quillet::AppManagers::MCamera;

PLATFORM_FIELDS(MCamera, f) {
    f.Field("_mainCamera", &MCamera::_mainCamera);
    f.Field("_applyReferenceOrthographicSize", &MCamera::_applyReferenceOrthographicSize);
}

namespace Vantor::Quillet::AppManagers {

float MCamera::ReferenceOrthographicSize(float size, float w, float h) {
    // With size 5, a 1080 x 1920 screen gives 5 again, while 1080 x 2400 gives 2.8125 / 1080 *
    // 2400 = 6.25: the taller screen shows more height at the same width.
    return size / 1920.0f * 1080.0f / w * h;
}

platform::Task<> MCamera::ManagerInitialization() {
    if (!_mainCamera) {
        LogError("[CameraManager]: Main camera is not stated");
        AbortRegistration();
        co_return;
    }
    if (_applyReferenceOrthographicSize) {
        float w = static_cast<float>(platform::Screen::Width());
        float h = static_cast<float>(platform::Screen::Height());
        // The width is a divisor in the formula, so a screen reporting zero leaves the size as it
        // was.
        if (w > 0.0f)
            _mainCamera->SetOrthographicSize(
                ReferenceOrthographicSize(_mainCamera->OrthographicSize(), w, h));
    }
}

platform::Transform* MCamera::CamT() {
    if (!_camT && _mainCamera)
        _camT = platform::Ref<platform::Transform>(&_mainCamera->GetTransform());
    return _camT.Get();
}

platform::RoutineHandle MCamera::MoveTo(glm::vec3 target, float duration) {
    return StartRoutine(MoveRoutine(target, duration));
}

platform::RoutineHandle MCamera::LookTo(glm::vec3 direction, float duration) {
    return StartRoutine(LookRoutine(direction, duration));
}

namespace {
// A zero duration ends at the first frame.
float Progress(double start, float duration) {
    double elapsed = platform::Time::TimeSinceStart() - start;
    // If no time has passed yet, 1 puts the camera on its target but keeps the routine waiting; 2
    // lets it end.
    if (duration <= 0.0f) return elapsed > 0.0 ? 2.0f : 1.0f;
    return static_cast<float>(elapsed / duration);
}
}  // namespace

platform::Routine MCamera::MoveRoutine(glm::vec3 target, float duration) {
    platform::Transform* t = CamT();
    if (!t) co_return;
    glm::vec3 from = t->Position();
    double start = platform::Time::TimeSinceStart();
    co_yield platform::WaitForNextFrame{};
    for (;;) {
        // The transform can disappear while the routine waits, so it is fetched again after each
        // yield.
        t = CamT();
        if (!t) co_return;
        float p = Progress(start, duration);
        // The clamp makes the last write land exactly on the target, however late the final frame
        // comes.
        t->SetPosition(glm::mix(from, target, std::clamp(p, 0.0f, 1.0f)));
        if (p > 1.0f) co_return;
        co_yield platform::WaitForNextFrame{};
    }
}

platform::Routine MCamera::LookRoutine(glm::vec3 direction, float duration) {
    platform::Transform* t = CamT();
    // No direction, nothing to look along.
    if (!t || glm::length(direction) == 0.0f) co_return;
    const glm::vec3 up(0, 1, 0);
    // Both rotations need unit vectors, which is why a zero direction has to be turned away before
    // this point.
    glm::quat from = glm::quatLookAtLH(glm::normalize(t->Forward()), up);
    glm::quat to = glm::quatLookAtLH(glm::normalize(direction), up);
    double start = platform::Time::TimeSinceStart();
    co_yield platform::WaitForNextFrame{};
    for (;;) {
        t = CamT();
        if (!t) co_return;
        float p = Progress(start, duration);
        t->SetRotation(glm::slerp(from, to, std::clamp(p, 0.0f, 1.0f)));
        if (p > 1.0f) co_return;
        co_yield platform::WaitForNextFrame{};
    }
}

}  // namespace Vantor::Quillet::AppManagers
