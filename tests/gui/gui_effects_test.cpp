/*
 * Checks three kinds of GUI motion frame by frame: clips sampled by GentleAnimation, the staggered
 * scaling of GuiPopupTweener, and the input block that StaticCanvas holds while an animator plays.
 * The harness is given its frame length in seconds, and the expected frame numbers follow from it,
 * so changing a step length means working out the counts again. Clips and controllers belong to
 * the test and are handed over as pointers, so they have to stay in place while frames are
 * stepped.
 */
#include <gtest/gtest.h>

#include "gui/canvases.h"
#include "gui/gentle_animation.h"
#include "gui/gui_popup_tweener.h"
#include "platform/anim/animator.h"
#include "platform/anim/animator_controller.h"
#include "platform/loop/time.h"
#include "platform/testing/harness.h"

using namespace platform;
using Vantor::Utils::GentleAnimation;

namespace {

// The one-second clip moves x from 0 to 30, so at 30 samples per second the x position equals the
// clip frame number. The quarter-second clip has no curves, as its length is what matters.
struct Clips {
    AnimationClip second, quarter;
    Clips() {
        second.SetName("open");
        second.length = 1.0f;
        second.curves = {{"", "localPosition.x", AnimationCurve::Linear(0, 0, 1, 30)}};
        quarter.SetName("close");
        quarter.length = 0.25f;
    }
};

// Clips are added by address, so the caller keeps them alive. The order fixes the indexes used by
// PlayClipByIndex: 0 is "open", 1 is "close".
GentleAnimation* MakeGentle(platform::testing::Harness& h, Clips& clips) {
    SceneObject& obj = h.Make("Dialog");
    auto* anim = obj.AddComponent<Animation>();
    anim->AddClip(&clips.second);
    anim->AddClip(&clips.quarter);
    return obj.AddComponent<GentleAnimation>();
}

TEST(GentleAnimation, SamplesThirtyFramesPerSecondOfRealTime) {
    platform::testing::Harness h(1.0 / 60.0);
    Clips clips;
    GentleAnimation* g = MakeGentle(h, clips);
    std::optional<std::string> finished;
    int finishes = 0, halfAt = -1;
    // Half of 30 frames is 15, the frame at which this callback is expected. It reads the frame
    // from the component because its argument carries no frame number.
    g->SetOnPercentPlayed([&](const std::optional<std::string>&) { halfAt = g->CurrentFrame(); },
                          0.5f);
    Time::SetTimeScale(0.0);  // plays on regardless
    g->PlayClipByIndex(0, [&](const std::optional<std::string>& n) {
        finished = n;
        ++finishes;
    });
    EXPECT_EQ(g->FramesCount(), 30);
    EXPECT_EQ(g->CurrentFrame(), 0);
    h.Step(2);
    EXPECT_EQ(g->CurrentFrame(), 1) << "at 60 fps a clip frame every second engine frame";
    EXPECT_NEAR(g->GetTransform().LocalPosition().x, 1.0f, 1e-3);
    h.Step(58);
    EXPECT_EQ(g->CurrentFrame(), 30);
    EXPECT_EQ(finishes, 0);
    // Reaching frame 30 is not yet the end: the finish callback comes within the next two engine
    // frames, which is the time one clip frame takes.
    h.Step(2);
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(finished, std::optional<std::string>("open"));
    EXPECT_EQ(halfAt, 15);
    EXPECT_FALSE(g->IsPlaying());
}

TEST(GentleAnimation, SlowFramesAdvanceOneClipFrameEachAndMissingClipsFinishAtOnce) {
    platform::testing::Harness h(1.0 / 20.0);
    Clips clips;
    GentleAnimation* g = MakeGentle(h, clips);
    g->PlayClipByIndex(1, {});
    EXPECT_EQ(g->FramesCount(), 7);
    h.Step(3);
    EXPECT_EQ(g->CurrentFrame(), 3);
    // Starting from "unset" lets the null name show that the callback really ran. Index 5 is past
    // the two clips, and the callback comes within the call.
    std::optional<std::string> name = "unset";
    g->PlayClipByIndex(5, [&](const std::optional<std::string>& n) { name = n; });
    EXPECT_EQ(name, std::nullopt);
    g->Stop();
    EXPECT_FALSE(g->IsPlaying());
}

// Elements wait at scale 0 and jump to 0.3 when their turn comes, 0.3 s apart. An inactive element
// takes up no turn, so with E1 off, E2 starts at 0.3 s and E3 at 0.6 s.
TEST(GuiPopupTweener, ElementsPopOneAfterAnotherSkippingInactiveOnes) {
    platform::testing::Harness h(0.05);
    SceneObject& root = h.Make("Popup");
    auto* p = root.AddComponent<Vantor::Gui::GuiPopupTweener>();
    std::vector<SceneObject*> items;
    for (int i = 0; i < 4; ++i) {
        items.push_back(&root.CreateChild("E" + std::to_string(i)));
        p->elements.emplace_back(&items.back()->GetTransform());
    }
    items[1]->SetActive(false);
    p->StartOpenTween();
    auto scale = [&](int i) { return items[i]->GetTransform().LocalScale().x; };
    EXPECT_FLOAT_EQ(scale(0), 0.3f);
    EXPECT_FLOAT_EQ(scale(2), 0.0f);
    // 0.31 s goes just past E2's start while E3 still has to wait.
    h.StepSeconds(0.31);
    EXPECT_GT(scale(2), 0.29f)
        << "the third starts 0.3 s after the first; the inactive one waits not";
    EXPECT_FLOAT_EQ(scale(3), 0.0f);
    h.StepSeconds(0.3);
    EXPECT_GT(scale(3), 0.29f);
    // Cancelling brings the active elements to full scale instead of leaving them half grown.
    p->CancelTween();
    for (int i : {0, 2, 3}) EXPECT_FLOAT_EQ(scale(i), 1.0f);
}

// Idle (looping) --"open"--> Open (0.5 s) --exit--> Idle.
std::unique_ptr<AnimatorController> DialogController() {
    auto c = std::make_unique<AnimatorController>();
    using PT = AnimatorControllerParameterType;
    c->parameters = {{"open", PT::Trigger}, {"close", PT::Trigger}};
    c->clips = {{"idle", 1.0f, true}, {"open", 0.5f, false}, {"close", 0.5f, false}};
    // States name their clips and transitions name their states, so a renamed clip or state has to
    // be changed in each list that mentions it.
    c->states = {{"Idle", "idle"}, {"Open", "open"}, {"Close", "close"}};
    c->transitions = {{"", "Open", false, 1.0f, {{AnimatorConditionMode::If, "open"}}},
                      {"Open", "Idle", true, 1.0f, {}}};
    return c;
}

// The open clip lasts 0.5 s, which is five frames of 0.1 s. Afterwards the animator returns to the
// looping idle clip, which does not block input.
TEST(StaticCanvas, OpenAnimationsBlockInputUntilTheyEnd) {
    platform::testing::Harness h(0.1);
    auto ctrl = DialogController();
    SceneObject& canvasObj = h.Make("Canvas");
    canvasObj.AddComponent<Canvas>();
    canvasObj.AddComponent<CanvasScaler>();
    auto* group = canvasObj.AddComponent<CanvasGroup>();
    auto* sc = canvasObj.AddComponent<Vantor::Gui::Canvases::StaticCanvas>();
    // This frame passes before the dialog exists, so that adding it later counts as a change in
    // the number of children.
    h.Step();
    SceneObject& dialog = canvasObj.CreateChild("Dialog");
    auto* animator = dialog.AddComponent<Animator>();
    animator->SetRuntimeAnimatorController(ctrl.get());
    animator->SetTrigger("open");
    group->SetInteractable(true);
    h.Step();
    EXPECT_TRUE(group->Interactable()) << "the frame the child count changed leaves the flag";
    h.Step();
    EXPECT_FALSE(group->Interactable());
    h.Step(5);
    EXPECT_TRUE(group->Interactable());
    // An explicit block holds without any opening animation, while the idle clip goes on looping.
    sc->SetInputBlock(true);
    h.Step();
    EXPECT_FALSE(group->Interactable());
}

}  // namespace
