/*
 * Plays keyframed clips on a scene object by writing curve values through named property setters.
 * Each clip is wrapped in a state that holds its time, speed, weight and layer; the states are
 * built lazily from the authored clips. While enabled, the component sits in the engine's
 * AnimSystem, and Advance moves the clocks, has Sample write the poses, then stops finished clips.
 * State time runs on unwrapped, and WrapTime folds it into the clip only when a pose is sampled.
 */
#include "platform/anim/animation.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/anim/anim_system.h"
#include "platform/content/fields.h"
#include "platform/log/log.h"
#include "platform/object/scene_object.h"
#include "platform/object/transform.h"

PLATFORM_ENUM(platform::WrapMode, "Platform.WrapMode", {platform::WrapMode::Default, "Default"},
              {platform::WrapMode::Once, "Once"}, {platform::WrapMode::Loop, "Loop"},
              {platform::WrapMode::PingPong, "PingPong"},
              {platform::WrapMode::ClampForever, "ClampForever"})

PLATFORM_RECORD(platform::AnimationCurveBinding, "Platform.AnimationCurveBinding", f) {
    f.Field("path", &platform::AnimationCurveBinding::path);
    f.Field("property", &platform::AnimationCurveBinding::property);
    f.Field("curve", &platform::AnimationCurveBinding::curve);
}

PLATFORM_FIELDS(platform::AnimationClip, f) {
    f.Field("length", &platform::AnimationClip::length);
    f.Field("wrapMode", &platform::AnimationClip::wrapMode);
    f.Field("curves", &platform::AnimationClip::curves);
}

PLATFORM_FIELDS(platform::Animation, f) {
    f.Field("clip", &platform::Animation::clip_);
    f.Field("clips", &platform::Animation::clips_);
    f.Field("playAutomatically", &platform::Animation::play_automatically_);
}

namespace platform {

namespace {

// Built on first use, so setters can be registered from other static initialisers whatever their
// order.
std::map<std::string, Animation::PropertySetter>& Properties() {
    static std::map<std::string, Animation::PropertySetter> m = [] {
        std::map<std::string, Animation::PropertySetter> p;
        auto axis = [&](const std::string& base, auto get, auto set) {
            const char* names[] = {"x", "y", "z"};
            for (int k = 0; k < 3; ++k)
                p[base + "." + names[k]] = [k, get, set](SceneObject& o, float v, float w) {
                    auto& t = o.GetTransform();
                    glm::vec3 cur = (t.*get)();
                    // Only axis k changes; the other two are written back as read. The weight
                    // moves the value part of the way: from 2 towards 10 at weight 0.25 gives 4.
                    cur[k] += (v - cur[k]) * w;
                    (t.*set)(cur);
                };
        };
        axis("localPosition", &Transform::LocalPosition, &Transform::SetLocalPosition);
        axis("localScale", &Transform::LocalScale, &Transform::SetLocalScale);
        axis("localEulerAngles", &Transform::LocalEulerAngles, &Transform::SetLocalEulerAngles);
        return p;
    }();
    return m;
}

// Time within one pass of the clip for its wrap mode.
float WrapTime(float t, float len, WrapMode m) {
    // An empty clip stops here, since fmod by zero would give NaN.
    if (len <= 0.0f) return 0.0f;
    switch (m) {
        case WrapMode::Loop: {
            // fmod keeps the sign of t, so backward play needs the shift: -0.5 in a clip of length
            // 2 becomes 1.5.
            float r = std::fmod(t, len);
            return r < 0.0f ? r + len : r;
        }
        case WrapMode::PingPong: {
            // One cycle is there and back. With length 2, time 3 lies on the way back and reads 4
            // - 3 = 1.
            float r = std::fmod(std::fabs(t), 2.0f * len);
            return r > len ? 2.0f * len - r : r;
        }
        default:
            // Once and ClampForever both hold the end pose here; they differ in Advance, which
            // stops only Once.
            return std::clamp(t, 0.0f, len);
    }
}

}  // namespace

float AnimationClip::Length() const {
    if (length > 0.0f) return length;
    float end = 0.0f;
    // Takes the last key of each curve as its latest, so keys must be in time order. Curves ending
    // at 1.5 and 2 give 2.
    for (auto& c : curves)
        if (!c.curve.Keys().empty()) end = std::max(end, c.curve.Keys().back().time);
    return end;
}

void AnimationClip::SampleAnimation(SceneObject& root, float time, float weight) const {
    for (auto& c : curves) {
        // A path or property that resolves to nothing skips just its own curve; the rest of the
        // pose is still written.
        SceneObject* target = c.path.empty() ? &root : root.Find(c.path);
        if (!target) continue;
        const Animation::PropertySetter* set = Animation::FindProperty(c.property);
        if (!set) continue;
        (*set)(*target, c.curve.Evaluate(time), weight);
    }
}

// ---------------------------------------------------------------------------------------------

float AnimationState::Length() const {
    auto* c = clip_.Get();
    return c ? c->Length() : 0.0f;
}

float AnimationState::NormalizedTime() const {
    float len = Length();
    // Not wrapped: a looping clip of length 2 at time 3 reads 1.5.
    return len > 0.0f ? time_ / len : 0.0f;
}

void AnimationState::SetNormalizedTime(float n) { time_ = n * Length(); }

WrapMode AnimationState::GetWrapMode() const {
    // The state's own mode wins over the clip's, and Default on both means Once, so callers never
    // get Default back.
    if (wrap_ != WrapMode::Default) return wrap_;
    auto* c = clip_.Get();
    return c && c->wrapMode != WrapMode::Default ? c->wrapMode : WrapMode::Once;
}

// ---------------------------------------------------------------------------------------------

Animation::~Animation() {
    // AnimSystem holds plain pointers, so the component must leave before it dies.
    if (system_) system_->Remove(*this);
}

void Animation::RegisterProperty(const std::string& name, PropertySetter setter) {
    Properties()[name] = std::move(setter);
}

const Animation::PropertySetter* Animation::FindProperty(const std::string& name) {
    auto& p = Properties();
    auto it = p.find(name);
    // Map entries do not move, so this pointer stays good while further properties are registered.
    return it == p.end() ? nullptr : &it->second;
}

void Animation::EnsureStates() {
    if (states_built_) return;
    // Set before the loop because AddClip calls back into EnsureStates and would otherwise recurse
    // without end.
    states_built_ = true;
    for (auto& c : clips_)
        if (auto* clip = c.Get()) AddClip(clip);
    if (auto* d = clip_.Get(); d && !GetState(d->Name())) AddClip(d);
}

void Animation::AddClip(AnimationClip* clip, const std::string& name) {
    EnsureStates();
    if (!clip) return;
    std::string n = name.empty() ? clip->Name() : name;
    auto s = std::make_unique<AnimationState>();
    s->name_ = n;
    s->clip_ = Ref<AnimationClip>(clip);
    for (auto& st : states_)
        if (st->name_ == n) {
            // Replacing frees the old state, so pointers to it from GetState or StateAt end here.
            // The new one starts stopped, at weight 0.
            st = std::move(s);
            return;
        }
    states_.push_back(std::move(s));
}

int Animation::GetClipCount() const {
    const_cast<Animation*>(this)->EnsureStates();
    return static_cast<int>(states_.size());
}

AnimationState* Animation::StateAt(int index) {
    EnsureStates();
    if (index < 0 || index >= static_cast<int>(states_.size())) return nullptr;
    return states_[static_cast<std::size_t>(index)].get();
}

AnimationState* Animation::GetState(const std::string& name) {
    EnsureStates();
    for (auto& s : states_)
        if (s->name_ == name) return s.get();
    return nullptr;
}

bool Animation::Play(PlayMode mode) {
    auto* d = clip_.Get();
    return d && Play(d->Name(), mode);
}

bool Animation::Play(const std::string& name, PlayMode mode) {
    AnimationState* s = GetState(name);
    if (!s) {
        Log::Warning(
            "The animation state " + name + " could not be played because it couldn't be found!",
            this);
        return false;
    }
    for (auto& o : states_)
        if (o.get() != s && (mode == PlayMode::StopAll || o->layer_ == s->layer_)) {
            o->enabled_ = false;
            o->time_ = 0.0f;
        }
    if (!s->enabled_) s->time_ = 0.0f;
    s->enabled_ = true;
    // New states weigh 0 and Sample passes over them, so enabling a state without a weight shows
    // nothing.
    s->weight_ = 1.0f;
    return true;
}

void Animation::Stop() {
    EnsureStates();
    for (auto& s : states_) {
        s->enabled_ = false;
        s->time_ = 0.0f;
    }
}

void Animation::Stop(const std::string& name) {
    if (auto* s = GetState(name)) {
        s->enabled_ = false;
        s->time_ = 0.0f;
    }
}

bool Animation::IsPlaying() const {
    // Needs no EnsureStates: before the states are built, none can be playing.
    for (auto& s : states_)
        if (s->enabled_) return true;
    return false;
}

bool Animation::IsPlaying(const std::string& name) {
    auto* s = GetState(name);
    return s && s->enabled_;
}

void Animation::Sample() {
    EnsureStates();
    // States blend in list order, each over the result so far, and layers do not change that
    // order. A value of 4 at weight 1 followed by 8 at weight 0.5 ends at 6.
    for (auto& s : states_)
        if (s->enabled_ && s->weight_ > 0.0f)
            if (auto* c = s->clip_.Get())
                c->SampleAnimation(Owner(), WrapTime(s->time_, c->Length(), s->GetWrapMode()),
                                   std::min(s->weight_, 1.0f));
}

void Animation::Advance(float dt) {
    bool any = false;
    for (auto& s : states_) {
        if (!s->enabled_) continue;
        any = true;
        s->time_ += dt * s->speed_;
    }
    // With nothing playing, no pose is written, so other code is free to move the object.
    if (!any) return;
    Sample();
    // A clip that plays once stops after writing its last pose.
    for (auto& s : states_)
        if (s->enabled_ && s->GetWrapMode() == WrapMode::Once && s->time_ >= s->Length()) {
            // With length 1 and time 1.1, Sample has just written the pose at 1; the state then
            // rewinds to 0 without writing the first pose. A zero-length clip gets one pose and
            // stops in the same step.
            s->enabled_ = false;
            s->time_ = 0.0f;
        }
}

void Animation::OnEnabled() {
    // The check keeps the component from joining the system twice and being advanced twice a
    // frame.
    if (!system_)
        if (Engine* e = Engine::Current()) {
            system_ = &e->GetService<AnimSystem>();
            system_->Add(*this);
        }
    if (play_automatically_ && clip_.Get()) Play();
}

void Animation::OnDisabled() {
    // The states are left alone, so one that was playing carries on from its time when the
    // component is enabled again.
    if (system_) system_->Remove(*this);
    system_ = nullptr;
}

}  // namespace platform
