#include "platform/ui/draw_list.h"

#include <algorithm>

#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_state.h"

namespace platform {
namespace ui_detail {

namespace {
void Walk(const SceneObject& obj, int batch, float alpha, bool blocks,
          std::vector<GatheredCanvas>& out) {
    if (!obj.ActiveInHierarchy()) return;
    if (auto* canvas = obj.GetComponent<Canvas>()) {
        if (!canvas->Enabled()) return;
        if (batch < 0) {
            // Only overlay canvases reach the screen.
            if (canvas->GetRenderMode() != RenderMode::ScreenSpaceOverlay) return;
            out.push_back({canvas, {}});
            batch = static_cast<int>(out.size()) - 1;
        } else if (canvas->OverrideSorting()) {
            out.push_back({canvas, {}});
            batch = static_cast<int>(out.size()) - 1;
        }
    }
    for (auto* g : obj.GetComponents<CanvasGroup>()) {
        if (!g->IsActiveAndEnabled()) continue;
        if (g->IgnoreParentGroups()) {
            alpha = g->Alpha();
            blocks = g->BlocksRaycasts();
        } else {
            alpha *= g->Alpha();
            blocks = blocks && g->BlocksRaycasts();
        }
    }
    if (batch >= 0)
        for (auto* gr : obj.GetComponents<Graphic>())
            if (gr->IsActiveAndEnabled() && RectOf(*gr))
                out[batch].graphics.push_back({gr, alpha, blocks});
    for (auto& child : obj.Children()) Walk(*child, batch, alpha, blocks, out);
}
}  // namespace

std::vector<GatheredCanvas> GatherCanvases(const Engine* engine) {
    std::vector<GatheredCanvas> out;
    if (!engine) engine = Engine::Current();
    if (!engine) return out;
    for (Scene* scene : engine->LoadedScenes())
        for (auto& root : scene->Roots()) Walk(*root, -1, 1.0f, true, out);
    std::stable_sort(out.begin(), out.end(), [](const GatheredCanvas& a, const GatheredCanvas& b) {
        return a.canvas->SortingOrder() < b.canvas->SortingOrder();
    });
    return out;
}

}  // namespace ui_detail

UiDrawList BuildUiDrawList(const Engine* engine) {
    UiDrawList list;
    list.screenSize = UiScreen::Size();
    for (auto& batch : ui_detail::GatherCanvases(engine)) {
        UiDrawCanvas dc;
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
        list.canvases.push_back(std::move(dc));
    }
    return list;
}

}  // namespace platform
