#include "screens/special_button.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/render/quality.h"
#include "platform/testing/harness.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"

using namespace platform;
using Vantor::Quillet::Gui::SpecialButton;

namespace {

constexpr const char* kNoSound = "[MSound]: Action failed";
constexpr const char* kNoVibration = "[MVibration]: Action failed";

struct ButtonScene {
    platform::testing::Harness h;
    Canvas* canvas = nullptr;
    RectTransform* rect = nullptr;
    SpecialButton* button = nullptr;
    PointerEventData ev;
    int clicks = 0;

    explicit ButtonScene(glm::vec2 pivot = {0.5f, 0.5f}) {
        UiScreen::Set({1080, 1920});
        SceneObject& c = h.Make("Canvas");
        canvas = c.AddComponent<Canvas>();
        c.AddComponent<GraphicRaycaster>();
        canvas->FitToScreen();
        SceneObject& b = c.CreateChild("Button");
        rect = &UseRect(b);
        rect->SetPivot(pivot);
        rect->SetSizeDelta({400, 200});
        rect->SetAnchoredPosition({100, 50});
        b.AddComponent<Image>();
        button = b.AddComponent<SpecialButton>();
        button->OnClick().AddListener([this] { ++clicks; });
        h.Step();
    }
    void Down() { button->OnPointerDown(ev); }
    void Up() { button->OnPointerUp(ev); }
    void Click() { button->OnPointerClick(ev); }
    // Without the sound and vibration managers each play reports itself in the log.
    std::size_t Logged(const char* what) const {
        std::size_t n = 0;
        for (auto& t : const_cast<platform::testing::Harness&>(h).log().Texts(LogType::Error))
            n += t.find(what) != std::string::npos;
        return n;
    }
    std::size_t Sounds() const { return Logged(kNoSound); }
    std::size_t Vibrations() const { return Logged(kNoVibration); }
    float Scale() const { return rect->LocalScale().x; }
};

TEST(SpecialButton, PressAndReleaseScaleFrameByFrame) {
    ButtonScene s;
    ASSERT_EQ(s.button->ScaleTarget.Get(), s.rect) << "its own rect when none is authored";
    s.rect->SetLocalScale(glm::vec3(2.0f));
    s.Down();
    // The scales are taken from the rect at the first press.
    EXPECT_EQ(s.button->NormalAnimationScale(), glm::vec3(2.0f));
    EXPECT_FLOAT_EQ(s.button->MinAnimationScale().x, 1.9f);
    EXPECT_FLOAT_EQ(s.button->MaxAnimationScale().x, 2.1f);
    EXPECT_FLOAT_EQ(s.Scale(), 2.0f) << "the first animated frame shows `from` exactly";
    std::vector<float> down;
    for (int i = 0; i < 4; ++i) {
        s.h.Step();
        down.push_back(s.Scale());
    }
    // 0.05 s at 60 fps: 1/3 and 2/3 of the way, then the end, held.
    EXPECT_NEAR(down[0], 2.0f - 0.1f / 3, 1e-4);
    EXPECT_NEAR(down[1], 2.0f - 0.2f / 3, 1e-4);
    EXPECT_FLOAT_EQ(down[3], 1.9f);
    EXPECT_FALSE(s.button->IsAnimating()) << "ended one frame after reaching `to`";

    s.Up();
    EXPECT_FLOAT_EQ(s.Scale(), 1.9f);
    int frames = 0;
    float peak = 0;
    while (s.button->PointerPressed() && frames < 20) {
        s.h.Step();
        ++frames;
        peak = std::max(peak, s.Scale());
    }
    EXPECT_FLOAT_EQ(peak, 2.1f);
    EXPECT_FLOAT_EQ(s.Scale(), 2.0f);
    // Two legs of four steps each (from, 1/3, 2/3, to) and the finishing step of the second.
    EXPECT_EQ(frames, 8);

    // Never recomputed: a rect scaled since still rests at the first press's scale.
    s.rect->SetLocalScale(glm::vec3(3.0f));
    s.Down();
    EXPECT_FLOAT_EQ(s.Scale(), 2.0f);
}

TEST(SpecialButton, AnimationPivotStaysInPlace) {
    struct Case {
        glm::vec2 rectPivot, animationPivot;
    };
    for (const Case& c : {Case{{0.5f, 0.5f}, {0.5f, 0.5f}}, Case{{0.5f, 0.5f}, {0.0f, 0.0f}},
                          Case{{0.0f, 1.0f}, {1.0f, 0.0f}}}) {
        ButtonScene s(c.rectPivot);
        s.button->AnimationPivot = c.animationPivot;
        auto pointOf = [&] {
            auto w = s.rect->WorldCorners();  // lower-left, upper-left, upper-right, lower-right
            glm::vec2 ll(w[0]), ur(w[2]);
            return ll + (ur - ll) * c.animationPivot;
        };
        const glm::vec2 start = pointOf();
        const glm::vec2 startPos = s.rect->AnchoredPosition();
        s.Down();
        for (int i = 0; i < 6; ++i) {
            s.h.Step();
            EXPECT_NEAR(pointOf().x, start.x, 0.01f);
            EXPECT_NEAR(pointOf().y, start.y, 0.01f);
        }
        EXPECT_FLOAT_EQ(s.Scale(), 0.95f);
        if (c.rectPivot == c.animationPivot) {
            EXPECT_EQ(s.rect->AnchoredPosition(), startPos) << "nothing to correct";
        }
        s.Up();
        s.h.Step(10);
        EXPECT_NEAR(pointOf().x, start.x, 0.01f);
        EXPECT_NEAR(s.rect->AnchoredPosition().y, startPos.y, 0.01f);
    }
}

TEST(SpecialButton, PressDuringReleaseJumpsToRestThenShrinks) {
    ButtonScene s;
    s.Down();
    s.h.Step(4);
    s.Up();
    s.h.Step(2);  // overshooting
    EXPECT_GT(s.Scale(), 0.95f);
    s.Down();
    EXPECT_FLOAT_EQ(s.Scale(), 1.0f);
    EXPECT_TRUE(s.button->PointerPressed());
    s.h.Step(4);
    EXPECT_FLOAT_EQ(s.Scale(), 0.95f);
}

TEST(SpecialButton, LongPressSwallowsTheClickButNotItsFeedback) {
    ButtonScene s;
    s.button->HandlesLongPress = true;
    int longPresses = 0, before = 0;
    s.button->onLongPress.AddListener([&] { ++longPresses; });
    s.button->AddBeforeClickListner(Delegate<void()>::From([&] { ++before; }));

    // Held past the time-out: fires once, and the click after the release is swallowed.
    s.Down();
    s.h.StepSeconds(1.1);
    EXPECT_EQ(longPresses, 1);
    EXPECT_TRUE(s.button->Held());
    s.Up();
    s.Click();
    EXPECT_EQ(s.clicks, 0);
    EXPECT_EQ(before, 0);
    EXPECT_EQ(s.Sounds(), 1u) << "the sound still plays";
    EXPECT_EQ(s.Vibrations(), 1u) << "the vibration still plays";

    // Released early, or left: no long press, and the click goes through.
    s.Down();
    s.h.StepSeconds(0.5);
    s.Up();
    s.h.StepSeconds(1.0);
    s.Click();
    s.Down();
    s.button->OnPointerExit(s.ev);
    s.h.StepSeconds(1.5);
    s.Click();
    EXPECT_EQ(longPresses, 1);
    EXPECT_EQ(s.clicks, 2);
    EXPECT_EQ(before, 2);

    // A lock in the middle of a press leaves the pending long press to fire.
    s.Down();
    s.button->Lock(true, *s.canvas);
    s.h.StepSeconds(1.1);
    EXPECT_EQ(longPresses, 2);
    s.button->Lock(false, *s.canvas);
    s.Up();

    // Every press-down forgets the last long press and arms a new one, also on a button that is
    // not interactable.
    ASSERT_TRUE(s.button->Held());
    s.button->SetInteractable(false);
    s.Down();
    EXPECT_FALSE(s.button->Held());
    s.h.StepSeconds(1.1);
    EXPECT_TRUE(s.button->Held());
    EXPECT_EQ(longPresses, 3);
}

TEST(SpecialButton, ReleaseAfterABlockedFirstPressKeepsItsScale) {
    // Pressed while input was blocked (no scales taken yet), released once it is not.
    ButtonScene s;
    s.button->SetInteractable(false);
    s.Down();
    s.h.Step();
    s.button->SetInteractable(true);
    s.Up();
    s.h.Step(10);
    EXPECT_FLOAT_EQ(s.Scale(), 1.0f);
    EXPECT_FALSE(s.button->PointerPressed());
    // The next press takes its scales as usual.
    s.Down();
    s.h.Step(4);
    EXPECT_FLOAT_EQ(s.Scale(), 0.95f);
}

TEST(SpecialButton, LocksCountOwnersOnce) {
    ButtonScene s;
    SceneObject& a = s.h.Make("A");
    SceneObject& b = s.h.Make("B");
    s.button->Lock(true, a);
    s.button->Lock(true, a);
    s.button->Lock(true, b);
    EXPECT_FALSE(s.button->Enabled());
    s.button->Lock(false, a);
    EXPECT_FALSE(s.button->Enabled()) << "B still holds its lock";
    s.button->Lock(false, s.h.Make("C"));
    EXPECT_FALSE(s.button->Enabled());
    s.button->Lock(false, b);
    EXPECT_TRUE(s.button->Enabled());
    s.button->Lock(false, b);
    EXPECT_TRUE(s.button->Enabled());

    // A locked button takes no pointer events at all.
    s.button->Lock(true, a);
    auto& es = EventSystem::Current();
    const glm::vec2 centre(100 + 540, 50 + 960);
    es.InjectPointerDown(0, centre);
    es.InjectPointerUp(0, centre);
    s.h.Step();
    EXPECT_EQ(s.clicks, 0);
    EXPECT_EQ(s.Sounds(), 0u);
    s.button->Lock(false, a);
    es.InjectPointerDown(0, centre);
    es.InjectPointerUp(0, centre);
    s.h.Step();
    EXPECT_EQ(s.clicks, 1);
    EXPECT_EQ(s.Sounds(), 1u);
}

TEST(SpecialButton, DisabledInMidPressComesBackAtRest) {
    ButtonScene s({0.5f, 0.5f});
    s.button->AnimationPivot = {0, 0};
    const glm::vec2 pos = s.rect->AnchoredPosition();
    s.Down();
    s.h.Step(2);
    s.button->Owner().SetActive(false);
    EXPECT_FLOAT_EQ(s.Scale(), 1.0f);
    EXPECT_NEAR(s.rect->AnchoredPosition().x, pos.x, 1e-3);
    EXPECT_NEAR(s.rect->AnchoredPosition().y, pos.y, 1e-3);
    EXPECT_FALSE(s.button->PointerPressed());
}

TEST(SpecialButton, StillButtonsStillSoundAndClick) {
    // A button that cannot be pressed: no animation, no listeners, yet the feedback plays.
    {
        ButtonScene s;
        s.button->SetInteractable(false);
        s.Down();
        s.h.Step(3);
        EXPECT_FLOAT_EQ(s.Scale(), 1.0f);
        s.Click();
        EXPECT_EQ(s.clicks, 0);
        EXPECT_EQ(s.Sounds(), 1u);
        EXPECT_EQ(s.Vibrations(), 1u);
    }
    // The cheapest quality level switches the animation off at the first frame, for good.
    QualitySettings::SetQualityLevel(0);
    {
        ButtonScene s;
        QualitySettings::SetQualityLevel(3);
        EXPECT_FALSE(s.button->EnableAnimation);
        s.Down();
        s.h.Step(3);
        EXPECT_FLOAT_EQ(s.Scale(), 1.0f);
        s.Up();
        s.Click();
        EXPECT_EQ(s.clicks, 1);
        EXPECT_EQ(s.Sounds(), 1u);
        EXPECT_EQ(s.Vibrations(), 1u);
    }
    QualitySettings::Reset();
}

}  // namespace
