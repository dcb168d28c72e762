#pragma once
// The canvas update of each frame (engine phase Canvas): layout first, then graphics. Elements
// register once for the next update and are dropped after it (register again for another).

#include "platform/ui/rect_transform.h"

namespace platform {

enum class CanvasUpdate {
    Prelayout = 0,
    Layout = 1,
    PostLayout = 2,
    PreRender = 3,
    LatePreRender = 4
};

// Implemented by components that want the update's notifications.
class ICanvasElement {
public:
    virtual ~ICanvasElement() = default;
    virtual void Rebuild(CanvasUpdate executing) = 0;
    // After every layout phase of the update has run.
    virtual void LayoutComplete() {}
    // After the graphic phases of the update have run.
    virtual void GraphicUpdateComplete() {}
};

class CanvasUpdateRegistry {
public:
    // The element must be a component. Answers false when it is already registered, or while a
    // layout pass runs (it then goes into the next update).
    static bool RegisterCanvasElementForLayoutRebuild(ICanvasElement& element);
    static bool RegisterCanvasElementForGraphicRebuild(ICanvasElement& element);
    static void UnRegisterCanvasElementForRebuild(ICanvasElement& element);
    static bool IsRebuildingLayout();
    static bool IsRebuildingGraphics();
    // Runs the update now (what the frame's Canvas phase runs).
    static void PerformUpdate();
    // Makes a rect whose size changes outside a layout pass queue its layout's rebuild; the
    // engine layer's registration calls it.
    static void WatchRectChanges();
};

class LayoutRebuilder {
public:
    // Queues the layout root above `rect` (the topmost ancestor chain of layout groups) for the
    // next update. Ignored while a layout pass runs.
    static void MarkLayoutForRebuild(RectTransform& rect);
    // Lays out `rect`'s subtree now.
    static void ForceRebuildLayoutImmediate(RectTransform& rect);
};

}  // namespace platform
