/*
 * Shows and closes controllers on a manager built by GuiScene, then reads back the stack, sibling
 * and sorting orders, the backdrop and the log. Each test makes its own scene, and fades and
 * waiting callbacks progress only as the test steps the scene's harness. Checks placed straight
 * after a call therefore prove that the effect is immediate, while checks after a step cover
 * animated or delayed effects. The fader tests go through the resolved CGUI contract instead of
 * the manager and watch the alpha of the scene's fade group.
 */
#include "gui/gui_manager.h"

#include <gtest/gtest.h>

#include "core/container.h"
#include "core/routine_manager.h"
#include "gui/back_button_listener.h"
#include "gui/cgui.h"
#include "gui_fixture.h"
#include "platform/input/input.h"
#include "platform/loop/time.h"

using namespace platform;
using namespace Vantor::Gui;
using namespace Tests::Gui;
using Anim = GuiController::AnimationType;

namespace {
TEST(GuiManager, ImmediateCloseSwitchesAnimationsOffAndAWaitingTryGetCallsBackOnce) {
    GuiScene s;
    // Created only when no instance exists yet, so the test works whether or not something else
    // has already made one.
    if (!Vantor::Utils::RoutineManager::Instance()) Vantor::Utils::RoutineManager::Create();
    auto* panel = s.manager->Show<TopPanel>(DisplayMode::Persistent);
    // Both controllers get a cross-fade, so the lobby can vanish without a step only because the
    // immediate close skips it.
    panel->_animationType = Anim::CrossFade;
    auto* lobby = s.manager->Show<Lobby>(DisplayMode::Screen);
    lobby->_animationType = Anim::CrossFade;
    std::vector<const TypeInfo*> keep{&TopPanel::StaticType()};
    // The kept panel stays open but has its animation switched off as well, which is checked
    // below.
    s.manager->ImmediatelyCloseAllExcept(&keep);
    EXPECT_EQ(s.manager->TryGet<Lobby>(), nullptr);
    EXPECT_FALSE(lobby->Owner().ActiveSelf()) << "despawned at once";
    EXPECT_TRUE(panel->AnimationDisabled());
    int found = 0;
    // No Shop is open yet. The final true makes the request wait for one instead of giving up, and
    // the two steps before Show prove that it isn't answered early.
    s.manager->TryGet<Shop>([&](Shop&) { ++found; }, true);
    s.h.Step();
    s.h.Step();
    EXPECT_EQ(found, 0);
    s.manager->Show<Shop>(DisplayMode::Dialog);
    s.h.Step();
    s.h.Step();
    EXPECT_EQ(found, 1);
}

// Reads the position that tells a hidden screen from a visible one: hiding moves the screen
// sideways instead of deactivating it.
glm::vec2 Anchored(GuiControllerBase* c) { return RectOf(c->Owner())->AnchoredPosition(); }

TEST(GuiManager, StartPublishesTheContract) {
    GuiScene s;
    auto contract = Nimbrel::Common::Modules::Modules::All().Resolve<CGUI>();
    ASSERT_TRUE(contract);
    // The contract exposes the manager through its interface, so the expected pointer is cast to
    // that type before the comparison.
    EXPECT_EQ(contract->GuiManager.Value().Get(), static_cast<IGuiManager*>(s.manager));
    EXPECT_NE(s.manager->BackButton(), nullptr);
    EXPECT_EQ(s.manager->BackButton()->Owner().Name(), "BackButtonListener");
    // The contract outlives its manager; what it hands out then must not dangle.
    Object::Destroy(&s.manager->Owner());
    // One frame passes after Destroy before the contract is asked again.
    s.h.Step();
    EXPECT_FALSE(contract->GuiManager.Value());
}

TEST(GuiManager, ScreenGoesBeneathPersistentWithoutTopChanged) {
    GuiScene s;
    auto* panel = s.manager->Show<TopPanel>(DisplayMode::Persistent);
    int tops = 0;
    // Subscribed after the panel is shown, so only the lobby's arrival could raise the count.
    s.manager->TopChanged() +=
        Delegate<void(GuiControllerBase*)>::From([&](GuiControllerBase*) { ++tops; });
    auto* lobby = s.manager->Show<Lobby>(DisplayMode::Screen);
    EXPECT_EQ(tops, 0);
    EXPECT_EQ(s.manager->GetStackLast(), panel);
    ASSERT_EQ(s.manager->Stack().size(), 2u);
    // The front of the stack is its lowest entry. The lobby was shown second but lands at the
    // front, so the panel stays last and the top doesn't change.
    EXPECT_EQ(s.manager->Stack().front().Controller.Get(), lobby);
    // Sibling order has to agree with stack order, because later siblings are drawn over earlier
    // ones.
    EXPECT_LT(lobby->Owner().SiblingIndex(), panel->Owner().SiblingIndex());
    EXPECT_EQ(lobby->Owner().Parent(), &s.canvasObj->GetTransform().Owner());
}

TEST(GuiManager, NewScreenClosesThePreviousOneWithItsAnimation) {
    GuiScene s;
    auto* lobby = s.manager->Show<Lobby>(DisplayMode::Screen);
    s.h.Step();
    bool opened = false;
    std::vector<std::pair<GuiControllerBase*, bool>> events;
    s.manager->OnGuiStackChanged() +=
        Delegate<void(GuiControllerBase*, bool)>::From([&](GuiControllerBase* c, bool o) {
            events.push_back({c, o});
        });
    // Has to be set before the next Show, since that call is what starts closing the lobby.
    lobby->_animationType = Anim::CrossFade;
    auto* game = s.manager->Show<Game>(DisplayMode::Screen);
    (void)opened;
    // The lobby leaves the stack at once, while its object stays active until the fade ends.
    // Lookups must not find a controller that is on its way out.
    EXPECT_EQ(s.manager->TryGet<Lobby>(), nullptr);
    EXPECT_TRUE(lobby->Owner().ActiveSelf()) << "still fading out";
    s.h.StepSeconds(0.5);
    EXPECT_FALSE(lobby->Owner().ActiveSelf()) << "back in the pool";
    EXPECT_EQ(s.manager->TryGet<Game>(), game);
    ASSERT_EQ(events.size(), 2u);
    // The new screen's opening is reported before the old one's closing.
    EXPECT_EQ(events[0], std::make_pair(static_cast<GuiControllerBase*>(game), true));
    EXPECT_EQ(events[1], std::make_pair(static_cast<GuiControllerBase*>(lobby), false));
}

TEST(GuiManager, DialogHideScreenHidesAndReshowsTheScreen) {
    GuiScene s;
    auto* lobby = s.manager->Show<Lobby>(DisplayMode::Screen);
    // An offset that is neither the hidden nor the reshown position. It shows that reshowing puts
    // the screen at (0, 0) and doesn't restore where it stood before.
    RectOf(lobby->Owner())->SetAnchoredPosition({12, 34});
    auto* shop = s.manager->Show<Shop>(DisplayMode::DialogHideScreen);
    EXPECT_TRUE(lobby->IsHidden());
    EXPECT_EQ(Anchored(lobby), glm::vec2(5000, 0));
    ASSERT_NE(s.manager->ModalObject(), nullptr);
    // No frame is stepped before the checks, so removing the backdrop and bringing the screen back
    // both happen within this call.
    shop->Close();
    EXPECT_EQ(s.manager->ModalObject(), nullptr);
    EXPECT_FALSE(lobby->IsHidden());
    EXPECT_EQ(Anchored(lobby), glm::vec2(0, 0));
    EXPECT_FALSE(s.manager->ModalWindowOpened());
}

TEST(GuiManager, StackedDialogsHideAndReturn) {
    GuiScene s;
    auto* a = s.manager->Show<Settings>(DisplayMode::DialogAddFront);
    auto* b = s.manager->Show<Shop>(DisplayMode::DialogAddFront);
    EXPECT_TRUE(a->IsHidden());
    // A covered dialog is hidden by disabling its own canvas, unlike a screen, which is moved
    // aside.
    EXPECT_FALSE(a->OwnCanvas()->Enabled());
    SceneObject* modal = s.manager->ModalObject();
    // The backdrop sits directly beneath the top dialog, so it covers everything lower down but
    // not that dialog.
    EXPECT_EQ(modal->SiblingIndex() + 1, b->Owner().SiblingIndex());
    b->Close();
    EXPECT_FALSE(a->IsHidden());
    EXPECT_TRUE(a->OwnCanvas()->Enabled());
    // The same backdrop object is moved down to the returning dialog and bound to it, not replaced
    // by a new one.
    ASSERT_EQ(s.manager->ModalObject(), modal);
    EXPECT_EQ(modal->SiblingIndex() + 1, a->Owner().SiblingIndex());
    EXPECT_EQ(modal->GetComponent<Modal>()->DialogController(), a);
}

TEST(GuiManager, SortingOrdersOfDialogsAndBackdrop) {
    // The argument is the scene's base sorting order, which is added to the orders the controllers
    // hold. For the third dialog that is 10 + 6 = 16 on its canvas.
    GuiScene s(10);
    auto* a = s.manager->Show<Settings>(DisplayMode::Dialog);
    auto* b = s.manager->Show<Shop>(DisplayMode::Dialog);
    auto* c = s.manager->Show<Rate>(DisplayMode::Dialog);
    EXPECT_EQ(static_cast<GuiController*>(a)->SortingOrder(), 2);
    EXPECT_EQ(static_cast<GuiController*>(b)->SortingOrder(), 4);
    EXPECT_EQ(static_cast<GuiController*>(c)->SortingOrder(), 6);
    EXPECT_EQ(c->OwnCanvas()->SortingOrder(), 16);
    EXPECT_TRUE(c->OwnCanvas()->OverrideSorting());
    Canvas* modalCanvas = s.manager->ModalObject()->GetComponent<Canvas>();
    ASSERT_NE(modalCanvas, nullptr);
    // One below the top dialog's 16 and one above the second dialog's 10 + 4 = 14. The steps of
    // two leave room for the backdrop between neighbours.
    EXPECT_EQ(modalCanvas->SortingOrder(), 10 + 6 - 1);
    EXPECT_EQ(s.manager->GetCurrentMaxSortingOrder(), 6);
    EXPECT_TRUE(s.manager->HasOpenWindows());
}

TEST(GuiManager, DialogCloseOthersLeavesOneDialogAtBasePlusTwo) {
    GuiScene s(10);
    s.manager->Show<Settings>(DisplayMode::Dialog);
    s.manager->Show<Shop>(DisplayMode::Dialog);
    auto* rate = s.manager->Show<Rate>(DisplayMode::DialogCloseOthers);
    // The stack is filtered by the exact mode. The remaining dialog was shown as
    // DialogCloseOthers, so it isn't counted here although the whole stack holds one entry.
    EXPECT_EQ(s.manager->GetStack(DisplayMode::Dialog).size(), 0u);
    ASSERT_EQ(s.manager->Stack().size(), 1u);
    // The canvas ends at 10 + 2, the place of a lone dialog, while the controller still holds the
    // 6 it got as the third one.
    EXPECT_EQ(rate->OwnCanvas()->SortingOrder(), 12);
    EXPECT_EQ(rate->SortingOrder(), 6);
}

TEST(GuiManager, HistoryKeepsTheTenNewestNames) {
    GuiScene s;
    EXPECT_EQ(s.manager->LastOpenedGui(), "");
    // Before anything is shown there is no list at all, which differs from an empty list.
    EXPECT_FALSE(s.manager->OpenedGui().has_value());
    s.manager->Show<Lobby>(DisplayMode::Screen);
    // Eleven shows in all, one Lobby and ten Game, against a limit of ten. Repeated names are
    // recorded each time, otherwise the list would hold just two.
    for (int i = 0; i < 10; ++i) s.manager->Show<Game>(DisplayMode::Screen);
    ASSERT_TRUE(s.manager->OpenedGui());
    EXPECT_EQ(s.manager->OpenedGui()->size(), 10u);
    EXPECT_EQ(s.manager->LastOpenedGui(), "Game");
    EXPECT_EQ(s.manager->OpenedGui()->back(), "Game") << "Lobby dropped";
    EXPECT_TRUE(s.h.log().ContainsSubstring("Show GUI: Game with mode Screen"));
}

TEST(GuiManager, CloseAllExceptAndCloseAll) {
    GuiScene s;
    s.manager->Show<TopPanel>(DisplayMode::Persistent);
    s.manager->Show<Cheats>(DisplayMode::Persistent);
    s.manager->Show<Shop>(DisplayMode::Dialog);
    // The backdrop follows the same keep list as controllers, so naming Modal preserves it even
    // though its dialog is closed.
    std::vector<const TypeInfo*> keep{&Cheats::StaticType(), &Modal::StaticType()};
    s.manager->CloseAllExcept(&keep);
    EXPECT_EQ(s.manager->TryGet<TopPanel>(), nullptr);
    EXPECT_NE(s.manager->TryGet<Cheats>(), nullptr);
    EXPECT_NE(s.manager->ModalObject(), nullptr) << "Modal listed: the backdrop stays";
    // A null list is refused with an exception and isn't taken to mean an empty one.
    EXPECT_THROW(s.manager->CloseAllExcept(nullptr), std::invalid_argument);

    int events = 0;
    s.manager->OnGuiStackChanged() +=
        Delegate<void(GuiControllerBase*, bool)>::From([&](GuiControllerBase*, bool) { ++events; });
    // Cheats is still open here, so the zero count means that CloseAll removes entries without
    // raising the event.
    s.manager->CloseAll();
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(s.manager->Stack().empty());
    EXPECT_EQ(s.manager->ModalObject(), nullptr);
}

TEST(GuiManager, BackKeyClosesOnlyTheTopDialog) {
    GuiScene s;
    // The key is held for one frame and released for another, so that the next call counts as a
    // new press.
    auto press = [&] {
        Input::System()->KeyDown(KeyCode::Escape);
        s.h.Step();
        Input::System()->KeyUp(KeyCode::Escape);
        s.h.Step();
    };
    s.manager->Show<TopPanel>(DisplayMode::Persistent);
    s.manager->Show<Lobby>(DisplayMode::Screen);
    press();
    // With no dialog open the key closes nothing: screens and persistent controllers stay.
    EXPECT_EQ(s.manager->Stack().size(), 2u);
    s.manager->Show<Settings>(DisplayMode::Dialog);
    s.manager->Show<Shop>(DisplayMode::Dialog);
    press();
    EXPECT_EQ(s.manager->TryGet<Shop>(), nullptr);
    EXPECT_NE(s.manager->TryGet<Settings>(), nullptr);

    // The number ranks the request. A block set at 5 isn't lifted by a call at 3, but is lifted by
    // one at 5.
    s.manager->DisableBackButtonProcessing(true, 5);
    s.manager->DisableBackButtonProcessing(false, 3);
    EXPECT_TRUE(s.manager->BackButton()->DisableProcessing);
    press();
    EXPECT_NE(s.manager->TryGet<Settings>(), nullptr) << "processing disabled";
    s.manager->DisableBackButtonProcessing(false, 5);
    EXPECT_FALSE(s.manager->BackButton()->DisableProcessing);
    s.manager->DisableBackButtonProcessing(true);
    EXPECT_TRUE(s.manager->BackButton()->DisableProcessing);
}

TEST(GuiManager, FailuresAreReported) {
    GuiScene s;
    auto* lobby = s.manager->Show<Lobby>(DisplayMode::Screen);
    s.manager->Close(lobby, false);
    // The first call already took the lobby off the stack, so the second only logs an error and
    // doesn't throw.
    s.manager->Close(lobby, false);
    EXPECT_TRUE(s.h.log().ContainsSubstring(
        "Cannot close screen Tests.Gui.Lobby. It's not in the GUI stack"));

    class Missing : public GuiController {
        PLATFORM_TYPE(Missing, GuiController, "Tests.Gui.Missing")
    };
    // The class has type information but no entry in the pool, so Show both logs and throws, and
    // it must leave nothing on the stack.
    EXPECT_THROW(s.manager->Show<Missing>(DisplayMode::Dialog), std::runtime_error);
    EXPECT_TRUE(s.h.log().ContainsSubstring("No such gui in GuiPool: Tests.Gui.Missing"));
    EXPECT_TRUE(s.manager->Stack().empty());
}

TEST(GuiManager, ACloseGoesOnOnceWhateverEndsIt) {
    GuiScene s;
    int closed = 0;
    // Counts closings only; an opening adds 0.
    s.manager->OnGuiStackChanged() += Delegate<void(GuiControllerBase*, bool)>::From(
        [&](GuiControllerBase*, bool opened) { closed += opened ? 0 : 1; });
    auto* shop = static_cast<GuiController*>(s.manager->Show<Shop>(DisplayMode::Dialog));
    shop->Close();
    ASSERT_EQ(closed, 1);
    // The pool hands out the same controller again; its earlier close is over and stays over.
    ASSERT_EQ(s.manager->Show<Shop>(DisplayMode::Dialog), shop);
    shop->CloseImmediate();
    EXPECT_EQ(closed, 2);

    // An immediate close during the close animation ends that close at once, and only once.
    ASSERT_EQ(s.manager->Show<Shop>(DisplayMode::Dialog), shop);
    shop->_animationType = Anim::CrossFade;
    shop->Close();
    EXPECT_EQ(closed, 2) << "fading out";
    shop->CloseImmediate();
    EXPECT_EQ(closed, 3);
    EXPECT_FALSE(shop->Owner().ActiveSelf());
    // Runs past the time when the interrupted fade would have ended, to show that it doesn't
    // report the close again.
    s.h.StepSeconds(0.5);
    EXPECT_EQ(closed, 3);
}

TEST(GuiManager, AManagerDestroyedDuringACloseAnimationIsNotReachedWhenItEnds) {
    GuiScene s;
    auto* shop = static_cast<GuiController*>(s.manager->Show<Shop>(DisplayMode::Dialog));
    shop->_animationType = Anim::CrossFade;
    // Tells whether the controller outlived its manager, which the raw pointer can't do. It is
    // asserted before the pointer is used again.
    Ref<GuiController> shopRef(shop);
    shop->Close();
    Object::Destroy(&s.manager->Owner());
    s.h.StepSeconds(0.5);
    ASSERT_TRUE(shopRef);
    EXPECT_FLOAT_EQ(shop->m_CanvasGroup->Alpha(), 0.0f) << "the fade ran to its end";
}

TEST(GuiManager, TryGetAnswersTheLowestMatch) {
    GuiScene s;
    auto* a = s.manager->Show<Settings>(DisplayMode::Dialog);
    s.manager->Show<Shop>(DisplayMode::Dialog);
    // Both open dialogs match the base type, and the one lower in the stack wins.
    EXPECT_EQ(s.manager->TryGet<GuiController>(), a);
    EXPECT_EQ(s.manager->GetAll<GuiController>().size(), 2u);
    // Returns the dialog that is already open instead of showing a second one.
    EXPECT_EQ(s.manager->TryGetOrCreate<Settings>(DisplayMode::Dialog), a);
}

TEST(GuiManager, BackdropClickClosesOnlyNonModalDialogs) {
    GuiScene s;
    auto* shop = static_cast<GuiController*>(s.manager->Show<Shop>(DisplayMode::Dialog));
    shop->IsModal = true;
    Modal* modal = s.manager->ModalObject()->GetComponent<Modal>();
    modal->OnClicked();
    EXPECT_EQ(s.manager->TryGet<Shop>(), shop);
    // The flag is read at each click, so changing it on an open dialog takes effect.
    shop->IsModal = false;
    modal->OnClicked();
    EXPECT_EQ(s.manager->TryGet<Shop>(), nullptr);
}

// --- fader

TEST(Fader, FadeOutTakesOverHalfWay) {
    GuiScene s;
    auto contract = Nimbrel::Common::Modules::Modules::All().Resolve<CGUI>();
    int inDone = 0, outDone = 0;
    Time::SetTimeScale(0.0);  // real time drives fades
    contract->DoFadeIn.Execute({1.0f, [&] { ++inDone; }});
    EXPECT_FALSE(s.fade->BlocksRaycasts()) << "not blocking by default";
    s.h.StepSeconds(0.5);
    const float half = s.fade->Alpha();
    EXPECT_NEAR(half, 0.5f, 0.05f);
    contract->DoFadeOut.Execute({1.0f, [&] { ++outDone; }});
    // A single step must already bring the alpha below the half-way value: the fade-out starts
    // from the current alpha, not from 1.
    s.h.Step();
    EXPECT_LT(s.fade->Alpha(), half);
    s.h.StepSeconds(1.1);
    // The replaced fade-in never completes, so its callback isn't run.
    EXPECT_EQ(inDone, 0);
    EXPECT_EQ(outDone, 1);
    EXPECT_FLOAT_EQ(s.fade->Alpha(), 0.0f);
    EXPECT_FALSE(s.fade->BlocksRaycasts());
}

TEST(Fader, ZeroDurationAndBlocking) {
    GuiScene s;
    auto contract = Nimbrel::Common::Modules::Modules::All().Resolve<CGUI>();
    contract->IsFadeEffectBlocking.SetValue(true);
    int done = 0;
    contract->DoFadeIn.Execute({0.0f, [&] { ++done; }});
    // A duration of zero still reaches full alpha and runs the callback once, within one step.
    s.h.Step();
    EXPECT_FLOAT_EQ(s.fade->Alpha(), 1.0f);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(s.fade->BlocksRaycasts());
    // The fade group is the last child of the canvas, so it is drawn over its siblings.
    EXPECT_EQ(s.fade->Owner().SiblingIndex(), s.canvasObj->ChildCount() - 1);

    s.staticCanvas->fadeCanvasGroup = Ref<CanvasGroup>();
    contract->DoFadeOut.Execute({0.0f, [&] { ++done; }});
    s.h.Step();
    // Without a fade group the request is only logged and its callback is dropped, so the count
    // stays at 1.
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(s.h.log().ContainsSubstring("No fade canvas group attached"));
}

}  // namespace
