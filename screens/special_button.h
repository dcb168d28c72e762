#pragma once
// The game's standard button: a press-and-release scale animation around a chosen pivot, click
// sound and vibration, an optional long press that swallows the click after it, owner locks, and
// callbacks that run just before a click reaches the button's own listeners.

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "app/sound_configs.h"
#include "gui/display_mode.h"
#include "platform/object/delegate.h"
#include "platform/routines/routine.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

namespace Vantor::Quillet::Gui {

class SpecialButton : public platform::Button, public Vantor::Gui::GuiPool::IPoolable {
    PLATFORM_TYPE_DESCRIBED(SpecialButton, platform::Button, "Vantor.Quillet.Gui.SpecialButton",
                            [](platform::TypeInfo& t) {
                                t.AddMethod("OnLongPress", [](platform::Object& o) {
                                    static_cast<SpecialButton&>(o).OnLongPress();
                                });
                            })
public:
    SpecialButton() = default;

    // Authored.
    std::string TutorialName;
    bool LockOnBatch = true;
    bool DesaturateTextOnLock = false;
    bool HandlesLongPress = false;
    float LongPressTimeout = 1.0f;
    Configs::SoundTypes ClickSound = Configs::SoundTypes::UIButtonClick;
    Configs::VibrationsTypes VibroType = Configs::VibrationsTypes::UIButtonClick;
    platform::Ref<platform::RectTransform> ScaleTarget;
    platform::UiEvent<> onLongPress;
    bool EnableAnimation = true;
    glm::vec2 AnimationPivot{0.5f, 0.5f};
    glm::vec3 _settingMinAnimationScale{0.95f};
    glm::vec3 _settingNormalAnimationScale{1.0f};
    glm::vec3 _settingMaxAnimationScale{1.05f};

    // The button takes pointer events only while no owner holds a lock.
    void Lock(bool locked, const platform::Object& lockOwner);
    bool IsLockedBy(const platform::Object& lockOwner) const;
    void AddBeforeClickListner(const platform::Delegate<void()>& action) { BeforeClick += action; }
    void RemoveBeforeClickListner(const platform::Delegate<void()>& action) {
        BeforeClick -= action;
    }
    void SetButtonName(const std::string& tutName) { TutorialName = tutName; }
    void OnSpawn() override {}
    void OnUnspawn() override {}

    bool Held() const { return held; }
    bool PointerPressed() const { return _pointerPressed; }
    bool IsAnimating() const { return _scaleAnimation.IsSet(); }
    glm::vec3 NormalAnimationScale() const { return _normalAnimationScale; }
    glm::vec3 MinAnimationScale() const { return _minAnimationScale; }
    glm::vec3 MaxAnimationScale() const { return _maxAnimationScale; }

    void OnPointerDown(platform::PointerEventData& data) override;
    void OnPointerUp(platform::PointerEventData& data) override;
    void OnPointerExit(platform::PointerEventData& data) override;
    void OnPointerClick(platform::PointerEventData& data) override;

    void OnWake() override;
    void OnFirstFrame() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    void OnLongPress();
    void ScaleAnimation(glm::vec3 from, glm::vec3 to, float duration, std::function<void()> finish);
    platform::Routine ScaleRoutine(glm::vec3 from, glm::vec3 to, float duration,
                                   std::function<void()> finish);
    // The anchored position that keeps the point at AnimationPivot in place when the rect's
    // scale goes from `current` to `target`.
    glm::vec2 Corrected(glm::vec3 current, glm::vec3 target) const;

    std::vector<std::uint64_t> _locks;
    bool held = false;
    platform::Multicast<void()> BeforeClick;
    glm::vec3 _minAnimationScale{0.0f};
    glm::vec3 _normalAnimationScale{0.0f};
    glm::vec3 _maxAnimationScale{0.0f};
    bool _pointerPressed = false;
    platform::RoutineHandle _scaleAnimation;
};

}  // namespace Vantor::Quillet::Gui
