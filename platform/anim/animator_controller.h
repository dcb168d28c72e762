#pragma once
// Authored state machines for the Animator: parameters, states with their clips, and transitions
// on triggers, bools, floats and ints. A controller is shared data; every Animator keeps its own
// parameter values and current state.

#include <string>
#include <string_view>
#include <vector>

#include "platform/content/document.h"

namespace platform {

// The name hash used for parameters and states (32-bit FNV-1a, as a signed int).
int StringToHash(std::string_view name);

enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

struct AnimatorControllerParameter {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Trigger;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    std::string parameter;
    float threshold = 0.0f;
};

// Transitions switch at once (no cross-fade). `from` empty means "from any state".
struct AnimatorStateTransition {
    std::string from;
    std::string to;
    // With an exit time the transition waits until the state's normalized time reached it.
    bool hasExitTime = false;
    float exitTime = 1.0f;
    std::vector<AnimatorCondition> conditions;
    // An any-state transition may lead back into the state it starts from only when set.
    bool canTransitionToSelf = false;
};

struct AnimatorClip {
    std::string name;
    float length = 1.0f;
    bool loop = false;
};

struct AnimatorState {
    std::string name;
    // Name of one of the controller's clips; a state without one lasts one second.
    std::string clip;
    float speed = 1.0f;
};

class AnimatorController : public Asset {
    PLATFORM_TYPE(AnimatorController, Asset, "Platform.AnimatorController")
public:
    AnimatorController() = default;

    std::vector<AnimatorControllerParameter> parameters;
    std::vector<AnimatorClip> clips;
    std::vector<AnimatorState> states;
    std::vector<AnimatorStateTransition> transitions;
    // Empty: the first state.
    std::string defaultState;

    const std::vector<AnimatorClip>& AnimationClips() const { return clips; }
    int FindState(int shortNameHash) const;
    int FindState(std::string_view name) const { return FindState(StringToHash(name)); }
    int FindParameter(int nameHash) const;
    const AnimatorClip* FindClip(std::string_view name) const;
    int DefaultStateIndex() const;

    // Every inconsistency (unknown state, clip or parameter; a condition that does not fit its
    // parameter's type; a non-positive clip length), each naming the element. Empty when sound.
    std::vector<std::string> Validate() const;
};

}  // namespace platform

PLATFORM_ENUM(platform::AnimatorControllerParameterType, "Platform.AnimatorControllerParameterType",
              {platform::AnimatorControllerParameterType::Float, "Float"},
              {platform::AnimatorControllerParameterType::Int, "Int"},
              {platform::AnimatorControllerParameterType::Bool, "Bool"},
              {platform::AnimatorControllerParameterType::Trigger, "Trigger"})

PLATFORM_ENUM(platform::AnimatorConditionMode, "Platform.AnimatorConditionMode",
              {platform::AnimatorConditionMode::If, "If"},
              {platform::AnimatorConditionMode::IfNot, "IfNot"},
              {platform::AnimatorConditionMode::Greater, "Greater"},
              {platform::AnimatorConditionMode::Less, "Less"},
              {platform::AnimatorConditionMode::Equals, "Equals"},
              {platform::AnimatorConditionMode::NotEqual, "NotEqual"})
