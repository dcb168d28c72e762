#pragma once
// Graphics: what canvases draw and what the pointer hits.

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "platform/object/component.h"
#include "platform/ui/canvas_update.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprite.h"
#include "platform/ui/text_anchor.h"
#include "platform/ui/ui_behaviour.h"

namespace platform {

class Canvas;
class Material;
struct UiDrawItem;

class Graphic : public UIBehaviour {
    PLATFORM_TYPE(Graphic, UIBehaviour, "Platform.UI.Graphic")
public:
    glm::vec4 Color() const { return color_; }
    void SetColor(glm::vec4 c) { color_ = c; }
    // The material override; null means none (the default UI material draws).
    const std::shared_ptr<Material>& GetMaterial() const { return material_; }
    void SetMaterial(std::shared_ptr<Material> m) { material_ = std::move(m); }
    bool HasMaterialOverride() const { return material_ != nullptr; }
    // The override, else the default UI material.
    std::shared_ptr<Material> MaterialForRendering() const {
        return material_ ? material_ : DefaultMaterial();
    }
    // The material graphics without an override draw with (null until the renderer installs one).
    static std::shared_ptr<Material> DefaultMaterial();
    static void SetDefaultMaterialProvider(std::function<std::shared_ptr<Material>()> provider);
    bool RaycastTarget() const { return raycast_target_; }
    void SetRaycastTarget(bool v) { raycast_target_ = v; }
    // The state colour a selectable lays over its target graphic (white when none).
    glm::vec4 Tint() const { return tint_; }
    void SetTint(glm::vec4 t) { tint_ = t; }

    RectTransform& Rect();
    Canvas* GetCanvas() const;

    // Fills the kind-specific part of a draw item; false draws nothing.
    virtual bool Populate(UiDrawItem& item, float canvasScale) const = 0;

    void OnWake() override;

protected:
    Graphic() = default;

private:
    glm::vec4 color_{1, 1, 1, 1};
    glm::vec4 tint_{1, 1, 1, 1};
    std::shared_ptr<Material> material_;
    bool raycast_target_ = true;
};

class Image : public Graphic, public ILayoutElement {
    PLATFORM_TYPE(Image, Graphic, "Platform.UI.Image")
public:
    Image() = default;

    const std::shared_ptr<const Sprite>& GetSprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<const Sprite> s) { sprite_ = std::move(s); }
    // Makes the rect the sprite's native size.
    void SetNativeSize();

    bool Populate(UiDrawItem& item, float canvasScale) const override;

    float MinWidth() const override { return 0; }
    float MinHeight() const override { return 0; }
    float PreferredWidth() const override { return sprite_ ? sprite_->size.x : 0; }
    float PreferredHeight() const override { return sprite_ ? sprite_->size.y : 0; }
    int LayoutPriority() const override { return 0; }

private:
    std::shared_ptr<const Sprite> sprite_;
};

class Text : public Graphic {
    PLATFORM_TYPE(Text, Graphic, "Platform.UI.Text")
public:
    Text() { SetColor({50.0f / 255, 50.0f / 255, 50.0f / 255, 1}); }

    const std::string& GetText() const { return text_; }
    void SetText(std::string t) { text_ = std::move(t); }
    int FontSize() const { return font_size_; }
    void SetFontSize(int s) { font_size_ = s; }
    TextAnchor Alignment() const { return alignment_; }
    void SetAlignment(TextAnchor a) { alignment_ = a; }
    bool SupportRichText() const { return rich_text_; }
    void SetSupportRichText(bool v) { rich_text_ = v; }
    // Wraps at the rect's width (else runs on).
    bool Wrap() const { return wrap_; }
    void SetWrap(bool v) { wrap_ = v; }

    // The text as drawn: markup tags removed when rich text is on.
    std::string DisplayText() const;
    static std::string StripRichText(const std::string& s);

    bool Populate(UiDrawItem& item, float canvasScale) const override;

private:
    std::string text_;
    int font_size_ = 14;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    bool rich_text_ = true;
    bool wrap_ = true;
};

// The extra meshes a rich text makes for other fonts or inline sprites live on child objects
// carrying this; walks over a subtree recognise (and may skip) them. It draws nothing itself.
class TextSubMesh : public Graphic {
    PLATFORM_TYPE(TextSubMesh, Graphic, "Platform.UI.TextSubMesh")
public:
    TextSubMesh() { SetRaycastTarget(false); }
    bool Populate(UiDrawItem&, float) const override { return false; }
};

}  // namespace platform
