#include "platform/tween/tween.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/object/scene_object.h"
#include "platform/object/transform.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "platform/testing/harness.h"
#include "platform/ui/canvas.h"

using namespace platform;
using platform::testing::Harness;

namespace {

struct TweenTest : ::testing::Test {
    Harness h{0.1};
    float value = 0;
    int completions = 0;
    std::function<float()> get = [this] { return value; };
    std::function<void(float)> set = [this](float v) { value = v; };
    TweenOptions Linear(TweenOptions o = {}) {
        o.ease = Ease::Linear;
        if (!o.onComplete) o.onComplete = [this] { ++completions; };
        return o;
    }
};

void ExpectVec(glm::vec3 got, glm::vec3 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4) << what;
}

}  // namespace

TEST(EaseTest, ValuesAndEndpoints) {
    struct Case {
        Ease ease;
        double t, want;
    };
    const Case cases[] = {
        {Ease::Linear, 0.5, 0.5},
        {Ease::InQuad, 0.5, 0.25},
        {Ease::OutQuad, 0.5, 0.75},
        {Ease::InCubic, 0.5, 0.125},
        {Ease::OutCubic, 0.5, 0.875},
        {Ease::InSine, 0.5, 1 - std::cos(M_PI / 4)},
        {Ease::OutSine, 0.5, std::sin(M_PI / 4)},
        {Ease::InOutQuad, 0.25, 0.125},
        {Ease::InExpo, 0.5, std::pow(2.0, -5)},
        {Ease::OutBounce, 0.5, 0.765625},
        // (s + 1) t^3 - s t^2 at t = 0.5 with s = 1.70158
        {Ease::InBack, 0.5, 2.70158 * 0.125 - 1.70158 * 0.25},
    };
    for (auto& c : cases) EXPECT_NEAR(EaseValue(c.ease, c.t), c.want, 1e-9) << EnumName(c.ease);

    // Every ease starts at 0 and ends at 1.
    for (auto& name : EnumNames<Ease>()) {
        Ease e = EnumParse<Ease>(name);
        EXPECT_NEAR(EaseValue(e, 0), 0, 1e-9) << name;
        EXPECT_NEAR(EaseValue(e, 1), 1, 1e-9) << name;
    }

    // Back-out overshoots the end by about 10 % with the classic 1.70158, and more with more.
    double peak = 0, peakMore = 0;
    for (int i = 0; i <= 1000; ++i) {
        peak = std::max(peak, EaseValue(Ease::OutBack, i / 1000.0));
        peakMore = std::max(peakMore, EaseValue(Ease::OutBack, i / 1000.0, {.overshoot = 3}));
    }
    EXPECT_NEAR(peak, 1.0998, 1e-3);
    EXPECT_GT(peakMore, 1.2);
    EXPECT_EQ(EnumName(Ease::OutBack), "OutBack");
}

// The shake curve: 0, 1, -1, 0 at 0, 0.25, 0.75, 1 with flat tangents; its values leave [0, 1].
TEST(AnimationCurveTest, ShakeCurvePassesItsKeys) {
    AnimationCurve shake({{0, 0}, {0.75f, -1}, {0.25f, 1}, {1, 0}});
    EXPECT_FLOAT_EQ(shake.Evaluate(0.25f), 1);
    EXPECT_FLOAT_EQ(shake.Evaluate(0.75f), -1);
    EXPECT_NEAR(shake.Evaluate(0.5f), 0, 1e-6);
    EXPECT_FLOAT_EQ(shake.Evaluate(1), 0);
    // A rising start slope with a flat end passes the end value.
    AnimationCurve over({{0, 0, 0, 4}, {1, 1, 0, 0}});
    EXPECT_GT(over.Evaluate(0.6f), 1);
}

TEST_F(TweenTest, RunsOverItsDurationFromTheCurrentValue) {
    value = 2;
    Tween t = Tweens::To(get, set, 4.0f, 1.0, Linear());
    EXPECT_TRUE(t.IsActive());
    EXPECT_EQ(value, 2);
    h.Step(5);
    EXPECT_NEAR(value, 3, 1e-5);
    h.Step(5);
    EXPECT_FLOAT_EQ(value, 4);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(t.IsActive());
    h.Step(3);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, MadeDuringAFrameFirstMovesOnTheNext) {
    auto& o = h.Make("Host");
    struct Starter : Behaviour {
        std::function<void()> fn;
        void OnFrame() override {
            if (fn) std::exchange(fn, nullptr)();
        }
    };
    auto* s = o.AddComponent<Starter>();
    s->fn = [&] { Tweens::To(get, set, 1.0f, 1.0, Linear()); };
    h.Step();
    EXPECT_EQ(value, 0);
    h.Step();
    EXPECT_NEAR(value, 0.1, 1e-5);
}

TEST_F(TweenTest, DurationZeroEndsInsideTheCall) {
    Tween t = Tweens::To(get, set, 1.0f, 0.0, Linear());
    EXPECT_EQ(value, 1);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(t.IsActive());
    EXPECT_TRUE(t.IsSet());
    // With a delay it waits for it, then ends at once.
    Tweens::To(get, set, 5.0f, 0.0, Linear({.delay = 0.2}));
    h.Step();
    EXPECT_EQ(value, 1);
    h.Step();
    EXPECT_EQ(value, 5);
    EXPECT_EQ(completions, 2);
}

TEST_F(TweenTest, DelayReadsTheStartWhenItBegins) {
    Tweens::To(get, set, 10.0f, 1.0, Linear({.delay = 0.3}));
    h.Step(2);
    value = 8;  // changed during the delay: the tween starts from here
    h.Step(1);
    EXPECT_EQ(value, 8);
    h.Step(5);
    EXPECT_NEAR(value, 9, 1e-4);
}

// Frame after frame, an endless tween writes the very floats that the quotient of its time and
// duration gives, next to the ends of its runs too, for durations that no binary fraction holds.
TEST_F(TweenTest, EndlessLoopsWriteTheExactValuesOfTheirTimes) {
    struct Case {
        double duration, delay;
        LoopType loop;
        Ease ease;
    };
    const Case cases[] = {
        {0.1, 0.0, LoopType::Restart, Ease::Linear},
        {0.3, 0.0, LoopType::Yoyo, Ease::OutQuad},
        {0.7, 0.05, LoopType::Restart, Ease::OutQuad},
        {1.0 / 3, 0.0, LoopType::Yoyo, Ease::InOutQuad},
        {0.2, 0.3, LoopType::Restart, Ease::OutSine},
        {0.6, 0.0, LoopType::Restart, Ease::InCubic},
    };
    constexpr std::size_t kCases = std::size(cases);
    std::array<float, kCases> values{};
    for (std::size_t c = 0; c < kCases; ++c) {
        float* v = &values[c];
        Tweens::To([v] { return *v; }, [v](float x) { *v = x; }, 2.5f, cases[c].duration,
                   {.delay = cases[c].delay,
                    .ease = cases[c].ease,
                    .loops = -1,
                    .loopType = cases[c].loop});
    }
    double elapsed = 0;
    for (int frame = 1; frame <= 120; ++frame) {
        h.Step();
        elapsed += Time::DeltaTime();
        for (std::size_t c = 0; c < kCases; ++c) {
            const Case& k = cases[c];
            const double local = elapsed - k.delay;
            if (local < 0) continue;
            const double runs = local / k.duration;
            const auto cycle = static_cast<std::int64_t>(runs);
            const double within = runs - static_cast<double>(cycle);
            const bool back = k.loop == LoopType::Yoyo && (cycle & 1) != 0;
            const double want = 2.5 * EaseValue(k.ease, back ? 1.0 - within : within);
            ASSERT_EQ(values[c], static_cast<float>(want)) << "case " << c << ", frame " << frame;
        }
    }
}

TEST_F(TweenTest, LoopsRestartAndPingPong) {
    auto& o = h.Make("Pulse");
    Transform& t = o.GetTransform();
    Tween pulse = Tweens::Scale(t, 2.0f, 0.5, Linear({.loops = -1, .loopType = LoopType::Yoyo}));
    struct At {
        int frames;
        float scale;
    };
    for (At at : {At{5, 2}, At{5, 1}, At{2, 1.4f}, At{10, 1.4f}}) {
        h.Step(at.frames);
        EXPECT_NEAR(t.LocalScale().x, at.scale, 1e-4) << h.Frame();
    }
    EXPECT_TRUE(pulse.IsActive());
    // Completing an endless loop lands on the end value.
    pulse.Complete();
    EXPECT_FLOAT_EQ(t.LocalScale().x, 2);
    EXPECT_EQ(completions, 1);

    // Two yoyo runs end back at the start; three restart runs end at the end.
    value = 0;
    Tweens::To(get, set, 1.0f, 0.2, Linear({.loops = 2, .loopType = LoopType::Yoyo}));
    h.Step(3);
    EXPECT_NEAR(value, 0.5, 1e-4);
    h.Step(2);
    EXPECT_EQ(value, 0);
    Tweens::To(get, set, 1.0f, 0.2, Linear({.loops = 3}));
    h.Step(3);
    EXPECT_NEAR(value, 0.5, 1e-4);
    h.Step(3);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(completions, 3);
}

TEST_F(TweenTest, ScaledTimeStopsAtTimeScaleZeroUnscaledGoesOn) {
    float other = 0;
    Tweens::To(get, set, 1.0f, 1.0, Linear());
    Tweens::To([&] { return other; }, [&](float v) { other = v; }, 1.0f, 1.0,
               Linear({.time = TimeKind::Real}));
    Time::SetTimeScale(0);
    h.Step(5);
    EXPECT_EQ(value, 0);
    EXPECT_NEAR(other, 0.5, 1e-5);
    Time::SetTimeScale(0.5);
    h.Step(2);
    EXPECT_NEAR(value, 0.1, 1e-5);
}

TEST_F(TweenTest, KillByHandleWithAndWithoutCompletion) {
    Tween a = Tweens::To(get, set, 1.0f, 1.0, Linear());
    h.Step(3);
    a.Kill();
    EXPECT_NEAR(value, 0.3, 1e-5);
    h.Step(3);
    EXPECT_NEAR(value, 0.3, 1e-5);
    EXPECT_EQ(completions, 0);
    a.Kill(true);  // already ended: nothing
    EXPECT_EQ(completions, 0);

    Tween b = Tweens::To(get, set, 2.0f, 1.0, Linear());
    h.Step();
    b.Complete();
    EXPECT_EQ(value, 2);
    EXPECT_EQ(completions, 1);
    Tween().Kill();  // an empty handle
}

TEST_F(TweenTest, KillByTargetAndDescendants) {
    auto& root = h.Make("Root");
    auto& child = root.CreateChild("Child");
    auto& other = h.Make("Other");
    Tweens::LocalMoveX(root.GetTransform(), 1, 1.0, Linear());
    Tweens::LocalMoveX(child.GetTransform(), 1, 1.0, Linear());
    Tweens::LocalMoveX(other.GetTransform(), 1, 1.0, Linear());
    // A generic tween naming the object as its target.
    Tweens::To(get, set, 1.0f, 1.0, Linear({.target = Ref<Object>(&child)}));
    h.Step(2);
    EXPECT_TRUE(Tweens::IsTweening(child));

    EXPECT_EQ(Tweens::Kill(root), 1);  // the root's own only
    EXPECT_EQ(Tweens::Complete(root, true), 2);
    EXPECT_EQ(completions, 2);
    EXPECT_FLOAT_EQ(child.GetTransform().LocalPosition().x, 1);
    EXPECT_NEAR(root.GetTransform().LocalPosition().x, 0.2, 1e-5);
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(Tweens::IsTweening(child));
    EXPECT_TRUE(Tweens::IsTweening(other.GetTransform()));
    EXPECT_EQ(Tweens::CompleteAll(), 1);
    EXPECT_FLOAT_EQ(other.GetTransform().LocalPosition().x, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, DestroyedTargetIsDroppedSilently) {
    auto& o = h.Make("Doomed");
    Tweens::Move(o.GetTransform(), glm::vec3(5), 1.0, Linear());
    h.Step(2);
    Object::Destroy(&o);
    h.Step(3);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    EXPECT_EQ(h.log().Entries().size(), 0u);
}

TEST_F(TweenTest, SeveralTweensOnOnePropertyLastWriterWins) {
    Tween first = Tweens::To(get, set, 10.0f, 1.0, Linear());
    Tweens::To(get, set, -10.0f, 0.5, Linear());
    h.Step(5);
    EXPECT_FLOAT_EQ(value, -10);  // the later tween wrote last
    EXPECT_TRUE(first.IsActive());
    h.Step(1);
    EXPECT_GT(value, 0);  // the first runs on alone, from its own start
    h.Step(4);
    EXPECT_FLOAT_EQ(value, 10);
    EXPECT_EQ(completions, 2);
}

TEST_F(TweenTest, PunchFromTheGetterEndsExactlyAtRest) {
    auto& hand = h.Make("Hand");
    Transform& t = hand.GetTransform();
    const glm::vec3 rest(1, 2, 3), dir(0, 0, 2);
    t.SetLocalPosition(
        glm::vec3(9));  // the punch starts from the rest the getter gives, not from here
    Tweens::Punch([&] { return rest; }, [&](glm::vec3 v) { t.SetLocalPosition(v); }, dir, 1.0, 1, 1,
                  Linear({.target = Ref<Object>(&t)}));
    h.Step(1);
    EXPECT_GT(t.LocalPosition().z, rest.z);
    h.StepWith(0.05, 3);  // 0.25 s: the peak
    ExpectVec(t.LocalPosition(), rest + dir, "peak");
    h.StepWith(0.05, 10);  // 0.75 s: the swing back, half as far with full elasticity
    ExpectVec(t.LocalPosition(), rest - dir * 0.5f, "back swing");
    h.StepWith(0.05, 5);
    EXPECT_EQ(t.LocalPosition(), rest);
    EXPECT_EQ(completions, 1);

    // A second punch over a running one: both run, both end at the rest they were given.
    auto punch = [&] {
        Tweens::Punch([&] { return rest; }, [&](glm::vec3 v) { t.SetLocalPosition(v); }, dir, 0.5,
                      1, 1, Linear());
    };
    punch();
    h.Step(2);
    punch();
    h.Step(10);
    EXPECT_EQ(t.LocalPosition(), rest);
    EXPECT_EQ(completions, 3);

    // The shortcut reads its rest from the transform.
    Tweens::PunchPosition(t, dir, 0.5, 2, 0.5f, Linear());
    h.Step(10);
    EXPECT_EQ(t.LocalPosition(), rest);
}

TEST_F(TweenTest, RotateToWorldEulerOnTheShakeCurve) {
    auto& enemy = h.Make("Enemy");
    Transform& t = enemy.GetTransform();
    t.SetEulerAngles(glm::vec3(0, 10, 0));
    AnimationCurve shake({{0, 0}, {0.25f, 1}, {0.75f, -1}, {1, 0}});
    Tweens::Rotate(t, glm::vec3(0, 40, 0), 1.0, Linear({.curve = shake}));
    h.StepWith(0.05, 5);
    EXPECT_NEAR(t.EulerAngles().y, 40, 1e-3);
    h.StepWith(0.05, 10);
    EXPECT_NEAR(t.EulerAngles().y, 340, 1e-3);  // 10 - 30, past the start
    h.StepWith(0.05, 5);
    EXPECT_NEAR(t.EulerAngles().y, 10, 1e-3);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, ShortcutsMoveWorldLocalAndOneAxis) {
    auto& parent = h.Make("Parent");
    parent.GetTransform().SetPosition(glm::vec3(10, 0, 0));
    auto& o = parent.CreateChild("O");
    Transform& t = o.GetTransform();
    Tweens::Move(t, glm::vec3(12, 0, 0), 0.2, Linear());
    h.Step(2);
    ExpectVec(t.LocalPosition(), glm::vec3(2, 0, 0), "world move");
    Tweens::LocalMove(t, glm::vec3(0, 1, 0), 0.2, Linear());
    h.Step(2);
    ExpectVec(t.Position(), glm::vec3(10, 1, 0), "local move");
    // Axis tweens leave the other axes to whoever else writes them.
    Tweens::MoveY(t, 3, 0.2, Linear());
    Tweens::LocalMoveZ(t, 4, 0.2, Linear());
    h.Step(2);
    ExpectVec(t.LocalPosition(), glm::vec3(0, 3, 4), "axes");
    glm::quat q = Transform::EulerToQuat(glm::vec3(0, 90, 0));
    Tweens::To([&] { return t.LocalRotation(); }, [&](glm::quat v) { t.SetLocalRotation(v); }, q,
               0.2, Linear());
    glm::vec4 colour(0);
    Tweens::To([&] { return colour; }, [&](glm::vec4 c) { colour = c; }, glm::vec4(1, 0.5f, 0, 1),
               0.2, Linear());
    h.Step(1);
    EXPECT_NEAR(t.LocalEulerAngles().y, 45, 1e-3);
    EXPECT_NEAR(colour.g, 0.25, 1e-5);
    h.Step(1);
    EXPECT_NEAR(t.LocalEulerAngles().y, 90, 1e-3);
    EXPECT_EQ(colour, glm::vec4(1, 0.5f, 0, 1));
}

TEST_F(TweenTest, CompletionsMayStartAndKillTweens) {
    Tween second;
    Tweens::To(get, set, 1.0f, 0.1, Linear({.onComplete = [&] {
                   ++completions;
                   second = Tweens::To(get, set, 3.0f, 0.2, Linear());
                   Tweens::KillAll();  // kills the new one too, before it ever moved
               }}));
    h.Step(3);
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(second.IsActive());

    // A throwing setter ends its own tween and is logged; the others go on.
    float other = 0;
    Tweens::To([] { return 0.0f; }, [](float) { throw std::runtime_error("setter broke"); }, 1.0f,
               1.0);
    Tweens::To([&] { return other; }, [&](float v) { other = v; }, 1.0f, 1.0, Linear());
    h.Step(2);
    EXPECT_TRUE(h.log().ContainsSubstring("setter broke"));
    EXPECT_EQ(h.log().Count(LogType::Exception), 1u);
    EXPECT_NEAR(other, 0.2, 1e-5);
    // Completing on request logs such a failure instead of throwing it at the caller.
    Tween bad = Tweens::To([] { return 0.0f; },
                           [](float) { throw std::runtime_error("end broke"); }, 1.0f, 1.0);
    EXPECT_NO_THROW(bad.Complete());
    EXPECT_TRUE(h.log().ContainsSubstring("end broke"));
}

TEST_F(TweenTest, BlendShapeWeightOvershootsWithBackOut) {
    auto& sphere = h.Make("Sphere");
    auto* r = sphere.AddComponent<SkinnedMeshRenderer>();
    auto mesh = Mesh::Create("Pressed");
    mesh->SetVertices({glm::vec3(0)});
    mesh->AddBlendShapeFrame("Press", 100, {glm::vec3(0, -1, 0)});
    r->SetSharedMesh(mesh);
    Tweens::BlendShapeWeight(*r, 0, 100, 1.0,
                             {.ease = Ease::OutBack, .onComplete = [&] { ++completions; }});
    float peak = 0;
    for (int i = 0; i < 10; ++i) {
        h.Step();
        peak = std::max(peak, r->GetBlendShapeWeight(0));
    }
    EXPECT_GT(peak, 105);
    EXPECT_FLOAT_EQ(r->GetBlendShapeWeight(0), 100);
    EXPECT_EQ(completions, 1);
    // A shape the mesh lacks fails that tween alone, in the log.
    Tweens::BlendShapeWeight(*r, 3, 50, 0.5);
    h.Step();
    EXPECT_TRUE(h.log().ContainsSubstring("blend shape index 3 out of range"));
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// A fade on real time replaced half-way: the first stops where it is without its completion, the
// second runs from there.
TEST_F(TweenTest, FadeReplacedHalfWayOnRealTime) {
    auto* group = h.Make("Fade").AddComponent<CanvasGroup>();
    group->SetAlpha(0);
    Time::SetTimeScale(0);
    int fadedIn = 0, fadedOut = 0;
    Tween in = Tweens::Fade(
        *group, 1, 1.0,
        {.ease = Ease::Linear, .time = TimeKind::Real, .onComplete = [&] { ++fadedIn; }});
    h.Step(5);
    in.Kill();
    EXPECT_NEAR(group->Alpha(), 0.5, 1e-5);
    Tweens::Fade(*group, 0, 1.0,
                 {.ease = Ease::Linear, .time = TimeKind::Real, .onComplete = [&] { ++fadedOut; }});
    h.Step(5);
    EXPECT_NEAR(group->Alpha(), 0.25, 1e-5);
    h.Step(5);
    EXPECT_EQ(group->Alpha(), 0);
    EXPECT_EQ(fadedIn, 0);
    EXPECT_EQ(fadedOut, 1);
    // Zero duration: opaque at once, completion inside the call.
    Tweens::Fade(*group, 1, 0, {.onComplete = [&] { ++fadedIn; }});
    EXPECT_EQ(group->Alpha(), 1);
    EXPECT_EQ(fadedIn, 1);
}

// Tweens of different value types complete in the order they were made, handles still reach
// tweens after others before them were dropped, and a setter may start hundreds of tweens in the
// middle of a frame: they wait for the next frame, and the running ones go on undisturbed.
TEST_F(TweenTest, OrderHandlesAndTweensMadeMidFrameAcrossValueTypes) {
    std::vector<std::string> done;
    auto note = [&](std::string what) {
        return Linear({.onComplete = [&done, what] { done.push_back(what); }});
    };
    glm::vec3 v(0);
    auto getV = [&] { return v; };
    auto setV = [&](glm::vec3 x) { v = x; };
    Tween a = Tweens::To(get, set, 1.0f, 0.3, note("float a"));
    Tweens::To(getV, setV, glm::vec3(1), 0.3, note("vec3 b"));
    Tween c = Tweens::To(get, set, 2.0f, 0.3, note("float c"));
    Tween d = Tweens::ToEuler(getV, setV, glm::vec3(0, 270, 0), 0.3, note("euler d"));
    a.Kill();
    EXPECT_FALSE(a.IsActive());
    EXPECT_TRUE(c.IsActive());
    EXPECT_TRUE(d.IsActive());

    // A setter that starts many tweens the first time it runs.
    std::vector<float> many(600, 0.0f);
    int calls = 0;
    Tweens::To([] { return 0.0f; },
               [&](float) {
                   if (calls++ > 0) return;
                   for (auto& m : many)
                       Tweens::To([] { return 0.0f; }, [&m](float x) { m = x; }, 1.0f, 0.1,
                                  Linear());
               },
               1.0f, 0.3, Linear());
    h.Step();
    EXPECT_EQ(many.front(), 0);  // made during the frame: first moved on the next one
    EXPECT_EQ(Tweens::ActiveCount(), 604);
    h.Step();
    EXPECT_FLOAT_EQ(many.back(), 1);
    h.Step();
    EXPECT_EQ(done, (std::vector<std::string>{"vec3 b", "float c", "euler d"}));
    EXPECT_NEAR(v.y, -90, 1e-3);  // the short way round
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    c.Kill(true);  // ended: nothing
    EXPECT_EQ(done.size(), 3u);
}

// Each run numbers its tweens from the start, so a handle from another run carries the number of
// one of this run's tweens: it must neither see nor end it. A nested run keeps the outer run's
// tweens waiting, not gone.
TEST(TweenRunsTest, AHandleReachesOnlyTheTweensOfItsOwnRun) {
    TweenOptions linear;
    linear.ease = Ease::Linear;
    float first = 0, second = 0, nested = 0;
    Tween old;
    {
        Harness h{0.1};
        old = Tweens::To([&] { return first; }, [&](float v) { first = v; }, 1.0f, 1.0, linear);
        h.Step(2);
    }
    Harness h{0.1};
    Tween now = Tweens::To([&] { return second; }, [&](float v) { second = v; }, 1.0f, 1.0, linear);
    EXPECT_FALSE(old.IsActive());
    old.Kill(true);
    h.Step(2);
    EXPECT_TRUE(now.IsActive());
    EXPECT_NEAR(second, 0.2f, 1e-5);
    {
        Engine inner;
        Tween n =
            Tweens::To([&] { return nested; }, [&](float v) { nested = v; }, 1.0f, 1.0, linear);
        EXPECT_FALSE(now.IsActive());
        now.Kill(true);
        EXPECT_TRUE(n.IsActive());
        EXPECT_EQ(second, 0.2f);
    }
    EXPECT_TRUE(now.IsActive());
    h.Step(8);
    EXPECT_FLOAT_EQ(second, 1.0f);
    EXPECT_FALSE(now.IsActive());
    EXPECT_FLOAT_EQ(first, 0.2f);
}
