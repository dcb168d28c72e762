#pragma once
// Every canvas that is enabled on an object active in the hierarchy, kept from its enabling to
// its disabling (as the render registry keeps cameras and renderers), so the frame's UI gather
// starts at the canvases instead of walking every object of the loaded scenes. One registry per
// engine (an Engine service). The list keeps enabling order; the gather sorts by its own rule.

#include <cstdint>
#include <vector>

#include "platform/loop/engine.h"
#include "platform/loop/registry_links.h"

namespace platform {

class Canvas;
class Graphic;
class SceneObject;

namespace ui_detail {
struct GatheredGraphic {
    Graphic* graphic;
    float alpha;
    bool blocksRaycasts;
};
// One batch: a root canvas or a nested one that overrides sorting, with its graphics in drawing
// order. Valid only until the hierarchy changes.
struct GatheredCanvas {
    Canvas* canvas;
    std::vector<GatheredGraphic> graphics;
};
// What a gather (draw_list.cpp) keeps between frames, so that it allocates nothing per frame.
struct GatherStorage {
    struct Start {
        Canvas* canvas;
        int sortingOrder;
        int scene;
        // The sibling indices from the scene root down, in `paths`.
        std::uint32_t pathBegin, pathEnd;
        // The canvas groups above the canvas, applied from the root down.
        float alpha;
        bool blocksRaycasts;
    };
    std::vector<Start> starts;
    std::vector<int> paths;
    std::vector<const SceneObject*> chain;
    std::vector<GatheredCanvas> batches;
};
}  // namespace ui_detail

class CanvasRegistry : public RegistryLinks<CanvasRegistry> {
public:
    explicit CanvasRegistry(Engine&) {}

    const std::vector<Canvas*>& Canvases() const { return canvases_; }
    ui_detail::GatherStorage& Gather() { return gather_; }

    // Joins the current engine's registry, or leaves the one joined.
    static void Join(Canvas& canvas, Link& link) {
        JoinList(canvas, link, &CanvasRegistry::canvases_);
    }
    static void Leave(Canvas& canvas, Link& link) {
        LeaveList(canvas, link, &CanvasRegistry::canvases_);
    }

private:
    std::vector<Canvas*> canvases_;
    ui_detail::GatherStorage gather_;
};

}  // namespace platform
