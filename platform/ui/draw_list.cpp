#include "platform/ui/draw_list.h"

#include <algorithm>

#include "platform/loop/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_registry.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_state.h"

namespace platform {
namespace ui_detail {

namespace {
// Folds the live canvas groups of one object into the alpha and raycast blocking handed down from
// above, the way the hierarchy applies them: from the root down.
void ApplyGroups(const SceneObject& obj, float& alpha, bool& blocks) {
    obj.ForEachComponent<CanvasGroup>([&](const CanvasGroup& g) {
        if (!g.IsActiveAndEnabled()) return;
        if (g.IgnoreParentGroups()) {
            alpha = g.Alpha();
            blocks = g.BlocksRaycasts();
        } else {
            alpha *= g.Alpha();
            blocks = blocks && g.BlocksRaycasts();
        }
    });
}

// Whether a walk of the hierarchy from its scene's roots would start a batch at `canvas`: every
// canvas above it enabled, and either none above it and drawn as an overlay, or nested and
// overriding sorting. Records its place in that walk and the groups above it.
bool FindStart(Canvas& canvas, GatherStorage& g) {
    const SceneObject& obj = canvas.Owner();
    const Scene* scene = obj.GetScene();
    if (!canvas.IsActiveAndEnabled() || !scene || !scene->IsLoaded()) return false;
    g.chain.clear();
    for (const SceneObject* o = obj.Parent(); o; o = o->Parent()) g.chain.push_back(o);
    float alpha = 1.0f;
    bool blocks = true, nested = false;
    for (auto it = g.chain.rbegin(); it != g.chain.rend(); ++it) {
        if (const Canvas* above = (*it)->GetComponent<Canvas>()) {
            // A disabled canvas hides everything below it; only overlay canvases reach the screen.
            if (!above->Enabled()) return false;
            if (!nested && above->GetRenderMode() != RenderMode::ScreenSpaceOverlay) return false;
            nested = true;
        }
        ApplyGroups(**it, alpha, blocks);
    }
    if (nested ? !canvas.OverrideSorting()
               : canvas.GetRenderMode() != RenderMode::ScreenSpaceOverlay)
        return false;
    const auto begin = static_cast<std::uint32_t>(g.paths.size());
    for (auto it = g.chain.rbegin(); it != g.chain.rend(); ++it)
        g.paths.push_back((*it)->SiblingIndex());
    g.paths.push_back(obj.SiblingIndex());
    g.starts.push_back({&canvas, canvas.SortingOrder(), scene->Handle(), begin,
                        static_cast<std::uint32_t>(g.paths.size()), alpha, blocks});
    return true;
}

// A batch's graphics from its canvas object down, in hierarchy order. Nested canvases that
// override sorting are batches of their own; a disabled one hides its subtree.
void Collect(const SceneObject& obj, bool batchRoot, float alpha, bool blocks,
             std::vector<GatheredGraphic>& out) {
    if (!obj.ActiveInHierarchy()) return;
    if (!batchRoot)
        if (const Canvas* canvas = obj.GetComponent<Canvas>())
            if (!canvas->Enabled() || canvas->OverrideSorting()) return;
    ApplyGroups(obj, alpha, blocks);
    obj.ForEachComponent<Graphic>([&](Graphic& gr) {
        if (gr.IsActiveAndEnabled() && RectOf(gr)) out.push_back({&gr, alpha, blocks});
    });
    for (auto& child : obj.Children()) Collect(*child, false, alpha, blocks, out);
}
}  // namespace

const std::vector<GatheredCanvas>& GatherCanvases(const Engine* engine) {
    static const std::vector<GatheredCanvas> none;
    if (!engine) engine = Engine::Current();
    CanvasRegistry* registry = engine ? engine->FindService<CanvasRegistry>() : nullptr;
    if (!registry) return none;
    GatherStorage& g = registry->Gather();
    g.starts.clear();
    g.paths.clear();
    for (Canvas* c : registry->Canvases()) FindStart(*c, g);
    // Back to front by sorting order; equal orders keep the hierarchy's order (scenes in loading
    // order, then depth first), as a walk of the scenes would meet them.
    std::sort(g.starts.begin(), g.starts.end(),
              [&](const GatherStorage::Start& a, const GatherStorage::Start& b) {
                  if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
                  if (a.scene != b.scene) return a.scene < b.scene;
                  return std::lexicographical_compare(
                      g.paths.begin() + a.pathBegin, g.paths.begin() + a.pathEnd,
                      g.paths.begin() + b.pathBegin, g.paths.begin() + b.pathEnd);
              });
    // Resizing keeps the graphics' storage of the batches that stay.
    g.batches.resize(g.starts.size());
    for (std::size_t i = 0; i < g.starts.size(); ++i) {
        const auto& s = g.starts[i];
        auto& batch = g.batches[i];
        batch.canvas = s.canvas;
        batch.graphics.clear();
        Collect(s.canvas->Owner(), true, s.alpha, s.blocksRaycasts, batch.graphics);
    }
    return g.batches;
}

}  // namespace ui_detail

UiDrawList BuildUiDrawList(const Engine* engine) {
    UiDrawList list;
    BuildUiDrawList(list, engine);
    return list;
}

void BuildUiDrawList(UiDrawList& list, const Engine* engine) {
    list.screenSize = UiScreen::Size();
    const auto& batches = ui_detail::GatherCanvases(engine);
    // Resizing and clearing keep the storage of the batches and items that stay.
    list.canvases.resize(batches.size());
    for (std::size_t b = 0; b < batches.size(); ++b) {
        const auto& batch = batches[b];
        UiDrawCanvas& dc = list.canvases[b];
        dc.items.clear();
        dc.canvasId = batch.canvas->InstanceId();
        dc.sortingOrder = batch.canvas->SortingOrder();
        dc.additionalShaderChannels = batch.canvas->AdditionalShaderChannels();
        for (auto& g : batch.graphics) {
            const Graphic& graphic = *g.graphic;
            const RectTransform& rect = *RectOf(graphic);
            UiDrawItem item;
            item.graphicId = graphic.InstanceId();
            item.color = graphic.Color() * graphic.Tint();
            item.color.a *= g.alpha;
            item.material = graphic.GetMaterial();
            auto corners = rect.WorldCorners();
            item.min = item.max = glm::vec2(corners[0]);
            for (int i = 0; i < 4; ++i) {
                item.corners[i] = glm::vec2(corners[i]);
                item.min = glm::min(item.min, item.corners[i]);
                item.max = glm::max(item.max, item.corners[i]);
            }
            float scale = std::abs(rect.LossyScale().y);
            if (!graphic.Populate(item, scale)) continue;
            if (item.color.a <= 0.0f) continue;
            dc.items.push_back(std::move(item));
        }
    }
}

}  // namespace platform
