/*
 * Declares the controller for short text messages and a connecting indicator, together with the
 * components that display them. Callers go through the controller's public Show methods, while a
 * private one takes a text with an optional colour. A message element holds one text and its own
 * hiding flag; the connection element pairs a label with an icon that keeps its own start time.
 * Authored references and timings are public fields, and running state stays private.
 */
#pragma once
// Toasts in a column (at most a few at a time, each for a few seconds) and a connecting
// indicator, as one persistent GUI reached through the GUI manager's message members.

#include <optional>
#include <string>
#include <vector>

#include "gui/gui_controller.h"
#include "platform/object/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

namespace platform {
// Declared only, since this header names it just inside a Ref; code that calls the animator needs
// the full type.
class Animator;
}

namespace Vantor::Gui::Controllers::Elements {

class MessageElement : public platform::Behaviour {
    PLATFORM_TYPE(MessageElement, platform::Behaviour,
                  "Vantor.Gui.Controllers.Elements.MessageElement")
public:
    MessageElement() = default;

    // Authored.
    platform::Ref<platform::Text> _messageText;
    platform::Ref<platform::Animator> _animator;

    // An empty colour means none was given, which no real colour value could express.
    void Init(const std::string& text, float time, std::optional<glm::vec4> colour);
    void Hide();
    bool IsHiding() const { return _isHiding; }

private:
    bool _isHiding = false;
};

class ConnectingIcon : public platform::Behaviour {
    PLATFORM_TYPE(ConnectingIcon, platform::Behaviour,
                  "Vantor.Gui.Controllers.Elements.ConnectingIcon")
public:
    ConnectingIcon() = default;

    // Authored.
    platform::Ref<platform::CanvasGroup> _radioIcon;
    std::vector<platform::Ref<platform::CanvasGroup>> _waveIcons;
    float _radioDelay = 0, _radioFadeInTime = 0, _waveFadeTime = 0, _waveStayTime = 0,
          _waveFullPeriod = 0;
    std::vector<float> _waveDelays;

    void Show(bool show);
    // Hands out a reference to the member, so the caller sees later changes and must not keep it
    // beyond the icon's life.
    const std::optional<double>& StartTime() const { return _startTime; }
    void OnFrame() override;

private:
    // Empty is distinct from a start at time 0, so test for a value and not for zero.
    std::optional<double> _startTime;
};

class ConnectionElement : public platform::Behaviour {
    PLATFORM_TYPE(ConnectionElement, platform::Behaviour,
                  "Vantor.Gui.Controllers.Elements.ConnectionElement")
public:
    ConnectionElement() = default;

    // Authored.
    platform::Ref<platform::Text> _label;
    platform::Ref<ConnectingIcon> _connectingIcon;

    void Show(bool show, const std::string& text);
};

}  // namespace Vantor::Gui::Controllers::Elements

namespace Vantor::Gui::Controllers {

class ScreenMessage : public GuiController {
    PLATFORM_TYPE(ScreenMessage, GuiController, "Vantor.Gui.Controllers.ScreenMessage")
public:
    // Opaque yellow: the components times 255 give red 255, green 235, blue 4.
    static constexpr glm::vec4 kWarningColour{1.0f, 0.9215686f, 0.0156863f, 1.0f};

    ScreenMessage() = default;

    // Authored.
    std::int32_t _maxMessages = 5;
    platform::Ref<platform::SceneObject> _messageTemplate;
    platform::Ref<platform::RectTransform> _layoutRoot;
    float _showInfoDuration = 3.0f;
    float _slideUpDuration = 0.25f;
    glm::vec2 _defaultMessagesPosition{0.0f, 440.0f};
    platform::Ref<Elements::ConnectionElement> _connectionElement;

    void ShowAlert(const std::string& text);
    void ShowMessage(const std::string& text);
    void ShowWarning(const std::string& text, float delay);
    void ShowConnection(bool connecting, const std::string& text);
    int RetainCount() const { return _retainCount; }

    void Dispose() override;

private:
    void Show(const std::string& text, std::optional<glm::vec4> colour);
    platform::Routine Slide(glm::vec2 from, glm::vec2 to, float duration);
    // The text is taken by value because the coroutine can outlive the caller's string; a
    // reference could dangle once it resumes after the delay.
    platform::Routine DelayedWarning(std::string text, float delay);

    std::int32_t _retainCount = 0;
    platform::RoutineHandle slide_;
};

}  // namespace Vantor::Gui::Controllers
