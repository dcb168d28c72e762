#pragma once
// Touch input of a round: the first finger's start, hold and end positions, swipes recognised at
// the end of a touch, and an optional on-screen joystick. Touches over the GUI are ignored.
// Input is switched on at a round's start and off at its end: the manager follows the round
// manager's events once that has registered (see app/round_flow.h).

#include <glm/glm.hpp>

#include "app/round_flow.h"
#include "core/managers.h"
#include "platform/rx/reactive_command.h"
#include "platform/rx/reactive_property.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace Vantor::Quillet::AppManagers {

enum class InputUpdate { Update = 0, Fixed = 1, Late = 2 };
enum class DisplayOptions { ShowOnInput = 0, Always = 1, Hide = 2 };
enum class SwipeDirection { None = 0, Right = 1, Left = 2, Up = 3, Down = 4 };
enum class ActiveAxes { OnlyX = 0, OnlyY = 1, BothXY = 2 };

struct RaycastSettings {
    float MaxDistance = 0.0f;
    std::uint32_t LayerMask = 0;
    bool QueryTriggerInteraction = false;
};

class MInput : public Nimbrel::Common::ManagersCore::Manager<MInput> {
    PLATFORM_TYPE(MInput, Nimbrel::Common::ManagersCore::Manager<MInput>,
                  "Vantor.Quillet.AppManagers.MInput")
public:
    MInput() = default;

    platform::ReactiveProperty<bool> IsEnabled{false};
    platform::ReactiveProperty<glm::vec3> OnInputStart{glm::vec3(0.0f)};
    platform::ReactiveProperty<glm::vec3> OnInputHold{glm::vec3(0.0f)};
    platform::ReactiveProperty<glm::vec3> OnInputEnd{glm::vec3(0.0f)};
    platform::ReactiveCommand<glm::vec3> OnJoystickStart;
    platform::ReactiveProperty<glm::vec3> OnJoystickHold{glm::vec3(0.0f)};
    platform::ReactiveCommand<glm::vec3> OnJoystickEnd;
    platform::ReactiveCommand<> OnSwipeUp;
    platform::ReactiveCommand<> OnSwipeDown;
    platform::ReactiveCommand<> OnSwipeLeft;
    platform::ReactiveCommand<> OnSwipeRight;

protected:
    platform::Task<> ManagerInitialization() override;
    void OnManagerDisable() override;

private:
    friend struct platform::TypeAccess;
    friend struct MInputTestAccess;

    void EnableSwitch(bool on);
    void DebugSwitch(bool on);
    void Poll();
    void TouchStart(glm::vec3 p);
    void TouchHold(glm::vec3 p);
    void TouchEnd(glm::vec3 p);
    glm::vec3 JoystickStep(glm::vec3 p);
    void SetJoystickAlpha(float a);

    InputUpdate _updateType = InputUpdate::Update;
    float _sideThreshold = 0.5f;
    bool _useJoyStick = false;
    DisplayOptions _display = DisplayOptions::ShowOnInput;
    bool _isStatic = false;
    float _maxMagnitude = 150.0f;
    platform::Ref<platform::CanvasGroup> _joystickGroup;
    platform::Ref<platform::RectTransform> _stick;
    platform::Ref<platform::RectTransform> _stickArea;
    platform::ReactiveProperty<bool> _debug{false};
    platform::Ref<platform::Text> _inputDebug;

    // The round manager (MGame).
    platform::Ref<Nimbrel::Common::ManagersCore::Manager<>> _game;
    glm::vec3 _inputStartPos{0.0f};
    glm::vec3 _stickInputStartPos{0.0f};
    glm::vec3 _inputCurrentPos{0.0f};
    glm::vec3 _inputEndPos{0.0f};
    glm::vec3 _inputPrevPos{0.0f};
    float _prevStickMagn = 0.0f;
    platform::CompositeDisposable _updateDisposables;
    platform::CompositeDisposable _debugDisposables;
};

}  // namespace Vantor::Quillet::AppManagers
