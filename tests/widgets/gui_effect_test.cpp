/*
 * Exercises grey, desaturate and custom-material effects on UI graphics, the routine that slides a
 * panel, and a component that swaps in its own material copy. Each test gets a fresh fixture
 * holding a canvas, one settings component and three materials. Effects are applied on behalf of
 * an owner object and taken back with Reset for that same owner, so most tests apply effects for
 * one or two owners, reset them in a chosen order and compare colour and material after each call.
 * Destruction and routines advance only through the harness Step, which makes the position of
 * those calls part of each check.
 */
#include "widgets/gui_effect.h"

#include <gtest/gtest.h>

#include "core/vantor_log.h"
#include "platform/render/shader.h"
#include "platform/routines/routine.h"
#include "platform/ui_test_util.h"

using namespace platform;
using namespace Vantor::Utils::GuiEffect;

namespace {

// The harness is declared first, so it exists before the other members and outlives them. The
// constructor body runs after the member initialisers, so desat is already created when the
// settings receive it.
struct GuiEffectTest : ::testing::Test {
    platform::testing::Harness h;
    Canvas* canvas = nullptr;
    GuiEffect* settings = nullptr;
    std::shared_ptr<Material> desat = Material::Create(Shader::Find("UI"), "Desaturate");
    std::shared_ptr<Material> customA = Material::Create(Shader::Find("UI"), "A");
    std::shared_ptr<Material> customB = Material::Create(Shader::Find("UI"), "B");
    // Alpha 0.8 differs from the grey colour's alpha of 1, so a restore that forgot alpha would
    // fail the comparisons with kRed.
    const glm::vec4 kRed{1, 0, 0, 0.8f};

    GuiEffectTest() {
        canvas = &uitest::MakeCanvas(h);
        settings = h.Make("GuiEffect").AddComponent<GuiEffect>();
        settings->desaturateMaterial = desat;
        settings->grayColor = {0.5f, 0.5f, 0.5f, 1};
    }
    Image& Img(SceneObject& parent, const std::string& name) {
        Image& i = uitest::MakeImage(parent, name, {0, 0}, {10, 10});
        i.SetColor(kRed);
        return i;
    }
    SceneObject& Root() { return canvas->Owner(); }
};

// Grey is the weaker effect and desaturation the stronger. While desaturation is shown the image
// has its original colour back, and removing it brings the grey of owner a forward again.
TEST_F(GuiEffectTest, OwnersStackByStrengthAndTheLastResetRestoresTheOriginal) {
    SceneObject& a = h.Make("OwnerA");
    SceneObject& b = h.Make("OwnerB");
    Image& img = Img(Root(), "Button");

    GuiEffect::GrayEffect(img.Owner(), a);
    EXPECT_EQ(img.Color(), settings->grayColor);
    GuiEffect::Desaturate(img.Owner(), b);
    EXPECT_EQ(img.GetMaterial(), desat);
    EXPECT_EQ(img.Color(), kRed);
    GuiEffect::Reset(img.Owner(), b);
    EXPECT_EQ(img.Color(), settings->grayColor);
    EXPECT_EQ(img.GetMaterial(), nullptr);
    GuiEffect::Reset(img.Owner(), a);
    EXPECT_EQ(img.Color(), kRed);
    EXPECT_EQ(img.GetMaterial(), nullptr);
    // Reset marks the state as destroyed, but it stays attached until the next Step, so the count
    // is still 1 here.
    ASSERT_EQ(img.Owner().GetComponents<GuiEffectState>().size(), 1u);
    EXPECT_TRUE(img.Owner().GetComponent<GuiEffectState>()->Destroyed());
    // A new effect before the end of the frame does not reuse the leaving state.
    GuiEffect::GrayEffect(img.Owner(), a);
    // The two are the leaving state and the new one; the Step below removes only the first.
    EXPECT_EQ(img.Owner().GetComponents<GuiEffectState>().size(), 2u);
    h.Step();
    ASSERT_EQ(img.Owner().GetComponents<GuiEffectState>().size(), 1u);
    EXPECT_FALSE(img.Owner().GetComponent<GuiEffectState>()->Destroyed());
}

TEST_F(GuiEffectTest, WeakerOrEqualEffectsOfLaterOwnersDoNotReplaceTheShownOne) {
    SceneObject& a = h.Make("OwnerA");
    SceneObject& b = h.Make("OwnerB");
    Image& img = Img(Root(), "Button");
    GuiEffect::Desaturate(img.Owner(), a);
    GuiEffect::GrayEffect(img.Owner(), b);
    EXPECT_EQ(img.GetMaterial(), desat);
    // The grey of owner b was recorded although it was not shown, so it appears once the stronger
    // effect is gone.
    GuiEffect::Reset(img.Owner(), a);
    EXPECT_EQ(img.Color(), settings->grayColor);

    Image& other = Img(Root(), "Other");
    GuiEffect::SetCustomMaterial(other.Owner(), a, customA);
    // Both effects have equal strength, so the earlier owner keeps its material on display and
    // customB waits behind it.
    GuiEffect::SetCustomMaterial(other.Owner(), b, customB);
    EXPECT_EQ(other.GetMaterial(), customA);
    // A second effect of one owner is ignored, whatever its kind.
    GuiEffect::Desaturate(other.Owner(), a);
    EXPECT_EQ(other.GetMaterial(), customA);
    GuiEffect::Reset(other.Owner(), a);
    EXPECT_EQ(other.GetMaterial(), customB);
    // A reset by an owner without an effect changes nothing.
    GuiEffect::Reset(other.Owner(), a);
    EXPECT_EQ(other.GetMaterial(), customB);
}

TEST_F(GuiEffectTest, DesaturateWalkSkipsMarkedSubtreesAndRichTextMeshesAndDarkensTexts) {
    SceneObject& a = h.Make("Owner");
    SceneObject& panel = uitest::MakeRect(Root(), "Panel", {0, 0}, {100, 100}).Owner();
    Image& shown = Img(panel, "Shown");
    SceneObject& kept = uitest::MakeRect(panel, "Kept", {0, 0}, {10, 10}).Owner();
    // The marker sits on the parent, yet it is the child image that must stay untouched, which
    // shows that the walk leaves out the whole subtree.
    kept.AddComponent<SkipDesaturate>();
    Image& keptChild = Img(kept, "KeptChild");
    SceneObject& label = uitest::MakeRect(panel, "Label", {0, 0}, {10, 10}).Owner();
    Text* text = label.AddComponent<Text>();
    text->SetColor({0.8f, 0.4f, 1.0f, 0.5f});
    // A material other than null lets the test tell a text that kept its material from one that
    // had it cleared.
    text->SetMaterial(customA);
    SceneObject& subMesh = uitest::MakeRect(label, "SubMesh", {0, 0}, {10, 10}).Owner();
    subMesh.AddComponent<TextSubMesh>();
    Image& underSubMesh = Img(subMesh, "Inline");

    GuiEffect::Desaturate(panel, a, true);
    EXPECT_EQ(shown.GetMaterial(), desat);
    EXPECT_EQ(keptChild.GetMaterial(), nullptr);
    EXPECT_EQ(underSubMesh.GetMaterial(), nullptr);
    EXPECT_EQ(text->GetMaterial(), customA);
    // A text is darkened instead of given the desaturate material: each colour channel drops to a
    // quarter, so 0.8, 0.4, 1.0 become 0.2, 0.1, 0.25, while alpha stays 0.5.
    EXPECT_NEAR(text->Color().r, 0.2f, 1e-6);
    EXPECT_NEAR(text->Color().g, 0.1f, 1e-6);
    EXPECT_NEAR(text->Color().b, 0.25f, 1e-6);
    EXPECT_FLOAT_EQ(text->Color().a, 0.5f);
}

TEST_F(GuiEffectTest, ResetPassesObjectsWithoutAGraphicAndStopsAtAGraphicWithoutState) {
    SceneObject& a = h.Make("Owner");
    SceneObject& holder = Root().CreateChild("Holder");  // no graphic
    Image& touched = Img(holder, "Touched");
    Image& below = Img(touched.Owner(), "Below");
    GuiEffect::GrayEffect(holder, a);
    Image& untouched = Img(holder, "Untouched");  // came after the effect: no state
    Image& hidden = Img(untouched.Owner(), "Hidden");
    // The hidden image gets its own state for the same owner, so only the end of the walk above it
    // can explain why it stays grey after the reset of holder.
    GuiEffect::GrayEffect(hidden.Owner(), a);

    GuiEffect::Reset(holder, a);
    EXPECT_EQ(touched.Color(), kRed);
    EXPECT_EQ(below.Color(), kRed);
    EXPECT_EQ(hidden.Color(), settings->grayColor) << "the walk ended at the untouched graphic";
    // Starting directly at the hidden image succeeds, so its state was left intact by the earlier
    // walk.
    GuiEffect::Reset(hidden.Owner(), a);
    EXPECT_EQ(hidden.Color(), kRed);

    // A custom material skips texts, and only the root without `recursive`.
    Image& root = Img(Root(), "Root");
    Image& second = Img(root.Owner(), "Second");
    GuiEffect::SetCustomMaterial(root.Owner(), a, customA);
    EXPECT_EQ(root.GetMaterial(), customA);
    EXPECT_EQ(second.GetMaterial(), nullptr);
}

TEST_F(GuiEffectTest, ADuplicateSettingsObjectDestroysOnlyItself) {
    SceneObject& dup = h.Make("Duplicate");
    dup.AddComponent<GuiEffect>();
    h.Step();
    EXPECT_EQ(GuiEffect::Instance(), settings);
    EXPECT_EQ(h.Make("probe").GetComponent<GuiEffect>(), nullptr);
    // Destroying the owner takes the settings component with it, so the checks after the next Step
    // no longer read from settings.
    Object::Destroy(&settings->Owner());
    h.Step();
    EXPECT_EQ(GuiEffect::Instance(), nullptr);
    // Without settings the walks that need them log and change nothing.
    Vantor::Utils::VantorLogPassScope pass;
    Image& img = Img(Root(), "Button");
    GuiEffect::GrayEffect(img.Owner(), img.Owner());
    EXPECT_EQ(img.Color(), kRed);
    EXPECT_TRUE(h.log().ContainsSubstring("GrayEffect needs a GuiEffect"));
}

TEST_F(GuiEffectTest, SlideReachesTheTargetAndAZeroTimeFinishesOnTheSecondStep) {
    struct Case {
        float time;
        int stepsToFinish;
    };
    for (Case c : {Case{0.0f, 1}, Case{0.1f, 7}}) {
        RectTransform& panel = uitest::MakeRect(Root(), "Panel", {0, 0}, {10, 10});
        h.Step();  // a frame with a delta, as in a running game
        // A counter instead of a flag lets the last check of the loop catch a callback that runs
        // twice.
        int finished = 0;
        RoutineHandle r = canvas->StartRoutine(GuiEffect::AnimateSlide(
            Ref<RectTransform>(&panel), {100, 50}, c.time, [&] { ++finished; }));
        // Even with a time of zero, starting the routine does not call the callback at once; it
        // takes a Step.
        EXPECT_EQ(finished, 0);
        h.Step(c.stepsToFinish);
        EXPECT_EQ(finished, 1) << c.time;
        EXPECT_EQ(panel.AnchoredPosition(), glm::vec2(100, 50));
        h.Step(3);
        EXPECT_EQ(finished, 1);
    }
}

TEST_F(GuiEffectTest, SaturatedSpriteDestroysOnlyTheCopyItMade) {
    Image& img = Img(Root(), "Icon");
    img.SetMaterial(customA);
    auto* s = img.Owner().AddComponent<SaturatedSprite>();
    // The copy is made for this image, so the reference has to be set before the Step after which
    // the material is checked.
    s->saturatedImage = Ref<Image>(&img);
    h.Step();
    ASSERT_NE(img.GetMaterial(), customA);
    EXPECT_FLOAT_EQ(img.GetMaterial()->GetFloat("_Desaturate"), 1);
    // The shared material keeps its value of 0, so other graphics using customA are not affected
    // by the 1 written to the copy.
    EXPECT_FLOAT_EQ(customA->GetFloat("_Desaturate"), 0);
    // Replacing the material before the component goes checks that its cleanup neither clears
    // customB nor puts customA back.
    img.SetMaterial(customB);
    Object::Destroy(s);
    h.Step();
    EXPECT_EQ(img.GetMaterial(), customB);
}

}  // namespace
