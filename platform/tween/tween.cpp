#include "platform/tween/tween.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <tuple>
#include <type_traits>
#include <vector>

#include "platform/log/log.h"
#include "platform/loop/per_run.h"
#include "platform/object/scene_object.h"
#include "platform/object/transform.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"

namespace platform {

namespace detail {
struct TweenAccess {
    static Tween Make(std::uint64_t store, std::uint64_t id, std::uint8_t kind) {
        Tween t;
        t.store_ = store;
        t.id_ = id;
        t.kind_ = kind;
        return t;
    }
    static std::uint64_t Store(const Tween& t) { return t.store_; }
    static std::uint64_t Id(const Tween& t) { return t.id_; }
    static std::uint8_t Kind(const Tween& t) { return t.kind_; }
};
}  // namespace detail

using detail::TweenAccess;

namespace {

// Ten thousand tweens have to cost little more than a loop calling their setters. So a tween is
// no object of its own: it is one slot in a dense list per kind of value, split in two at the
// same index. The hot part holds all that a frame reads (times, flags, values, the setter); the
// cold part the rest (getter, options, target, number). A list of kinds keeps the order in which
// tweens were made across the lists: frames, completions and kills follow it, and ended tweens
// are squeezed out without changing it.

enum class State : std::uint8_t { Playing, Completed, Killed };

enum Flag : std::uint8_t {
    kStarted = 1,
    kYoyo = 2,
    kScaled = 4,
    kTargeted = 8,     // the target's destruction drops the tween
    kCustomEase = 16,  // a curve or other ease parameters, kept in the cold part
    kEuler = 32,       // the end angles are brought within half a turn of the start
};

template <class V>
V Mix(const V& a, const V& b, double k) {
    return a + (b - a) * static_cast<float>(k);
}
template <>
glm::quat Mix(const glm::quat& a, const glm::quat& b, double k) {
    return glm::slerp(a, b, static_cast<float>(k));
}

// `k`: 0 is the start value, 1 the end value; anything else extrapolates.
template <class V>
struct Lerp {
    using Value = V;
    V from{};
    V to{};
    void SetEnd(V end) { to = end; }
    void Begin(V start) { from = start; }
    V At(double k) const { return Mix(from, to, k); }
};

// Floats, the most common kind, keep the start and the distance in double, ready to mix: the
// same sum as `Mix`, with what does not change from frame to frame done once.
template <>
struct Lerp<float> {
    using Value = float;
    double base = 0;
    // The end value until the start is known, the distance from the start after.
    double span = 0;
    void SetEnd(float end) { span = end; }
    void Begin(float start) {
        base = start;
        span -= base;
    }
    float At(double k) const { return static_cast<float>(base + span * k); }
};

struct PunchShape {
    using Value = glm::vec3;
    glm::vec3 from{0};
    glm::vec3 punch{0};
    int vibrato = 1;
    float elasticity = 1;

    void Begin(glm::vec3 start) { from = start; }

    glm::vec3 At(double k) const { return from + punch * static_cast<float>(Swing(k)); }

    // Alternating half-swings of falling height, the backward ones scaled by the elasticity;
    // 0 at both ends, so the punch finishes exactly at rest.
    double Swing(double k) const {
        if (!(k > 0) || k >= 1) return 0;
        const int halves = 2 * std::max(1, vibrato);
        const double x = k * halves;
        const int i = static_cast<int>(x);
        double height = 1.0 - static_cast<double>(i) / halves;
        if (i % 2 == 1) height *= -std::clamp(elasticity, 0.0f, 1.0f);
        return height * std::sin(std::numbers::pi * (x - i));
    }
};

template <class Shape>
struct Hot {
    double elapsed = 0;
    double duration = 0;
    // 1 / duration: a product costs a fraction of a quotient, for every tween in every frame.
    double rate = 0;
    double delay = 0;
    // The time after the delay at which the last run ends.
    double end = 0;
    int loops = 1;
    State state = State::Playing;
    std::uint8_t ease = static_cast<std::uint8_t>(Ease::OutQuad);
    std::uint8_t flags = 0;
    Shape shape;
    std::function<void(typename Shape::Value)> set;
};

template <class V>
struct Cold {
    std::uint64_t id = 0;
    std::int64_t createdFrame = 0;
    std::function<V()> get;
    EaseParams easeParams;
    std::optional<AnimationCurve> curve;
    std::function<void()> onComplete;
    Ref<Object> target;
    // The scene object that kill-by-object matches: the target or the target's owner.
    Ref<SceneObject> targetObject;
};

// A growing array in fixed blocks: its elements stay where they are while it grows, so a setter
// or completion may make tweens while its own tween's slot is in use. Only compaction, outside
// every call into tween code, moves them.
template <class T>
class Blocks {
public:
    std::size_t size() const { return size_; }
    T& operator[](std::size_t i) { return blocks_[i >> kShift][i & (kBlock - 1)]; }
    // Calls `f(element, index)` on [first, last), a block at a time.
    template <class F>
    void ForRange(std::size_t first, std::size_t last, F&& f) {
        while (first < last) {
            T* at = blocks_[first >> kShift].get() + (first & (kBlock - 1));
            const std::size_t end = std::min(last, (first | (kBlock - 1)) + 1);
            for (; first < end; ++first, ++at) f(*at, first);
        }
    }
    void push_back(T v) {
        if (size_ == blocks_.size() * kBlock) blocks_.push_back(std::make_unique<T[]>(kBlock));
        (*this)[size_] = std::move(v);
        ++size_;
    }
    // Drops the elements from `n` on, resetting them so that what they hold is let go now.
    void truncate(std::size_t n) {
        for (std::size_t i = n; i < size_; ++i) (*this)[i] = T{};
        size_ = std::min(size_, n);
    }

private:
    static constexpr std::size_t kShift = 8;
    static constexpr std::size_t kBlock = std::size_t{1} << kShift;
    std::vector<std::unique_ptr<T[]>> blocks_;
    std::size_t size_ = 0;
};

template <class Shape>
struct Pool {
    using Value = typename Shape::Value;
    Blocks<Hot<Shape>> hot;
    Blocks<Cold<Value>> cold;
};

// One list per kind; a vec3 list serves plain and Euler tweens.
using Pools = std::tuple<Pool<Lerp<float>>, Pool<Lerp<glm::vec2>>, Pool<Lerp<glm::vec3>>,
                         Pool<Lerp<glm::vec4>>, Pool<Lerp<glm::quat>>, Pool<PunchShape>>;
constexpr std::size_t kKinds = std::tuple_size_v<Pools>;
using Cursors = std::array<std::size_t, kKinds>;

template <class P, std::size_t I = 0>
constexpr std::uint8_t KindOf() {
    if constexpr (std::is_same_v<std::tuple_element_t<I, Pools>, P>)
        return static_cast<std::uint8_t>(I);
    else
        return KindOf<P, I + 1>();
}

template <class F>
decltype(auto) WithPool(Pools& pools, std::uint8_t kind, F&& f) {
    static_assert(kKinds == 6);
    switch (kind) {
        case 0:
            return f(std::get<0>(pools));
        case 1:
            return f(std::get<1>(pools));
        case 2:
            return f(std::get<2>(pools));
        case 3:
            return f(std::get<3>(pools));
        case 4:
            return f(std::get<4>(pools));
        default:
            return f(std::get<5>(pools));
    }
}

template <class Shape, class V>
bool TargetGone(const Hot<Shape>& h, const Cold<V>& c) {
    return (h.flags & kTargeted) != 0 && !c.target.IsAlive();
}

double CustomProgress(Ease ease, const std::optional<AnimationCurve>& curve,
                      const EaseParams& params, double t) {
    return curve ? curve->Evaluate(static_cast<float>(t)) : EaseValue(ease, t, params);
}

template <class Shape, class V>
double Progress(const Hot<Shape>& h, const Cold<V>& c, double t) {
    const auto ease = static_cast<Ease>(h.ease);
    if ((h.flags & kCustomEase) == 0) return EaseValue(ease, t);
    return CustomProgress(ease, c.curve, c.easeParams, t);
}

// Reads the start value.
template <class Shape, class V>
void Start(Hot<Shape>& h, Cold<V>& c) {
    h.flags |= kStarted;
    h.shape.Begin(c.get());
    if constexpr (std::is_same_v<Shape, Lerp<glm::vec3>>) {
        if ((h.flags & kEuler) == 0) return;
        glm::vec3& to = h.shape.to;
        for (int i = 0; i < 3; ++i) {
            float d = std::fmod(to[i] - h.shape.from[i], 360.0f);
            if (d > 180) d -= 360;
            if (d < -180) d += 360;
            to[i] = h.shape.from[i] + d;
        }
    }
}

// Sets the value of the last loop's end and runs the completion.
template <class Shape, class V>
void Finish(Hot<Shape>& h, Cold<V>& c) {
    if (h.state != State::Playing) return;
    h.state = State::Completed;
    if (TargetGone(h, c)) return;
    // Reached from Kill and CompleteAll too: a failing getter or setter is logged, not thrown
    // into the caller.
    try {
        if ((h.flags & kStarted) == 0) Start(h, c);
        const bool endsAtStart = (h.flags & kYoyo) != 0 && h.loops > 0 && h.loops % 2 == 0;
        h.set(h.shape.At(Progress(h, c, endsAtStart ? 0.0 : 1.0)));
    } catch (...) {
        Log::Exception(std::current_exception(), c.target.Get());
        return;
    }
    if (c.onComplete) Engine::Guard(c.target.Get(), c.onComplete);
}

// Ends a running tween where it is, or (complete) at its end value with its completion; answers
// whether it was running.
template <class Shape, class V>
bool End(Hot<Shape>& h, Cold<V>& c, bool complete) {
    if (h.state != State::Playing) return false;
    if (complete)
        Finish(h, c);
    else
        h.state = State::Killed;
    return true;
}

// One frame of one tween, `scaled` or `real` seconds on the two clocks; answers whether it ended.
// This runs for every tween in every frame, so the cold part is reached only when needed.
template <class Shape>
bool Advance(Hot<Shape>& h, Pool<Shape>& p, std::size_t i, double scaled, double real) {
    if (h.state != State::Playing) return false;
    try {
        // Laid out for a running tween past its delay, which is nearly every one.
        const std::uint8_t flags = h.flags;
        if ((flags & kTargeted) != 0 && !p.cold[i].target.IsAlive()) [[unlikely]] {
            h.state = State::Killed;
            return true;
        }
        h.elapsed += (flags & kScaled) != 0 ? scaled : real;
        // Below zero exactly while the elapsed time is below the delay.
        const double local = h.elapsed - h.delay;
        if (local < 0) [[unlikely]]
            return false;
        if ((flags & kStarted) == 0) [[unlikely]]
            Start(h, p.cold[i]);
        if (local >= h.end) [[unlikely]] {
            Finish(h, p.cold[i]);
            return true;
        }
        // `runs` is never negative here, so truncation is the floor (and much cheaper).
        double runs = local * h.rate;
        auto cycle = static_cast<std::int64_t>(runs);
        double within = runs - static_cast<double>(cycle);
        // The product lies within a few units in the last place of the quotient: it can fall on
        // the other side of a run's end only right next to it, and there the quotient decides.
        if (std::fabs(within - 0.5) > 0.5 - 1e-9) [[unlikely]] {
            runs = local / h.duration;
            cycle = static_cast<std::int64_t>(runs);
            within = runs - static_cast<double>(cycle);
        }
        const bool back = ((flags & kYoyo) != 0) & ((cycle & 1) != 0);
        const double t = back ? 1.0 - within : within;
        const auto ease = static_cast<Ease>(h.ease);
        double k;
        if ((flags & kCustomEase) != 0) [[unlikely]]
            k = CustomProgress(ease, p.cold[i].curve, p.cold[i].easeParams, t);
        else if (ease == Ease::OutQuad) [[likely]]  // the default
            k = 1 - (1 - t) * (1 - t);
        else
            k = EaseValue(ease, t);
        h.set(h.shape.At(k));
        return false;
    } catch (...) {
        // A failing getter, setter or completion ends its own tween only.
        h.state = State::Killed;
        Log::Exception(std::current_exception(), p.cold[i].target.Get());
        return true;
    }
}

template <class Shape, class V>
bool Matches(const Hot<Shape>& h, const Cold<V>& c, const Object& target, bool descendants) {
    if ((h.flags & kTargeted) == 0) return false;
    if (c.target.InstanceId() == target.InstanceId()) return true;
    auto* so = dynamic_cast<const SceneObject*>(&target);
    if (!so) return false;
    SceneObject* owner = c.targetObject.Get();
    if (!owner) return false;
    return owner == so || (descendants && owner->IsChildOf(*so));
}

template <class V>
std::size_t Find(Blocks<Cold<V>>& cold, std::uint64_t id) {
    std::size_t lo = 0, hi = cold.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (cold[mid].id < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < cold.size() && cold[lo].id == id ? lo : cold.size();
}

struct TweenManager {
    // The kinds of the listed tweens in the order they were made, as runs of one kind.
    struct Run {
        std::uint8_t kind = 0;
        std::size_t count = 0;
    };
    std::vector<Run> runs;
    std::size_t listed = 0;
    Pools pools;
    // Calls into tween code that may run setters, getters or completions (frames, kills); while
    // one is under way slots do not move, and the outermost squeezes out what ended.
    int depth = 0;
    bool dirty = false;
    std::uint64_t nextId = 1;
    // The run of the engine this manager belongs to (0 with no engine): a handle carries it, so
    // that a handle from an earlier or a nested run never reaches this run's tweens.
    std::uint64_t run = 0;
    Engine* engine = nullptr;
    HookId hook = 0;

    // With no engine: the tweens are made and killed but no frame moves them.
    TweenManager() = default;
    // One for each engine, made on first use and destroyed with it.
    explicit TweenManager(Engine& e) : run(e.RunId()), engine(&e) {
        hook = e.AddHook(Phase::Timers, 300, [this] { Update(); });
    }
    ~TweenManager() {
        if (engine) engine->RemoveHook(hook);
    }
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    void Append(std::uint8_t kind) {
        if (!runs.empty() && runs.back().kind == kind)
            ++runs.back().count;
        else
            runs.push_back({kind, 1});
        ++listed;
    }

    // Visits the first `end` tweens in the order they were made, as `f(list, first, last)` for
    // each stretch of one kind.
    template <class F>
    void ForEachRun(std::size_t end, F&& f) {
        Cursors next{};
        for (std::size_t r = 0, seen = 0; seen < end; ++r) {
            // A copy: the visit may make tweens, which add runs or lengthen the last one.
            const Run at = runs[r];
            const std::size_t count = std::min(at.count, end - seen);
            WithPool(pools, at.kind, [&](auto& p) { f(p, next[at.kind], next[at.kind] + count); });
            next[at.kind] += count;
            seen += count;
        }
    }

    // Visits the first `end` tweens in the order they were made, as `f(list, index)`.
    template <class F>
    void ForEachInOrder(std::size_t end, F&& f) {
        ForEachRun(end, [&](auto& p, std::size_t first, std::size_t last) {
            for (std::size_t i = first; i < last; ++i) f(p, i);
        });
    }

    // How many of the first tweens advance in frame `frame`: all but those made in it, which
    // are the last ones, since the lists keep the order they were made in.
    std::size_t Ripe(std::int64_t frame) {
        Cursors size{};
        std::apply([&](auto&... p) { size = Cursors{p.cold.size()...}; }, pools);
        std::size_t n = listed;
        for (std::size_t r = runs.size(); r-- > 0;) {
            const Run at = runs[r];
            const bool older = WithPool(pools, at.kind, [&](auto& p) {
                for (std::size_t c = 0; c < at.count; ++c, --n) {
                    if (p.cold[size[at.kind] - 1].createdFrame < frame) return true;
                    --size[at.kind];
                }
                return false;
            });
            if (older) break;
        }
        return n;
    }

    void Update();
    void Compact();
};

// Held by every call into tween code that runs user code on listed tweens.
class Busy {
public:
    explicit Busy(TweenManager& m) : m_(m) { ++m_.depth; }
    ~Busy() {
        if (--m_.depth == 0 && m_.dirty) m_.Compact();
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    TweenManager& m_;
};

void TweenManager::Update() {
    Engine* e = Engine::Current();
    if (!e) return;
    const TimeState& ts = e->TimeValues();
    Busy busy(*this);
    // New tweens are appended and wait for the next frame.
    // Only the engine's step changes the frame's times.
    const double scaled = ts.deltaTime, real = ts.unscaledDeltaTime;
    bool ended = false;
    ForEachRun(Ripe(ts.frameCount), [&](auto& p, std::size_t first, std::size_t last) {
        p.hot.ForRange(first, last, [&](auto& h, std::size_t i) {
            ended = Advance(h, p, i, scaled, real) || ended;
        });
    });
    // Most frames end no tween: the sweep is skipped then.
    dirty = dirty || ended;
}

void TweenManager::Compact() {
    dirty = false;
    Cursors read{}, write{};
    // Rewritten in place: a run read yields at most one run written.
    std::size_t kept = 0;
    listed = 0;
    for (std::size_t r = 0, total = runs.size(); r < total; ++r) {
        const Run at = runs[r];
        WithPool(pools, at.kind, [&](auto& p) {
            for (std::size_t c = 0; c < at.count; ++c) {
                const std::size_t from = read[at.kind]++;
                if (p.hot[from].state != State::Playing) continue;
                const std::size_t to = write[at.kind]++;
                if (to != from) {
                    p.hot[to] = std::move(p.hot[from]);
                    p.cold[to] = std::move(p.cold[from]);
                }
                if (kept > 0 && runs[kept - 1].kind == at.kind)
                    ++runs[kept - 1].count;
                else
                    runs[kept++] = {at.kind, 1};
                ++listed;
            }
        });
    }
    runs.resize(kept);
    std::size_t kind = 0;
    std::apply(
        [&](auto&... p) {
            ((p.hot.truncate(write[kind]), p.cold.truncate(write[kind]), ++kind), ...);
        },
        pools);
}

TweenManager& Manager() { return RunService<TweenManager>(); }

// Calls `f(hot, cold)` on the tween a handle names, if it is still listed.
template <class F>
void WithTween(TweenManager& m, const Tween& t, F&& f) {
    if (!t.IsSet() || TweenAccess::Store(t) != m.run) return;
    WithPool(m.pools, TweenAccess::Kind(t), [&](auto& p) {
        const std::size_t i = Find(p.cold, TweenAccess::Id(t));
        if (i < p.cold.size()) f(p.hot[i], p.cold[i]);
    });
}

template <class Shape>
Tween Launch(Hot<Shape> h, Cold<typename Shape::Value> c, double duration, TweenOptions o) {
    TweenManager& m = Manager();
    h.duration = std::max(0.0, duration);
    h.rate = h.duration > 0 ? 1.0 / h.duration : 0.0;
    h.delay = o.delay;
    h.loops = o.loops == 0 ? 1 : std::max(o.loops, -1);
    // The tolerance keeps summed frame times (ten 0.1 s frames) from missing the end.
    constexpr double kNever = std::numeric_limits<double>::infinity();
    h.end = h.duration <= 0 ? -kNever : h.loops < 0 ? kNever : h.duration * h.loops - 1e-9;
    h.ease = static_cast<std::uint8_t>(o.ease);
    if (o.loopType == LoopType::Yoyo) h.flags |= kYoyo;
    if (o.time == TimeKind::Scaled) h.flags |= kScaled;
    const EaseParams plain;
    if (o.curve || o.easeParams.overshoot != plain.overshoot ||
        o.easeParams.amplitude != plain.amplitude || o.easeParams.period != plain.period)
        h.flags |= kCustomEase;
    c.easeParams = o.easeParams;
    c.curve = std::move(o.curve);
    c.onComplete = std::move(o.onComplete);
    c.target = std::move(o.target);
    if (c.target.IsSet()) h.flags |= kTargeted;
    if (Object* target = c.target.Get()) {
        if (auto* so = dynamic_cast<SceneObject*>(target))
            c.targetObject = Ref<SceneObject>(so);
        else if (auto* comp = dynamic_cast<Component*>(target))
            c.targetObject = Ref<SceneObject>(comp->OwnerPtr());
    }
    c.createdFrame = Engine::Current() ? Engine::Current()->FrameCount() : 0;
    c.id = m.nextId++;
    constexpr std::uint8_t kind = KindOf<Pool<Shape>>();
    const Tween handle = TweenAccess::Make(m.run, c.id, kind);
    if (h.duration <= 0 && h.delay <= 0) {
        // Immediate: no frame passes, so no list entry either.
        Finish(h, c);
        return handle;
    }
    auto& p = std::get<kind>(m.pools);
    p.hot.push_back(std::move(h));
    p.cold.push_back(std::move(c));
    m.Append(kind);
    return handle;
}

template <class V>
Tween MakeValue(std::function<V()> get, std::function<void(V)> set, V end, double duration,
                TweenOptions options, std::uint8_t flags = 0) {
    Hot<Lerp<V>> h;
    h.flags = flags;
    h.shape.SetEnd(end);
    h.set = std::move(set);
    Cold<V> c;
    c.get = std::move(get);
    return Launch(std::move(h), std::move(c), duration, std::move(options));
}

TweenOptions Targeting(TweenOptions o, Transform& t) {
    if (!o.target.IsSet()) o.target = Ref<Object>(&t);
    return o;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Tween

bool Tween::IsActive() const {
    bool active = false;
    WithTween(Manager(), *this, [&](auto& h, auto&) { active = h.state == State::Playing; });
    return active;
}

void Tween::Kill(bool complete) const {
    TweenManager& m = Manager();
    Busy busy(m);
    WithTween(m, *this, [&](auto& h, auto& c) { m.dirty = End(h, c, complete) || m.dirty; });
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
    return MakeValue<glm::vec3>(std::move(get), std::move(set), endDegrees, duration,
                                std::move(options), kEuler);
}

Tween Tweens::Punch(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set,
                    glm::vec3 punch, double duration, int vibrato, float elasticity,
                    TweenOptions options) {
    Hot<PunchShape> h;
    h.shape.punch = punch;
    h.shape.vibrato = vibrato;
    h.shape.elasticity = elasticity;
    h.set = std::move(set);
    Cold<glm::vec3> c;
    c.get = std::move(get);
    return Launch(std::move(h), std::move(c), duration, std::move(options));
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
    Busy busy(m);
    // Matched first, ended after: a completion may end or make others meanwhile.
    std::vector<std::pair<std::uint8_t, std::size_t>> hit;
    m.ForEachInOrder(m.listed, [&](auto& p, std::size_t i) {
        if (p.hot[i].state == State::Playing && Matches(p.hot[i], p.cold[i], target, descendants))
            hit.emplace_back(KindOf<std::decay_t<decltype(p)>>(), i);
    });
    int n = 0;
    for (const auto& [kind, i] : hit) {
        // A completion may have ended it already.
        WithPool(m.pools, kind, [&, i = i](auto& p) { n += End(p.hot[i], p.cold[i], complete); });
    }
    m.dirty = m.dirty || n > 0;
    return n;
}

bool Tweens::IsTweening(const Object& target) {
    TweenManager& m = Manager();
    bool found = false;
    m.ForEachInOrder(m.listed, [&](auto& p, std::size_t i) {
        found = found ||
                (p.hot[i].state == State::Playing && Matches(p.hot[i], p.cold[i], target, false));
    });
    return found;
}

int Tweens::KillAll(bool complete) {
    TweenManager& m = Manager();
    Busy busy(m);
    int n = 0;
    // Tweens made by the completions on the way are not reached.
    m.ForEachInOrder(m.listed,
                     [&](auto& p, std::size_t i) { n += End(p.hot[i], p.cold[i], complete); });
    m.dirty = m.dirty || n > 0;
    return n;
}

int Tweens::ActiveCount() {
    TweenManager& m = Manager();
    int n = 0;
    m.ForEachInOrder(m.listed, [&](auto& p, std::size_t i) {
        if (p.hot[i].state == State::Playing) ++n;
    });
    return n;
}

}  // namespace platform
