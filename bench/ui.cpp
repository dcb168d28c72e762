// Canvas UI costs on a screen like the collection's: 6 pages of 4 x 5 tiles in grids (each tile an
// image with a text and a button), under a root canvas with a second canvas on top. Measures the
// draw list, a hit test at a tile, a forced layout of every grid, and one whole frame.
#include <benchmark/benchmark.h>

#include "platform/loop/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_update.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/selectable.h"

namespace {
using namespace platform;

RectTransform& Child(SceneObject& parent, const std::string& name, glm::vec2 size) {
    auto& r = UseRect(parent.CreateChild(name));
    r.SetSizeDelta(size);
    return r;
}

struct Screen {
    Engine engine;
    std::vector<RectTransform*> grids;
    Screen() {
        UiScreen::Set({1080, 1920});
        for (int c = 0; c < 2; ++c) {
            auto& obj = SceneObject::Create(c == 0 ? "Canvas" : "Top");
            auto* canvas = obj.AddComponent<Canvas>();
            canvas->SetSortingOrder(c);
            obj.AddComponent<GraphicRaycaster>();
            if (c == 1) {
                Child(obj, "Bar", {1080, 200}).Owner().AddComponent<Image>();
                continue;
            }
            for (int p = 0; p < 6; ++p) {
                auto& page = Child(obj, "Page" + std::to_string(p), {1080, 1500});
                auto* grid = page.Owner().AddComponent<GridLayoutGroup>();
                grid->SetCellSize({250, 280});
                grid->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
                grid->SetConstraintCount(4);
                grids.push_back(&page);
                if (p > 0) page.Owner().SetActive(false);
                for (int t = 0; t < 20; ++t) {
                    auto& tile = Child(page.Owner(), "Tile", {1, 1});
                    tile.Owner().AddComponent<Image>();
                    tile.Owner().AddComponent<Button>();
                    auto& label = Child(tile.Owner(), "Label", {200, 40});
                    label.Owner().AddComponent<Text>()->SetText("Skin");
                }
            }
        }
        engine.Step();
    }
};

void BM_DrawList(benchmark::State& state) {
    Screen s;
    for (auto _ : state) benchmark::DoNotOptimize(BuildUiDrawList(&s.engine));
}
BENCHMARK(BM_DrawList);

void BM_RaycastAll(benchmark::State& state) {
    Screen s;
    auto& es = EventSystem::Current();
    for (auto _ : state) benchmark::DoNotOptimize(es.RaycastAll({400, 1500}));
}
BENCHMARK(BM_RaycastAll);

void BM_ForceLayoutAllGrids(benchmark::State& state) {
    Screen s;
    for (auto _ : state)
        for (auto* g : s.grids) LayoutRebuilder::ForceRebuildLayoutImmediate(*g);
}
BENCHMARK(BM_ForceLayoutAllGrids);

void BM_FrameWithCanvasUpdate(benchmark::State& state) {
    Screen s;
    for (auto _ : state) s.engine.Step();
}
BENCHMARK(BM_FrameWithCanvasUpdate);

}  // namespace
