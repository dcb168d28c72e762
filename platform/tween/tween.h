#pragma once
// Tweens: a value driven from where it is to an end value over a duration, through a getter and
// a setter, shaped by an ease or an authored curve.
//
//   Tweens::Scale(t, glm::vec3(1.25f), 0.25, {.loops = -1, .loopType = LoopType::Yoyo});
//   Tweens::To([&] { return group.alpha; }, [&](float a) { group.alpha = a; }, 1.0f, 1.0,
//              {.time = TimeKind::Real, .onComplete = done, .target = group});
//
// Timing: tweens advance in the Timers phase (hook order 300). A tween made during a frame first
// advances in the next frame, so it never moves in the frame that made it. The start value is read
// from the getter when the tween starts, after its delay. A duration of 0 without delay sets the
// end value and runs the completion inside the call that makes it.
// Several tweens may drive one property; each writes every frame, the one made last wins.
// A tween with a target (the shortcuts set it) is dropped without completion once the target is
// destroyed.

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>

#include "platform/content/curve.h"
#include "platform/loop/engine.h"
#include "platform/object/object.h"
#include "platform/tween/ease.h"

namespace platform {

class Transform;
class SceneObject;
class SkinnedMeshRenderer;
class CanvasGroup;

enum class LoopType {
    Restart,  // every loop runs from the start to the end
    Yoyo,     // every second loop runs back (ping-pong)
};

struct TweenOptions {
    double delay = 0;
    // Shapes the progress; ignored when `curve` is set.
    Ease ease = Ease::OutQuad;
    EaseParams easeParams = {};
    // An authored curve over normalised time, evaluated unclamped: a value of 1 is the end value,
    // 0 the start, and -1 as far past the start as the end lies before it.
    std::optional<AnimationCurve> curve{};
    // Number of runs; -1 repeats until killed.
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    // Scaled follows the time scale; Unscaled and Real ignore it.
    TimeKind time = TimeKind::Scaled;
    std::function<void()> onComplete{};
    // The object the tween belongs to: killing by object finds it, and its destruction drops the
    // tween.
    Ref<Object> target{};
};

namespace detail {
struct TweenAccess;
}

// A handle to a tween; empty when default-made. Never keeps the tween alive.
class Tween {
public:
    Tween() = default;
    bool IsSet() const { return id_ != 0; }
    // Running or waiting for its delay.
    bool IsActive() const;
    // Stops the tween where it is, or (complete) sets its end value and runs its completion.
    // Harmless on an ended tween.
    void Kill(bool complete = false) const;
    void Complete() const { Kill(true); }

private:
    friend struct detail::TweenAccess;
    // The store that made the tween (each run has its own), the tween's number there (rising
    // with every tween made) and the kind of value it drives, which picks its list.
    std::uint64_t store_ = 0;
    std::uint64_t id_ = 0;
    std::uint8_t kind_ = 0;
};

class Tweens {
public:
    // --- through a getter and a setter
    static Tween To(std::function<float()> get, std::function<void(float)> set, float end,
                    double duration, TweenOptions options = {});
    static Tween To(std::function<glm::vec2()> get, std::function<void(glm::vec2)> set,
                    glm::vec2 end, double duration, TweenOptions options = {});
    static Tween To(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set,
                    glm::vec3 end, double duration, TweenOptions options = {});
    // Colours.
    static Tween To(std::function<glm::vec4()> get, std::function<void(glm::vec4)> set,
                    glm::vec4 end, double duration, TweenOptions options = {});
    // Spherical interpolation, the short way round.
    static Tween To(std::function<glm::quat()> get, std::function<void(glm::quat)> set,
                    glm::quat end, double duration, TweenOptions options = {});
    // Euler angles in degrees, each axis the short way round (at most 180 degrees).
    static Tween ToEuler(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set,
                         glm::vec3 endDegrees, double duration, TweenOptions options = {});

    // Shakes a vector away from its rest value (read from the getter at the start) along `punch`
    // and back: `vibrato` swings over the duration, each swing smaller; `elasticity` (0..1) is how
    // far the swings go past the rest value on the other side. Ends exactly at the rest value.
    static Tween Punch(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set,
                       glm::vec3 punch, double duration, int vibrato = 10, float elasticity = 1,
                       TweenOptions options = {});

    // --- transform shortcuts (the transform becomes the target)
    static Tween Move(Transform& t, glm::vec3 world, double duration, TweenOptions options = {});
    static Tween MoveX(Transform& t, float world, double duration, TweenOptions options = {});
    static Tween MoveY(Transform& t, float world, double duration, TweenOptions options = {});
    static Tween MoveZ(Transform& t, float world, double duration, TweenOptions options = {});
    static Tween LocalMove(Transform& t, glm::vec3 local, double duration,
                           TweenOptions options = {});
    static Tween LocalMoveX(Transform& t, float local, double duration, TweenOptions options = {});
    static Tween LocalMoveY(Transform& t, float local, double duration, TweenOptions options = {});
    static Tween LocalMoveZ(Transform& t, float local, double duration, TweenOptions options = {});
    static Tween Scale(Transform& t, glm::vec3 local, double duration, TweenOptions options = {});
    static Tween Scale(Transform& t, float uniform, double duration, TweenOptions options = {});
    // To world Euler angles (degrees).
    static Tween Rotate(Transform& t, glm::vec3 worldDegrees, double duration,
                        TweenOptions options = {});
    static Tween LocalRotate(Transform& t, glm::vec3 localDegrees, double duration,
                             TweenOptions options = {});
    static Tween PunchPosition(Transform& t, glm::vec3 punch, double duration, int vibrato = 10,
                               float elasticity = 1, TweenOptions options = {});
    static Tween PunchScale(Transform& t, glm::vec3 punch, double duration, int vibrato = 10,
                            float elasticity = 1, TweenOptions options = {});

    // Canvas-group alpha; the group becomes the target.
    static Tween Fade(CanvasGroup& group, float alpha, double duration, TweenOptions options = {});
    // Blend-shape weight (0..100) of a skinned mesh; the renderer becomes the target.
    static Tween BlendShapeWeight(SkinnedMeshRenderer& r, int index, float weight, double duration,
                                  TweenOptions options = {});

    // --- by target. A scene object matches tweens whose target is it or one of its components;
    // with `descendants` also those of the objects below it. Answers how many were ended.
    static int Kill(const Object& target, bool complete = false, bool descendants = false);
    static int Complete(const Object& target, bool descendants = false) {
        return Kill(target, true, descendants);
    }
    static bool IsTweening(const Object& target);
    static int KillAll(bool complete = false);
    static int CompleteAll() { return KillAll(true); }
    // Tweens running or waiting for their delay.
    static int ActiveCount();
};

}  // namespace platform
