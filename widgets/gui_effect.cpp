/*
 * The static calls of GuiEffect walk a UI subtree and hand an owner token to a GuiEffectState on
 * each graphic they affect, adding the state when there is none. The state records the graphic's
 * look before the first effect, keeps the list of effects and shows one of them. Reset walks the
 * tree again, drops that owner's effect and, when none is left, restores the recorded look and
 * removes the state. Gray and default desaturation read their settings from the single registered
 * GuiEffect, so it must be awake first. AnimateSlide and SaturatedSprite work independently of
 * this bookkeeping.
 */
#include "widgets/gui_effect.h"

#include <algorithm>

#include "core/vantor_log.h"
#include "platform/content/fields.h"
#include "platform/loop/time.h"
#include "platform/render/material_codec.h"

namespace Vantor::Utils::GuiEffect {

namespace {

// The first state of the object that has not removed itself.
GuiEffectState* FindState(platform::SceneObject& go) {
    for (GuiEffectState* s : go.GetComponents<GuiEffectState>())
        if (!s->Destroyed()) return s;
    return nullptr;
}

GuiEffectState* FindOrAddState(platform::SceneObject& go, platform::Graphic& graphic) {
    GuiEffectState* s = FindState(go);
    if (!s) s = go.AddComponent<GuiEffectState>();
    // Init must run just once per state: run again under an effect, it would record the effect's
    // look as the original.
    if (!s->Initialized()) s->Init(graphic);
    return s;
}

// Callers stop on null before walking, so a missing settings object leaves no subtree half
// changed.
GuiEffect* RequireInstance(const char* operation) {
    GuiEffect* effect = GuiEffect::Instance();
    if (!effect)
        Vantor::Utils::VantorLog::LogError(std::string("[GuiEffect] ") + operation +
                                           " needs a GuiEffect in the scene; nothing was changed");
    return effect;
}

template <class Fn>
void ForChildren(platform::SceneObject& go, Fn&& fn) {
    platform::Transform& t = go.GetTransform();
    // By index, reading the count each time: callers' code may change the children meanwhile.
    for (int i = 0; i < t.ChildCount(); ++i) fn(t.GetChild(i).Owner());
}

// Objects without a graphic are passed through to their children. Unlike DesaturateWalk, this
// heeds neither SkipDesaturate nor text sub meshes.
void GrayWalk(platform::SceneObject& go, EffectOwner owner, glm::vec4 gray) {
    if (auto* g = go.GetComponent<platform::Graphic>())
        FindOrAddState(go, *g)->GrayEffect(owner, gray);
    ForChildren(go, [&](platform::SceneObject& c) { GrayWalk(c, owner, gray); });
}

void DesaturateWalk(platform::SceneObject& go, EffectOwner owner, bool textColor,
                    const std::shared_ptr<platform::Material>& material) {
    // Tested before the graphic, so the marked object itself is left out along with everything
    // below it.
    if (go.GetComponent<SkipDesaturate>()) return;
    if (auto* g = go.GetComponent<platform::Graphic>())
        FindOrAddState(go, *g)->Desaturate(owner, material, textColor);
    ForChildren(go, [&](platform::SceneObject& c) {
        // A rich text's extra meshes follow their text, not the effect.
        if (c.GetComponent<platform::TextSubMesh>()) return;
        DesaturateWalk(c, owner, textColor, material);
    });
}

void CustomWalk(platform::SceneObject& go, EffectOwner owner,
                const std::shared_ptr<platform::Material>& material, bool recursive) {
    auto* g = go.GetComponent<platform::Graphic>();
    // A text keeps its font material, but a recursive walk still goes on to its children.
    if (g && !go.GetComponent<platform::Text>())
        FindOrAddState(go, *g)->SetCustomMaterial(owner, material);
    if (!recursive) return;
    ForChildren(go, [&](platform::SceneObject& c) { CustomWalk(c, owner, material, true); });
}

void ResetWalk(platform::SceneObject& go, EffectOwner owner) {
    // A graphic without effect state ends the walk there: its children's effects stay in place.
    if (go.GetComponent<platform::Graphic>()) {
        GuiEffectState* s = FindState(go);
        if (!s) return;
        // Does nothing when this owner has no effect here, and the walk still continues below.
        s->Reset(owner);
    }
    ForChildren(go, [&](platform::SceneObject& c) { ResetWalk(c, owner); });
}

}  // namespace

// --- GuiEffectState

void GuiEffectState::Init(platform::Graphic& graphic) {
    _graphic = platform::Ref<platform::Graphic>(&graphic);
    _original.color = graphic.Color();
    _original.material = graphic.GetMaterial();
    _initialized = true;
}

// The type is not compared: an owner that already has Gray here cannot add Desaturate until it
// resets.
bool GuiEffectState::HasEffectOf(EffectOwner owner) const {
    return std::any_of(_effects.begin(), _effects.end(),
                       [&](const EffectData& e) { return e.token == owner; });
}

void GuiEffectState::Show(const MaterialSettings& look) {
    platform::Graphic* g = _graphic.Get();
    if (!g) return;
    g->SetColor(look.color);
    g->SetMaterial(look.material);
}

void GuiEffectState::Add(EffectData effect) {
    // True for an empty list, so the first effect is shown. With Gray registered, a Custom effect
    // or a second Gray is only stored, while Desaturate takes over.
    bool strongest = std::all_of(_effects.begin(), _effects.end(),
                                 [&](const EffectData& e) { return e.type < effect.type; });
    // Must come before the move below, which empties the effect's material.
    if (strongest) Show(effect);
    _effects.push_back(std::move(effect));
}

void GuiEffectState::GrayEffect(EffectOwner effectOwner, glm::vec4 grayColor) {
    if (HasEffectOf(effectOwner)) return;
    EffectData e;
    e.type = EffectType::Gray;
    e.token = effectOwner;
    e.color = grayColor;
    // Gray replaces only the colour. The recorded material is used, not the current one, which may
    // belong to another effect.
    e.material = _original.material;
    Add(std::move(e));
}

void GuiEffectState::Desaturate(EffectOwner token,
                                std::shared_ptr<platform::Material> desaturateMaterial,
                                bool desaturateTextColor) {
    if (HasEffectOf(token)) return;
    EffectData e;
    e.type = EffectType::Desaturate;
    e.token = token;
    e.color = _original.color;
    e.material = std::move(desaturateMaterial);
    if (dynamic_cast<platform::Text*>(_graphic.Get())) {
        // Texts keep their font material; darkening is their desaturated look.
        e.material = _original.material;
        // Alpha is kept: a colour of (0.8, 0.4, 0.4, 1) becomes (0.2, 0.1, 0.1, 1).
        if (desaturateTextColor)
            e.color = glm::vec4(glm::vec3(_original.color) * 0.25f, _original.color.a);
    }
    Add(std::move(e));
}

void GuiEffectState::SetCustomMaterial(EffectOwner effectOwner,
                                       std::shared_ptr<platform::Material> material) {
    if (HasEffectOf(effectOwner)) return;
    EffectData e;
    e.type = EffectType::Custom;
    e.token = effectOwner;
    // The original colour goes with the new material, so a custom effect does not tint the
    // graphic.
    e.color = _original.color;
    e.material = std::move(material);
    Add(std::move(e));
}

// HasEffectOf allows one effect per owner, so removing the first match removes everything that
// owner had here.
void GuiEffectState::Reset(EffectOwner effectOwner) {
    auto it = std::find_if(_effects.begin(), _effects.end(),
                           [&](const EffectData& e) { return e.token == effectOwner; });
    if (it == _effects.end()) return;
    _effects.erase(it);
    if (!_effects.empty()) {
        // The strongest left; among equals the earliest registered.
        const EffectData* best = &_effects.front();
        // With Gray from A, Desaturate from B and Gray from C, removing B brings back A's gray.
        for (const EffectData& e : _effects)
            if (e.type > best->type) best = &e;
        Show(*best);
        return;
    }
    Show(_original);
    // Makes FindState pass over this state from now on, so an effect added right after the reset
    // gets a new state and records the restored look.
    _destroyed = true;
    platform::Object::Destroy(this);
}

// --- GuiEffect

void GuiEffect::OnWake() {
    if (_instance.IsAlive() && _instance.Get() != this) {
        // A second settings object: only the duplicate goes.
        platform::Object::Destroy(&Owner());
        return;
    }
    _instance = platform::Ref<GuiEffect>(this);
}

void GuiEffect::OnDestroyed() {
    // The test keeps a destroyed duplicate from clearing the reference to the settings object that
    // stays.
    if (_instance.Get() == this) _instance.Reset();
}

void GuiEffect::GrayEffect(platform::SceneObject& go, EffectOwner effectOwner) {
    GuiEffect* effect = RequireInstance("GrayEffect");
    if (!effect) return;
    // The colour is copied into each state, so changing grayColor later does not alter effects
    // already on.
    GrayWalk(go, effectOwner, effect->grayColor);
}

void GuiEffect::Desaturate(platform::SceneObject& go, EffectOwner effectOwner,
                           bool desaturateTextColor,
                           std::shared_ptr<platform::Material> customMaterial) {
    // A caller that brings its own material needs no settings object in the scene.
    if (!customMaterial) {
        GuiEffect* effect = RequireInstance("Desaturate");
        if (!effect) return;
        customMaterial = effect->desaturateMaterial;
    }
    DesaturateWalk(go, effectOwner, desaturateTextColor, customMaterial);
}

void GuiEffect::SetCustomMaterial(platform::SceneObject& go, EffectOwner effectOwner,
                                  std::shared_ptr<platform::Material> material, bool recursive) {
    CustomWalk(go, effectOwner, material, recursive);
}

// Needs no settings object, so effects can still be taken off after it is gone.
void GuiEffect::Reset(platform::SceneObject& go, EffectOwner effectOwner) {
    ResetWalk(go, effectOwner);
}

// Repeating the same state is harmless: a second enable finds the owner registered and a second
// disable finds nothing to remove. The material and text options are ignored when disabling.
void GuiEffect::DesaturateEnable(bool enable, platform::SceneObject& go, EffectOwner effectOwner,
                                 bool desaturateTextColor,
                                 std::shared_ptr<platform::Material> customMaterial) {
    if (enable)
        Desaturate(go, effectOwner, desaturateTextColor, std::move(customMaterial));
    else
        Reset(go, effectOwner);
}

platform::Routine GuiEffect::AnimateSlide(platform::Ref<platform::RectTransform> panel,
                                          glm::vec2 targetPosition, float animationTime,
                                          std::function<void()> onFinish) {
    float passed = 0;
    while (passed <= animationTime) {
        passed += static_cast<float>(platform::Time::DeltaTime());
        platform::RectTransform* p = panel.Get();
        // A panel that disappears during the slide ends the routine without calling onFinish.
        if (!p) co_return;
        // A zero time reaches the end at once instead of dividing by it.
        float k = animationTime > 0 ? std::clamp(passed / animationTime, 0.0f, 1.0f) : 1.0f;
        // The start is read anew each frame, so k is a share of the remaining distance. From 0 to
        // 100 in 1 second with steps of 0.25, the panel goes to 25, 62.5, about 90.6 and then 100.
        glm::vec2 from = p->AnchoredPosition();
        p->SetAnchoredPosition(from + (targetPosition - from) * k);
        co_yield platform::WaitForNextFrame{};
    }
    // Places the panel exactly on the target, also for a negative time, which skips the loop. From
    // here onFinish runs even if the panel has gone.
    if (platform::RectTransform* p = panel.Get()) p->SetAnchoredPosition(targetPosition);
    if (onFinish) onFinish();
}

}  // namespace Vantor::Utils::GuiEffect

void SaturatedSprite::OnFirstFrame() {
    platform::Image* image = saturatedImage.Get();
    if (!image) return;
    std::shared_ptr<platform::Material> source = image->MaterialForRendering();
    if (!source) return;
    // The flag is set on a copy because the source material may be shared, and other graphics
    // using it would change too.
    _copy = platform::Material::Copy(*source);
    _copy->SetFloat("_Desaturate", 1);
    image->SetMaterial(_copy);
}

void SaturatedSprite::OnDestroyed() {
    platform::Image* image = saturatedImage.Get();
    // Only the copy made here goes; a material the image got since then is someone else's.
    if (image && _copy && image->GetMaterial() == _copy) image->SetMaterial(nullptr);
    _copy.reset();
}

// These are the defaults the static calls read through Instance when they are made.
PLATFORM_FIELDS(Vantor::Utils::GuiEffect::GuiEffect, f) {
    f.Field("desaturateMaterial", &Vantor::Utils::GuiEffect::GuiEffect::desaturateMaterial);
    f.Field("grayColor", &Vantor::Utils::GuiEffect::GuiEffect::grayColor);
}

PLATFORM_FIELDS(SaturatedSprite, f) { f.Field("saturatedImage", &SaturatedSprite::saturatedImage); }
