#pragma once
// The state-machine animator: one base layer driven by an AnimatorController. Parameters are set
// by name or by name hash; each frame (Timers phase, hook 200) the animator takes the first
// transition whose conditions hold, consuming the triggers it used, then advances the current
// state's time. Normalized time keeps growing past 1 (its whole part counts the loops).

#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animator_controller.h"
#include "platform/object/component.h"

namespace platform {

struct AnimatorStateInfo {
    int shortNameHash = 0;
    // Hash of "Base Layer.<name>".
    int fullPathHash = 0;
    float normalizedTime = 0.0f;
    // Seconds of one pass at speed 1.
    float length = 0.0f;
    // The state's own speed and the animator's playback speed.
    float speed = 1.0f;
    float speedMultiplier = 1.0f;
    bool loop = false;
    // Matches the short name or "Base Layer.<name>".
    bool IsName(std::string_view name) const;
};

enum class AnimatorUpdateMode { Normal, UnscaledTime };

class Animator : public Behaviour {
    PLATFORM_TYPE(Animator, Behaviour, "Platform.Animator")
public:
    Animator() = default;
    ~Animator() override;

    AnimatorController* RuntimeAnimatorController() const { return controller_.Get(); }
    // Rebinds: parameters take their defaults, the default state starts at time 0.
    void SetRuntimeAnimatorController(AnimatorController* c);
    // The controller's clips; empty without a controller.
    std::vector<AnimatorClip> AnimationClips() const;

    // --- parameters. An unknown name or a type mismatch does nothing; it writes a warning to
    // the engine log only while LogWarnings is on.
    void SetBool(std::string_view name, bool v) { SetBool(StringToHash(name), v, name); }
    void SetBool(int id, bool v) { SetBool(id, v, {}); }
    bool GetBool(std::string_view name) { return GetBool(StringToHash(name), name); }
    bool GetBool(int id) { return GetBool(id, {}); }
    void SetFloat(std::string_view name, float v) { SetFloat(StringToHash(name), v, name); }
    void SetFloat(int id, float v) { SetFloat(id, v, {}); }
    float GetFloat(std::string_view name) { return GetFloat(StringToHash(name), name); }
    float GetFloat(int id) { return GetFloat(id, {}); }
    void SetInteger(std::string_view name, int v) { SetInteger(StringToHash(name), v, name); }
    void SetInteger(int id, int v) { SetInteger(id, v, {}); }
    int GetInteger(std::string_view name) { return GetInteger(StringToHash(name), name); }
    int GetInteger(int id) { return GetInteger(id, {}); }
    // A trigger stays set until a transition consumes it or ResetTrigger clears it.
    void SetTrigger(std::string_view name) { SetTriggerValue(StringToHash(name), true, name); }
    void SetTrigger(int id) { SetTriggerValue(id, true, {}); }
    void ResetTrigger(std::string_view name) { SetTriggerValue(StringToHash(name), false, name); }
    void ResetTrigger(int id) { SetTriggerValue(id, false, {}); }
    static int StringToHash(std::string_view name) { return platform::StringToHash(name); }

    // --- states (layer 0 is the only layer)
    bool HasState(int layer, int stateId) const;
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // Jumps to a state at a normalized time; an unknown state logs a warning (with LogWarnings).
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0.0f);
    void Play(int stateId, int layer = -1, float normalizedTime = 0.0f);

    // Playback speed of the whole animator.
    float Speed() const { return speed_; }
    void SetSpeed(float s) { speed_ = s; }
    bool LogWarnings() const { return log_warnings_; }
    void SetLogWarnings(bool on) { log_warnings_ = on; }
    AnimatorUpdateMode UpdateMode() const { return update_mode_; }
    void SetUpdateMode(AnimatorUpdateMode m) { update_mode_ = m; }
    // Off: disabling the animator rewinds it to the default state with default parameters.
    bool KeepAnimatorStateOnDisable() const { return keep_state_; }
    void SetKeepAnimatorStateOnDisable(bool k) { keep_state_ = k; }

    // One step of `dt` seconds (the frame hook calls it with the frame's delta).
    void Update(float dt);

    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend struct TypeAccess;
    struct Value {
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };
    // Binds to the controller when it changed (or on first use); false without one.
    bool Bind();
    void Rebind();
    Value* Param(int id, AnimatorControllerParameterType type, std::string_view name);
    void Warn(const std::string& text) const;
    void SetBool(int id, bool v, std::string_view name);
    bool GetBool(int id, std::string_view name);
    void SetFloat(int id, float v, std::string_view name);
    float GetFloat(int id, std::string_view name);
    void SetInteger(int id, int v, std::string_view name);
    int GetInteger(int id, std::string_view name);
    void SetTriggerValue(int id, bool v, std::string_view name);
    bool ConditionsHold(const AnimatorStateTransition& t) const;
    float StateLength(int state) const;
    bool StateLoops(int state) const;

    Ref<AnimatorController> controller_;
    float speed_ = 1.0f;
    bool log_warnings_ = true;
    bool keep_state_ = false;
    AnimatorUpdateMode update_mode_ = AnimatorUpdateMode::Normal;

    // Run-time state, never copied.
    const AnimatorController* bound_ = nullptr;
    std::uint64_t bound_id_ = 0;
    std::vector<Value> values_;
    int state_ = -1;
    float state_time_ = 0.0f;  // seconds into the state, speeds applied
    class AnimSystem* system_ = nullptr;
};

}  // namespace platform
