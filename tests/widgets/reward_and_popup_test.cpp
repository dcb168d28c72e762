/*
 * Plays the reward and pop-up effects frame by frame on a test harness and compares scales, event
 * counts and event times with the expected schedule. The reward tests share a fixture that builds
 * the scene and counts the animator's notifications, while the pop-up tests build their own
 * canvas. Times are checked within a frame or two, because a change is only seen after a step.
 */
#include <gtest/gtest.h>

#include "platform/loop/time.h"
#include "platform/ui_test_util.h"
#include "widgets/popup_effects.h"
#include "widgets/reward_animator.h"

using namespace platform;
using Nimbrel::Common::Modules::UI::LabelPopupFx;
using Nimbrel::Common::Modules::UI::UIWindowPopupFx;
using Nimbrel::Common::UI::RewardAnimator;
using Nimbrel::Common::UI::RewardFX;

namespace {

// The counters are raised by callbacks that capture this fixture. `hits` comes from a plain
// delegate, the other two from subscriptions collected in `subs`.
struct RewardTest : ::testing::Test {
    platform::testing::Harness h;
    Canvas* canvas = nullptr;
    RewardAnimator* anim = nullptr;
    int hits = 0, started = 0, completed = 0;
    CompositeDisposable subs;

    RewardTest() {
        canvas = &uitest::MakeCanvas(h);
        h.Step();  // frames have a delta from here on
        RectTransform& prefab = uitest::MakeRect(canvas->Owner(), "Coin", {0, 0}, {50, 50});
        prefab.Owner().SetActive(false);
        RectTransform& parent = uitest::MakeRect(canvas->Owner(), "Icons", {0, 0}, {1080, 1920});
        RectTransform& counter = uitest::MakeRect(canvas->Owner(), "Money", {900, 1800}, {100, 60});
        anim = h.Make("Reward").AddComponent<RewardAnimator>();
        anim->rewardPrefab = Ref<RectTransform>(&prefab);
        anim->rewardParent = Ref<RectTransform>(&parent);
        anim->target = Ref<RectTransform>(&counter);
        anim->OnTargetHit += Delegate<void()>::From([this] { ++hits; });
        anim->OnMoveAnimationStarted.Subscribe([this](Unit) { ++started; }).AddTo(subs);
        anim->OnComplete.Subscribe([this](Unit) { ++completed; }).AddTo(subs);
    }
    // Ends the subscriptions while the counters and the harness they use still exist, since
    // members are destroyed only after this body.
    ~RewardTest() override { subs.Dispose(); }
    // There is no bounds check, so a spawn must first have grown the pool beyond `i`.
    RectTransform& Icon(int i) {
        return *anim->Pool()[static_cast<std::size_t>(i)]->rectTransform.Get();
    }
};

// A label with the pop-up effect on a fresh canvas, just enabled (the effect starts on enabling).
RectTransform& EnabledPopupLabel(platform::testing::Harness& h) {
    Canvas& canvas = uitest::MakeCanvas(h);
    h.Step();
    RectTransform& label = uitest::MakeRect(canvas.Owner(), "Notice", {0, 0}, {10, 10});
    // Inactive while the component is added, so the activation two lines down is the one moment
    // the effect starts and time counts from there.
    label.Owner().SetActive(false);
    label.Owner().AddComponent<LabelPopupFx>();
    label.Owner().SetActive(true);
    return label;
}

TEST_F(RewardTest, FiveIconsPopInStaggeredThenFlyAndTheEffectEndsOnTime) {
    anim->SpawnReward(5);
    ASSERT_EQ(anim->Pool().size(), 5u);
    // -1 means not seen yet; 0 would not do, because the first icon is expected to start at 0.
    std::vector<double> popStart(5, -1);
    std::vector<float> popScale(5, 0);
    const double dt = 1.0 / 60;
    double startedAt = -1, completedAt = -1;
    // 160 frames of 1/60 s are about 2.67 s, enough to pass the expected end at 2.4 s.
    for (int f = 1; f <= 160; ++f) {
        h.Step();
        double t = f * dt;
        for (int i = 0; i < 5; ++i) {
            float sx = Icon(i).LocalScale().x;
            if (popStart[static_cast<std::size_t>(i)] < 0 && sx > 0)
                popStart[static_cast<std::size_t>(i)] = t;
            // Half-way through its float an icon shows its full pop-in scale.
            if (std::abs(t - (0.2 * i + 0.45)) < dt / 2) popScale[static_cast<std::size_t>(i)] = sx;
        }
        if (started && startedAt < 0) startedAt = t;
        if (completed && completedAt < 0) completedAt = t;
    }
    // Starts are 0.2 s apart and full scales fall by 0.1 per icon, so icon 3 starts at 0.6 s and
    // reaches 1.5.
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(popStart[static_cast<std::size_t>(i)], 0.2 * i, 2 * dt) << i;
        EXPECT_NEAR(popScale[static_cast<std::size_t>(i)], 1.8f - 0.1f * i, 1e-4) << i;
    }
    EXPECT_NEAR(startedAt, 1.3, 2 * dt);
    EXPECT_NEAR(completedAt, 2.4, 2 * dt);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(hits, 5);
    // Finished icons stay in the pool, inactive and fully transparent, ready for another spawn.
    for (auto& fx : anim->Pool()) {
        EXPECT_FALSE(fx->isActive);
        EXPECT_EQ(fx->canvasGroup->Alpha(), 0);
    }
}

TEST_F(RewardTest, OverlappingSpawnsGrowThePoolAndLaterSpawnsReuseIt) {
    anim->SpawnReward(5);
    // At 0.5 s the first five icons are still playing, so three more need new entries: 5 + 3 = 8.
    h.StepSeconds(0.5);
    anim->SpawnReward(3);
    EXPECT_EQ(anim->Pool().size(), 8u);
    h.StepSeconds(3);
    EXPECT_EQ(hits, 8);
    // By now the eight icons have finished, so six of them serve this spawn and the pool keeps its
    // size.
    anim->SpawnReward(6);
    EXPECT_EQ(anim->Pool().size(), 8u);
}

TEST_F(RewardTest, ASpawnOfNoIconsStillReportsItsPhasesOnTime) {
    anim->SpawnReward();  // rewardNumber is 0
    EXPECT_TRUE(anim->Pool().empty());
    // The checks close in on the same times as with five icons: the start falls between 1.25 and
    // 1.35 s, the end between 2.35 and 2.45 s.
    h.StepSeconds(1.25);
    EXPECT_EQ(started, 0);
    h.StepSeconds(0.1);
    EXPECT_EQ(started, 1);
    h.StepSeconds(1.0);
    EXPECT_EQ(completed, 0);
    h.StepSeconds(0.1);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(hits, 0);
}

TEST_F(RewardTest, IgnoringTheTimeScalePlaysThroughAPauseAndDisablingDropsTheNotifications) {
    anim->ignoreTimeScale = true;
    Time::SetTimeScale(0);
    anim->SpawnReward(2);
    h.StepSeconds(2.6);
    EXPECT_EQ(hits, 2);
    EXPECT_EQ(completed, 1);
    Time::SetTimeScale(1);
    anim->SpawnReward(2);
    // Disabling right after the spawn silences the start and completion events, yet both icons
    // still fly to the target, which takes `hits` from 2 to 4.
    anim->SetEnabled(false);
    h.StepSeconds(2.6);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(hits, 4);
}

TEST(PopupFx, StartingTwiceLandsTheFirstRunAtItsFinalScales) {
    platform::testing::Harness h;
    Canvas& canvas = uitest::MakeCanvas(h);
    h.Step();
    RectTransform& a = uitest::MakeRect(canvas.Owner(), "A", {0, 0}, {10, 10});
    RectTransform& b = uitest::MakeRect(canvas.Owner(), "B", {0, 0}, {10, 10});
    RectTransform& off = uitest::MakeRect(canvas.Owner(), "Off", {0, 0}, {10, 10});
    off.Owner().SetActive(false);
    b.SetLocalScale(glm::vec3(2));
    auto* fx = h.Make("Window").AddComponent<UIWindowPopupFx>();
    fx->elements = {Ref<Transform>(&a), Ref<Transform>(&off), Ref<Transform>(&b)};
    int ended = 0;
    fx->EffectEnded += Delegate<void()>::From([&] { ++ended; });
    fx->StartFx();
    // The pop-in begins at 0.3 of the element's own scale: 2 * 0.3 = 0.6.
    EXPECT_FLOAT_EQ(b.LocalScale().x, 0.6f);
    h.Step(3);
    fx->StartFx();
    // The restart ends the first run for both active elements, one event each. The 0.6 below shows
    // that the new run took 2 as the final scale of `b`, not the value reached after three frames.
    EXPECT_EQ(ended, 2);
    EXPECT_FLOAT_EQ(a.LocalScale().x, 0.3f);
    EXPECT_FLOAT_EQ(b.LocalScale().x, 0.6f);
    // Durations 0.5 and 0.7: the inactive element takes no step.
    h.StepSeconds(0.52);
    EXPECT_EQ(ended, 3);
    EXPECT_FLOAT_EQ(a.LocalScale().x, 1.0f);
    h.StepSeconds(0.2);
    EXPECT_EQ(ended, 4);
    EXPECT_FLOAT_EQ(b.LocalScale().x, 2.0f);
    EXPECT_FLOAT_EQ(off.LocalScale().x, 1.0f);
}

TEST(PopupFx, ALabelPopsInHoldsPopsOutAndReplaysFromTheStartOnEachEnabling) {
    platform::testing::Harness h;
    RectTransform& label = EnabledPopupLabel(h);
    EXPECT_FLOAT_EQ(label.LocalScale().x, 0.3f);
    h.StepSeconds(0.52);
    EXPECT_FLOAT_EQ(label.LocalScale().x, 1.0f);
    // Hold and pop-out last 1 s and 0.5 s, so the label is gone at 2 s and this check runs at
    // about 2.04 s.
    h.StepSeconds(1.0 + 0.52);
    EXPECT_FALSE(label.Owner().ActiveSelf()) << "held 1 s, popped out and deactivated";
    label.Owner().SetActive(true);
    EXPECT_FLOAT_EQ(label.LocalScale().x, 0.3f) << "enabled again: pops in again";
    h.StepSeconds(0.52);
    EXPECT_FLOAT_EQ(label.LocalScale().x, 1.0f);
}

// Enabling again cancels nothing: the earlier run's hold and pop-out still follow, on its own
// schedule, and deactivate the label in the middle of the later run.
TEST(PopupFx, ALabelEnabledAgainDuringItsHoldIsStillPoppedOutByTheEarlierRun) {
    platform::testing::Harness h;
    RectTransform& label = EnabledPopupLabel(h);
    h.StepSeconds(0.52 + 0.9);  // in the first run's hold, which ends at 1.5 s
    label.Owner().SetActive(false);
    label.Owner().SetActive(true);
    EXPECT_FLOAT_EQ(label.LocalScale().x, 0.3f);
    // The later run alone would hold the label until 1.42 + 0.5 + 1 = 2.92 s.
    h.StepSeconds(0.65);
    EXPECT_FALSE(label.Owner().ActiveSelf()) << "the first run popped it out at 2 s";
}

}  // namespace
