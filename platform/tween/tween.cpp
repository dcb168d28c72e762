#include "platform/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/log/log.h"
#include "platform/loop/per_run.h"
#include "platform/object/scene_object.h"
#include "platform/object/transform.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"

namespace platform {

namespace detail {

class TweenBase {
public:
    enum class State { Playing, Completed, Killed };

    virtual ~TweenBase() = default;

    // Only what the per-frame update reads lives in the tween itself, copied out of the options;
    // the rest sits out of line and is made only when a tween carries it. Ten thousand tweens
    // then stream through the cache instead of missing on every one.
    double elapsed = 0;
    double duration = 0;
    double delay = 0;
    std::int64_t createdFrame = 0;
    int loops = 1;
    State state = State::Playing;
    Ease ease = Ease::OutQuad;
    bool started = false;
    bool yoyo = false;
    bool scaled = true;
    struct Extra {
        EaseParams easeParams;
        std::optional<AnimationCurve> curve;
        std::function<void()> onComplete;
        Ref<Object> target;
        // The scene object that kill-by-object matches: the target or the target's owner.
        Ref<SceneObject> targetObject;
    };
    std::unique_ptr<Extra> extra;

    void Configure(TweenOptions o) {
        delay = o.delay;
        loops = o.loops == 0 ? 1 : std::max(o.loops, -1);
        ease = o.ease;
        yoyo = o.loopType == LoopType::Yoyo;
        scaled = o.time == TimeKind::Scaled;
        const EaseParams plain;
        if (o.curve || o.onComplete || o.target.IsSet() ||
            o.easeParams.overshoot != plain.overshoot ||
            o.easeParams.amplitude != plain.amplitude || o.easeParams.period != plain.period) {
            extra = std::make_unique<Extra>();
            extra->easeParams = o.easeParams;
            extra->curve = std::move(o.curve);
            extra->onComplete = std::move(o.onComplete);
            extra->target = std::move(o.target);
        }
    }

    Object* Target() const { return extra ? extra->target.get() : nullptr; }
    std::uint64_t TargetId() const { return extra ? extra->target.InstanceId() : 0; }
    bool TargetGone() const { return extra && extra->target.IsSet() && !extra->target.alive(); }

    double Progress(double t) const {
        if (!extra) return EaseValue(ease, t);
        return extra->curve ? extra->curve->Evaluate(static_cast<float>(t))
                            : EaseValue(ease, t, extra->easeParams);
    }

    void Start() {
        started = true;
        Begin();
    }

    // Sets the value of the last loop's end and runs the completion.
    void Finish() {
        if (state != State::Playing) return;
        state = State::Completed;
        if (TargetGone()) return;
        // Reached from Kill and CompleteAll too: a failing getter or setter is logged, not thrown
        // into the caller.
        try {
            if (!started) Start();
            const bool endsAtStart = yoyo && loops > 0 && loops % 2 == 0;
            Apply(Progress(endsAtStart ? 0.0 : 1.0));
        } catch (...) {
            Log::Exception(std::current_exception(), Target());
            return;
        }
        if (extra && extra->onComplete) {
            auto done = extra->onComplete;
            Engine::Guard(Target(), done);
        }
    }

    void Advance(double dt) {
        if (TargetGone()) {
            state = State::Killed;
            return;
        }
        elapsed += dt;
        if (elapsed < delay) return;
        if (!started) Start();
        const double local = elapsed - delay;
        if (duration <= 0) {
            Finish();
            return;
        }
        // The tolerance keeps summed frame times (ten 0.1 s frames) from missing the end.
        if (loops >= 0 && local >= duration * loops - 1e-9) {
            Finish();
            return;
        }
        // `runs` is never negative here, so truncation is the floor (and much cheaper).
        const double runs = local / duration;
        const auto cycle = static_cast<std::int64_t>(runs);
        const double within = runs - static_cast<double>(cycle);
        const bool back = yoyo && (cycle & 1) != 0;
        Apply(Progress(back ? 1.0 - within : within));
    }

protected:
    // Reads the start value.
    virtual void Begin() = 0;
    // `k`: 0 is the start value, 1 the end value; anything else extrapolates.
    virtual void Apply(double k) = 0;
};

template <class V>
V Mix(const V& a, const V& b, double k) {
    return a + (b - a) * static_cast<float>(k);
}
template <>
float Mix(const float& a, const float& b, double k) {
    return static_cast<float>(a + (static_cast<double>(b) - a) * k);
}
template <>
glm::quat Mix(const glm::quat& a, const glm::quat& b, double k) {
    return glm::slerp(a, b, static_cast<float>(k));
}

template <class V>
class ValueTween : public TweenBase {
public:
    // The setter and the values next to the update's fields; the getter runs once.
    std::function<void(V)> set;
    V from{};
    V to{};
    std::function<V()> get;

protected:
    void Begin() override { from = get(); }
    void Apply(double k) override { set(Mix(from, to, k)); }
};

class EulerTween : public ValueTween<glm::vec3> {
protected:
    void Begin() override {
        from = get();
        for (int i = 0; i < 3; ++i) {
            float d = std::fmod(to[i] - from[i], 360.0f);
            if (d > 180) d -= 360;
            if (d < -180) d += 360;
            to[i] = from[i] + d;
        }
    }
};

class PunchTween : public ValueTween<glm::vec3> {
public:
    glm::vec3 punch{0};
    int vibrato = 1;
    float elasticity = 1;

protected:
    void Apply(double k) override { set(from + punch * static_cast<float>(Shape(k))); }

private:
    // Alternating half-swings of falling height, the backward ones scaled by the elasticity;
    // 0 at both ends, so the punch finishes exactly at rest.
    double Shape(double k) const {
        if (!(k > 0) || k >= 1) return 0;
        const int halves = 2 * std::max(1, vibrato);
        const double x = k * halves;
        const int i = static_cast<int>(x);
        double height = 1.0 - static_cast<double>(i) / halves;
        if (i % 2 == 1) height *= -std::clamp(elasticity, 0.0f, 1.0f);
        return height * std::sin(std::numbers::pi * (x - i));
    }
};

}  // namespace detail

using detail::TweenBase;

namespace {

struct TweenManager {
    std::vector<std::shared_ptr<TweenBase>> tweens;
    bool updating = false;
    bool dirty = false;
    std::uint64_t run = 0;
    std::uint64_t serial = 0;
    HookId hook = 0;

    TweenManager() {
        static std::uint64_t next = 1;
        serial = next++;
        if (Engine* e = Engine::Current()) {
            run = e->RunId();
            // A manager replaced for a later run leaves its hook behind on an engine that may run
            // again (nested runs in tests): that hook then does nothing.
            hook = e->AddHook(Phase::Timers, 300, [s = serial] {
                TweenManager& m = PerRun<TweenManager>();
                if (m.serial == s) m.Update();
            });
        }
    }
    ~TweenManager() {
        Engine* e = Engine::Current();
        if (hook && e && e->RunId() == run) e->RemoveHook(hook);
    }
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    void Update() {
        Engine* e = Engine::Current();
        if (!e) return;
        const TimeState& ts = e->TimeValues();
        const std::int64_t frame = ts.frameCount;
        updating = true;
        bool ended = false;
        // New tweens are appended and wait for the next frame; index, never iterators.
        const std::size_t n = tweens.size();
        for (std::size_t i = 0; i < n; ++i) {
            TweenBase* t = tweens[i].get();
            if (t->state != TweenBase::State::Playing || t->createdFrame >= frame) continue;
            try {
                t->Advance(t->scaled ? ts.deltaTime : ts.unscaledDeltaTime);
            } catch (...) {
                // A failing getter, setter or completion ends its own tween only.
                t->state = TweenBase::State::Killed;
                Log::Exception(std::current_exception(), t->Target());
            }
            ended = ended || t->state != TweenBase::State::Playing;
        }
        updating = false;
        // Most frames end no tween: skip the sweep then (kills from callbacks marked it dirty).
        if (ended || dirty) Compact();
    }

    void Compact() {
        if (updating) {
            dirty = true;
            return;
        }
        tweens.erase(std::remove_if(tweens.begin(), tweens.end(),
                                    [](auto& t) { return t->state != TweenBase::State::Playing; }),
                     tweens.end());
        dirty = false;
    }
};

TweenManager& Manager() { return PerRun<TweenManager>(); }

Tween Launch(std::shared_ptr<TweenBase> t, double duration) {
    TweenManager& m = Manager();
    t->duration = std::max(0.0, duration);
    t->createdFrame = Engine::Current() ? Engine::Current()->FrameCount() : 0;
    if (Object* target = t->Target()) {
        if (auto* so = dynamic_cast<SceneObject*>(target))
            t->extra->targetObject = Ref<SceneObject>(so);
        else if (auto* c = dynamic_cast<Component*>(target))
            t->extra->targetObject = Ref<SceneObject>(c->OwnerPtr());
    }
    Tween handle{std::weak_ptr<TweenBase>(t)};
    if (t->duration <= 0 && t->delay <= 0) {
        // Immediate: no frame passes, so no list entry either.
        auto keep = t;
        keep->Finish();
        return handle;
    }
    m.tweens.push_back(std::move(t));
    return handle;
}

template <class V>
Tween MakeValue(std::function<V()> get, std::function<void(V)> set, V end, double duration,
                TweenOptions options) {
    auto t = std::make_shared<detail::ValueTween<V>>();
    t->get = std::move(get);
    t->set = std::move(set);
    t->to = end;
    t->Configure(std::move(options));
    return Launch(std::move(t), duration);
}

TweenOptions Targeting(TweenOptions o, Transform& t) {
    if (!o.target.IsSet()) o.target = Ref<Object>(&t);
    return o;
}

bool Matches(const TweenBase& t, const Object& target, bool descendants) {
    if (!t.extra) return false;
    if (t.TargetId() == target.InstanceId()) return true;
    auto* so = dynamic_cast<const SceneObject*>(&target);
    if (!so) return false;
    SceneObject* owner = t.extra->targetObject.get();
    if (!owner) return false;
    return owner == so || (descendants && owner->IsChildOf(*so));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Tween

bool Tween::IsActive() const {
    auto p = p_.lock();
    return p && p->state == TweenBase::State::Playing;
}

void Tween::Kill(bool complete) const {
    auto p = p_.lock();
    if (!p || p->state != TweenBase::State::Playing) return;
    if (complete)
        p->Finish();
    else
        p->state = TweenBase::State::Killed;
    Manager().Compact();
}

// ---------------------------------------------------------------------------------------------
// Tweens

Tween Tweens::To(std::function<float()> get, std::function<void(float)> set, float end,
                 double duration, TweenOptions options) {
    return MakeValue<float>(std::move(get), std::move(set), end, duration, std::move(options));
}
Tween Tweens::To(std::function<glm::vec2()> get, std::function<void(glm::vec2)> set, glm::vec2 end,
                 double duration, TweenOptions options) {
    return MakeValue<glm::vec2>(std::move(get), std::move(set), end, duration, std::move(options));
}
Tween Tweens::To(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set, glm::vec3 end,
                 double duration, TweenOptions options) {
    return MakeValue<glm::vec3>(std::move(get), std::move(set), end, duration, std::move(options));
}
Tween Tweens::To(std::function<glm::vec4()> get, std::function<void(glm::vec4)> set, glm::vec4 end,
                 double duration, TweenOptions options) {
    return MakeValue<glm::vec4>(std::move(get), std::move(set), end, duration, std::move(options));
}
Tween Tweens::To(std::function<glm::quat()> get, std::function<void(glm::quat)> set, glm::quat end,
                 double duration, TweenOptions options) {
    return MakeValue<glm::quat>(std::move(get), std::move(set), end, duration, std::move(options));
}

Tween Tweens::ToEuler(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set,
                      glm::vec3 endDegrees, double duration, TweenOptions options) {
    auto t = std::make_shared<detail::EulerTween>();
    t->get = std::move(get);
    t->set = std::move(set);
    t->to = endDegrees;
    t->Configure(std::move(options));
    return Launch(std::move(t), duration);
}

Tween Tweens::Punch(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set,
                    glm::vec3 punch, double duration, int vibrato, float elasticity,
                    TweenOptions options) {
    auto t = std::make_shared<detail::PunchTween>();
    t->get = std::move(get);
    t->set = std::move(set);
    t->punch = punch;
    t->vibrato = vibrato;
    t->elasticity = elasticity;
    t->Configure(std::move(options));
    return Launch(std::move(t), duration);
}

// The shortcuts reach their component through a handle: with their default target they are
// dropped silently once it is gone; under a target the caller named, a component destroyed first
// ends the tween with a logged error instead of a dangling write.
Tween Tweens::Move(Transform& t, glm::vec3 world, double duration, TweenOptions o) {
    Ref<Transform> p(&t);
    return To([p] { return p->Position(); }, [p](glm::vec3 v) { p->SetPosition(v); }, world,
              duration, Targeting(std::move(o), t));
}

namespace {
Tween MoveAxis(Transform& t, int axis, bool world, float value, double duration, TweenOptions o) {
    Ref<Transform> p(&t);
    auto get = [p, axis, world] { return (world ? p->Position() : p->LocalPosition())[axis]; };
    auto set = [p, axis, world](float v) {
        glm::vec3 pos = world ? p->Position() : p->LocalPosition();
        pos[axis] = v;
        if (world)
            p->SetPosition(pos);
        else
            p->SetLocalPosition(pos);
    };
    return Tweens::To(get, set, value, duration, Targeting(std::move(o), t));
}
}  // namespace

Tween Tweens::MoveX(Transform& t, float v, double d, TweenOptions o) {
    return MoveAxis(t, 0, true, v, d, std::move(o));
}
Tween Tweens::MoveY(Transform& t, float v, double d, TweenOptions o) {
    return MoveAxis(t, 1, true, v, d, std::move(o));
}
Tween Tweens::MoveZ(Transform& t, float v, double d, TweenOptions o) {
    return MoveAxis(t, 2, true, v, d, std::move(o));
}
Tween Tweens::LocalMoveX(Transform& t, float v, double d, TweenOptions o) {
    return MoveAxis(t, 0, false, v, d, std::move(o));
}
Tween Tweens::LocalMoveY(Transform& t, float v, double d, TweenOptions o) {
    return MoveAxis(t, 1, false, v, d, std::move(o));
}
Tween Tweens::LocalMoveZ(Transform& t, float v, double d, TweenOptions o) {
    return MoveAxis(t, 2, false, v, d, std::move(o));
}

Tween Tweens::LocalMove(Transform& t, glm::vec3 local, double duration, TweenOptions o) {
    Ref<Transform> p(&t);
    return To([p] { return p->LocalPosition(); }, [p](glm::vec3 v) { p->SetLocalPosition(v); },
              local, duration, Targeting(std::move(o), t));
}

Tween Tweens::Scale(Transform& t, glm::vec3 local, double duration, TweenOptions o) {
    Ref<Transform> p(&t);
    return To([p] { return p->LocalScale(); }, [p](glm::vec3 v) { p->SetLocalScale(v); }, local,
              duration, Targeting(std::move(o), t));
}

Tween Tweens::Scale(Transform& t, float uniform, double duration, TweenOptions o) {
    return Scale(t, glm::vec3(uniform), duration, std::move(o));
}

Tween Tweens::Rotate(Transform& t, glm::vec3 worldDegrees, double duration, TweenOptions o) {
    Ref<Transform> p(&t);
    return ToEuler([p] { return p->EulerAngles(); }, [p](glm::vec3 v) { p->SetEulerAngles(v); },
                   worldDegrees, duration, Targeting(std::move(o), t));
}

Tween Tweens::LocalRotate(Transform& t, glm::vec3 localDegrees, double duration, TweenOptions o) {
    Ref<Transform> p(&t);
    return ToEuler([p] { return p->LocalEulerAngles(); },
                   [p](glm::vec3 v) { p->SetLocalEulerAngles(v); }, localDegrees, duration,
                   Targeting(std::move(o), t));
}

Tween Tweens::PunchPosition(Transform& t, glm::vec3 punch, double duration, int vibrato,
                            float elasticity, TweenOptions o) {
    Ref<Transform> p(&t);
    return Punch([p] { return p->LocalPosition(); }, [p](glm::vec3 v) { p->SetLocalPosition(v); },
                 punch, duration, vibrato, elasticity, Targeting(std::move(o), t));
}

Tween Tweens::PunchScale(Transform& t, glm::vec3 punch, double duration, int vibrato,
                         float elasticity, TweenOptions o) {
    Ref<Transform> p(&t);
    return Punch([p] { return p->LocalScale(); }, [p](glm::vec3 v) { p->SetLocalScale(v); }, punch,
                 duration, vibrato, elasticity, Targeting(std::move(o), t));
}

Tween Tweens::Fade(CanvasGroup& group, float alpha, double duration, TweenOptions o) {
    Ref<CanvasGroup> p(&group);
    if (!o.target.IsSet()) o.target = Ref<Object>(&group);
    return To([p] { return p->Alpha(); }, [p](float a) { p->SetAlpha(a); }, alpha, duration,
              std::move(o));
}

Tween Tweens::BlendShapeWeight(SkinnedMeshRenderer& r, int index, float weight, double duration,
                               TweenOptions o) {
    Ref<SkinnedMeshRenderer> p(&r);
    if (!o.target.IsSet()) o.target = Ref<Object>(&r);
    return To([p, index] { return p->GetBlendShapeWeight(index); },
              [p, index](float w) { p->SetBlendShapeWeight(index, w); }, weight, duration,
              std::move(o));
}

int Tweens::Kill(const Object& target, bool complete, bool descendants) {
    TweenManager& m = Manager();
    std::vector<std::shared_ptr<TweenBase>> hit;
    for (auto& t : m.tweens)
        if (t->state == TweenBase::State::Playing && Matches(*t, target, descendants))
            hit.push_back(t);
    int n = 0;
    for (auto& t : hit) {
        if (t->state != TweenBase::State::Playing) continue;  // a completion ended it already
        if (complete)
            t->Finish();
        else
            t->state = TweenBase::State::Killed;
        ++n;
    }
    m.Compact();
    return n;
}

bool Tweens::IsTweening(const Object& target) {
    for (auto& t : Manager().tweens)
        if (t->state == TweenBase::State::Playing && Matches(*t, target, false)) return true;
    return false;
}

int Tweens::KillAll(bool complete) {
    TweenManager& m = Manager();
    auto all = m.tweens;
    int n = 0;
    for (auto& t : all) {
        if (t->state != TweenBase::State::Playing) continue;
        if (complete)
            t->Finish();
        else
            t->state = TweenBase::State::Killed;
        ++n;
    }
    m.Compact();
    return n;
}

int Tweens::ActiveCount() {
    int n = 0;
    for (auto& t : Manager().tweens)
        if (t->state == TweenBase::State::Playing) ++n;
    return n;
}

}  // namespace platform
