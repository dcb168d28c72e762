/*
 * Checks how rectangles follow the screen's safe area, how a tab strip selects and disables its
 * tabs, and how the keyed maps answer lookups. The safe area tests set a screen and an area, step
 * frames and read the anchors. The tab tests write a dialog as JSON, load it through the resource
 * system and drive the resulting components. They rely on `TabsOwner` being registered by name
 * before the dialog is loaded, which the static initializer at the end of the file does.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/vantor_log.h"
#include "platform/content/resources.h"
#include "platform/device/screen.h"
#include "platform/render/shader.h"
#include "platform/ui/selectable.h"
#include "platform/ui_test_util.h"
#include "widgets/dialog_tabs.h"
#include "widgets/gui_effect.h"
#include "widgets/keyed_maps.h"
#include "widgets/safe_area.h"

using namespace platform;
using Nimbrel::Common::Modules::UI::SafeArea;
using Vantor::Gui::DialogTabsManager;
using Vantor::Gui::Controllers::Elements::DialogTab;

namespace {

struct SafeAreaTest : ::testing::Test {
    platform::testing::Harness h;
    Canvas* canvas = nullptr;
    SafeAreaTest() {
        canvas = &uitest::MakeCanvas(h);
        Screen::Set({1080, 1920}, 400);
    }
    // The anchors start at the corners of the parent, so an axis that a component leaves alone
    // still reads 0 and 1.
    RectTransform& FullScreen(const std::string& name) {
        RectTransform& r = uitest::MakeRect(canvas->Owner(), name, {0, 0}, {0, 0});
        r.SetAnchorMin({0, 0});
        r.SetAnchorMax({1, 1});
        return r;
    }
};

TEST_F(SafeAreaTest, FitterFollowsTheAreaPerAxisEveryFrame) {
    // `area` is in pixels, `min` and `max` are the anchors expected from it as fractions of the
    // 1080 x 1920 screen.
    struct Case {
        bool horizontal, vertical;
        UiRectF area;
        glm::vec2 min, max;
    };
    // In the first case the top anchor is 1800 / 1920 = 0.9375. The second has the same area with
    // the vertical axis off, so it stays at 1. In the third the horizontal inset of 40 is ignored
    // and the vertical anchors are 80 / 1920 and (80 + 1760) / 1920.
    const Case cases[] = {
        {true, true, {0, 0, 1080, 1800}, {0, 0}, {1, 0.9375f}},
        {true, false, {0, 0, 1080, 1800}, {0, 0}, {1, 1}},
        {false, true, {40, 80, 1000, 1760}, {0, 80.0f / 1920}, {1, 1840.0f / 1920}},
    };
    for (const Case& c : cases) {
        // A fresh panel per case, so anchors written for one case cannot pass for the result of
        // the next.
        RectTransform& r = FullScreen("Panel");
        auto* f = r.Owner().AddComponent<SafeAreaFitter>();
        f->fitHorizontaly = c.horizontal;
        f->fitVerticaly = c.vertical;
        Screen::SetSafeArea(c.area);
        h.Step();
        EXPECT_EQ(r.AnchorMin(), c.min);
        EXPECT_EQ(r.AnchorMax(), c.max);
        Object::Destroy(&r.Owner());
    }
    // A change while active is followed on the next frame; IOS keeps the authored anchors.
    RectTransform& follows = FullScreen("Follows");
    follows.Owner().AddComponent<SafeAreaFitter>();
    RectTransform& ios = FullScreen("Ios");
    ios.Owner().AddComponent<SafeAreaFitter>()->platforms = TargetPlatforms::IOS;
    // The last case's area is still set, so this step puts the lower anchor at 80 / 1920. The
    // check for 100 / 1920 below then passes only if the later change is followed.
    h.Step();
    Screen::SetSafeArea({0, 100, 1080, 1820});
    h.Step();
    EXPECT_FLOAT_EQ(follows.AnchorMin().y, 100.0f / 1920);
    EXPECT_EQ(ios.AnchorMin(), glm::vec2(0, 0));
    EXPECT_EQ(ios.AnchorMax(), glm::vec2(1, 1));
}

TEST_F(SafeAreaTest, SafeAreaFitsOnceAtTheEndOfItsFirstFrame) {
    Screen::SetSafeArea({0, 0, 1080, 1800});
    RectTransform& r = FullScreen("Panel");
    r.Owner().AddComponent<SafeArea>();
    h.Step();
    EXPECT_FLOAT_EQ(r.AnchorMax().y, 0.9375f);
    // The full screen would give an anchor of 1, so the unchanged 0.9375 shows that this
    // component, unlike the fitter, does not fit again.
    Screen::SetSafeArea({0, 0, 1080, 1920});
    h.Step(2);
    EXPECT_FLOAT_EQ(r.AnchorMax().y, 0.9375f);

    SceneObject& plain = h.Make("NoRect");
    // The reference is kept because the object is expected to be destroyed during the step, after
    // which `plain` may no longer be used.
    Ref<SceneObject> plainRef(&plain);
    plain.AddComponent<SafeArea>();
    // The error is logged as soon as the component is added, while the object itself goes in the
    // following frame.
    EXPECT_TRUE(h.log().ContainsSubstring("no RectTransform was found on NoRect"));
    h.Step();
    EXPECT_FALSE(plainRef.IsAlive());
}

}  // namespace

namespace WidgetTests {
// A dialog's callbacks, by name.
class TabsOwner : public Behaviour {
    // The dialog's JSON names its callbacks as strings, so the methods are registered under those
    // names. Each one appends its own digit, which lets `calls` show both how often and in which
    // order they ran.
    PLATFORM_TYPE_DESCRIBED(TabsOwner, Behaviour, "Tests.TabsOwner", [](TypeInfo& t) {
        t.AddMethod("OnFirst", [](Object& o) { static_cast<TabsOwner&>(o).calls += "1"; });
        t.AddMethod("OnSecond", [](Object& o) { static_cast<TabsOwner&>(o).calls += "2"; });
    })
public:
    std::string calls;
};
}  // namespace WidgetTests

namespace {
using WidgetTests::TabsOwner;
namespace fs = std::filesystem;

struct TabsTest : SafeAreaTest {
    // The harness belongs to the base class and is therefore ready when this initializer asks for
    // its folder.
    fs::path root = h.DataFolder() / "res";
    std::shared_ptr<Material> desat = Material::Create(Shader::Find("UI"), "Desaturate");
    SceneObject* dialog = nullptr;
    TabsOwner* owner = nullptr;
    DialogTabsManager* tabs = nullptr;

    TabsTest() { Resources::SetRoot(root); }
    // The resource root is set through a static call and outlives the fixture, so it is pointed
    // back at the project's assets for the tests that follow.
    ~TabsTest() override { Resources::SetRoot(fs::path(QUILLET_SOURCE_DIR) / "assets"); }

    // A strip of tabs whose callbacks call `methods` on the dialog's owner component.
    void Build(const std::vector<std::string>& methods) {
        // Holds the material that the disabling test expects to find on the images of a disabled
        // tab.
        auto* fx = h.Make("GuiEffect").AddComponent<Vantor::Utils::GuiEffect::GuiEffect>();
        fx->desaturateMaterial = desat;
        std::string entries, children;
        for (std::size_t i = 0; i < methods.size(); ++i) {
            std::string n = std::to_string(i);
            // Entry i ties the tab with id "tab" + i to a method on the component with id "owner".
            // The name is written unchecked, so a test can pass one that does not exist. The comma
            // goes before entries after the first, which keeps the array valid JSON.
            entries += std::string(i ? "," : "") + R"({"Tab": {"ref": "tab)" + n +
                       R"("}, "_callback": {"_component": {"ref": "owner"}, "_method": ")" +
                       methods[i] + R"("}})";
            // The ids must match the refs in the fields: tab 0 uses "button0", "on0" and "off0".
            // The order of the children matters too, since `View` finds "On" as child 0 and "Off"
            // as child 1.
            children +=
                std::string(i ? "," : "") + R"({"name": "Tab)" + n +
                R"(", "transform": {"type": "Platform.UI.RectTransform"},
                "components": [{"type": "Platform.UI.Image"}, {"type": "Platform.UI.Button", "id": "button)" +
                n + R"("},
                    {"type": "Vantor.Gui.Controllers.Elements.DialogTab", "id": "tab)" +
                n + R"(", "fields": {"_id": "t)" + n + R"(", "_button": {"ref": "button)" + n +
                R"("}, "_selectedView": {"ref": "on)" + n +
                R"("}, "_deselectedView": {"ref": "off)" + n + R"("}}}],
                "children": [
                    {"name": "On", "id": "on)" +
                n +
                R"(", "transform": {"type": "Platform.UI.RectTransform"}, "components": [{"type": "Platform.UI.Image"}]},
                    {"name": "Off", "id": "off)" +
                n +
                R"(", "transform": {"type": "Platform.UI.RectTransform"}, "components": [{"type": "Platform.UI.Image"}],
                        "children": [{"name": "Label", "transform": {"type": "Platform.UI.RectTransform"},
                            "components": [{"type": "Platform.UI.Text"}]}]}]})";
        }
        fs::create_directories(root / "Guis");
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before it is loaded.
        std::ofstream(root / "Guis" / "Tabs.json")
            << R"({"root": {"name": "Dialog", "transform": {"type": "Platform.UI.RectTransform"},
                "components": [{"type": "Tests.TabsOwner", "id": "owner"},
                {"type": "Vantor.Gui.DialogTabsManager", "fields": {"_tabCallbacks": [)"
            << entries << R"(]}}], "children": [)" << children << "]}}";
        auto* tmpl = Resources::Load<SceneObject>("Guis/Tabs");
        ASSERT_NE(tmpl, nullptr);
        // The loaded object serves as a template; the tests work on this copy below the canvas.
        dialog = &SceneObject::Instantiate(*tmpl, &canvas->GetTransform());
        owner = dialog->GetComponent<TabsOwner>();
        tabs = dialog->GetComponent<DialogTabsManager>();
    }
    // Valid only after `Build`, which sets `tabs`.
    DialogTab& Tab(int i) { return *tabs->Tabs()[static_cast<std::size_t>(i)]; }
    // `which` is 0 for the selected view and 1 for the deselected one.
    SceneObject& View(int i, int which) { return Tab(i).GetTransform().GetChild(which).Owner(); }
};

TEST_F(TabsTest, SelectingRunsTheCallbackOnceAndKeepsButtonsInStep) {
    Build({"OnFirst", "OnSecond", "OnSecond"});
    // No tab is selected until `Init` or a click chooses one, and -1 stands for that.
    EXPECT_EQ(tabs->SelectedTab(), -1);
    tabs->Init(0);
    EXPECT_EQ(owner->calls, "1");
    EXPECT_TRUE(View(0, 0).ActiveSelf());
    EXPECT_FALSE(View(0, 1).ActiveSelf());
    EXPECT_FALSE(View(1, 0).ActiveSelf());
    // The selected tab's button is switched off and the others stay clickable.
    EXPECT_FALSE(Tab(0).Button()->Interactable());
    EXPECT_TRUE(Tab(1).Button()->Interactable());
    // The same tab again: interactivity refreshed, no second call.
    tabs->OnTabSelected(&Tab(0).Owner());
    EXPECT_EQ(owner->calls, "1");
    // Init runs the callback even for the selected tab.
    tabs->Init(0);
    EXPECT_EQ(owner->calls, "11");
    // A click on a tab's button selects it.
    Tab(1).Button()->OnClick().Invoke();
    // The second tab is bound to `OnSecond`, so the click adds a 2 to the two earlier calls.
    EXPECT_EQ(owner->calls, "112");
    EXPECT_EQ(tabs->SelectedTab(), 1);
    EXPECT_TRUE(View(1, 0).ActiveSelf());
    EXPECT_FALSE(View(0, 0).ActiveSelf());
    // With three tabs the valid indices are 0 to 2, so both ends of the range are tried.
    EXPECT_THROW(tabs->Init(3), std::out_of_range);
    EXPECT_THROW(tabs->Init(-1), std::out_of_range);
}

TEST_F(TabsTest, DisablingDeselectsAndDesaturatesUntilEnabledAgain) {
    Build({"OnFirst", "OnSecond"});
    tabs->Init(1);
    Text* label = View(1, 1).GetTransform().GetChild(0).Owner().GetComponent<Text>();
    // Kept to show that enabling restores the exact colour, after disabling has cut its red
    // channel to a quarter.
    glm::vec4 before = label->Color();
    Tab(1).Enabled(false);
    EXPECT_FALSE(Tab(1).Selected());
    EXPECT_TRUE(View(1, 1).ActiveSelf());
    EXPECT_EQ(View(1, 1).GetComponent<Image>()->GetMaterial(), desat);
    EXPECT_NEAR(label->Color().r, before.r * 0.25f, 1e-6);
    EXPECT_FALSE(Tab(1).Button()->Interactable());
    // The manager keeps its index although the tab itself no longer counts as selected.
    EXPECT_EQ(tabs->SelectedTab(), 1);
    Tab(1).Enabled(true);
    EXPECT_EQ(View(1, 1).GetComponent<Image>()->GetMaterial(), nullptr);
    EXPECT_EQ(label->Color(), before);
    EXPECT_TRUE(Tab(1).Button()->Interactable());
    // Re-enabled, the tab can be chosen again, straight away.
    tabs->OnTabSelected(&Tab(1).Owner());
    // `Init` gave the first 2 and this choice the second. The callback runs although the manager's
    // index was already 1, because disabling had deselected the tab.
    EXPECT_EQ(owner->calls, "22");
    EXPECT_TRUE(Tab(1).Selected());
    EXPECT_TRUE(View(1, 0).ActiveSelf());
    EXPECT_FALSE(View(1, 1).ActiveSelf());
    // Once selected, choosing it again runs nothing more.
    tabs->OnTabSelected(&Tab(1).Owner());
    EXPECT_EQ(owner->calls, "22");
    tabs->OnTabSelected(&Tab(0).Owner());
    tabs->OnTabSelected(&Tab(1).Owner());
    // Going to the first tab and back adds 1 and then 2 to the earlier "22".
    EXPECT_EQ(owner->calls, "2212");
}

TEST_F(TabsTest, AMissingMethodIsReportedAndLeavesThatTabWithoutACallback) {
    Vantor::Utils::VantorLogPassScope pass;
    Build({"OnFirst", "NoSuchMethod"});
    EXPECT_TRUE(
        h.log().ContainsSubstring("no method \"NoSuchMethod\" registered on Tests.TabsOwner"));
    // The tab can still be selected; there is just nothing to call.
    tabs->Init(1);
    EXPECT_EQ(tabs->SelectedTab(), 1);
    EXPECT_EQ(owner->calls, "");
}

TEST(KeyedMaps, FirstEntryWinsAndUnknownIdsLogAndAnswerTheDefault) {
    platform::testing::Harness h;
    Vantor::Utils::VantorLogPassScope pass;
    Vantor::UI::ColorsMap colors;
    // Two entries share a key to show that the earlier one is found, and "Sky" differs from the
    // "sky" asked for below only in case, which is enough to miss.
    colors._colorsMap = {{"gold", {1, 0.8f, 0, 1}}, {"gold", {0, 0, 0, 1}}, {"Sky", {0, 0, 1, 1}}};
    EXPECT_EQ(colors["gold"], glm::vec4(1, 0.8f, 0, 1));
    EXPECT_EQ(colors.GetColor("sky", glm::vec4(0.1f)), glm::vec4(0.1f));
    EXPECT_TRUE(h.log().Contains("No color with key: sky"));
    // Without a default of its own, the index operator answers opaque white for an unknown key.
    EXPECT_EQ(colors["none"], glm::vec4(1, 1, 1, 1));
    Vantor::UI::SpritesMap sprites;
    auto coin = std::make_shared<Sprite>();
    sprites._spritesMap = {{"coin", coin}};
    EXPECT_EQ(sprites["coin"], coin);
    EXPECT_EQ(sprites.GetSprite("gem"), nullptr);
    EXPECT_TRUE(h.log().Contains("No sprite with key: gem"));
}

}  // namespace

namespace {
// This file's classes, registered before main runs (main registers the libraries').
[[maybe_unused]] const bool kLocalTypesRegistered =
    (platform::RegisterType<WidgetTests::TabsOwner>(), true);
}  // namespace
