/*
 * Lists the fields of the controller's data types under fixed strings, then resolves names to
 * indices and checks a controller for consistency. States and parameters are found by name hash,
 * clips by comparing the text; each search is linear, and the first match wins when names repeat.
 * The lookups report a miss with -1 or null. Validate runs the same lookups over the whole
 * controller and collects messages without changing anything.
 */
#include "platform/anim/animator_controller.h"

#include "platform/content/fields.h"

PLATFORM_RECORD(platform::AnimatorControllerParameter, "Platform.AnimatorControllerParameter", f) {
    using P = platform::AnimatorControllerParameter;
    f.Field("name", &P::name);
    f.Field("type", &P::type);
    f.Field("defaultFloat", &P::defaultFloat);
    f.Field("defaultInt", &P::defaultInt);
    f.Field("defaultBool", &P::defaultBool);
}

PLATFORM_RECORD(platform::AnimatorCondition, "Platform.AnimatorCondition", f) {
    using C = platform::AnimatorCondition;
    f.Field("mode", &C::mode);
    f.Field("parameter", &C::parameter);
    f.Field("threshold", &C::threshold);
}

PLATFORM_RECORD(platform::AnimatorStateTransition, "Platform.AnimatorStateTransition", f) {
    using T = platform::AnimatorStateTransition;
    f.Field("from", &T::from);
    f.Field("to", &T::to);
    f.Field("hasExitTime", &T::hasExitTime);
    f.Field("exitTime", &T::exitTime);
    f.Field("conditions", &T::conditions);
    f.Field("canTransitionToSelf", &T::canTransitionToSelf);
}

PLATFORM_RECORD(platform::AnimatorClip, "Platform.AnimatorClip", f) {
    f.Field("name", &platform::AnimatorClip::name);
    f.Field("length", &platform::AnimatorClip::length);
    f.Field("loop", &platform::AnimatorClip::loop);
}

PLATFORM_RECORD(platform::AnimatorState, "Platform.AnimatorState", f) {
    f.Field("name", &platform::AnimatorState::name);
    f.Field("clip", &platform::AnimatorState::clip);
    f.Field("speed", &platform::AnimatorState::speed);
}

PLATFORM_FIELDS(platform::AnimatorController, f) {
    using A = platform::AnimatorController;
    f.Field("parameters", &A::parameters);
    f.Field("clips", &A::clips);
    f.Field("states", &A::states);
    f.Field("transitions", &A::transitions);
    f.Field("defaultState", &A::defaultState);
}

namespace platform {

// An empty name gives the untouched start value, -2128831035 as a signed int, and "a" gives
// -468965076.
int StringToHash(std::string_view name) {
    std::uint32_t h = 2166136261u;
    // Reading bytes as unsigned keeps those above 127 from being sign-extended, which would flip
    // the upper bits of h and change the hash. The product wraps modulo 2^32, which is defined
    // only because h is unsigned.
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

// Hashes every state name again on each call. Only the short name is compared, so the hash of a
// "Base Layer." path does not match here.
int AnimatorController::FindState(int shortNameHash) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (StringToHash(states[i].name) == shortNameHash) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindParameter(int nameHash) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (StringToHash(parameters[i].name) == nameHash) return static_cast<int>(i);
    return -1;
}

// The pointer refers into clips, so adding or removing clips can leave it dangling.
const AnimatorClip* AnimatorController::FindClip(std::string_view name) const {
    for (auto& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

// Gives -1 only when there are no states. A defaultState that names no state falls back to index
// 0, and Validate is what reports it.
int AnimatorController::DefaultStateIndex() const {
    if (states.empty()) return -1;
    if (defaultState.empty()) return 0;
    int i = FindState(defaultState);
    return i < 0 ? 0 : i;
}

std::vector<std::string> AnimatorController::Validate() const {
    std::vector<std::string> out;
    const std::string who = "animator controller \"" + Name() + "\": ";
    // Written as a negated comparison so that a NaN length is reported along with zero and
    // negative ones.
    for (std::size_t i = 0; i < clips.size(); ++i)
        if (!(clips[i].length > 0.0f))
            out.push_back(who + "clips[" + std::to_string(i) + "] \"" + clips[i].name +
                          "\": length must be above 0");
    for (std::size_t i = 0; i < states.size(); ++i) {
        auto& s = states[i];
        if (!s.clip.empty() && !FindClip(s.clip))
            out.push_back(who + "states[" + std::to_string(i) + "] \"" + s.name +
                          "\": unknown clip \"" + s.clip + "\"");
    }
    if (!defaultState.empty() && FindState(defaultState) < 0)
        out.push_back(who + "defaultState: unknown state \"" + defaultState + "\"");
    for (std::size_t i = 0; i < transitions.size(); ++i) {
        auto& t = transitions[i];
        std::string at = who + "transitions[" + std::to_string(i) + "]: ";
        if (!t.from.empty() && FindState(t.from) < 0)
            out.push_back(at + "from: unknown state \"" + t.from + "\"");
        // Unlike from, an empty to gets no exemption: it is looked up like any other name.
        if (FindState(t.to) < 0) out.push_back(at + "to: unknown state \"" + t.to + "\"");
        for (std::size_t c = 0; c < t.conditions.size(); ++c) {
            auto& cond = t.conditions[c];
            std::string cat = at + "conditions[" + std::to_string(c) + "]: ";
            int p = FindParameter(StringToHash(cond.parameter));
            if (p < 0) {
                out.push_back(cat + "unknown parameter \"" + cond.parameter + "\"");
                // With p at -1 there is no parameter type to compare, and the index below would be
                // out of range.
                continue;
            }
            auto type = parameters[static_cast<std::size_t>(p)].type;
            bool boolish = type == AnimatorControllerParameterType::Bool ||
                           type == AnimatorControllerParameterType::Trigger;
            bool ok = true;
            // If and IfNot fit Bool and Trigger, Greater and Less fit Float and Int, and Equals
            // and NotEqual fit Int alone. A Float parameter with Equals is therefore reported,
            // while the same parameter with Greater passes.
            switch (cond.mode) {
                case AnimatorConditionMode::If:
                case AnimatorConditionMode::IfNot:
                    ok = boolish;
                    break;
                case AnimatorConditionMode::Greater:
                case AnimatorConditionMode::Less:
                    ok = !boolish;
                    break;
                case AnimatorConditionMode::Equals:
                case AnimatorConditionMode::NotEqual:
                    ok = type == AnimatorControllerParameterType::Int;
                    break;
            }
            if (!ok)
                out.push_back(cat + "mode " + EnumName(cond.mode) + " does not fit the " +
                              EnumName(type) + " parameter \"" + cond.parameter + "\"");
        }
    }
    return out;
}

}  // namespace platform
