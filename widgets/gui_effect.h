#pragma once
// Grey, desaturated and custom-material looks for whole UI subtrees, put on and taken off on
// behalf of owners. Each graphic keeps its original look and one effect per owner, shows the
// strongest, and returns to the original when the last owner resets.

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/object/component.h"
#include "platform/object/scene_object.h"
#include "platform/render/material.h"
#include "platform/routines/routine.h"
#include "platform/rx/reactive_property.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace Vantor::Utils::GuiEffect {

// Ordered by strength.
enum class EffectType { Custom = 0, Gray = 1, Desaturate = 2 };

// Who asked for an effect: an object's identity. Instance ids are never reused, so a token of a
// destroyed owner can never match a new one.
class EffectOwner {
public:
    EffectOwner(const platform::Object& owner) : id_(owner.InstanceId()) {}  // NOLINT
    explicit EffectOwner(std::uint64_t id) : id_(id) {}
    std::uint64_t Id() const { return id_; }
    bool operator==(const EffectOwner&) const = default;

private:
    std::uint64_t id_;
};

struct MaterialSettings {
    std::shared_ptr<platform::Material> material;
    glm::vec4 color{1, 1, 1, 1};
};

struct EffectData : MaterialSettings {
    EffectType type = EffectType::Custom;
    EffectOwner token{0};
};

// Per-graphic bookkeeping, added on demand to an object that carries a graphic.
class GuiEffectState : public platform::Behaviour {
    PLATFORM_TYPE(GuiEffectState, platform::Behaviour, "Vantor.Utils.GuiEffect.GuiEffectState")
public:
    GuiEffectState() = default;

    void Init(platform::Graphic& graphic);
    void GrayEffect(EffectOwner effectOwner, glm::vec4 grayColor);
    void Desaturate(EffectOwner token, std::shared_ptr<platform::Material> desaturateMaterial,
                    bool desaturateTextColor);
    void SetCustomMaterial(EffectOwner effectOwner, std::shared_ptr<platform::Material> material);
    void Reset(EffectOwner effectOwner);
    // Replaces the remembered original colour, so a later full reset restores this one.
    void SetOriginalColor(glm::vec4 color) { _original.color = color; }

    bool Initialized() const { return _initialized; }
    bool Destroyed() const { return _destroyed; }
    // The effects in the order their owners registered them.
    const std::vector<EffectData>& Effects() const { return _effects; }
    const MaterialSettings& Original() const { return _original; }

private:
    bool HasEffectOf(EffectOwner owner) const;
    // Registers `effect`, showing it only when every registered effect is strictly weaker.
    void Add(EffectData effect);
    void Show(const MaterialSettings& look);

    platform::Ref<platform::Graphic> _graphic;
    MaterialSettings _original;
    std::vector<EffectData> _effects;
    bool _initialized = false;
    bool _destroyed = false;
};

// Keeps its subtree out of desaturation.
class SkipDesaturate : public platform::Behaviour {
    PLATFORM_TYPE(SkipDesaturate, platform::Behaviour, "Vantor.Utils.Desaturate.SkipDesaturate")
public:
    SkipDesaturate() = default;
};

// The scene's effect settings and the static entry points of the effects.
class GuiEffect : public platform::Behaviour {
    PLATFORM_TYPE(GuiEffect, platform::Behaviour, "Vantor.Utils.GuiEffect.GuiEffect")
public:
    GuiEffect() = default;

    std::shared_ptr<platform::Material> desaturateMaterial;
    glm::vec4 grayColor{0.5f, 0.5f, 0.5f, 1};

    static GuiEffect* Instance() { return _instance.Get(); }

    static void GrayEffect(platform::SceneObject& go, EffectOwner effectOwner);
    static void Desaturate(platform::SceneObject& go, EffectOwner effectOwner,
                           bool desaturateTextColor = false,
                           std::shared_ptr<platform::Material> customMaterial = nullptr);
    static void SetCustomMaterial(platform::SceneObject& go, EffectOwner effectOwner,
                                  std::shared_ptr<platform::Material> material,
                                  bool recursive = false);
    static void Reset(platform::SceneObject& go, EffectOwner effectOwner);
    static void DesaturateEnable(bool enable, platform::SceneObject& go, EffectOwner effectOwner,
                                 bool desaturateTextColor = false,
                                 std::shared_ptr<platform::Material> customMaterial = nullptr);
    // A per-frame routine that slides `panel` to `targetPosition` over `animationTime` scaled
    // seconds, easing out, and then calls `onFinish`.
    static platform::Routine AnimateSlide(platform::Ref<platform::RectTransform> panel,
                                          glm::vec2 targetPosition, float animationTime,
                                          std::function<void()> onFinish = {});

    void OnWake() override;
    void OnDestroyed() override;

private:
    static inline platform::Ref<GuiEffect> _instance;
};

}  // namespace Vantor::Utils::GuiEffect

// Gives one image its own copy of its material with "_Desaturate" set to 1.
class SaturatedSprite : public platform::Behaviour {
    PLATFORM_TYPE(SaturatedSprite, platform::Behaviour, "SaturatedSprite")
public:
    SaturatedSprite() = default;

    platform::Ref<platform::Image> saturatedImage;

    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    // The copy this component made; only it is ever destroyed here.
    std::shared_ptr<platform::Material> _copy;
};
