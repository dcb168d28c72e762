/*
 * Checks random draws, text formatting, delegates, per-run state and the delivery of quit to
 * behaviours. The random and format tests call static or free functions directly, while the others
 * need an engine, which the harness supplies for as long as it is in scope. That lifetime matters
 * most for per-run state, which is looked up by type in the innermost running engine and destroyed
 * with it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/loop/per_run.h"
#include "platform/object/delegate.h"
#include "platform/random/random.h"
#include "platform/testing/harness.h"
#include "platform/text/format.h"

using namespace platform;

TEST(RandomTest, DrawConventions) {
    for (int i = 0; i < 200; ++i) {
        int v = Random::Range(0, 3);
        EXPECT_TRUE(v >= 0 && v < 3);
        EXPECT_EQ(Random::Range(5, 5), 5);
        int w = Random::Range(3, 0);  // reversed bounds land in (0, 3]
        EXPECT_TRUE(w > 0 && w <= 3);
        float f = Random::Range(1.0f, 2.0f);
        EXPECT_TRUE(f >= 1.0f && f <= 2.0f);
        auto c = Random::InsideUnitCircle();
        EXPECT_LE(c.x * c.x + c.y * c.y, 1.0001f);
    }
    {
        // Replaces the random source until the closing brace, so the draws become exact.
        ScriptedRandomScope r;
        r->ints = {2};
        r->units = {1.0};
        // A scripted int is an offset from the lower bound: 10 + 2 = 12.
        EXPECT_EQ(Random::Range(10, 20), 12);
        // A unit of 1.0 gives 1 + 1.0 * (3 - 1) = 3, so the float range includes its upper bound.
        EXPECT_FLOAT_EQ(Random::Range(1.0f, 3.0f), 3.0f);
        EXPECT_THROW(Random::Range(0, 4), std::logic_error);  // nothing scripted
        r->ints = {4};
        EXPECT_THROW(Random::Range(0, 4), std::logic_error);  // scripted value out of range
    }
}

TEST(FormatTest, NumberedHolesAndBraces) {
    EXPECT_EQ(Format("{1} {0} {1}", "a", 2), "2 a 2");
    EXPECT_EQ(Format("{{x}} {0}", true), "{x} True");
    EXPECT_EQ(Format("{0}", 0.5), "0.5");
    EXPECT_THROW(Format("{1}", 1), std::invalid_argument);
    EXPECT_THROW(Format("{x}", 1), std::invalid_argument);
}

namespace {
class Target : public Behaviour {
    PLATFORM_TYPE(Target, Behaviour, "Tests.DelegateTarget")
public:
    int calls = 0;
    void Hit(int v) { calls += v; }
    void Other(int v) { calls -= v; }
};
struct Counter {
    int value = 0;
};
}  // namespace

TEST(DelegateTest, BoundEqualityByObjectAndMember) {
    platform::testing::Harness h;
    auto* a = h.Make("A").AddComponent<Target>();
    auto* b = h.Make("B").AddComponent<Target>();
    using D = Delegate<void(int)>;
    EXPECT_TRUE(D::Bind(a, &Target::Hit) == D::Bind(a, &Target::Hit));
    EXPECT_FALSE(D::Bind(a, &Target::Hit) == D::Bind(a, &Target::Other));
    EXPECT_FALSE(D::Bind(a, &Target::Hit) == D::Bind(b, &Target::Hit));
    auto f = D::From([](int) {});
    // A copy equals its source, but two delegates made from separate lambdas differ even when the
    // text is the same.
    auto g = f;
    EXPECT_TRUE(f == g);
    EXPECT_FALSE(f == D::From([](int) {}));

    auto d = D::Bind(a, &Target::Hit);
    d(3);
    EXPECT_EQ(a->calls, 3);
    // From here on the pointer a dangles; only the delegate may still be used, because it checks
    // its target first.
    Object::DestroyImmediate(&a->Owner());
    d(3);  // the object is gone: nothing runs
    EXPECT_FALSE(d.TargetAlive());
}

namespace {
// Null means deaths are not recorded. The test resets it before its local vector goes away.
std::vector<std::string>* g_perRunDeaths = nullptr;
// The number makes each instantiation a type of its own, and so a separate per-run state.
template <int N>
struct Dying {
    ~Dying() {
        if (g_perRunDeaths) g_perRunDeaths->push_back("state " + std::to_string(N));
    }
};
}  // namespace

TEST(PerRunTest, EachEngineHasItsOwnStateWhichDiesWithItNewestFirst) {
    std::vector<std::string> deaths;
    g_perRunDeaths = &deaths;
    {
        platform::testing::Harness h;
        PerRun<Counter>().value = 7;
        PerRun<Dying<1>>();
        PerRun<Dying<2>>();
        {
            // A nested run starts fresh and leaves the outer run's state as it was.
            Engine inner;
            EXPECT_EQ(PerRun<Counter>().value, 0);
            PerRun<Counter>().value = 3;
        }
        EXPECT_EQ(PerRun<Counter>().value, 7);
        EXPECT_TRUE(deaths.empty());
    }
    EXPECT_EQ(deaths, (std::vector<std::string>{"state 2", "state 1"}));
    g_perRunDeaths = nullptr;

    // With no engine, one process-level state that no engine sees.
    PerRun<Counter>().value = 5;
    {
        platform::testing::Harness h;
        EXPECT_EQ(PerRun<Counter>().value, 0);
    }
    EXPECT_EQ(PerRun<Counter>().value, 5);
    // The process-level state outlives this test, so it is put back to zero for whatever runs
    // next.
    PerRun<Counter>().value = 0;
}

namespace {
class Quiet : public Behaviour {
    PLATFORM_TYPE(Quiet, Behaviour, "Tests.Quiet")
public:
    bool* quit = nullptr;
    void OnAppQuit() override { *quit = true; }
};
}  // namespace

TEST(EngineLiveTest, ABehaviourWithoutFrameCallbacksStillHearsQuit) {
    platform::testing::Harness h;
    bool quit = false;
    h.Make("Q").AddComponent<Quiet>()->quit = &quit;
    EXPECT_EQ(h.engine().LiveBehaviourCount(), 1u);
    h.engine().Quit();
    EXPECT_TRUE(quit);
}
