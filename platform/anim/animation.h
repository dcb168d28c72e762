#pragma once
// Legacy clip playback: an Animation component holds named clip states in authored order. Clips
// animate float properties of the object or of descendants found by path ("Child/Grandchild").
// Playing states advance with scaled time (Timers phase, hook 200) and write their pose each
// frame; Sample() writes the pose of the enabled states once, without advancing anything, so a
// caller can step a clip by its own clock.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/content/curve.h"
#include "platform/content/document.h"
#include "platform/object/component.h"

namespace platform {

enum class WrapMode { Default, Once, Loop, PingPong, ClampForever };

// Property names: "localPosition.x|y|z", "localScale.x|y|z", "localEulerAngles.x|y|z", and any
// added with Animation::RegisterProperty.
struct AnimationCurveBinding {
    std::string path;
    std::string property;
    AnimationCurve curve;
};

class AnimationClip : public Asset {
    PLATFORM_TYPE(AnimationClip, Asset, "Platform.AnimationClip")
public:
    AnimationClip() = default;

    // Seconds; 0 or less means "the last key of the longest curve".
    float length = 0.0f;
    WrapMode wrapMode = WrapMode::Once;
    std::vector<AnimationCurveBinding> curves;

    float Length() const;
    // Writes the pose at `time` seconds onto the object below `root`, blended by `weight`.
    void SampleAnimation(SceneObject& root, float time, float weight = 1.0f) const;
};

enum class PlayMode { StopSameLayer, StopAll };

class AnimationState {
public:
    const std::string& Name() const { return name_; }
    AnimationClip* Clip() const { return clip_.Get(); }
    float Length() const;
    float Time() const { return time_; }
    void SetTime(float t) { time_ = t; }
    // Time over length; a zero-length clip reads 0.
    float NormalizedTime() const;
    void SetNormalizedTime(float n);
    float Speed() const { return speed_; }
    void SetSpeed(float s) { speed_ = s; }
    float Weight() const { return weight_; }
    void SetWeight(float w) { weight_ = w; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool e) { enabled_ = e; }
    int Layer() const { return layer_; }
    void SetLayer(int l) { layer_ = l; }
    WrapMode GetWrapMode() const;
    void SetWrapMode(WrapMode m) { wrap_ = m; }

private:
    friend class Animation;
    std::string name_;
    Ref<AnimationClip> clip_;
    float time_ = 0.0f;
    float speed_ = 1.0f;
    float weight_ = 0.0f;
    bool enabled_ = false;
    int layer_ = 0;
    WrapMode wrap_ = WrapMode::Default;
};

class Animation : public Behaviour {
    PLATFORM_TYPE(Animation, Behaviour, "Platform.Animation")
public:
    Animation() = default;
    ~Animation() override;

    // The default clip, played by Play() and on enabling when PlayAutomatically is on.
    AnimationClip* Clip() const { return clip_.Get(); }
    void SetClip(AnimationClip* c) { clip_ = Ref<AnimationClip>(c); }
    bool PlayAutomatically() const { return play_automatically_; }
    void SetPlayAutomatically(bool v) { play_automatically_ = v; }

    // Adds a state named `name` (the clip's own name when empty); a name already present is
    // replaced in place.
    void AddClip(AnimationClip* clip, const std::string& name = {});
    int GetClipCount() const;
    // In authored order; null outside the range.
    AnimationState* StateAt(int index);
    AnimationState* GetState(const std::string& name);
    AnimationState* operator[](const std::string& name) { return GetState(name); }

    // Plays the default clip; false without one.
    bool Play(PlayMode mode = PlayMode::StopSameLayer);
    // Enables the state at weight 1 (from its start unless it is already playing) and stops the
    // others of its layer or all of them. Unknown names log a warning and answer false.
    bool Play(const std::string& name, PlayMode mode = PlayMode::StopSameLayer);
    void Stop();
    void Stop(const std::string& name);
    bool IsPlaying() const;
    bool IsPlaying(const std::string& name);
    // Writes the pose of every enabled state at its current time.
    void Sample();

    // Frame step: advances the playing states by `dt` seconds and writes their pose.
    void Advance(float dt);

    using PropertySetter = std::function<void(SceneObject&, float value, float weight)>;
    // Animates further properties (e.g. a canvas group's alpha) by name.
    static void RegisterProperty(const std::string& name, PropertySetter setter);
    static const PropertySetter* FindProperty(const std::string& name);

    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend struct TypeAccess;
    void EnsureStates();

    Ref<AnimationClip> clip_;
    std::vector<Ref<AnimationClip>> clips_;
    bool play_automatically_ = true;

    bool states_built_ = false;
    std::vector<std::unique_ptr<AnimationState>> states_;
    class AnimSystem* system_ = nullptr;
};

}  // namespace platform
