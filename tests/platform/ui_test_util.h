#pragma once
// Small builders for canvas UI tests.

#include "platform/testing/harness.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

namespace uitest {

using namespace platform;

// A root overlay canvas on the 1080 x 1920 reference screen, receiving pointer events.
inline Canvas& MakeCanvas(platform::testing::Harness& h, const std::string& name = "Canvas",
                          int order = 0) {
    UiScreen::Set({1080, 1920});
    auto& obj = h.Make(name);
    auto* c = obj.AddComponent<Canvas>();
    c->SetSortingOrder(order);
    obj.AddComponent<GraphicRaycaster>();
    c->FitToScreen();
    return *c;
}

// A child rect with its lower-left corner at `pos` (in the parent canvas's pixels) and `size`.
inline RectTransform& MakeRect(SceneObject& parent, const std::string& name, glm::vec2 pos,
                               glm::vec2 size) {
    auto& obj = parent.CreateChild(name);
    auto& r = UseRect(obj);
    r.SetAnchorMin({0, 0});
    r.SetAnchorMax({0, 0});
    r.SetPivot({0, 0});
    r.SetSizeDelta(size);
    r.SetAnchoredPosition(pos);
    return r;
}

inline Image& MakeImage(SceneObject& parent, const std::string& name, glm::vec2 pos,
                        glm::vec2 size) {
    auto& r = MakeRect(parent, name, pos, size);
    return *r.Owner().AddComponent<Image>();
}

}  // namespace uitest
