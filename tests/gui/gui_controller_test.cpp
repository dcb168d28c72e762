/*
 * Exercises how GUI controllers open and close: a test shows a GUI through the scene's manager,
 * picks an animation type, puts a probe in OnOpen or OnClose and starts the animation. What
 * matters is when the probe fires, at once, on a later frame or after a timed run, so frames are
 * stepped explicitly between the checks. The last test turns to the canvases, their scale and
 * their single instance.
 */
#include "gui/gui_controller.h"

#include <gtest/gtest.h>

#include "gui/gentle_animation.h"
#include "gui_fixture.h"
#include "platform/anim/animation.h"
#include "platform/loop/time.h"

using namespace platform;
using namespace Vantor::Gui;
using namespace Tests::Gui;
using Anim = GuiController::AnimationType;

namespace {

TEST(GuiController, CrossFadeOpensInAQuarterSecondAndStandsStillAtTimeScaleZero) {
    GuiScene s;
    s.AddGui<Lobby>(Anim::CrossFade);
    auto* lobby = static_cast<GuiController*>(s.manager->Show<Lobby>(DisplayMode::Screen));
    // The template added first wins the name; make sure this one cross-fades.
    lobby->_animationType = Anim::CrossFade;
    bool opened = false;
    lobby->OnOpen = [&] { opened = true; };
    lobby->AnimateOpen();
    // Set after the fade has started: 30 frames pass without moving the alpha, so the fade runs on
    // scaled time.
    Time::SetTimeScale(0.0);
    s.h.Step(30);
    EXPECT_FALSE(opened);
    EXPECT_FLOAT_EQ(lobby->m_CanvasGroup->Alpha(), 0.0f);
    Time::SetTimeScale(1.0);
    // 0.2 s is short of the quarter second and 0.3 s in all is past it, so the two checks bracket
    // the end.
    s.h.StepSeconds(0.2);
    EXPECT_FALSE(opened);
    s.h.StepSeconds(0.1);
    EXPECT_TRUE(opened);
    EXPECT_FLOAT_EQ(lobby->m_CanvasGroup->Alpha(), 1.0f);
    EXPECT_TRUE(lobby->IsDialogOpened());
}

// With animations disabled the cross-fade is skipped and OnClose runs inside AnimateClose. The
// back key returns false for a GUI shown as Screen, and the manager still holds it.
TEST(GuiController, DisabledAnimationsAndBackKeyOfAScreen) {
    GuiScene s;
    auto* lobby = static_cast<GuiController*>(s.manager->Show<Lobby>(DisplayMode::Screen));
    lobby->_animationType = Anim::CrossFade;
    lobby->DisableAnimation();
    int closes = 0;
    lobby->OnClose = [&] { ++closes; };
    lobby->AnimateClose();
    EXPECT_EQ(closes, 1) << "at once";
    EXPECT_FALSE(lobby->OnAndroidBackButton());
    EXPECT_EQ(s.manager->TryGet<Lobby>(), lobby);
}

TEST(GuiController, AnimatorWithoutClipsFinishesNextFrame) {
    GuiScene s;
    auto* shop = static_cast<GuiController*>(s.manager->Show<Shop>(DisplayMode::Dialog));
    shop->_animationType = Anim::Animator;
    EXPECT_EQ(shop->GetAnimationTime("open", 1.0f, false), 0.0f);
    bool opened = false, closed = false;
    shop->OnOpen = [&] { opened = true; };
    shop->OnClose = [&] { closed = true; };
    shop->AnimateOpen();
    EXPECT_FALSE(opened) << "a wait of 0 s still ends on a later frame";
    s.h.Step();
    EXPECT_TRUE(opened);
    shop->AnimateClose();
    EXPECT_FALSE(closed);
    s.h.Step();
    EXPECT_TRUE(closed);

    opened = closed = false;
    shop->AnimateOpen();
    shop->AnimateClose();  // the open wait still runs: close at once, and the open never ends
    EXPECT_TRUE(closed);
    s.h.Step(2);
    EXPECT_FALSE(opened);
}

// A missing effect component must not leave the GUI waiting for an end that never comes: OnOpen
// runs within AnimateOpen, and the log names the type.
TEST(GuiController, MissingEffectsWarnAndFinish) {
    GuiScene s;
    auto* shop = static_cast<GuiController*>(s.manager->Show<Shop>(DisplayMode::Dialog));
    shop->_animationType = Anim::GentleAnimation;
    bool opened = false;
    shop->OnOpen = [&] { opened = true; };
    shop->AnimateOpen();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(s.h.log().ContainsSubstring("No GentleAnimation for Tests.Gui.Shop"));
    shop->_animationType = Anim::PopupTweener;
    shop->AnimateOpen();
    EXPECT_TRUE(s.h.log().ContainsSubstring("No PopupFX for Tests.Gui.Shop"));
}

TEST(GuiController, DestroyedDuringItsGentleCloseIsNotReachedWhenTheClipEnds) {
    GuiScene s;
    auto* shop = static_cast<GuiController*>(s.manager->Show<Shop>(DisplayMode::Dialog));
    AnimationClip open, close;
    open.SetName("open");
    close.SetName("close");
    open.length = close.length = 0.25f;
    auto* anim = shop->Owner().AddComponent<Animation>();
    anim->AddClip(&open);
    anim->AddClip(&close);
    auto* gentle = shop->Owner().AddComponent<Vantor::Utils::GentleAnimation>();
    shop->_gentleAnimation = Ref<Vantor::Utils::GentleAnimation>(gentle);
    shop->_animationType = Anim::GentleAnimation;
    shop->Close();
    ASSERT_TRUE(gentle->IsPlaying());
    // Takes the controller only; the object with its Animation and GentleAnimation lives on, so
    // the 0.25 s clip ends within the 0.5 s stepped, when the controller is already gone.
    Object::Destroy(shop);
    s.h.StepSeconds(0.5);
    EXPECT_FALSE(gentle->IsPlaying()) << "the clip ran to its end";
}

TEST(Canvases, ScaleFactorFollowsScreenWidthAndDuplicateDestroysItself) {
    GuiScene s;
    // The factor is width / 1080, so 720 gives about 0.667. The second pass also shows the newer
    // DynamicCanvas taking over Instance, although the test does not remove the first.
    for (auto [width, factor] : {std::pair{720, 720.0f / 1080.0f}, std::pair{1080, 1.0f}}) {
        UiScreen::Set({width, 1920});
        SceneObject& obj = SceneObject::Create("Dynamic");
        obj.AddComponent<Canvas>();
        auto* scaler = obj.AddComponent<CanvasScaler>();
        auto* dynamic = obj.AddComponent<Canvases::DynamicCanvas>();
        s.h.Step();
        EXPECT_NEAR(scaler->ScaleFactor(), factor, 1e-4) << width;
        EXPECT_EQ(Canvases::DynamicCanvas::Instance().Get(), dynamic);
    }
    SceneObject& second = SceneObject::Create("Second");
    // Watches the object through a Ref, as the plain reference dangles once the duplicate has
    // destroyed itself during the step.
    Ref<SceneObject> secondRef(&second);
    second.AddComponent<Canvases::StaticCanvas>();
    s.h.Step();
    EXPECT_EQ(Canvases::StaticCanvas::Instance().Get(), s.staticCanvas);
    EXPECT_FALSE(secondRef.IsAlive());
}

}  // namespace
