/*
 * Turns images and texts into draw items and finds what a graphic draws with: its material, rect
 * and canvas. Populate gets an item whose colour already holds a value and fills in the rest by
 * kind. The fallback material comes from one provider that all graphics share.
 */
#include "platform/ui/graphic.h"

#include "platform/ui/canvas.h"
#include "platform/ui/draw_list.h"

namespace platform {

namespace {
// A function-local static is built on first use, so a provider can be installed even during static
// initialisation.
std::function<std::shared_ptr<Material>()>& DefaultMaterialProvider() {
    static std::function<std::shared_ptr<Material>()> provider;
    return provider;
}
}  // namespace

std::shared_ptr<Material> Graphic::DefaultMaterial() {
    auto& p = DefaultMaterialProvider();
    return p ? p() : nullptr;
}

void Graphic::SetDefaultMaterialProvider(std::function<std::shared_ptr<Material>()> provider) {
    DefaultMaterialProvider() = std::move(provider);
}

RectTransform& Graphic::Rect() { return Owner().UseTransform<RectTransform>(); }

Canvas* Graphic::GetCanvas() const { return OwnerPtr() ? NearestCanvas(Owner()) : nullptr; }

void Graphic::OnWake() { Rect(); }

void Image::SetNativeSize() {
    if (!sprite_) return;
    auto& r = Rect();
    // Size delta equals the size only while the anchors coincide, so a stretched rect is collapsed
    // first.
    r.SetAnchorMax(r.AnchorMin());
    r.SetSizeDelta(sprite_->size);
}

bool Image::Populate(UiDrawItem& item, float) const {
    item.kind = UiDrawItem::Kind::Quad;
    // The sprite's colour is multiplied in, so the colour already in the item still counts.
    if (sprite_ && sprite_->IsSolid()) {
        item.color *= sprite_->color;
        item.sprite = nullptr;
    } else {
        item.sprite = sprite_;
    }
    return true;
}

std::string Text::StripRichText(const std::string& s) {
    // Only the tags the markup knows are removed; any other '<' is text.
    static const char* kTags[] = {"b", "i", "color", "size", "material", "quad"};
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] == '<') {
            std::size_t close = s.find('>', i);
            if (close != std::string::npos) {
                // Skips a closing tag's slash. The name then ends at '=' or a space, so color=red
                // gives color, while bold matches nothing and stays text.
                std::size_t start = i + 1 + (i + 1 < s.size() && s[i + 1] == '/' ? 1 : 0);
                std::string name;
                for (std::size_t k = start; k < close && s[k] != '=' && s[k] != ' '; ++k)
                    name += s[k];
                bool known = false;
                for (const char* t : kTags) known = known || name == t;
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        out += s[i++];
    }
    return out;
}

std::string Text::DisplayText() const { return rich_text_ ? StripRichText(text_) : text_; }

bool Text::Populate(UiDrawItem& item, float canvasScale) const {
    if (text_.empty()) return false;
    item.kind = UiDrawItem::Kind::Text;
    item.text = DisplayText();
    item.fontSize = static_cast<float>(font_size_) * canvasScale;
    item.alignment = alignment_;
    item.wrap = wrap_;
    return true;
}

}  // namespace platform
