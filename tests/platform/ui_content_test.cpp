/*
 * Builds small interfaces from JSON and by hand, then checks what the platform makes of them:
 * layout, draw list, click delivery and error reports. The first test takes one document the whole
 * way, from Content::Build through an instance and a frame step to a tap that must reach a handler
 * named in the JSON. The second feeds faulty fields and reads the problems out of the thrown
 * error, and the third wires a call to a method that does not exist. Clicked has to be registered
 * before a document can name it, which a static initialiser at the end takes care of.
 */
#include <gtest/gtest.h>

#include "platform/content/document.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/event_system.h"
#include "platform/ui/layout.h"
#include "platform/ui/selectable.h"
#include "ui_test_util.h"

using namespace platform;

namespace {

// The backdrop's click handler, called by name from an authored button.
class Clicked : public Behaviour {
    // The string is the name the JSON uses as "type", and "OnClicked" is what an authored call
    // gives as "method". The lambda receives a plain Object, so its cast relies on the method
    // being looked up through this type's own description.
    PLATFORM_TYPE_DESCRIBED(Clicked, Behaviour, "Test.UI.Clicked", [](TypeInfo& t) {
        t.AddMethod("OnClicked", [](Object& o) { ++static_cast<Clicked&>(o).clicks; });
    })
public:
    Clicked() = default;
    int clicks = 0;
};

// "handler" and "bg" are ids that the "ref" entries point to; the handler sits on the root while
// the button using it is on a child. Order matters too: Backdrop, Label and Icon are expected in
// the draw list in this sequence.
const char* kGui = R"({"root": {"name": "Gui", "transform": {"type": "Platform.UI.RectTransform"},
  "components": [{"type": "Platform.UI.Canvas", "fields": {"sortingOrder": 3}},
                 {"type": "Platform.UI.CanvasScaler", "fields": {"referenceResolution": [1080, 1920]}},
                 {"type": "Platform.UI.GraphicRaycaster"},
                 {"type": "Test.UI.Clicked", "id": "handler"}],
  "children": [
    {"name": "Backdrop",
     "transform": {"type": "Platform.UI.RectTransform",
                   "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
     "components": [{"type": "Platform.UI.Image", "id": "bg",
                     "fields": {"color": "#00000080", "sprite": {"color": "#FF0000"}}},
                    {"type": "Platform.UI.Button",
                     "fields": {"targetGraphic": {"ref": "bg"},
                                "onClick": [{"target": {"ref": "handler"}, "method": "OnClicked"}]}}]},
    {"name": "Row",
     "transform": {"type": "Platform.UI.RectTransform",
                   "fields": {"pivot": [0, 1], "anchorMin": [0, 1], "anchorMax": [0, 1],
                              "sizeDelta": [500, 100], "anchoredPosition": [0, 0]}},
     "components": [{"type": "Platform.UI.HorizontalLayoutGroup",
                     "fields": {"spacing": 10, "padding": {"left": 5}, "childAlignment": "MiddleLeft"}}],
     "children": [
       {"name": "Label", "transform": {"type": "Platform.UI.RectTransform", "fields": {"sizeDelta": [200, 50]}},
        "components": [{"type": "Platform.UI.Text",
                        "fields": {"text": "Play", "fontSize": 48, "alignment": "MiddleCenter"}}]},
       {"name": "Icon", "transform": {"type": "Platform.UI.RectTransform", "fields": {"sizeDelta": [64, 64]}},
        "components": [{"type": "Platform.UI.Image", "fields": {"sprite": "ui/coin.png", "raycastTarget": false}}]}]}]}})";

TEST(UiContent, GuiDocumentBuildsLaysOutDrawsAndClicks) {
    platform::testing::Harness h;
    // Same size as the referenceResolution in the document, so one canvas unit is one pixel and
    // the expected numbers need no scaling.
    UiScreen::Set({1080, 1920});
    auto doc = Content::Build(Json::parse(kGui), "gui.json", nullptr);
    SceneObject& gui = SceneObject::Instantiate(*doc.roots.front());
    // Layout has to run before positions are read, and this frame does it.
    h.Step();

    auto* canvas = gui.GetComponent<Canvas>();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->SortingOrder(), 3);
    auto* row = RectOf(*gui.Find("Row"));
    // An anchored position is that of the pivot, here the icon's middle, hence half of its 64
    // width: 5 + 200 + 10 + 32 = 247. Down is negative from the row's top edge, so the middle of
    // 100 is -50.
    auto* icon = RectOf(*gui.Find("Row/Icon"));
    // Left padding 5, label 200, spacing 10; centred vertically in the 100-high row.
    EXPECT_EQ(icon->AnchoredPosition(), glm::vec2(5 + 200 + 10 + 32, -50));
    // Corner 1 is the upper-left one. Anchors and pivot at (0, 1) put it on the screen's top-left,
    // which is y = 1920 because y grows upwards.
    EXPECT_EQ(row->WorldCorners()[1], glm::vec3(0, 1920, 0));

    auto list = BuildUiDrawList();
    ASSERT_EQ(list.canvases.size(), 1u);
    const auto& items = list.canvases[0].items;
    // Backdrop image, label text and icon image. Row has a layout group but no graphic, so it adds
    // no item.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_NEAR(items[0].color.r, 0.0f, 1e-6);  // #000000 x solid red
    // Hex 80 is 128 of 255. The sprite colour has no alpha digits and counts as opaque, so the
    // product keeps the image's own alpha.
    EXPECT_NEAR(items[0].color.a, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(items[0].max, glm::vec2(1080, 1920));
    EXPECT_EQ(items[1].text, "Play");
    ASSERT_TRUE(items[2].sprite);
    EXPECT_EQ(items[2].sprite->texturePath, "ui/coin.png");

    // The icon is no raycast target: a tap on it reaches the backdrop's button.
    auto& es = EventSystem::Current();
    // Draw items are in the same screen space as pointers, so the centre can be injected as it is:
    // (247, 1870).
    glm::vec2 iconCentre = (items[2].min + items[2].max) * 0.5f;
    es.InjectPointerDown(0, iconCentre);
    es.InjectPointerUp(0, iconCentre);
    h.Step();
    // The counter is read on the instance, so this also shows that the "handler" reference leads
    // to the instance's component; a call landing on the built original would leave 0 here.
    EXPECT_EQ(gui.GetComponent<Clicked>()->clicks, 1);
}

TEST(UiContent, BadFieldsAreReportedWithFileObjectAndField) {
    platform::testing::Harness h;
    // Two faults in one document, a number where a texture path belongs and an unknown enum name,
    // to show that the build gathers problems instead of stopping at the first.
    const char* bad =
        R"({"root": {"name": "Gui", "transform": {"type": "Platform.UI.RectTransform"},
      "children": [{"name": "Img", "transform": {"type": "Platform.UI.RectTransform"},
        "components": [{"type": "Platform.UI.Image", "fields": {"sprite": {"texture": 3}}},
                       {"type": "Platform.UI.Text", "fields": {"alignment": "Middle"}}]}]}})";
    try {
        Content::Build(Json::parse(bad), "bad_gui.json", nullptr);
        FAIL() << "expected a content error";
    } catch (const ContentError& e) {
        // A fatal check, since the lines below index both entries. They come in document order:
        // Image first, then Text.
        ASSERT_EQ(e.Problems().size(), 2u);
        EXPECT_NE(e.Problems()[0].find("bad_gui.json"), std::string::npos);
        EXPECT_NE(e.Problems()[0].find("Img"), std::string::npos);
        EXPECT_NE(e.Problems()[0].find("sprite.texture"), std::string::npos);
        EXPECT_NE(e.Problems()[1].find("\"Middle\" is not a member of Platform.UI.TextAnchor"),
                  std::string::npos);
    }
}

// A bad method name surfaces at click time as a log line, not as an exception, and the listener
// added in code still runs.
TEST(UiContent, MissingClickTargetIsLoggedAndSkipped) {
    platform::testing::Harness h;
    auto& canvas = uitest::MakeCanvas(h);
    auto& img = uitest::MakeImage(canvas.Owner(), "B", {0, 0}, {10, 10});
    auto* button = img.Owner().AddComponent<Button>();
    auto& handlerObj = h.Make("Handler");
    // Filled directly, so the call skips the content loader and the name is first looked up when
    // the click is raised.
    button->PersistentCalls().push_back(
        {Ref<Object>(handlerObj.AddComponent<Clicked>()), "Missing"});
    int clicks = 0;
    button->OnClick().AddListener([&] { ++clicks; });
    EventSystem::Current().InjectPointerDown(0, {5, 5});
    EventSystem::Current().InjectPointerUp(0, {5, 5});
    h.Step();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(h.log().ContainsSubstring("Test.UI.Clicked.Missing does not exist"));
}

}  // namespace

namespace {
// This file's classes, registered before main runs (main registers the libraries').
[[maybe_unused]] const bool kLocalTypesRegistered = (platform::RegisterType<Clicked>(), true);
}  // namespace
