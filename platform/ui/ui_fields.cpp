// Authored fields of the canvas UI components, so that GUI documents can describe them.

#include "platform/content/fields.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/paged_scroll_view.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/sprite_codec.h"

// --- enums

PLATFORM_ENUM(::platform::TextAnchor, "Platform.UI.TextAnchor",
              {::platform::TextAnchor::UpperLeft, "UpperLeft"},
              {::platform::TextAnchor::UpperCenter, "UpperCenter"},
              {::platform::TextAnchor::UpperRight, "UpperRight"},
              {::platform::TextAnchor::MiddleLeft, "MiddleLeft"},
              {::platform::TextAnchor::MiddleCenter, "MiddleCenter"},
              {::platform::TextAnchor::MiddleRight, "MiddleRight"},
              {::platform::TextAnchor::LowerLeft, "LowerLeft"},
              {::platform::TextAnchor::LowerCenter, "LowerCenter"},
              {::platform::TextAnchor::LowerRight, "LowerRight"})
PLATFORM_ENUM(::platform::RenderMode, "Platform.UI.RenderMode",
              {::platform::RenderMode::ScreenSpaceOverlay, "ScreenSpaceOverlay"},
              {::platform::RenderMode::ScreenSpaceCamera, "ScreenSpaceCamera"},
              {::platform::RenderMode::WorldSpace, "WorldSpace"})
PLATFORM_ENUM(::platform::CanvasScaler::ScaleMode, "Platform.UI.CanvasScaler.ScaleMode",
              {::platform::CanvasScaler::ScaleMode::ConstantPixelSize, "ConstantPixelSize"},
              {::platform::CanvasScaler::ScaleMode::ScaleWithScreenSize, "ScaleWithScreenSize"},
              {::platform::CanvasScaler::ScaleMode::ConstantPhysicalSize, "ConstantPhysicalSize"})
PLATFORM_ENUM(::platform::CanvasScaler::ScreenMatchMode, "Platform.UI.CanvasScaler.ScreenMatchMode",
              {::platform::CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, "MatchWidthOrHeight"},
              {::platform::CanvasScaler::ScreenMatchMode::Expand, "Expand"},
              {::platform::CanvasScaler::ScreenMatchMode::Shrink, "Shrink"})
PLATFORM_ENUM(::platform::Selectable::Transition, "Platform.UI.Selectable.Transition",
              {::platform::Selectable::Transition::None, "None"},
              {::platform::Selectable::Transition::ColorTint, "ColorTint"})
PLATFORM_ENUM(::platform::Scrollbar::Direction, "Platform.UI.Scrollbar.Direction",
              {::platform::Scrollbar::Direction::LeftToRight, "LeftToRight"},
              {::platform::Scrollbar::Direction::RightToLeft, "RightToLeft"},
              {::platform::Scrollbar::Direction::BottomToTop, "BottomToTop"},
              {::platform::Scrollbar::Direction::TopToBottom, "TopToBottom"})
PLATFORM_ENUM(::platform::GridLayoutGroup::Corner, "Platform.UI.GridLayoutGroup.Corner",
              {::platform::GridLayoutGroup::Corner::UpperLeft, "UpperLeft"},
              {::platform::GridLayoutGroup::Corner::UpperRight, "UpperRight"},
              {::platform::GridLayoutGroup::Corner::LowerLeft, "LowerLeft"},
              {::platform::GridLayoutGroup::Corner::LowerRight, "LowerRight"})
PLATFORM_ENUM(::platform::GridLayoutGroup::Axis, "Platform.UI.GridLayoutGroup.Axis",
              {::platform::GridLayoutGroup::Axis::Horizontal, "Horizontal"},
              {::platform::GridLayoutGroup::Axis::Vertical, "Vertical"})
PLATFORM_ENUM(::platform::GridLayoutGroup::Constraint, "Platform.UI.GridLayoutGroup.Constraint",
              {::platform::GridLayoutGroup::Constraint::Flexible, "Flexible"},
              {::platform::GridLayoutGroup::Constraint::FixedColumnCount, "FixedColumnCount"},
              {::platform::GridLayoutGroup::Constraint::FixedRowCount, "FixedRowCount"})
PLATFORM_ENUM(::platform::ContentSizeFitter::FitMode, "Platform.UI.ContentSizeFitter.FitMode",
              {::platform::ContentSizeFitter::FitMode::Unconstrained, "Unconstrained"},
              {::platform::ContentSizeFitter::FitMode::MinSize, "MinSize"},
              {::platform::ContentSizeFitter::FitMode::PreferredSize, "PreferredSize"})

// --- sprites: a path string (an image file), {"texture", "size", "uv"}, {"color"}, or null

namespace platform {
// Accepts null, a path string or an object. Errors found before the object is built return with v
// unchanged, so a bad value leaves the earlier sprite in place, while null clears it.
void Codec<std::shared_ptr<const Sprite>>::Read(const Json& j, std::shared_ptr<const Sprite>& v,
                                                ReadContext& cx) {
    if (j.is_null()) {
        v = nullptr;
        return;
    }
    if (j.is_string()) {
        if (j.get<std::string>().empty()) {
            cx.Error("the sprite's image path is empty");
            return;
        }
        // A bare path says nothing about size, so the native size stays 0 by 0. FromFile uses the
        // path as the name too.
        v = Sprite::FromFile(j.get<std::string>(), {0, 0});
        return;
    }
    if (!j.is_object()) {
        cx.Error("expected a sprite (an image path, {\"texture\": ...} or {\"color\": ...}), got " +
                 JsonKind(j));
        return;
    }
    // Keys are checked before anything is built, so one misspelt key, such as "colour", rejects
    // the whole sprite. A new key has to be added here, to the message and to both Read and Write.
    for (auto& [key, value] : j.items())
        if (key != "texture" && key != "size" && key != "uv" && key != "color" && key != "name") {
            cx.Error("unknown key \"" + key + "\" of a sprite (color, name, size, texture, uv)");
            return;
        }
    // A fresh sprite is filled in rather than the one v holds, since sprites are shared and const.
    // An absent key keeps the default from Sprite: no texture, size 0 by 0, the full region 0, 0,
    // 1, 1 and white.
    auto s = std::make_shared<Sprite>();
    if (j.contains("texture")) {
        FieldScope f(cx, "texture");
        Codec<std::string>::Read(j["texture"], s->texturePath, cx);
        // The is_string test limits this message to a path that is really empty, so a value of
        // another type does not draw it as well. There is no return, so the remaining keys are
        // still read.
        if (s->texturePath.empty() && j["texture"].is_string())
            cx.Error("the sprite's image path is empty");
    }
    if (j.contains("color")) {
        FieldScope f(cx, "color");
        Color c = Color::White();
        Codec<Color>::Read(j["color"], c, cx);
        s->color = c.ToVec4();
    }
    if (j.contains("size")) {
        FieldScope f(cx, "size");
        Codec<glm::vec2>::Read(j["size"], s->size, cx);
    }
    if (j.contains("uv")) {
        FieldScope f(cx, "uv");
        Codec<glm::vec4>::Read(j["uv"], s->uv, cx);
    }
    if (j.contains("name")) {
        FieldScope f(cx, "name");
        Codec<std::string>::Read(j["name"], s->name, cx);
    }
    // The same fallback as in FromFile, so a path string and an object with only "texture" give
    // equal sprites. A solid sprite without a name keeps an empty one.
    if (s->name.empty()) s->name = s->texturePath;
    v = std::move(s);
}
// Writes only what differs from the defaults that Read fills in. A sprite for "a.png" with size 32
// by 16 becomes texture and size alone: its uv is the full region, its colour is white, and its
// name equals the path, which Read derives again.
Json Codec<std::shared_ptr<const Sprite>>::Write(const std::shared_ptr<const Sprite>& v,
                                                 WriteContext& wx) {
    if (!v) return nullptr;
    // Has to start as an object: a default Json is null, which Read takes as no sprite. An
    // all-default sprite is written as {} and reads back as a white solid.
    Json j = Json::object();
    if (!v->texturePath.empty()) j["texture"] = v->texturePath;
    if (v->size != glm::vec2(0)) j["size"] = Codec<glm::vec2>::Write(v->size, wx);
    if (v->uv != glm::vec4(0, 0, 1, 1)) j["uv"] = Codec<glm::vec4>::Write(v->uv, wx);
    if (v->color != glm::vec4(1)) j["color"] = Codec<Color>::Write(Color::FromVec4(v->color), wx);
    if (!v->name.empty() && v->name != v->texturePath) j["name"] = v->name;
    return j;
}
}  // namespace platform

using namespace platform;

// The strings are the keys that documents use, so renaming one breaks existing content, while the
// members behind them can be renamed freely. Field binds a member directly; Property, used further
// down, goes through a getter and a setter.
PLATFORM_RECORD(RectOffset, "Platform.UI.RectOffset", f) {
    f.Field("left", &RectOffset::left);
    f.Field("right", &RectOffset::right);
    f.Field("top", &RectOffset::top);
    f.Field("bottom", &RectOffset::bottom);
}

// Only the method's name is stored, and nothing here checks it against the target's class.
// Button::Press looks it up on each click and logs an error when it is not found.
PLATFORM_RECORD(PersistentCall, "Platform.UI.PersistentCall", f) {
    f.Field("target", &PersistentCall::target);
    f.Field("method", &PersistentCall::method);
}

// The colours are bound as plain vectors, unlike a Graphic's "color", which is exposed as Color.
PLATFORM_RECORD(ColorBlock, "Platform.UI.ColorBlock", f) {
    f.Field("normalColor", &ColorBlock::normalColor);
    f.Field("highlightedColor", &ColorBlock::highlightedColor);
    f.Field("pressedColor", &ColorBlock::pressedColor);
    f.Field("disabledColor", &ColorBlock::disabledColor);
    f.Field("colorMultiplier", &ColorBlock::colorMultiplier);
}

// Setters keep the anchored position through anchor, pivot and size changes, so the order in
// which a document lists them does not matter.
PLATFORM_FIELDS(RectTransform, f) {
    f.Property<glm::vec2>(
        "anchorMin", [](const RectTransform& r) { return r.AnchorMin(); },
        [](RectTransform& r, glm::vec2 v) { r.SetAnchorMin(v); });
    f.Property<glm::vec2>(
        "anchorMax", [](const RectTransform& r) { return r.AnchorMax(); },
        [](RectTransform& r, glm::vec2 v) { r.SetAnchorMax(v); });
    f.Property<glm::vec2>(
        "pivot", [](const RectTransform& r) { return r.Pivot(); },
        [](RectTransform& r, glm::vec2 v) { r.SetPivot(v); });
    f.Property<glm::vec2>(
        "sizeDelta", [](const RectTransform& r) { return r.SizeDelta(); },
        [](RectTransform& r, glm::vec2 v) { r.SetSizeDelta(v); });
    f.Property<glm::vec2>(
        "anchoredPosition", [](const RectTransform& r) { return r.AnchoredPosition(); },
        [](RectTransform& r, glm::vec2 v) { r.SetAnchoredPosition(v); });
    // The anchored position is relative to the parent's rect, which the root of a copy lacks
    // until it is attached; the stored values make the copy exact.
    f.CopyAlso([](RectTransform& copy, const RectTransform& original) {
        copy.anchor_min_ = original.anchor_min_;
        copy.anchor_max_ = original.anchor_max_;
        copy.pivot_ = original.pivot_;
        copy.size_delta_ = original.size_delta_;
        // The local position is copied as it stands instead of being worked out from an anchored
        // position, so no parent rect is needed.
        copy.SetLocalPosition(original.LocalPosition());
    });
}

PLATFORM_FIELDS(Canvas, f) {
    f.Field("renderMode", &Canvas::render_mode_);
    f.Field("overrideSorting", &Canvas::override_sorting_);
    f.Field("sortingOrder", &Canvas::sorting_order_);
    f.Field("additionalShaderChannels", &Canvas::shader_channels_);
}

// Two keys are easy to mix up: "matchWidthOrHeight" sets match_, while "screenMatchMode" picks the
// mode, one of whose values is also called MatchWidthOrHeight.
PLATFORM_FIELDS(CanvasScaler, f) {
    f.Field("uiScaleMode", &CanvasScaler::mode_);
    f.Field("scaleFactor", &CanvasScaler::scale_factor_);
    f.Field("referenceResolution", &CanvasScaler::reference_);
    f.Field("matchWidthOrHeight", &CanvasScaler::match_);
    f.Field("screenMatchMode", &CanvasScaler::match_mode_);
    f.Field("referencePixelsPerUnit", &CanvasScaler::pixels_per_unit_);
}

PLATFORM_FIELDS(CanvasGroup, f) {
    // An authored alpha holds only until a control takes the group over. On the object of a
    // ColorTint selectable with a target graphic, RefreshVisualState replaces it, so 0.5 on an
    // interactable button with default colours becomes 1. On a toggle's check graphic, ShowValue
    // sets it to 0 or 1.
    f.Property<float>(
        "alpha", [](const CanvasGroup& g) { return g.Alpha(); },
        [](CanvasGroup& g, float a) { g.SetAlpha(a); });
    f.Field("interactable", &CanvasGroup::interactable_);
    f.Field("blocksRaycasts", &CanvasGroup::blocks_raycasts_);
    f.Field("ignoreParentGroups", &CanvasGroup::ignore_parent_groups_);
}

PLATFORM_FIELDS(Graphic, f) {
    // The graphic's own colour, set apart from the state colour that a Selectable applies with
    // SetTint. On a toggle's check graphic ShowValue overwrites the alpha given here.
    f.Property<Color>(
        "color", [](const Graphic& g) { return Color::FromVec4(g.Color()); },
        [](Graphic& g, Color c) { g.SetColor(c.ToVec4()); });
    f.Field("raycastTarget", &Graphic::raycast_target_);
    // A material override is set in code (no content holds one).
    f.CopyAlso([](Graphic& copy, const Graphic& original) { copy.material_ = original.material_; });
}

PLATFORM_FIELDS(Image, f) { f.Field("sprite", &Image::sprite_); }

PLATFORM_FIELDS(Text, f) {
    f.Field("text", &Text::text_);
    f.Field("fontSize", &Text::font_size_);
    f.Field("alignment", &Text::alignment_);
    f.Field("richText", &Text::rich_text_);
    f.Field("wrap", &Text::wrap_);
}

// Loading fills the members without SetInteractable and its refresh; the look follows when
// OnEnabled runs. A target graphic set before OnWake keeps OnWake from choosing the one on the
// same object. The pointer flags are left out, being state of the moment.
PLATFORM_FIELDS(Selectable, f) {
    f.Field("interactable", &Selectable::interactable_);
    f.Field("targetGraphic", &Selectable::target_graphic_);
    f.Field("transition", &Selectable::transition_);
    f.Field("colors", &Selectable::colors_);
}

// The key fills persistent_calls_, not on_click_: listeners added in code and subscribers of the
// observable are not authored content.
PLATFORM_FIELDS(Button, f) { f.Field("onClick", &Button::persistent_calls_); }

// "isOn" bypasses Set, so loading it raises no change event and does not touch the check graphic;
// OnEnabled shows the value.
PLATFORM_FIELDS(Toggle, f) {
    f.Field("isOn", &Toggle::is_on_);
    f.Field("graphic", &Toggle::graphic_);
}

PLATFORM_FIELDS(Scrollbar, f) {
    f.Field("handleRect", &Scrollbar::handle_);
    f.Field("direction", &Scrollbar::direction_);
    // The silent setter raises no change event, yet still clamps and snaps: 1.5 becomes 1.
    f.Property<float>(
        "value", [](const Scrollbar& s) { return s.Value(); },
        [](Scrollbar& s, float v) { s.SetValueWithoutNotify(v); });
    f.Property<float>(
        "size", [](const Scrollbar& s) { return s.Size(); },
        [](Scrollbar& s, float v) { s.SetSize(v); });
    // A negative count becomes 0, meaning no steps. The stored value is snapped again, so "value"
    // and "numberOfSteps" may come in either order: 0.6 with 5 steps ends as 0.5 both ways. When
    // the snap moves the value, this setter does raise the change event.
    f.Property<int>(
        "numberOfSteps", [](const Scrollbar& s) { return s.NumberOfSteps(); },
        [](Scrollbar& s, int n) { s.SetNumberOfSteps(n); });
}

PLATFORM_FIELDS(LayoutElement, f) {
    f.Field("ignoreLayout", &LayoutElement::ignore_);
    f.Field("minSize", &LayoutElement::min_);
    f.Field("preferredSize", &LayoutElement::preferred_);
    f.Field("flexibleSize", &LayoutElement::flexible_);
    f.Field("layoutPriority", &LayoutElement::priority_);
}

// Spacing is not among these keys: the horizontal or vertical groups and the grid below each bind
// their own.
PLATFORM_FIELDS(LayoutGroup, f) {
    f.Field("padding", &LayoutGroup::padding_);
    f.Field("childAlignment", &LayoutGroup::alignment_);
}

PLATFORM_FIELDS(HorizontalOrVerticalLayoutGroup, f) {
    f.Field("spacing", &HorizontalOrVerticalLayoutGroup::spacing_);
    f.Property<bool>(
        "childControlWidth",
        [](const HorizontalOrVerticalLayoutGroup& g) { return g.ChildControlWidth(); },
        [](HorizontalOrVerticalLayoutGroup& g, bool v) { g.SetChildControlWidth(v); });
    f.Property<bool>(
        "childControlHeight",
        [](const HorizontalOrVerticalLayoutGroup& g) { return g.ChildControlHeight(); },
        [](HorizontalOrVerticalLayoutGroup& g, bool v) { g.SetChildControlHeight(v); });
    f.Property<bool>(
        "childForceExpandWidth",
        [](const HorizontalOrVerticalLayoutGroup& g) { return g.ChildForceExpandWidth(); },
        [](HorizontalOrVerticalLayoutGroup& g, bool v) { g.SetChildForceExpandWidth(v); });
    f.Property<bool>(
        "childForceExpandHeight",
        [](const HorizontalOrVerticalLayoutGroup& g) { return g.ChildForceExpandHeight(); },
        [](HorizontalOrVerticalLayoutGroup& g, bool v) { g.SetChildForceExpandHeight(v); });
}

PLATFORM_FIELDS(GridLayoutGroup, f) {
    f.Field("cellSize", &GridLayoutGroup::cell_size_);
    f.Field("spacing", &GridLayoutGroup::spacing_);
    f.Field("startCorner", &GridLayoutGroup::start_corner_);
    f.Field("startAxis", &GridLayoutGroup::start_axis_);
    f.Field("constraint", &GridLayoutGroup::constraint_);
    // Goes through the setter, unlike the other grid keys, so a count from a document is handled
    // like one set in code.
    f.Property<int>(
        "constraintCount", [](const GridLayoutGroup& g) { return g.ConstraintCount(); },
        [](GridLayoutGroup& g, int n) { g.SetConstraintCount(n); });
}

PLATFORM_FIELDS(ContentSizeFitter, f) {
    // The two axes are set independently, each with one of the FitMode names from the enum table
    // above.
    f.Property<ContentSizeFitter::FitMode>(
        "horizontalFit", [](const ContentSizeFitter& c) { return c.HorizontalFit(); },
        [](ContentSizeFitter& c, ContentSizeFitter::FitMode m) { c.SetHorizontalFit(m); });
    f.Property<ContentSizeFitter::FitMode>(
        "verticalFit", [](const ContentSizeFitter& c) { return c.VerticalFit(); },
        [](ContentSizeFitter& c, ContentSizeFitter::FitMode m) { c.SetVerticalFit(m); });
}

// The members are filled directly, with no range check at this point on the fraction, speed or
// sharpness.
PLATFORM_FIELDS(PagedScrollView, f) {
    f.Field("content", &PagedScrollView::content_);
    f.Field("horizontal", &PagedScrollView::horizontal_);
    f.Field("pageTurnFraction", &PagedScrollView::turn_fraction_);
    f.Field("flickSpeed", &PagedScrollView::flick_speed_);
    f.Field("snapSharpness", &PagedScrollView::snap_sharpness_);
}
