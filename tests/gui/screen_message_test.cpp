/*
 * Drives the on-screen message GUI through its manager and checks the message column, the delayed
 * warnings and the connection indicator. Each test builds a MessageScene, whose constructor wires
 * the templates by hand; the GUI itself is created on the first request, and later requests reach
 * the same one. Messages become children of the column in the order shown, so a child index stands
 * for age. Time moves only when the harness steps, which lets the tests look just before and just
 * after a deadline.
 */
#include "gui/screen_message.h"

#include <gtest/gtest.h>

#include "gui_fixture.h"
#include "platform/loop/time.h"
#include "platform/render/quality.h"

using namespace platform;
using namespace Vantor::Gui;
using namespace Vantor::Gui::Controllers;
using namespace Vantor::Gui::Controllers::Elements;
using namespace Tests::Gui;

namespace {

// The message GUI as a template in "GuiPool": a column and a connection element with its icon.
struct MessageScene : GuiScene {
    // Owned here because the screen message holds only a Ref to it; it has to outlive the spawning
    // of messages.
    std::unique_ptr<SceneObject> messageTemplate;

    MessageScene() {
        messageTemplate = SceneObject::CreateTemplate("Message");
        // The height of 100 is what the slide test sees as its starting offset of -100.
        UseRect(*messageTemplate).SetSizeDelta({600, 100});
        auto* text = messageTemplate->AddComponent<Text>();
        messageTemplate->AddComponent<MessageElement>()->_messageText = Ref<Text>(text);

        auto t = SceneObject::CreateTemplate("ScreenMessage");
        UseRect(*t);
        auto* group = t->AddComponent<CanvasGroup>();
        auto* sm = t->AddComponent<ScreenMessage>();
        sm->m_CanvasGroup = Ref<CanvasGroup>(group);
        sm->_messageTemplate = Ref<SceneObject>(messageTemplate.get());
        SceneObject& layout = t->CreateChild("Layout");
        sm->_layoutRoot = Ref<RectTransform>(&UseRect(layout));
        SceneObject& connection = t->CreateChild("Connection");
        UseRect(connection);
        auto* ce = connection.AddComponent<ConnectionElement>();
        ce->_label = Ref<Text>(connection.AddComponent<Text>());
        SceneObject& icon = connection.CreateChild("Icon");
        UseRect(icon);
        ce->_connectingIcon = Ref<ConnectingIcon>(icon.AddComponent<ConnectingIcon>());
        icon.SetActive(false);
        connection.SetActive(false);
        sm->_connectionElement = Ref<ConnectionElement>(ce);
        // Must come before the move below, which leaves t null. The templates list then keeps the
        // object alive.
        pool->AddTemplate(*t);
        templates.push_back(std::move(t));
    }
    // The quality level is global, so a test that lowers it would otherwise change the animations
    // of later tests.
    ~MessageScene() { QualitySettings::Reset(); }

    ScreenMessage& Gui() {
        // Returns the existing GUI after the first call, so the helpers below can call it freely.
        return *manager->TryGetOrCreate<ScreenMessage>(DisplayMode::Persistent);
    }
    SceneObject& Column() { return Gui()._layoutRoot->Owner(); }
    MessageElement* At(int i) { return Column().Child(i).GetComponent<MessageElement>(); }
};

TEST(ScreenMessage, OldestMessagesAreDismissedOnce) {
    MessageScene s;
    // Six messages exceed the five that may stay: m0 starts hiding but remains a child while it
    // animates out, hence a count of 6 with one hiding.
    for (int i = 0; i < 6; ++i) s.manager->ShowMessage("m" + std::to_string(i));
    EXPECT_EQ(s.Column().ChildCount(), 6);
    EXPECT_TRUE(s.At(0)->IsHiding());
    EXPECT_FALSE(s.At(1)->IsHiding());
    // The alert makes seven children. Only m1 is newly dismissed, as m0 is already on its way out
    // and must not be counted again.
    s.manager->ShowAlert("m6");
    EXPECT_TRUE(s.At(1)->IsHiding());
    EXPECT_FALSE(s.At(2)->IsHiding());
    EXPECT_EQ(s.At(6)->_messageText->GetText(), "m6");
    EXPECT_EQ(s.At(5)->_messageText->Color(), glm::vec4(1.0f)) << "plain messages are white";
}

TEST(ScreenMessage, ColumnSlidesUpFromOneMessageLower) {
    MessageScene s;
    s.manager->ShowMessage("a");
    RectTransform& column = *s.Gui()._layoutRoot;
    EXPECT_EQ(column.AnchoredPosition(), glm::vec2(0, -100)) << "starts one message lower";
    s.h.StepSeconds(0.15);
    const float mid = column.AnchoredPosition().y;
    EXPECT_GT(mid, -100.0f);
    // 440 is the resting position that the slide reaches at the end of this test.
    EXPECT_LT(mid, 440.0f);
    s.manager->ShowMessage("b");  // restarts from where the first slide stands
    // The second message lowers the column by one message height from its current place, not from
    // the resting position, so there is no jump.
    EXPECT_FLOAT_EQ(column.AnchoredPosition().y, mid - 100.0f);
    s.h.StepSeconds(0.4);
    EXPECT_EQ(column.AnchoredPosition(), glm::vec2(0, 440));
}

TEST(ScreenMessage, LowestQualityNeitherSlidesNorAnimates) {
    MessageScene s;
    QualitySettings::SetQualityLevel(0);
    s.manager->ShowMessage("a");
    RectTransform& column = *s.Gui()._layoutRoot;
    EXPECT_EQ(column.AnchoredPosition(), glm::vec2(0, 0));
    // 2.9 s is just short of the 3 s display time, and the further 0.2 s passes it.
    s.h.StepSeconds(2.9);
    EXPECT_EQ(s.Column().ChildCount(), 1);
    s.h.StepSeconds(0.2);
    EXPECT_EQ(s.Column().ChildCount(), 0) << "removed after its 3 s";
    for (int i = 0; i < 6; ++i) s.manager->ShowMessage("m");
    s.h.Step();
    EXPECT_EQ(s.Column().ChildCount(), 5) << "the dismissed one is removed at once";
}

TEST(ScreenMessage, DelayedWarningWaitsForGameTime) {
    MessageScene s;
    s.Gui();
    s.manager->ShowWarning("w", 2.0f);
    Time::SetTimeScale(0.0);
    // Three seconds with game time stopped would exceed the 2 s delay if it ran on real time.
    s.h.StepSeconds(3.0);
    EXPECT_EQ(s.Column().ChildCount(), 0);
    Time::SetTimeScale(1.0);
    // Game time reaches 1.9 s here and 2.1 s after the next step, so the warning falls between the
    // two checks.
    s.h.StepSeconds(1.9);
    EXPECT_EQ(s.Column().ChildCount(), 0);
    s.h.StepSeconds(0.2);
    ASSERT_EQ(s.Column().ChildCount(), 1);
    EXPECT_EQ(s.At(0)->_messageText->Color(), ScreenMessage::kWarningColour);
}

TEST(ScreenMessage, ConnectionIndicatorCountsReports) {
    MessageScene s;
    ScreenMessage& gui = s.Gui();
    SceneObject& connection = gui._connectionElement->Owner();
    s.manager->ShowConnection(true, "Connecting");
    // A second report of the same connection, so two closing reports are needed before the
    // indicator goes away.
    s.manager->ShowConnection(true, "Connecting");
    EXPECT_TRUE(connection.ActiveSelf());
    EXPECT_EQ(gui._connectionElement->_label->GetText(), "Connecting");
    s.manager->ShowConnection(false, "");
    // Leaves time for a hide animation, so that an indicator wrongly hidden by the first closing
    // report would be noticed.
    s.h.StepSeconds(0.5);
    EXPECT_TRUE(connection.ActiveSelf());
    s.manager->ShowConnection(false, "");
    s.h.StepSeconds(0.5);
    EXPECT_FALSE(connection.ActiveSelf());
    EXPECT_EQ(gui.RetainCount(), 0);
    EXPECT_FLOAT_EQ(gui.m_CanvasGroup->Alpha(), 1.0f) << "messages visible again";
}

TEST(ScreenMessage, ConnectingIconFadesTheRadioIn) {
    platform::testing::Harness h;
    SceneObject& obj = SceneObject::Create("Icon");
    obj.SetActive(false);
    auto* icon = obj.AddComponent<ConnectingIcon>();
    SceneObject& radio = SceneObject::Create("Radio");
    icon->_radioIcon = Ref<CanvasGroup>(radio.AddComponent<CanvasGroup>());
    icon->_radioDelay = 0.5f;
    icon->_radioFadeInTime = 0.5f;
    icon->Show(true);
    EXPECT_FLOAT_EQ(icon->_radioIcon->Alpha(), 0.0f);
    // Three steps of 0.25 s give 0.75 s. After the 0.5 s delay, 0.25 s of the 0.5 s fade has
    // passed, so alpha is 0.5.
    h.StepWith(0.25, 3);
    EXPECT_NEAR(icon->_radioIcon->Alpha(), 0.5f, 1e-4);
    icon->Show(false);
    EXPECT_FALSE(obj.ActiveSelf());
    EXPECT_FALSE(icon->StartTime().has_value());
}

}  // namespace
