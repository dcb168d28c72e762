/*
 * Drives the per-frame canvas pass: pending elements and dirty layout roots are laid out, then
 * pending graphics are rebuilt. The queues, dirty roots, pass flags and last layout measurements
 * are shared through one UiState. Changes arrive by registration, through the rect size hook, or
 * by comparing a live controller's inputs with those stored after the previous layout. Layout
 * marks are dropped while the layout flag is set, so change detection has to run before it goes
 * up.
 */
#include "platform/ui/canvas_update.h"

#include <algorithm>
#include <stdexcept>

#include "platform/loop/per_run.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout.h"
#include "platform/ui/ui_state.h"

namespace platform {
namespace ui_detail {

namespace {
void RunCanvasPhase() { CanvasUpdateRegistry::PerformUpdate(); }
}  // namespace

UiState::UiState(Engine& e)
    : engine_(&e),
      canvas_hook_(e.AddHook(Phase::Canvas, 100, RunCanvasPhase)),
      events_hook_(e.AddHook(Phase::Frame, 200, DispatchUiEvents)) {}

UiState::~UiState() {
    if (!engine_) return;
    engine_->RemoveHook(canvas_hook_);
    engine_->RemoveHook(events_hook_);
}

UiState& State() { return RunService<UiState>(); }

}  // namespace ui_detail

using ui_detail::State;

namespace {

// A disabled or inactive Behaviour is left out, while a component that is not a Behaviour counts
// whenever it implements T. The pointers are borrowed from the object, in component order.
template <class T>
std::vector<T*> Live(const SceneObject& obj) {
    std::vector<T*> out;
    for (auto& c : obj.Components()) {
        auto* t = dynamic_cast<T*>(c.get());
        if (!t) continue;
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->IsActiveAndEnabled()) continue;
        out.push_back(t);
    }
    return out;
}

bool HasLiveGroup(const SceneObject& obj) { return !Live<ILayoutGroup>(obj).empty(); }
bool HasLiveController(const SceneObject& obj) { return !Live<ILayoutController>(obj).empty(); }

// Bottom-up: children first, only below rects that take part in layout.
void PerformLayoutCalculation(RectTransform& rect, bool horizontal) {
    const SceneObject& obj = rect.Owner();
    if (!obj.ActiveInHierarchy()) return;
    auto elements = Live<ILayoutElement>(obj);
    // An object with neither live layout elements nor a live group ends the descent, so nothing
    // beneath it is measured from here.
    if (elements.empty() && !HasLiveGroup(obj)) return;
    for (auto& child : obj.Children())
        if (auto* c = RectOf(*child)) PerformLayoutCalculation(*c, horizontal);
    for (auto* e : elements) {
        if (horizontal)
            e->CalculateLayoutInputHorizontal();
        else
            e->CalculateLayoutInputVertical();
    }
}

// Top-down: a rect's own fitters, then its groups, then its children.
void PerformLayoutControl(RectTransform& rect, bool horizontal) {
    const SceneObject& obj = rect.Owner();
    if (!obj.ActiveInHierarchy()) return;
    auto controllers = Live<ILayoutController>(obj);
    if (controllers.empty()) return;
    auto call = [&](ILayoutController* c) {
        if (horizontal)
            c->SetLayoutHorizontal();
        else
            c->SetLayoutVertical();
    };
    // Self controllers may resize this very rect, so they go first; a group called before them
    // would divide up the old size.
    for (auto* c : controllers)
        if (dynamic_cast<ILayoutSelfController*>(c)) call(c);
    for (auto* c : controllers)
        if (!dynamic_cast<ILayoutSelfController*>(c)) call(c);
    // Layout callbacks can destroy or reparent children, which would invalidate a loop over
    // Children(). A child that died meanwhile is skipped.
    std::vector<Ref<SceneObject>> kids;
    for (auto& child : obj.Children()) kids.emplace_back(child.get());
    for (auto& k : kids)
        if (SceneObject* o = k.Get())
            if (auto* c = RectOf(*o)) PerformLayoutControl(*c, horizontal);
}

// Widths are settled completely before heights are measured, since a vertical input may depend on
// the width just assigned, as the height of wrapped text does. Swapping the axes would measure
// heights against stale widths.
void RebuildLayout(RectTransform& root) {
    PerformLayoutCalculation(root, true);
    PerformLayoutControl(root, true);
    PerformLayoutCalculation(root, false);
    PerformLayoutControl(root, false);
}

// Gives 0 for a scene root and 2 for a grandchild of one; null or an unattached component also
// gives 0.
std::size_t ParentCount(const Object* o) {
    auto* c = dynamic_cast<const Component*>(o);
    if (!c || !c->OwnerPtr()) return 0;
    std::size_t n = 0;
    for (const SceneObject* p = c->Owner().Parent(); p; p = p->Parent()) ++n;
    return n;
}

// What a controller's result depends on: its rect's size and its direct children's layout
// properties. Compared frame to frame, it catches children activated, added, moved or resized by
// code that did not say so.
std::vector<float> LayoutInputs(const Behaviour& controller) {
    std::vector<float> v;
    auto* rect = RectOf(controller);
    if (!rect) return v;
    auto r = rect->Rect();
    v.push_back(r.width);
    v.push_back(r.height);
    for (int axis = 0; axis < 2; ++axis) {
        v.push_back(LayoutUtility::GetMinSize(*rect, axis));
        v.push_back(LayoutUtility::GetPreferredSize(*rect, axis));
    }
    for (auto& child : controller.Owner().Children()) {
        // Ids are pushed in sibling order, so reordering two children changes the vector even if
        // their sizes match. An inactive child adds just its id and a 0.
        v.push_back(static_cast<float>(child->InstanceId()));
        v.push_back(child->ActiveInHierarchy() ? 1.0f : 0.0f);
        auto* c = RectOf(*child);
        if (!c || !child->ActiveInHierarchy()) continue;
        v.push_back(LayoutUtility::IgnoresLayout(*child) ? 1.0f : 0.0f);
        v.push_back(c->SizeDelta().x);
        v.push_back(c->SizeDelta().y);
        v.push_back(c->Pivot().x);
        v.push_back(c->Pivot().y);
        for (int axis = 0; axis < 2; ++axis) {
            v.push_back(LayoutUtility::GetMinSize(*c, axis));
            v.push_back(LayoutUtility::GetPreferredSize(*c, axis));
            v.push_back(LayoutUtility::GetFlexibleSize(*c, axis));
        }
    }
    return v;
}

void RecordLayoutInputs() {
    auto& s = State();
    std::erase_if(s.layoutControllers, [](const Ref<Behaviour>& r) { return !r.IsAlive(); });
    // Built afresh rather than updated, so a disabled controller loses its entry. Once enabled
    // again it has nothing to match, and DetectLayoutChanges treats that as a change.
    std::map<std::uint64_t, std::vector<float>> next;
    for (auto& r : s.layoutControllers)
        if (r->IsActiveAndEnabled()) next[r.InstanceId()] = LayoutInputs(*r);
    s.layoutInputs = std::move(next);
}

void DetectLayoutChanges() {
    auto& s = State();
    std::vector<Ref<Behaviour>> list = s.layoutControllers;
    for (auto& r : list) {
        Behaviour* b = r.Get();
        if (!b || !b->IsActiveAndEnabled()) continue;
        auto it = s.layoutInputs.find(r.InstanceId());
        if (it != s.layoutInputs.end() && it->second == LayoutInputs(*b)) continue;
        if (auto* rect = RectOf(*b)) LayoutRebuilder::MarkLayoutForRebuild(*rect);
    }
}

bool Register(std::vector<ui_detail::QueuedElement>& queue, ICanvasElement& element) {
    auto* obj = dynamic_cast<Object*>(&element);
    if (!obj) throw std::invalid_argument("A canvas element must be a component");
    // The owner check matters when a destroyed element's address is reused by a new one: the stale
    // entry must not block the newcomer's registration.
    for (auto& q : queue)
        if (q.element == &element && q.owner.IsAlive()) return false;
    queue.push_back({Ref<Object>(obj), &element});
    return true;
}

// Shallower elements come first, and equal depths keep registration order. A dead owner counts as
// depth 0 and sorts to the front, where the run step skips it.
void SortByDepth(std::vector<ui_detail::QueuedElement>& q) {
    std::stable_sort(q.begin(), q.end(), [](const auto& a, const auto& b) {
        return ParentCount(a.owner.Get()) < ParentCount(b.owner.Get());
    });
}

}  // namespace

bool CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(ICanvasElement& element) {
    auto& s = State();
    if (s.rebuildingLayout) {
        // Too late for this pass: it is picked up by the next update.
        Register(s.layoutQueue, element);
        return false;
    }
    return Register(s.layoutQueue, element);
}

// Registering during the layout half still makes the current update, because the graphic queue is
// taken only once layout is done.
bool CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(ICanvasElement& element) {
    auto& s = State();
    if (s.rebuildingGraphics) {
        Register(s.graphicQueue, element);
        return false;
    }
    return Register(s.graphicQueue, element);
}

void CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(ICanvasElement& element) {
    auto& s = State();
    auto drop = [&](std::vector<ui_detail::QueuedElement>& q) {
        std::erase_if(q, [&](const ui_detail::QueuedElement& e) { return e.element == &element; });
    };
    drop(s.layoutQueue);
    drop(s.graphicQueue);
}

bool CanvasUpdateRegistry::IsRebuildingLayout() { return State().rebuildingLayout; }
bool CanvasUpdateRegistry::IsRebuildingGraphics() { return State().rebuildingGraphics; }

void CanvasUpdateRegistry::WatchRectChanges() {
    // Layout rebuilds mark the rects they move; only changes made outside a pass queue a rebuild.
    RectTransform::SetDimensionsChangedHook([](RectTransform& r) {
        if (!State().rebuildingLayout) LayoutRebuilder::MarkLayoutForRebuild(r);
    });
}

void CanvasUpdateRegistry::PerformUpdate() {
    auto& s = State();
    if (s.rebuildingLayout || s.rebuildingGraphics) return;  // re-entered from a callback

    std::erase_if(s.canvases, [](const Ref<Canvas>& c) { return !c.IsAlive(); });
    std::vector<Ref<Canvas>> canvases = s.canvases;
    // Runs while the layout flag is still down, so a canvas whose size changes here can queue its
    // layout for this same update.
    for (auto& c : canvases)
        if (Canvas* canvas = c.Get()) canvas->FitToScreen();
    // Has to precede the flag below: MarkLayoutForRebuild returns at once while it is set.
    DetectLayoutChanges();

    // Layout.
    s.rebuildingLayout = true;
    std::vector<ui_detail::QueuedElement> elements;
    elements.swap(s.layoutQueue);
    std::vector<Ref<RectTransform>> roots;
    roots.swap(s.dirtyRoots);
    SortByDepth(elements);
    auto run = [](std::vector<ui_detail::QueuedElement>& list,
                  const std::function<void(ICanvasElement&)>& f) {
        for (auto& e : list)
            if (Object* o = e.owner.Get()) Engine::Guard(o, [&] { f(*e.element); });
    };
    try {
        run(elements, [](ICanvasElement& e) { e.Rebuild(CanvasUpdate::Prelayout); });
        // Outer roots first: a nested root is then laid out inside the size its ancestor has just
        // given it.
        std::stable_sort(roots.begin(), roots.end(),
                         [](const Ref<RectTransform>& a, const Ref<RectTransform>& b) {
                             return ParentCount(a.Get()) < ParentCount(b.Get());
                         });
        for (auto& r : roots)
            if (RectTransform* rect = r.Get()) Engine::Guard(rect, [&] { RebuildLayout(*rect); });
        run(elements, [](ICanvasElement& e) { e.Rebuild(CanvasUpdate::Layout); });
        run(elements, [](ICanvasElement& e) { e.Rebuild(CanvasUpdate::PostLayout); });
        run(elements, [](ICanvasElement& e) { e.LayoutComplete(); });
    } catch (...) {
        // Left set, the flag would make each later PerformUpdate return at its first check, and
        // layout would stop for good.
        s.rebuildingLayout = false;
        throw;
    }
    s.rebuildingLayout = false;
    // Taken after layout so that the sizes the pass itself assigned become the baseline; recorded
    // earlier, they would look like outside changes next frame.
    RecordLayoutInputs();

    // Graphics.
    ui_detail::RefreshSelectables();
    s.rebuildingGraphics = true;
    std::vector<ui_detail::QueuedElement> graphics;
    graphics.swap(s.graphicQueue);
    SortByDepth(graphics);
    run(graphics, [](ICanvasElement& e) { e.Rebuild(CanvasUpdate::PreRender); });
    run(graphics, [](ICanvasElement& e) { e.Rebuild(CanvasUpdate::LatePreRender); });
    run(graphics, [](ICanvasElement& e) { e.GraphicUpdateComplete(); });
    s.rebuildingGraphics = false;
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform& rect) {
    auto& s = State();
    if (s.rebuildingLayout || !rect.OwnerPtr()) return;
    RectTransform* root = &rect;
    // Climbs while the parent has a live group. For a label in a row in a column in a plain panel,
    // the root moves to the row, then the column, and stops there.
    while (RectTransform* parent = root->ParentRectTransform()) {
        if (!HasLiveGroup(parent->Owner())) break;
        root = parent;
    }
    if (root == &rect && !HasLiveController(rect.Owner())) return;
    ui_detail::AddUnique(s.dirtyRoots, root);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& rect) {
    auto& s = State();
    // Keeps the earlier value so that a call from inside a running pass does not clear that pass's
    // flag.
    bool was = s.rebuildingLayout;
    s.rebuildingLayout = true;
    try {
        RebuildLayout(rect);
    } catch (...) {
        s.rebuildingLayout = was;
        throw;
    }
    s.rebuildingLayout = was;
}

}  // namespace platform
