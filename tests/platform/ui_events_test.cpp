/*
 * Injects pointer input, steps the harness so that it is dispatched, and compares which handlers
 * ran and in what order. Recorder components append "object:event" strings to one log owned by the
 * fixture, so calls on different objects end up in a single sequence. The later tests put real
 * controls on the same canvas and look at their callbacks, state colours and raycasts. The last
 * one goes through the input system instead of injecting into the event system.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/event_system.h"
#include "platform/ui/selectable.h"
#include "ui_test_util.h"

using namespace platform;
using namespace uitest;

namespace {

// Records every pointer event it gets, by name.
class Recorder : public EventTrigger {
public:
    // Borrowed, not owned: it points at the fixture's log or a test's. While it is null, events
    // are dropped.
    std::vector<std::string>* log = nullptr;
    void Add(const std::string& e) {
        if (log) log->push_back(Owner().Name() + ":" + e);
    }
    void OnPointerDown(PointerEventData&) override { Add("down"); }
    void OnPointerUp(PointerEventData&) override { Add("up"); }
    void OnPointerClick(PointerEventData&) override { Add("click"); }
    void OnPointerEnter(PointerEventData&) override { Add("enter"); }
    void OnPointerExit(PointerEventData&) override { Add("exit"); }
    void OnInitializePotentialDrag(PointerEventData&) override { Add("potential"); }
    void OnBeginDrag(PointerEventData&) override { Add("begin"); }
    // Logs the whole-pixel x part of the movement alone, so a purely vertical drag reads "drag 0".
    void OnDrag(PointerEventData& d) override {
        Add("drag " + std::to_string(static_cast<int>(d.delta.x)));
    }
    void OnEndDrag(PointerEventData&) override { Add("end"); }
    void OnScroll(PointerEventData& d) override {
        Add("scroll " + std::to_string(static_cast<int>(d.scrollDelta.y)));
    }
};

// GoogleTest makes a new fixture for each test, so the harness, the canvas and the log start fresh
// every time.
struct Events : ::testing::Test {
    platform::testing::Harness h;
    std::vector<std::string> log;
    Canvas* canvas = nullptr;
    EventSystem* es = nullptr;
    void SetUp() override {
        canvas = &MakeCanvas(h);
        es = &EventSystem::Current();
    }
    // The image gives the pointer something to hit, and the recorder on the same object hears
    // about it.
    Recorder& Rec(SceneObject& parent, const std::string& name, glm::vec2 pos, glm::vec2 size) {
        auto& img = MakeImage(parent, name, pos, size);
        auto* r = img.Owner().AddComponent<Recorder>();
        r->log = &log;
        return *r;
    }
};

TEST_F(Events, ClickLongPressAndDragOrder) {
    Rec(canvas->Owner(), "B", {0, 0}, {100, 100});
    es->InjectPointerDown(0, {50, 50});
    h.Step();
    // With no earlier move, the press itself brings the enter. The potential drag is announced at
    // once, before any movement.
    EXPECT_EQ(log, (std::vector<std::string>{"B:enter", "B:down", "B:potential"}));
    log.clear();
    // Held for a long time without moving: nothing until the release, then a click.
    h.Step(120);
    EXPECT_TRUE(log.empty());
    es->InjectPointerUp(0, {50, 50});
    h.Step();
    // The exit closes the sequence because a released pointer is no longer over anything.
    EXPECT_EQ(log, (std::vector<std::string>{"B:up", "B:click", "B:exit"}));
    log.clear();

    // A small move stays a press; past the threshold it becomes a drag in the same dispatch.
    es->InjectPointerDown(0, {50, 50});
    es->InjectPointerMove(0, {55, 50});
    h.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"B:enter", "B:down", "B:potential"}));
    log.clear();
    // 62 is 12 away from the press at 50, which is past the threshold, while 55 was not. The first
    // delta is measured from the last position, not from the press: 62 - 55 = 7, then 70 - 62 = 8.
    es->InjectPointerMove(0, {62, 50});
    es->InjectPointerMove(0, {70, 50});
    h.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"B:begin", "B:drag 7", "B:drag 8"}));
    log.clear();
    // Released over the same object it pressed: up, click, end drag.
    es->InjectPointerUp(0, {70, 50});
    h.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"B:up", "B:click", "B:end", "B:exit"}));
}

TEST_F(Events, ReleaseElsewhereGivesNoClickAndEnterExitFollow) {
    Rec(canvas->Owner(), "A", {0, 0}, {100, 100});
    Rec(canvas->Owner(), "C", {200, 0}, {100, 100});
    es->InjectPointerDown(0, {50, 50});
    // One jump of 200 both leaves A and passes the drag threshold. Enter and exit are settled
    // first, then the drag begins.
    es->InjectPointerMove(0, {250, 50});
    es->InjectPointerUp(0, {250, 50});
    h.Step();
    // The drag and the release stay with A, which took the press, although the pointer is over C.
    // C sees just an enter and an exit, and no click is raised because press and release hit
    // different objects.
    EXPECT_EQ(log,
              (std::vector<std::string>{"A:enter", "A:down", "A:potential", "A:exit", "C:enter",
                                        "A:begin", "A:drag 200", "A:up", "A:end", "C:exit"}));
}

TEST_F(Events, BubblingDragHandOffAndScroll) {
    // The press goes to the child; the drag to the ancestor that handles drags. Starting the
    // drag ends the child's press without a click.
    auto& list = MakeRect(canvas->Owner(), "List", {0, 0}, {500, 500});
    // List has a rect but no graphic of its own, so what it records reaches it through its child
    // Item.
    auto& scroller = *list.Owner().AddComponent<Recorder>();
    scroller.log = &log;
    // Implements the press handlers and nothing else, which leaves enter, drag and scroll to be
    // picked up by the parent.
    class Press : public Behaviour,
                  public IPointerDownHandler,
                  public IPointerUpHandler,
                  public IPointerClickHandler {
    public:
        std::vector<std::string>* log = nullptr;
        void OnPointerDown(PointerEventData&) override { log->push_back("item:down"); }
        void OnPointerUp(PointerEventData&) override { log->push_back("item:up"); }
        void OnPointerClick(PointerEventData&) override { log->push_back("item:click"); }
    };
    auto& item = MakeImage(list.Owner(), "Item", {0, 0}, {100, 100});
    item.Owner().AddComponent<Press>()->log = &log;
    es->InjectPointerDown(0, {50, 50});
    // Moves 30 straight up: far enough to start a drag, yet logged as "drag 0" because the
    // recorder prints x.
    es->InjectPointerMove(0, {50, 80});
    es->InjectPointerUp(0, {50, 80});
    es->InjectScroll({50, 50}, {0, 3});
    h.Step();
    // "item:up" stands right after "List:begin": the drag takes over and ends the press. The real
    // release later adds no second up and no click.
    EXPECT_EQ(log, (std::vector<std::string>{"List:enter", "item:down", "List:potential",
                                             "List:begin", "item:up", "List:drag 0", "List:end",
                                             "List:exit", "List:scroll 3"}));
}

TEST_F(Events, DisabledComponentsGetNothingNonInteractableOnesStillDo) {
    auto& img = MakeImage(canvas->Owner(), "Button", {0, 0}, {100, 100});
    auto* button = img.Owner().AddComponent<Button>();
    int clicks = 0;
    button->OnClick().AddListener([&] { ++clicks; });
    // Counts the same click through the observable, to show that both ways of listening agree.
    int streamed = 0;
    button->OnClickAsObservable().Subscribe([&] { ++streamed; });
    // Press and release go in before a single step, which is enough for a click.
    auto tap = [&] {
        es->InjectPointerDown(0, {50, 50});
        es->InjectPointerUp(0, {50, 50});
        h.Step();
    };
    tap();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(streamed, 1);
    EXPECT_FALSE(button->IsPointerDown());

    // Not interactable through a canvas group: the handlers run, the click raises nothing.
    auto* group = canvas->Owner().AddComponent<CanvasGroup>();
    group->SetInteractable(false);
    EXPECT_FALSE(button->IsInteractable());
    es->InjectPointerDown(0, {50, 50});
    h.Step();
    // The press is still tracked while the button is not interactable; what is held back is the
    // click.
    EXPECT_TRUE(button->IsPointerDown());
    es->InjectPointerUp(0, {50, 50});
    h.Step();
    EXPECT_EQ(clicks, 1);

    // Interactable again first, so that the disabled component is the one remaining reason for the
    // silence below.
    group->SetInteractable(true);
    button->SetEnabled(false);
    es->InjectPointerDown(0, {50, 50});
    h.Step();
    EXPECT_FALSE(button->IsPointerDown());
    es->InjectPointerUp(0, {50, 50});
    h.Step();
    EXPECT_EQ(clicks, 1);
}

TEST_F(Events, InteractableCascadesIntoNestedOverrideCanvas) {
    auto& dialog = MakeRect(canvas->Owner(), "Dialog", {0, 0}, {500, 500});
    auto* dc = dialog.Owner().AddComponent<Canvas>();
    // With its own sorting the dialog becomes a separate entry in the draw list, after the root
    // because of order 2.
    dc->SetOverrideSorting(true);
    dc->SetSortingOrder(2);
    dialog.Owner().AddComponent<GraphicRaycaster>();
    auto& img = MakeImage(dialog.Owner(), "Ok", {0, 0}, {100, 100});
    auto* button = img.Owner().AddComponent<Button>();
    // Sits on the root canvas, above the nested one, so its settings have to cross a canvas
    // boundary to reach the button.
    auto* rootGroup = canvas->Owner().AddComponent<CanvasGroup>();
    rootGroup->SetInteractable(false);
    rootGroup->SetAlpha(0.5f);
    EXPECT_FALSE(button->IsInteractable());
    Canvas::ForceUpdateCanvases();
    // The disabled state colour shows on the button; alpha reaches the nested canvas too.
    auto list = BuildUiDrawList();
    ASSERT_EQ(list.canvases.size(), 2u);
    // The group's 0.5 times the disabled colour's alpha of 128/255 gives about 0.251.
    EXPECT_NEAR(list.canvases[1].items[0].color.a, 0.5f * 128.0f / 255.0f, 1e-4);
    rootGroup->SetBlocksRaycasts(false);
    EXPECT_TRUE(es->RaycastAll({50, 50}).empty());
    // A group that ignores its parents frees the subtree.
    dialog.Owner().AddComponent<CanvasGroup>()->SetIgnoreParentGroups(true);
    // The root group is still non-interactable and non-blocking here. The button is usable again
    // because the dialog's new group cuts off that chain and its own defaults permit both.
    EXPECT_TRUE(button->IsInteractable());
    EXPECT_FALSE(es->RaycastAll({50, 50}).empty());
}

TEST_F(Events, ToggleRaisesOnlyOnChange) {
    auto& img = MakeImage(canvas->Owner(), "Toggle", {0, 0}, {100, 100});
    auto& check = MakeImage(img.Owner(), "Check", {0, 0}, {10, 10});
    auto* toggle = img.Owner().AddComponent<Toggle>();
    toggle->SetCheckGraphic(&check);
    std::vector<bool> seen;
    toggle->OnValueChanged().AddListener([&](bool v) { seen.push_back(v); });
    std::vector<bool> streamed;
    toggle->OnValueChangedAsObservable().Subscribe([&](bool v) { streamed.push_back(v); });
    // An echo of the current value (a setting written back) raises nothing.
    toggle->SetIsOn(true);
    // Nothing raised also tells that a new toggle starts switched on.
    EXPECT_TRUE(seen.empty());
    toggle->SetIsOn(false);
    EXPECT_EQ(check.Color().a, 0.0f);
    // Updates the check mark like a normal set but leaves both lists alone.
    toggle->SetIsOnWithoutNotify(true);
    EXPECT_EQ(check.Color().a, 1.0f);
    es->InjectPointerDown(0, {50, 50});
    es->InjectPointerUp(0, {50, 50});
    h.Step();
    EXPECT_FALSE(toggle->IsOn());
    // One false from SetIsOn and one from the tap, which turned the toggle off again. The silent
    // switch to on in between left no true.
    EXPECT_EQ(seen, (std::vector<bool>{false, false}));
    EXPECT_EQ(streamed, seen);

    // A check mark carrying a label ("ON") fades with it through the mark's canvas group.
    auto& label = MakeImage(check.Owner(), "Label", {0, 0}, {10, 10});
    // The group arrives after the mark was wired up, so the mark is set again to have the current
    // off state applied to the group.
    auto* group = check.Owner().AddComponent<CanvasGroup>();
    toggle->SetCheckGraphic(&check);
    EXPECT_EQ(group->Alpha(), 0.0f);
    // Searches by instance id because the label's place in the list depends on what else is drawn.
    auto drawn = [&] {
        for (auto& c : BuildUiDrawList().canvases)
            for (auto& item : c.items)
                if (item.graphicId == label.InstanceId()) return true;
        return false;
    };
    EXPECT_FALSE(drawn()) << "off: the label is hidden with its mark";
    toggle->SetIsOn(true);
    EXPECT_EQ(group->Alpha(), 1.0f);
    EXPECT_TRUE(drawn());
}

// A button that cannot be used looks it all over: with a canvas group on its object, the disabled
// colour's alpha fades the group (label and icons too) and the tint keeps its colour only.
TEST_F(Events, ADisabledButtonWithAGroupFadesAsAWhole) {
    auto& bg = MakeImage(canvas->Owner(), "Buy", {0, 0}, {100, 100});
    MakeImage(bg.Owner(), "Price", {10, 10}, {50, 20});
    auto* button = bg.Owner().AddComponent<Button>();
    button->SetTargetGraphic(&bg);
    ColorBlock colors;
    colors.disabledColor = {0.5f, 0.5f, 0.5f, 0.4f};
    button->SetColors(colors);
    // Added before the state change, so that the change finds a group to fade.
    auto* group = bg.Owner().AddComponent<CanvasGroup>();
    button->SetInteractable(false);
    EXPECT_FLOAT_EQ(group->Alpha(), 0.4f);
    // Tint alpha stays 1 since the group already carries the 0.4; with both, the background would
    // fade twice, to 0.16.
    EXPECT_EQ(bg.Tint(), glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
    button->SetInteractable(true);
    EXPECT_FLOAT_EQ(group->Alpha(), 1.0f);
    EXPECT_EQ(bg.Tint(), glm::vec4(1.0f));
}

TEST_F(Events, ScrollbarClampsAndSetsWithoutNotify) {
    auto& track = MakeRect(canvas->Owner(), "Track", {0, 0}, {400, 20});
    // No size of its own: the bar places the handle through its anchors, as fractions of the
    // track.
    auto& handle = MakeRect(track.Owner(), "Handle", {0, 0}, {0, 0});
    auto* bar = track.Owner().AddComponent<Scrollbar>();
    bar->SetHandleRect(&handle);
    bar->SetSize(0.25f);
    std::vector<float> seen;
    bar->OnValueChanged().AddListener([&](float v) { seen.push_back(v); });
    bar->SetValue(0.5f);
    bar->SetValue(0.5f);
    bar->SetValue(7.0f);
    bar->SetValueWithoutNotify(0.0f);
    bar->SetValue(std::nanf(""));  // bad input reads as 0: no change
    // Of the five sets two are heard: 0.5, and 7 clamped to 1. The repeat changes nothing, the
    // silent set is not reported, and NaN becomes the 0 that is already there.
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.0f}));
    EXPECT_EQ(bar->Value(), 0.0f);
    EXPECT_EQ(handle.AnchorMin().x, 0.0f);
    EXPECT_EQ(handle.AnchorMax().x, 0.25f);
    bar->SetValueWithoutNotify(1.0f);
    // The handle covers 0.25 of the track, leaving 0.75 to travel, so value 1 puts its lower
    // anchor at 1 x (1 - 0.25).
    EXPECT_EQ(handle.AnchorMin().x, 0.75f);
    bar->SetSize(3);
    EXPECT_EQ(bar->Size(), 1.0f);
}

TEST_F(Events, TouchesFromTheInputSystemClickAndReadAsOverUi) {
    auto& img = MakeImage(canvas->Owner(), "Button", {0, 0}, {100, 100});
    auto* button = img.Owner().AddComponent<Button>();
    int clicks = 0;
    button->OnClick().AddListener([&] { ++clicks; });
    auto& in = h.engine().GetService<InputSystem>();
    // What a behaviour asks in its OnFrame, before the dispatch of that frame.
    bool overWhenBegan = false;
    // Asks on the very frame the touch begins, so the event system must answer for a touch it has
    // not dispatched yet.
    class Probe : public Behaviour {
    public:
        bool* out = nullptr;
        void OnFrame() override {
            // The count is tested first so that touch 0 is read just when there is one. The result
            // is written on Began alone and keeps its value in later frames.
            if (Input::TouchCount() > 0 && Input::GetTouch(0).phase == TouchPhase::Began)
                *out = EventSystem::Current().IsPointerOverGameObject(Input::GetTouch(0).fingerId);
        }
    };
    h.Make("Probe").AddComponent<Probe>()->out = &overWhenBegan;
    h.Step();
    // Finger id 3 while it is touch number 0: queries on the event system take the finger id, not
    // the index.
    in.FingerDown(3, {50, 50});
    h.Step();
    EXPECT_TRUE(overWhenBegan);
    EXPECT_TRUE(button->IsPointerDown());
    // Two pixels are below the drag threshold, so the touch remains a press and can end in a
    // click.
    in.FingerMove(3, {52, 50});
    h.Step();
    in.FingerUp(3, {52, 50});
    h.Step();
    EXPECT_EQ(clicks, 1);
    in.FingerDown(4, {500, 500});
    h.Step();
    // The flag was true from the first touch, so false proves that the probe ran again and missed
    // the button.
    EXPECT_FALSE(overWhenBegan);
    EXPECT_FALSE(es->IsPointerOverGameObject(4));
}

}  // namespace
