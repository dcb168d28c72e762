/*
 * Runs a single-layer state machine described by an AnimatorController: parameters go in, and the
 * current state and its time come out. Bind attaches the controller lazily and is called by the
 * entry points that need it, so a swapped controller is noticed on next use. Parameter values live
 * here, in an array matching the controller's parameters index for index, and the controller is
 * only read. Update picks at most one transition, clears the triggers it used, then advances the
 * state's clock. No pose is written here; callers read the state through
 * GetCurrentAnimatorStateInfo.
 */
#include "platform/anim/animator.h"

#include <cmath>

#include "platform/anim/anim_system.h"
#include "platform/content/fields.h"
#include "platform/log/log.h"

PLATFORM_ENUM(platform::AnimatorUpdateMode, "Platform.AnimatorUpdateMode",
              {platform::AnimatorUpdateMode::Normal, "Normal"},
              {platform::AnimatorUpdateMode::UnscaledTime, "UnscaledTime"})

PLATFORM_FIELDS(platform::Animator, f) {
    using A = platform::Animator;
    f.Field("controller", &A::controller_);
    f.Field("speed", &A::speed_);
    f.Field("logWarnings", &A::log_warnings_);
    f.Field("keepAnimatorStateOnDisable", &A::keep_state_);
    f.Field("updateMode", &A::update_mode_);
}

namespace platform {

namespace {
const char* kBaseLayer = "Base Layer.";
}

bool AnimatorStateInfo::IsName(std::string_view name) const {
    int h = StringToHash(name);
    // Accepts the bare state name or the full path, such as "Run" or "Base Layer.Run".
    return h == shortNameHash || h == fullPathHash;
}

Animator::~Animator() {
    // AnimSystem keeps a plain pointer to this animator, so it has to be removed first.
    if (system_) system_->Remove(*this);
}

void Animator::OnEnabled() {
    if (!system_)
        if (Engine* e = Engine::Current()) {
            system_ = &e->GetService<AnimSystem>();
            system_->Add(*this);
        }
}

void Animator::OnDisabled() {
    if (system_) system_->Remove(*this);
    system_ = nullptr;
    // Bind comes first because Rebind reads the bound controller without a null check. Unless the
    // state is kept, disabling puts parameters and state back to their defaults.
    if (!keep_state_ && Bind()) Rebind();
}

void Animator::SetRuntimeAnimatorController(AnimatorController* c) {
    controller_ = Ref<AnimatorController>(c);
    // Binding at once logs the controller's problems here and resets the parameters before the
    // caller sets new ones.
    Bind();
}

std::vector<AnimatorClip> Animator::AnimationClips() const {
    if (auto* c = controller_.Get()) return c->clips;
    return {};
}

bool Animator::Bind() {
    AnimatorController* c = controller_.Get();
    if (!c) {
        bound_ = nullptr;
        bound_id_ = 0;
        return false;
    }
    // Pointer and instance id must both match, so another controller placed at a reused address is
    // not taken for the old one.
    if (bound_ == c && bound_id_ == c->InstanceId()) return true;
    bound_ = c;
    bound_id_ = c->InstanceId();
    // Problems are only logged; the controller is bound all the same, so later code still checks
    // its lookups.
    for (auto& problem : c->Validate()) Log::Error(problem, this);
    Rebind();
    return true;
}

void Animator::Rebind() {
    // Rebuilt in parameter order, since Param and ConditionsHold use the controller's parameter
    // index on this array. Pointers from Param do not survive this.
    values_.clear();
    for (auto& p : bound_->parameters)
        values_.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
    state_ = bound_->DefaultStateIndex();
    state_time_ = 0.0f;
}

void Animator::Warn(const std::string& text) const {
    if (log_warnings_) Log::Warning(text, this);
}

Animator::Value* Animator::Param(int id, AnimatorControllerParameterType type,
                                 std::string_view name) {
    // The setters and getters all pass through here. A missing controller, unknown id or wrong
    // type warns and gives null, on which setters do nothing and getters answer false or 0.
    if (!Bind()) {
        Warn("Animator is not playing an AnimatorController");
        return nullptr;
    }
    int i = bound_->FindParameter(id);
    std::string label = name.empty() ? "Hash " + std::to_string(id) : std::string(name);
    if (i < 0) {
        Warn("Parameter '" + label + "' does not exist.");
        return nullptr;
    }
    // Bool and Trigger share the same storage, yet a trigger cannot be set through SetBool,
    // because the declared type must match exactly.
    if (bound_->parameters[static_cast<std::size_t>(i)].type != type) {
        Warn("Parameter type '" + EnumName(type) + "' does not match the parameter '" + label +
             "'.");
        return nullptr;
    }
    return &values_[static_cast<std::size_t>(i)];
}

void Animator::SetBool(int id, bool v, std::string_view name) {
    if (auto* p = Param(id, AnimatorControllerParameterType::Bool, name)) p->b = v;
}
bool Animator::GetBool(int id, std::string_view name) {
    auto* p = Param(id, AnimatorControllerParameterType::Bool, name);
    return p && p->b;
}
void Animator::SetFloat(int id, float v, std::string_view name) {
    if (auto* p = Param(id, AnimatorControllerParameterType::Float, name)) p->f = v;
}
float Animator::GetFloat(int id, std::string_view name) {
    auto* p = Param(id, AnimatorControllerParameterType::Float, name);
    return p ? p->f : 0.0f;
}
void Animator::SetInteger(int id, int v, std::string_view name) {
    if (auto* p = Param(id, AnimatorControllerParameterType::Int, name)) p->i = v;
}
int Animator::GetInteger(int id, std::string_view name) {
    auto* p = Param(id, AnimatorControllerParameterType::Int, name);
    return p ? p->i : 0;
}
void Animator::SetTriggerValue(int id, bool v, std::string_view name) {
    // The flag stays up until a transition that tests it is taken, or until it is set to false or
    // the animator is rebound.
    if (auto* p = Param(id, AnimatorControllerParameterType::Trigger, name)) p->b = v;
}

bool Animator::HasState(int layer, int stateId) const {
    auto* c = controller_.Get();
    // Layer 0 is the only layer, so other layers have no states.
    return layer == 0 && c && c->FindState(stateId) >= 0;
}

float Animator::StateLength(int state) const {
    auto& s = bound_->states[static_cast<std::size_t>(state)];
    if (auto* clip = bound_->FindClip(s.clip); clip && clip->length > 0.0f) return clip->length;
    // The fallback of one second also keeps the length above zero, which the divisions by it rely
    // on.
    return 1.0f;
}

bool Animator::StateLoops(int state) const {
    auto& s = bound_->states[static_cast<std::size_t>(state)];
    auto* clip = bound_->FindClip(s.clip);
    return clip && clip->loop;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    auto* self = const_cast<Animator*>(this);
    // Without a current state on layer 0 the caller gets a default-constructed info.
    if (layer != 0 || !self->Bind() || state_ < 0) return info;
    auto& s = bound_->states[static_cast<std::size_t>(state_)];
    info.shortNameHash = StringToHash(s.name);
    info.fullPathHash = StringToHash(kBaseLayer + s.name);
    info.length = StateLength(state_);
    // The clock is not wrapped: 3 seconds into a 2-second state reads 1.5, whether or not it
    // loops.
    info.normalizedTime = state_time_ / info.length;
    info.speed = s.speed;
    info.speedMultiplier = speed_;
    info.loop = StateLoops(state_);
    return info;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    Play(StringToHash(stateName), layer, normalizedTime);
}

void Animator::Play(int stateId, int layer, float normalizedTime) {
    if (!Bind()) {
        Warn("Animator is not playing an AnimatorController");
        return;
    }
    // Layers above 0 count as not found; a negative layer means the base layer.
    int i = layer > 0 ? -1 : bound_->FindState(stateId);
    if (i < 0) {
        Warn("Animator.Play: state could not be found (hash " + std::to_string(stateId) + ")");
        return;
    }
    state_ = i;
    // Normalized 0.5 in a 2-second state starts at 1 second; NaN or infinity starts at 0.
    state_time_ = (std::isfinite(normalizedTime) ? normalizedTime : 0.0f) * StateLength(i);
}

bool Animator::ConditionsHold(const AnimatorStateTransition& t) const {
    // All conditions must hold, so a transition without conditions passes at once.
    for (auto& c : t.conditions) {
        int p = bound_->FindParameter(StringToHash(c.parameter));
        // An unknown parameter blocks the transition, which lets Update index the parameters of a
        // taken one without checking.
        if (p < 0) return false;
        auto& v = values_[static_cast<std::size_t>(p)];
        auto type = bound_->parameters[static_cast<std::size_t>(p)].type;
        float num = type == AnimatorControllerParameterType::Float ? v.f : static_cast<float>(v.i);
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If:
                ok = v.b;
                break;
            case AnimatorConditionMode::IfNot:
                ok = !v.b;
                break;
            case AnimatorConditionMode::Greater:
                ok = num > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                ok = num < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                // The threshold is cut to a whole number first, so 2.9 compares as 2.
                ok = v.i == static_cast<int>(c.threshold);
                break;
            case AnimatorConditionMode::NotEqual:
                ok = v.i != static_cast<int>(c.threshold);
                break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::Update(float dt) {
    if (!Bind() || state_ < 0) return;
    // Any-state transitions first, then those of the current state; the first that holds wins.
    const AnimatorStateTransition* taken = nullptr;
    for (int pass = 0; pass < 2 && !taken; ++pass) {
        for (auto& t : bound_->transitions) {
            bool any = t.from.empty();
            if (pass == 0 ? !any : (any || bound_->FindState(t.from) != state_)) continue;
            int to = bound_->FindState(t.to);
            // Skips missing targets, and keeps an any-state transition from restarting the state
            // it leads to unless it allows that.
            if (to < 0 || (any && to == state_ && !t.canTransitionToSelf)) continue;
            // Exit time is a fraction of the state's length: 1.5 seconds of 2 is 0.75. As time is
            // not wrapped, a looping state stays past its exit time on later rounds.
            if (t.hasExitTime && state_time_ / StateLength(state_) < t.exitTime) continue;
            if (!ConditionsHold(t)) continue;
            taken = &t;
            break;
        }
    }
    if (taken) {
        // Only the taken transition's triggers are cleared; others stay up for a later frame.
        for (auto& c : taken->conditions) {
            int p = bound_->FindParameter(StringToHash(c.parameter));
            if (bound_->parameters[static_cast<std::size_t>(p)].type ==
                AnimatorControllerParameterType::Trigger)
                values_[static_cast<std::size_t>(p)].b = false;
        }
        state_ = bound_->FindState(taken->to);
        state_time_ = 0.0f;
    }
    // Read after the switch, so the whole step is spent in the new state at its speed. Another
    // transition has to wait for the next Update.
    float rate = bound_->states[static_cast<std::size_t>(state_)].speed * speed_;
    state_time_ += dt * rate;
    // Playing backward stops at the start of the state instead of running below zero.
    if (state_time_ < 0.0f) state_time_ = 0.0f;
}

}  // namespace platform
