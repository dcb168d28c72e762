#pragma once
// Internal to platform/ui: the per-run state behind the canvas system (registries, queues, the
// screen) and its engine hooks.

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/loop/engine.h"
#include "platform/ui/canvas_registry.h"
#include "platform/ui/canvas_update.h"
#include "platform/ui/rect_transform.h"

namespace platform {

class Canvas;
class Graphic;
class Selectable;

namespace ui_detail {

struct QueuedElement {
    Ref<Object> owner;
    ICanvasElement* element;
};

struct UiState {
    glm::ivec2 screen{1080, 1920};
    float dpi = 160.0f;
    std::optional<UiRectF> safeArea;

    std::vector<Ref<Canvas>> canvases;
    std::vector<Ref<Behaviour>> layoutControllers;
    // Inputs of each controller's layout at the end of the last update (by instance id).
    std::map<std::uint64_t, std::vector<float>> layoutInputs;
    std::vector<Ref<Selectable>> selectables;

    std::vector<QueuedElement> layoutQueue;
    std::vector<QueuedElement> graphicQueue;
    std::vector<Ref<RectTransform>> dirtyRoots;
    bool rebuildingLayout = false;
    bool rebuildingGraphics = false;

    // With no engine: nothing updates the canvases or dispatches events.
    UiState() = default;
    // A service of the engine: attaches the canvas update and the event dispatch to it.
    explicit UiState(Engine& e);
    ~UiState();
    UiState(const UiState&) = delete;
    UiState& operator=(const UiState&) = delete;

private:
    Engine* engine_ = nullptr;
    HookId canvas_hook_ = 0;
    HookId events_hook_ = 0;
};

// The state of this run (of no run when no engine runs).
UiState& State();

template <class T>
void AddUnique(std::vector<Ref<T>>& list, T* item) {
    Ref<T> r(item);
    for (auto& x : list)
        if (x == r) return;
    list.push_back(r);
}
template <class T>
void RemoveFrom(std::vector<Ref<T>>& list, T* item) {
    Ref<T> r(item);
    std::erase_if(list, [&](const Ref<T>& x) { return x == r || !x.IsAlive(); });
}

// Every batch of the loaded scenes of `engine` (the current engine when null), back to front, in
// storage the engine's canvas registry keeps between calls: valid until the next gather or a
// change of the hierarchy.
const std::vector<GatheredCanvas>& GatherCanvases(const Engine* engine);

// Defined with the event system: the Frame-phase dispatch.
void DispatchUiEvents();
// Defined with the controls: refreshes the visual state of every live selectable.
void RefreshSelectables();

}  // namespace ui_detail
}  // namespace platform
