#include "widgets/carousel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/vantor_log.h"
#include "platform/content/resources.h"
#include "platform/loop/time.h"
#include "platform/ui_test_util.h"

using namespace platform;
using Vantor::Gui::Carousel;
using Vantor::Gui::ICarouselFactory;
using Vantor::Gui::ICarouselItem;
using Vantor::Gui::Carousels::CarouselHorizontalScroller;
using Vantor::Gui::Carousels::CarouselScroller;
using Vantor::Gui::Carousels::CarouselVerticalScroller;

namespace {
namespace fs = std::filesystem;

// A view that shows an int: a 100 x 100 cell.
struct Cell : ICarouselItem<int> {
    RectTransform* rect;
    int data = -1;
    // Clear is counted and Dispose is flagged because they mark different events: a view is
    // cleared when it is reused for another datum, and disposed when the carousel itself is
    // cleared.
    int clears = 0;
    bool disposed = false;
    explicit Cell(RectTransform& r) : rect(&r) {}
    const int& Data() const override { return data; }
    void Data(const int& d) override { data = d; }
    RectTransform& Rect() override { return *rect; }
    void Init(const int& d) override { data = d; }
    void Clear() override { ++clears; }
    void Dispose() override { disposed = true; }
};

struct CellFactory : ICarouselFactory<int> {
    // Holds the cells in order of creation, which can differ from their order on screen. The
    // shared ownership also lets a test inspect a cell after its carousel has let go of it.
    std::vector<std::shared_ptr<Cell>> made;
    std::shared_ptr<ICarouselItem<int>> Create(RectTransform& parent) override {
        auto& obj = parent.Owner().CreateChild("Cell" + std::to_string(made.size()));
        RectTransform& r = UseRect(obj);
        r.SetSizeDelta({100, 100});
        made.push_back(std::make_shared<Cell>(r));
        return made.back();
    }
};

struct CarouselTest : ::testing::Test {
    platform::testing::Harness h;
    // Built from the harness's data folder, so it has to be declared after the harness.
    fs::path root = h.DataFolder() / "res";
    Canvas* canvas = nullptr;
    CarouselScroller* scroller = nullptr;
    std::shared_ptr<CellFactory> factory = std::make_shared<CellFactory>();

    CarouselTest() {
        Resources::SetRoot(root);
        canvas = &uitest::MakeCanvas(h);
        h.Step();
    }
    // The resource root is static, so it is pointed back at the shipped assets for the tests that
    // follow.
    ~CarouselTest() override { Resources::SetRoot(fs::path(QUILLET_SOURCE_DIR) / "assets"); }

    // A view of `viewSize` with a content laid out by `layout` ("Platform.UI.HorizontalLayoutGroup"
    // with spacing 10, unless given) and sized by a fitter.
    void Make(
        const char* scrollerType, glm::vec2 viewSize, const std::string& scrollerFields = "",
        const std::string& layout = R"({"type": "Platform.UI.HorizontalLayoutGroup", "fields": {
                "spacing": 10, "childControlWidth": false, "childControlHeight": false,
                "childForceExpandWidth": false, "childForceExpandHeight": false}})",
        const std::string& fit = R"("horizontalFit": "PreferredSize")") {
        fs::create_directories(root / "Guis");
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before Load reads it. The view's lower-left corner is put at (100, 100), which
        // the screen points used in the drag tests rely on.
        std::ofstream(root / "Guis" / "Carousel.json")
            << R"({"root": {"name": "View", "transform": {"type": "Platform.UI.RectTransform",
                "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                "anchoredPosition": [100, 100], "sizeDelta": [)"
            << viewSize.x << "," << viewSize.y << R"(]}},
                "components": [{"type": ")"
            << scrollerType << R"(", "fields": {"_content": {"ref": "content"})"
            << (scrollerFields.empty() ? "" : ", " + scrollerFields) << R"(}}],
                "children": [{"name": "Content", "transform": {"type": "Platform.UI.RectTransform", "id": "content"},
                    "components": [)"
            << layout << R"(, {"type": "Platform.UI.ContentSizeFitter", "fields": {)" << fit
            << "}}]}]}}";
        auto* tmpl = Resources::Load<SceneObject>("Guis/Carousel");
        // These asserts leave just this helper, so a test goes on with a null scroller if the
        // template cannot be loaded.
        ASSERT_NE(tmpl, nullptr);
        SceneObject& view = SceneObject::Instantiate(*tmpl, &canvas->GetTransform());
        scroller = view.GetComponent<CarouselScroller>();
        ASSERT_NE(scroller, nullptr);
    }
    static std::shared_ptr<std::vector<int>> Data(int n) {
        auto d = std::make_shared<std::vector<int>>();
        for (int i = 0; i < n; ++i) d->push_back(i);
        return d;
    }
    // The data of the content's active children, in sibling order.
    std::vector<int> ContentOrder() {
        // Parked views stay children of the content but are inactive, so they are left out. Each
        // child is matched to its cell by its scene object.
        std::vector<int> out;
        SceneObject& c = scroller->Content()->Owner();
        for (int i = 0; i < c.ChildCount(); ++i)
            for (auto& cell : factory->made)
                if (&cell->rect->Owner() == &c.Child(i) && c.Child(i).ActiveSelf())
                    out.push_back(cell->data);
        return out;
    }
};

// For 100 past the edge of a 500 view, 100 * 0.55 / 500 + 1 = 1.11 and (1 - 1 / 1.11) * 500 is
// about 49.5, so roughly half the pull is followed. A view of size 0 must give 0, as the formula
// would divide by zero.
TEST(CarouselScrollerMath, RubberBandResistanceGrowsAndKeepsTheSign) {
    struct Case {
        float over, view, expected;
    };
    for (Case c : {Case{0, 500, 0}, Case{100, 500, (1 - 1 / (100 * 0.55f / 500 + 1)) * 500},
                   Case{-100, 500, -(1 - 1 / (100 * 0.55f / 500 + 1)) * 500}, Case{50, 0, 0}})
        EXPECT_FLOAT_EQ(CarouselScroller::RubberDelta(c.over, c.view), c.expected) << c.over;
}

TEST_F(CarouselTest, FillOrderFollowsTheStartIndexAndTurnsBackAtTheEndOfData) {
    // 540 = five cells and four gaps.
    Make("Vantor.Gui.Carousel.CarouselHorizontalScroller", {540, 100});
    Carousel<int> carousel(*scroller, factory);
    int called = 0;
    // The fill starts at 7, takes 8 and 9, and then runs out of data. It turns back for 6 and 5,
    // which are placed before 7. The callback does not run inside Init but within the next frames,
    // and just once.
    carousel.Init(
        Data(10), false, [&] { ++called; }, 7);
    EXPECT_EQ(ContentOrder(), (std::vector<int>{5, 6, 7, 8, 9}));
    EXPECT_EQ(carousel.ParkedCount(), 0u);
    EXPECT_EQ(called, 0);
    h.Step(2);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(carousel.GetFirstIndex(), 5);
}

TEST_F(CarouselTest, ALoopedFillAlternatesAroundTheStartAndShortDataMakesNoSpares) {
    Make("Vantor.Gui.Carousel.CarouselHorizontalScroller", {540, 100}, R"("_looped": true)");
    Carousel<int> looped(*scroller, factory);
    looped.Init(Data(10));
    std::vector<int> placed;
    for (auto& c : factory->made) placed.push_back(c->data);
    ASSERT_GE(placed.size(), 5u);
    EXPECT_EQ((std::vector<int>(placed.begin(), placed.begin() + 5)),
              (std::vector<int>{0, 1, 9, 2, 8}));
    std::vector<int> order = ContentOrder();
    auto zero = std::find(order.begin(), order.end(), 0);
    ASSERT_NE(zero, order.end());
    EXPECT_EQ(*(zero - 1), 9);
    EXPECT_EQ(*(zero + 1), 1);
    // Forward past the end continues with the start: each swap brings in the datum after the
    // last one shown, 0 after 9.
    bool wrapped = false;
    for (int i = 0; i < 12; ++i) {
        const int last = ContentOrder().back();
        ASSERT_TRUE(looped.SwapForward().has_value());
        const std::vector<int> now = ContentOrder();
        EXPECT_EQ(now.back(), (last + 1) % 10) << "swap " << i;
        EXPECT_EQ(now.size(), order.size());
        wrapped = wrapped || (last == 9 && now.back() == 0);
    }
    EXPECT_TRUE(wrapped);
    EXPECT_EQ(looped.Items().size(), placed.size());

    looped.Clear();
    factory->made.clear();
    Carousel<int> few(*scroller, factory, {}, std::nullopt, 0);
    few.Init(Data(3));
    EXPECT_EQ(factory->made.size(), 3u);
    EXPECT_EQ(few.ParkedCount(), 0u);
}

TEST_F(CarouselTest, SwapsMoveOneRowAndStopAtTheEndsOfTheData) {
    Make("Vantor.Gui.Carousel.CarouselHorizontalScroller", {540, 100});
    // The last argument asks for one spare view beyond those that fill the 540 wide view.
    Carousel<int> carousel(*scroller, factory, {}, std::nullopt, 1);
    int updates = 0, ends = 0;
    carousel.swapUpdate = [&] { ++updates; };
    carousel.swapEnd = [&] { ++ends; };
    carousel.Init(Data(8));
    // Five filling views and one spare.
    EXPECT_EQ(ContentOrder(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    auto moved = carousel.SwapForward();
    ASSERT_TRUE(moved);
    // The shift is one cell plus one gap, 100 + 10.
    EXPECT_EQ(*moved, glm::vec2(110, 110));
    EXPECT_EQ(ContentOrder(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // The first view was cleared and moved to the end, where it now shows datum 6.
    EXPECT_EQ(factory->made[0]->clears, 1);
    carousel.SwapForward();
    // Six views over eight entries can move twice, from 0..5 to 2..7. The third call is refused
    // and reported through swapEnd, while swapUpdate runs for the refused call as well and so
    // reaches 3.
    EXPECT_FALSE(carousel.SwapForward().has_value());
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(updates, 3);
    ASSERT_TRUE(carousel.SwapBackward().has_value());
    EXPECT_EQ(ContentOrder(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    carousel.SwapBackward();
    EXPECT_FALSE(carousel.SwapBackward().has_value());
    EXPECT_EQ(ContentOrder(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    carousel.Clear();
    for (auto& c : factory->made) EXPECT_TRUE(c->disposed);
}

TEST_F(CarouselTest, ADroppedCarouselLeavesItsScrollerSafe) {
    Make("Vantor.Gui.Carousel.CarouselHorizontalScroller", {540, 100});
    {
        auto carousel = std::make_unique<Carousel<int>>(
            *scroller, factory, std::function<void(ICarouselItem<int>&)>{}, std::nullopt, 1);
        carousel->Init(Data(10));
        h.Step();  // six views laid out: 650 wide in a view of 540
    }
    // Scrolled past the far edge, the swap check asks a handler of the carousel that is gone.
    scroller->Content()->SetAnchoredPosition({-200, 0});
    EXPECT_FALSE(scroller->TrySwap());
    h.Step(3);
}

TEST_F(CarouselTest, AGridSwapsWholeRowsAndItsRowSizeComesFromTheView) {
    Make(
        "Vantor.Gui.Carousel.CarouselVerticalScroller", {340, 320}, "",
        R"({"type": "Platform.UI.GridLayoutGroup", "fields": {"cellSize": [100, 100], "spacing": [10, 10]}})",
        R"("verticalFit": "PreferredSize")");
    Carousel<int> grid(*scroller, factory);
    // (340 + 10) / 110 = 3.18: three per row.
    EXPECT_EQ(grid.RowMultiplier(), 3);
    grid.Init(Data(30));
    // Three rows fit as well, since (320 + 10) / 110 is 3, which makes nine views. One swap moves
    // the whole first row 0, 1, 2 to the end as 9, 10, 11.
    ASSERT_EQ(factory->made.size(), 9u);
    auto moved = grid.SwapForward();
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->y, 110);
    EXPECT_EQ(ContentOrder(), (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

// A flexible grid's row size is the count of cells the grid lays out across the view, also at an
// exact fit (3 x 100 + 2 x 10 = 320), where "the smallest k with cell + k x step >= length" would
// give one fewer than the grid shows.
TEST_F(CarouselTest, AFlexibleGridsRowSizeIsTheGridsOwnColumnCount) {
    struct Case {
        float width;
        int row;
    };
    for (Case c : {Case{320, 3}, Case{330, 3}, Case{300, 2}, Case{210, 2}, Case{200, 1}}) {
        SCOPED_TRACE(c.width);
        factory = std::make_shared<CellFactory>();
        Make(
            "Vantor.Gui.Carousel.CarouselVerticalScroller", {320, 320}, "",
            R"({"type": "Platform.UI.GridLayoutGroup", "fields": {"cellSize": [100, 100], "spacing": [10, 10]}})",
            R"("verticalFit": "PreferredSize")");
        // The view at this width (the template stays cached), its content stretched across it.
        scroller->ViewRect()->SetSizeDelta({c.width, 320});
        RectTransform& content = *scroller->Content();
        content.SetAnchorMin({0, 1});
        content.SetAnchorMax({1, 1});
        content.SetPivot({0.5f, 1});
        content.SetSizeDelta({0, 0});
        Carousel<int> grid(*scroller, factory);
        EXPECT_EQ(grid.RowMultiplier(), c.row);
        grid.Init(Data(12));
        h.Step();
        ASSERT_FALSE(factory->made.empty());
        const float firstRow = factory->made[0]->rect->AnchoredPosition().y;
        int columns = 0;
        for (auto& cell : factory->made) columns += cell->rect->AnchoredPosition().y == firstRow;
        EXPECT_EQ(columns, c.row) << "the grid's own columns";
    }
}

// A reversed carousel places its views in the other sibling order, and the scroller's forward
// swap runs the carousel's backward one (at the start of the data: no swap, an update).
TEST_F(CarouselTest, AReversedCarouselPlacesViewsBackwardsAndSwapsTheOtherWay) {
    Make("Vantor.Gui.Carousel.CarouselHorizontalScroller", {540, 100});
    Carousel<int> reversed(*scroller, factory, {}, std::nullopt, 1);
    int updates = 0;
    reversed.swapUpdate = [&] { ++updates; };
    reversed.Init(Data(8), true);
    EXPECT_EQ(ContentOrder(), (std::vector<int>{5, 4, 3, 2, 1, 0}));
    h.Step();
    // Scrolled past the far edge: the forward test holds, and its handler is SwapBackward.
    scroller->Content()->SetAnchoredPosition({-200, 0});
    EXPECT_FALSE(scroller->TrySwap());
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(ContentOrder(), (std::vector<int>{5, 4, 3, 2, 1, 0}));
    // The carousel's own forward swap brings the next datum in at the front of the siblings.
    ASSERT_TRUE(reversed.SwapForward().has_value());
    EXPECT_EQ(ContentOrder(), (std::vector<int>{6, 5, 4, 3, 2, 1}));
}

// The normalised position reads where the view lies within the content (0 at the start, 1 at
// the end) and setting it moves the content; a scroll bar shows the view's share and that
// position, and moving the bar scrolls; a bar assigned later takes the binding over.
TEST_F(CarouselTest, NormalisedPositionsAndScrollBarsFollowEachOther) {
    Make("Vantor.Gui.Carousel.CarouselHorizontalScroller", {540, 100});
    Carousel<int> carousel(*scroller, factory, {}, std::nullopt, 1);
    carousel.Init(Data(8));
    h.Step();
    auto* hs = dynamic_cast<CarouselHorizontalScroller*>(scroller);
    ASSERT_NE(hs, nullptr);
    auto& barObj = canvas->Owner().CreateChild("Bar");
    UseRect(barObj);
    auto* bar = barObj.AddComponent<Scrollbar>();
    hs->HorizontalScrollbar(bar);
    h.Step();
    EXPECT_NEAR(scroller->horizontalNormalizedPosition(), 0.0f, 1e-3f);

    scroller->horizontalNormalizedPosition(1.0f);
    // Six views of 100 with spacing 10: 650 wide in a view of 540.
    EXPECT_NEAR(scroller->Content()->AnchoredPosition().x, -110.0f, 0.5f);
    EXPECT_NEAR(scroller->horizontalNormalizedPosition(), 1.0f, 1e-3f);
    h.Step();
    EXPECT_NEAR(bar->Value(), 1.0f, 0.01f);
    EXPECT_NEAR(bar->Size(), 540.0f / 650.0f, 0.01f) << "the view's share of the content";

    bar->SetValue(0.5f);
    EXPECT_NEAR(scroller->Content()->AnchoredPosition().x, -55.0f, 0.5f);

    auto& otherObj = canvas->Owner().CreateChild("Other");
    UseRect(otherObj);
    auto* other = otherObj.AddComponent<Scrollbar>();
    hs->HorizontalScrollbar(other);
    bar->SetValue(0.0f);
    EXPECT_NEAR(scroller->Content()->AnchoredPosition().x, -55.0f, 0.5f) << "the old bar let go";
    other->SetValue(0.25f);
    EXPECT_NEAR(scroller->Content()->AnchoredPosition().x, -27.5f, 0.5f);
}

// Align-to-centre: at the end of the first frame the content's layout element takes the width of
// the scroller's own rectangle, and the content keeps its authored anchors.
TEST_F(CarouselTest, AlignToCentreGivesTheContentTheViewsWidth) {
    Make("Vantor.Gui.Carousel.CarouselHorizontalScroller", {540, 100}, R"("_alignToCenter": true)",
         R"({"type": "Platform.UI.HorizontalLayoutGroup", "fields": {"spacing": 10,
                "childControlWidth": false, "childControlHeight": false,
                "childForceExpandWidth": false, "childForceExpandHeight": false}},
            {"type": "Platform.UI.LayoutElement", "fields": {}})");
    RectTransform& content = *scroller->Content();
    const glm::vec2 anchorMin = content.AnchorMin(), anchorMax = content.AnchorMax();
    auto* element = content.Owner().GetComponent<LayoutElement>();
    ASSERT_NE(element, nullptr);
    EXPECT_NE(element->MinWidth(), 540.0f);
    h.Step();
    EXPECT_FLOAT_EQ(element->MinWidth(), 540.0f);
    EXPECT_EQ(content.AnchorMin(), anchorMin);
    EXPECT_EQ(content.AnchorMax(), anchorMax);
}

// A chat history: a message arriving while the views fill well beyond the view rebinds them so
// they keep their list positions and the newest comes into view first; an update rebinds the
// view showing the old datum, and an unknown one changes nothing.
TEST_F(CarouselTest, AChatCarouselShowsTheNewestMessageFirstAndUpdatesInPlace) {
    Make("Vantor.Gui.Carousel.CarouselChatScroller", {100, 100}, "",
         R"({"type": "Platform.UI.VerticalLayoutGroup", "fields": {"spacing": 10,
                "childControlWidth": false, "childControlHeight": false,
                "childForceExpandWidth": false, "childForceExpandHeight": false}})",
         R"("verticalFit": "PreferredSize")");
    Vantor::Gui::ChatCarousel<int> chat(*scroller, factory, {}, std::nullopt, 4);
    auto data = Data(20);
    chat.Init(data);
    const std::size_t views = chat.Items().size();
    ASSERT_GE(views, 5u);
    EXPECT_EQ(chat.GetFirstVisibleElement(), 0);

    chat.InsertNewMessage(100);
    EXPECT_EQ(data->front(), 100);
    EXPECT_EQ(chat.Items().size(), views) << "no view made";
    std::vector<int> shown;
    for (auto& v : chat.Items()) shown.push_back(v->Data());
    std::vector<int> expected{100};
    for (std::size_t i = 0; i + 1 < views; ++i) expected.push_back(static_cast<int>(i));
    EXPECT_EQ(shown, expected);

    chat.UpdateData(2, 42);
    EXPECT_EQ((*data)[3], 42);
    EXPECT_EQ(std::next(chat.Items().begin(), 3)->get()->Data(), 42);
    chat.UpdateData(77, 7);
    EXPECT_EQ(std::count(data->begin(), data->end(), 7), 1);
}

TEST_F(CarouselTest, EmptyAndMissingDataMakeNoViews) {
    Vantor::Utils::VantorLogPassScope pass;
    Make("Vantor.Gui.Carousel.CarouselHorizontalScroller", {540, 100});
    Carousel<int> carousel(*scroller, factory);
    int called = 0;
    // An empty list is accepted quietly and a null one is logged. Neither makes views or runs the
    // ready callback.
    carousel.Init(
        std::make_shared<std::vector<int>>(), false, [&] { ++called; }, std::nullopt);
    carousel.Init(nullptr);
    h.Step(2);
    EXPECT_TRUE(factory->made.empty());
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(h.log().Contains("Null argument: data"));
    EXPECT_FALSE(carousel.SwapForward().has_value());
    EXPECT_FALSE(carousel.SwapBackward().has_value());
}

TEST_F(CarouselTest, ReleasedContentCoastsWithTheDecelerationRateThenStops) {
    Make("Vantor.Gui.Carousel.CarouselHorizontalScroller", {540, 100},
         R"("_movement": "Unrestricted")");
    Carousel<int> carousel(*scroller, factory);
    carousel.Init(Data(30));
    h.Step(2);
    // The first late frame after creation has passed; now a velocity set from outside coasts.
    scroller->Velocity({-300, 0});
    float x0 = scroller->Content()->AnchoredPosition().x;
    h.Step();
    double dt = Time::UnscaledDeltaTime();
    // The velocity is damped first and the content then moves by the damped value. At 60 frames a
    // second, -300 * 0.135^(1/60) is about -290, a step of just under 5.
    float expected = static_cast<float>(-300 * std::pow(0.135, dt));
    EXPECT_NEAR(scroller->Velocity().x, expected, 1e-3);
    EXPECT_NEAR(scroller->Content()->AnchoredPosition().x, x0 + expected * dt, 1e-3);
    // After four seconds the damping alone would still leave about 0.1, so the exact zero shows
    // that small speeds are cut off.
    h.StepSeconds(4);
    EXPECT_EQ(scroller->Velocity().x, 0);
    // Locked: a press still stops coasting.
    scroller->Velocity({-300, 0});
    scroller->Locked = true;
    PointerEventData press;
    scroller->OnInitializePotentialDrag(press);
    EXPECT_EQ(scroller->Velocity(), glm::vec2(0, 0));
}

TEST_F(CarouselTest, ASwapDuringADragKeepsTheSameItemUnderTheFinger) {
    Make("Vantor.Gui.Carousel.CarouselHorizontalScroller", {540, 100});
    Carousel<int> carousel(*scroller, factory, {}, std::nullopt, 1);
    int swaps = 0;
    carousel.swapUpdate = [&] { ++swaps; };
    carousel.Init(Data(30));
    h.Step(2);
    // The datum whose view is under the screen point.
    auto under = [&](glm::vec2 screen) {
        for (auto& v : carousel.Items())
            if (RectTransform::RectangleContainsScreenPoint(v->Rect(), screen, nullptr))
                return v->Data();
        return -1;
    };
    PointerEventData e;
    e.position = {300, 150};
    // The view starts at x = 100 and datum 1 lies 110 to 210 into it, so it covers 210 to 310 on
    // screen.
    ASSERT_EQ(under(e.position), 1);
    scroller->OnBeginDrag(e);
    // The finger moves 180 to the left, which brings the right edge of the 650 wide content to 470
    // and makes a swap due.
    e.position = {120, 150};
    scroller->OnDrag(e);
    h.Step();  // the far edge came into view: the first view moved to the end
    EXPECT_EQ(swaps, 1);
    EXPECT_EQ(under(e.position), 1);
    // The swap shifted the content by one cell, and the drag has to take that into account. If it
    // still measured from the old start, this small move would make the content jump by 110.
    e.position = {100, 150};
    scroller->OnDrag(e);
    h.Step();
    EXPECT_EQ(under(e.position), 1);
    scroller->OnEndDrag(e);
}

TEST_F(CarouselTest, TheFirstLateFrameAfterCreationMovesNothing) {
    Make("Vantor.Gui.Carousel.CarouselHorizontalScroller", {540, 100},
         R"("_movement": "Unrestricted")");
    Carousel<int> carousel(*scroller, factory);
    carousel.Init(Data(30));
    // The velocity is set before any frame has run. The first frame must neither move the content
    // nor damp the speed, and the second one does move it.
    scroller->Velocity({-300, 0});
    float x0 = scroller->Content()->AnchoredPosition().x;
    h.Step();
    EXPECT_EQ(scroller->Content()->AnchoredPosition().x, x0);
    EXPECT_EQ(scroller->Velocity(), glm::vec2(-300, 0));
    h.Step();
    EXPECT_LT(scroller->Content()->AnchoredPosition().x, x0);
}

TEST_F(CarouselTest, OnlyTheLastOfTwoScrollTosInAFrameCallsBack) {
    Make("Vantor.Gui.Carousel.CarouselHorizontalScroller", {540, 100});
    Carousel<int> carousel(*scroller, factory);
    carousel.Init(Data(10));
    h.Step();
    int first = 0, second = 0;
    // A scroll is carried out later in the frame, so the second request replaces the first
    // together with its callback.
    scroller->ScrollTo(factory->made[2]->Rect(), [&] { ++first; });
    scroller->ScrollTo(factory->made[3]->Rect(), [&] { ++second; });
    h.Step(2);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // A rect destroyed before the end of the frame is skipped, the callback still runs.
    int third = 0;
    scroller->ScrollTo(factory->made[4]->Rect(), [&] { ++third; });
    Object::Destroy(&factory->made[4]->Rect().Owner());
    h.Step(2);
    EXPECT_EQ(third, 1);
}

TEST_F(CarouselTest, AShortContentStretchesWithRubberBandAndSpringsBackWithoutSwaps) {
    Make("Vantor.Gui.Carousel.CarouselHorizontalScroller", {540, 100});
    Carousel<int> carousel(*scroller, factory);
    int updates = 0;
    carousel.swapUpdate = [&] { ++updates; };
    // Three cells are 320 wide in a view of 540. All the data is on show, so no swap may be tried
    // however far the content is pulled.
    carousel.Init(Data(3));
    h.Step(2);
    float rest = scroller->Content()->AnchoredPosition().x;
    PointerEventData e;
    e.position = {300, 150};
    scroller->OnBeginDrag(e);
    e.position = {500, 150};
    scroller->OnDrag(e);
    float pulled = scroller->Content()->AnchoredPosition().x - rest;
    // Pulled 200 past its bounds, it follows with resistance.
    EXPECT_GT(pulled, 0);
    // A pull of 200 in a view of 540 moves the content by about 91.
    EXPECT_NEAR(pulled, CarouselScroller::RubberDelta(200, 540), 1e-3);
    scroller->OnEndDrag(e);
    h.StepSeconds(1.5);
    EXPECT_NEAR(scroller->Content()->AnchoredPosition().x, rest, 0.5);
    EXPECT_EQ(updates, 0);
}

TEST_F(CarouselTest, TheWheelPicksTheLargerAxisAndClampedNeverShowsPastTheEnds) {
    Make("Vantor.Gui.Carousel.CarouselHorizontalScroller", {540, 100}, R"("_movement": "Clamped")");
    // The cells go straight into the content without a carousel, so the scroller is tested alone
    // and has no swaps to make.
    for (int i = 0; i < 8; ++i) factory->Create(*scroller->Content());
    h.Step(2);  // 8 cells and 7 gaps: 870 wide in a view of 540
    RectTransform& content = *scroller->Content();
    auto wheel = [&](glm::vec2 delta) {
        PointerEventData e;
        e.scrollDelta = delta;
        scroller->OnScroll(e);
        return content.AnchoredPosition().x;
    };
    // The cases run on from one another. From 0, a wheel of 30 is clamped back to 0, -50 leads to
    // -50, the larger x of -40 leads to -90, and 10 leads to -80. The far end is 540 - 870 = -330,
    // which stops -1000, and 5000 is stopped at 0.
    struct Case {
        glm::vec2 delta;
        float x;
    };
    // x follows the wheel's y unless x is strictly larger; the content stays within its ends.
    for (Case c : {Case{{0, 30}, 0}, Case{{0, -50}, -50}, Case{{-40, 20}, -90}, Case{{10, 10}, -80},
                   Case{{0, -1000}, -330}, Case{{0, 5000}, 0}})
        EXPECT_FLOAT_EQ(wheel(c.delta), c.x) << c.delta.x << ", " << c.delta.y;
    scroller->Locked = true;
    // Unlocked, this wheel would move the content to -50, and the drag below would move it too.
    EXPECT_FLOAT_EQ(wheel({0, -50}), 0);
    PointerEventData drag;
    drag.position = {300, 150};
    scroller->OnBeginDrag(drag);
    drag.position = {100, 150};
    scroller->OnDrag(drag);
    EXPECT_FLOAT_EQ(content.AnchoredPosition().x, 0);
}

TEST_F(CarouselTest, AVerticalScrollerTestsItsTopEdgeWithTheBottomPaddingAndViceVersa) {
    Make("Vantor.Gui.Carousel.CarouselVerticalScroller", {200, 300},
         R"("_movement": "Unrestricted")",
         R"({"type": "Platform.UI.VerticalLayoutGroup", "fields": {
                "spacing": 10, "padding": {"top": 30, "bottom": 20}, "childControlWidth": false,
                "childControlHeight": false, "childForceExpandWidth": false,
                "childForceExpandHeight": false}})",
         R"("verticalFit": "PreferredSize")");
    for (int i = 0; i < 5; ++i) factory->Create(*scroller->Content());
    h.Step(2);  // 5 x 100 + 4 x 10 + 30 + 20 = 590 high in a view of 300
    ASSERT_FLOAT_EQ(scroller->Content()->Rect().height, 590);
    int forward = 0, backward = 0;
    // The handlers count the requests and return nothing, so no view moves and the content stays
    // where the test puts it.
    scroller->SetSwapHandlers(
        [&]() -> std::optional<glm::vec2> {
            ++forward;
            return std::nullopt;
        },
        [&]() -> std::optional<glm::vec2> {
            ++backward;
            return std::nullopt;
        });
    auto at = [&](float y) {
        scroller->Content()->SetAnchoredPosition({0, y});
        scroller->TrySwap();
    };
    at(15);  // top edge test: 0 > 15 - 20 (the bottom padding)
    EXPECT_EQ(backward, 1);
    // This position tells the paddings apart: with the top padding of 30 the first test would be 0
    // > -5 and would ask for a backward swap.
    at(25);  // 0 > 25 - 20 fails; bottom edge test: -300 < 25 + 30 - 590 fails
    EXPECT_EQ(backward + forward, 1);
    // The numbers are -300 < -299, so the test passes by one unit. With the bottom padding of 20
    // the right side would be -309 and no swap would be asked for.
    at(261);  // bottom edge test: -300 < 261 + 30 (the top padding) - 590
    EXPECT_EQ(forward, 1);
    EXPECT_EQ(backward, 1);
}

// The same cases on both scroll directions. "Forward" is the way the content moves to show what
// lies past the view's far end: left for the horizontal scroller, up for the vertical one.
struct AxisCase {
    const char* name;
    const char* scroller;
    const char* layout;
    const char* fit;
    int axis;
    float forward;
    float startNormalized;  // the normalised position with the content at its start
    void (*assignBar)(CarouselScroller&, Scrollbar*);
};
void PrintTo(const AxisCase& c, std::ostream* os) { *os << c.name; }

struct CarouselAxisTest : CarouselTest, ::testing::WithParamInterface<AxisCase> {
    const int a = GetParam().axis;
    const float forward = GetParam().forward;
    float across0 = 0;

    glm::vec2 At(float along, float across = 0) const {
        glm::vec2 v;
        v[a] = along;
        v[1 - a] = across;
        return v;
    }
    // Eight cells of 100 with gaps of 10 (870 long) in a view 540 long and 100 across.
    void MakeAxis(const std::string& fields = "") {
        Make(GetParam().scroller, At(540, 100), fields, GetParam().layout, GetParam().fit);
        for (int i = 0; i < 8; ++i) factory->Create(*scroller->Content());
        h.Step(2);
        across0 = Across();
    }
    float Along() const { return scroller->Content()->AnchoredPosition()[a]; }
    float Across() const { return scroller->Content()->AnchoredPosition()[1 - a]; }
    void Place(float along) { scroller->Content()->SetAnchoredPosition(At(along, across0)); }
    // A screen point inside the view, `along` from its start.
    glm::vec2 Screen(float along, float across = 0) const {
        return glm::vec2(100, 100) + At(along, 50 + across);
    }
};

TEST_P(CarouselAxisTest, ADragFollowsTheFingerAlongTheAxisAndSpringsBackFromTheStart) {
    MakeAxis();
    PointerEventData e;
    e.position = Screen(300);
    scroller->OnBeginDrag(e);
    e.position = Screen(300 + forward * 120, 37);
    scroller->OnDrag(e);
    EXPECT_FLOAT_EQ(Along(), forward * 120);
    EXPECT_FLOAT_EQ(Across(), across0) << "the cross axis stays put";
    scroller->OnEndDrag(e);

    // Pulled 200 back past the start, with resistance; released, it springs back.
    Place(0);
    e.position = Screen(300);
    scroller->OnBeginDrag(e);
    e.position = Screen(300 - forward * 200);
    scroller->OnDrag(e);
    EXPECT_NEAR(Along(), -forward * CarouselScroller::RubberDelta(200, 540), 1e-3);
    scroller->OnEndDrag(e);
    h.StepSeconds(1.5);
    EXPECT_NEAR(Along(), 0, 0.5);
}

TEST_P(CarouselAxisTest, ClampedWheelAndDragStopAtTheEnds) {
    MakeAxis(R"("_movement": "Clamped")");
    struct Case {
        glm::vec2 wheel;
        float along;  // in forward units
    };
    // The wheel's other axis counts only when strictly larger; 330 of the content is hidden.
    for (Case c : {Case{{0, 30}, 0}, Case{{0, -50}, 50}, Case{{-40, 20}, 90}, Case{{10, 10}, 80},
                   Case{{0, -1000}, 330}, Case{{0, 5000}, 0}}) {
        PointerEventData e;
        e.scrollDelta = c.wheel;
        scroller->OnScroll(e);
        EXPECT_FLOAT_EQ(Along(), forward * c.along) << c.wheel.x << ", " << c.wheel.y;
        EXPECT_FLOAT_EQ(Across(), across0);
    }
    PointerEventData drag;
    drag.position = Screen(500);
    scroller->OnBeginDrag(drag);
    drag.position = Screen(500 + forward * 1000);
    scroller->OnDrag(drag);
    EXPECT_FLOAT_EQ(Along(), forward * 330);
    scroller->OnEndDrag(drag);
}

TEST_P(CarouselAxisTest, SwapsAtTheEndsShiftTheContentBackAndScrollToPlacesAnItemsLeadingEdge) {
    MakeAxis(R"("_movement": "Unrestricted")");
    int forwardSwaps = 0, backwardSwaps = 0;
    scroller->SetSwapHandlers(
        [&]() -> std::optional<glm::vec2> {
            ++forwardSwaps;
            return glm::vec2(110, 110);
        },
        [&]() -> std::optional<glm::vec2> {
            ++backwardSwaps;
            return glm::vec2(110, 110);
        });
    struct Case {
        float at;  // in forward units
        int forwardSwaps, backwardSwaps;
        float after;
    };
    // The far edge exactly at the view's end swaps nothing; past it, one item moves over and
    // the content shifts back by its size; past the start, the other way.
    for (Case c :
         {Case{330, 0, 0, 330}, Case{340, 1, 0, 230}, Case{200, 1, 0, 200}, Case{-10, 1, 1, 100}}) {
        Place(forward * c.at);
        EXPECT_EQ(scroller->TrySwap(), c.at != 330 && c.at != 200) << c.at;
        EXPECT_EQ(forwardSwaps, c.forwardSwaps) << c.at;
        EXPECT_EQ(backwardSwaps, c.backwardSwaps) << c.at;
        EXPECT_FLOAT_EQ(Along(), forward * c.after) << c.at;
        EXPECT_FLOAT_EQ(Across(), across0) << c.at;
    }

    scroller->SetSwapHandlers({}, {});
    Place(0);
    h.Step();
    int called = 0;
    scroller->ScrollTo(factory->made[2]->Rect(), [&] { ++called; });
    h.Step(2);
    EXPECT_EQ(called, 1);
    EXPECT_FLOAT_EQ(Along(), forward * 220);
}

TEST_P(CarouselAxisTest, TheScrollBarShowsAndSetsThePositionAlongTheAxis) {
    MakeAxis();
    auto& barObj = canvas->Owner().CreateChild("Bar");
    UseRect(barObj);
    auto* bar = barObj.AddComponent<Scrollbar>();
    GetParam().assignBar(*scroller, bar);
    h.Step();
    bar->SetValue(0.5f);
    EXPECT_NEAR(Along(), forward * 165, 0.5f);
    EXPECT_FLOAT_EQ(Across(), across0);
    h.Step();
    // Moved, the content tells the bar its place and the view's share of the content.
    Place(0);
    h.Step();
    EXPECT_NEAR(bar->Value(), GetParam().startNormalized, 1e-3f);
    EXPECT_NEAR(bar->Size(), 540.0f / 870.0f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    BothAxes, CarouselAxisTest,
    ::testing::Values(
        AxisCase{"Horizontal", "Vantor.Gui.Carousel.CarouselHorizontalScroller",
                 R"({"type": "Platform.UI.HorizontalLayoutGroup", "fields": {"spacing": 10,
                     "childControlWidth": false, "childControlHeight": false,
                     "childForceExpandWidth": false, "childForceExpandHeight": false}})",
                 R"("horizontalFit": "PreferredSize")", 0, -1, 0,
                 [](CarouselScroller& s, Scrollbar* bar) {
                     dynamic_cast<CarouselHorizontalScroller&>(s).HorizontalScrollbar(bar);
                 }},
        AxisCase{"Vertical", "Vantor.Gui.Carousel.CarouselVerticalScroller",
                 R"({"type": "Platform.UI.VerticalLayoutGroup", "fields": {"spacing": 10,
                     "childControlWidth": false, "childControlHeight": false,
                     "childForceExpandWidth": false, "childForceExpandHeight": false}})",
                 R"("verticalFit": "PreferredSize")", 1, 1, 1,
                 [](CarouselScroller& s, Scrollbar* bar) {
                     dynamic_cast<CarouselVerticalScroller&>(s).VerticalScrollbar(bar);
                 }}),
    [](const ::testing::TestParamInfo<AxisCase>& info) { return std::string(info.param.name); });

}  // namespace
