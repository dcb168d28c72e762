// Authored fields of the GUI components: read from JSON templates and scenes, and remapped to
// the copies when a template is instantiated.

#include "gui/back_button_listener.h"
#include "gui/canvases.h"
#include "gui/gentle_animation.h"
#include "gui/gui_controller.h"
#include "gui/gui_manager.h"
#include "gui/gui_popup_tweener.h"
#include "gui/screen_message.h"
#include "platform/anim/animator.h"
#include "platform/content/fields.h"

using namespace Vantor::Gui;
using namespace Vantor::Gui::Controllers;

// Each class lists only the fields it declares itself. A GuiController therefore has its authored
// data spread over three blocks: this one, GuiControllerBase and GuiController. The strings are
// the keys in the authored data, so renaming a C++ member must leave its string alone.
PLATFORM_FIELDS(Vantor::UI::UICanvasGroupBase, f) {
    f.Field("m_HideAlpha", &Vantor::UI::UICanvasGroupBase::m_HideAlpha);
    f.Field("m_CanvasGroup", &Vantor::UI::UICanvasGroupBase::m_CanvasGroup);
}

PLATFORM_FIELDS(GuiControllerBase, f) {
    // Decides what closing does to the object: GuiManager::Despawn deactivates it when this is
    // true and otherwise gives it to the pool.
    f.Field("_dontDestroyWhenClose", &GuiControllerBase::_dontDestroyWhenClose);
}

PLATFORM_FIELDS(GuiController, f) {
    f.Field("_animationType", &GuiController::_animationType);
    // This and the popup tweener are references to other objects, so they rely on the remapping:
    // without it, a GUI made from a template would drive the template's animation and not its own.
    f.Field("_gentleAnimation", &GuiController::_gentleAnimation);
    f.Field("_popupTweener", &GuiController::_popupTweener);
    f.Field("_crossFadeSpeed", &GuiController::_crossFadeSpeed);
    f.Field("_openSpeed", &GuiController::_openSpeed);
    f.Field("_closeSpeed", &GuiController::_closeSpeed);
    f.Field("forceNoAutoSorting", &GuiController::forceNoAutoSorting);
    // Authored as well, although the class declares it apart from its other authored members.
    f.Field("IsModal", &GuiController::IsModal);
}

PLATFORM_FIELDS(Canvases::StaticCanvas, f) {
    f.Field("fadeCanvasGroup", &Canvases::StaticCanvas::fadeCanvasGroup);
}

PLATFORM_FIELDS(Canvases::DynamicCanvas, f) {
    f.Field("_persistentContainer", &Canvases::DynamicCanvas::_persistentContainer);
    f.Field("_temporaryContainer", &Canvases::DynamicCanvas::_temporaryContainer);
}

// May be left unset: the manager then uses its own transform as the root of all GUIs, while fade
// requests only log an error because there is no canvas group to fade.
PLATFORM_FIELDS(GuiManager, f) { f.Field("_staticCanvas", &GuiManager::_staticCanvas); }

PLATFORM_FIELDS(BackButtonListener, f) {
    // The authored value is just the starting state, since GuiManager::DisableBackButtonProcessing
    // overwrites it at run time.
    f.Field("DisableProcessing", &BackButtonListener::DisableProcessing);
}

PLATFORM_FIELDS(GuiPopupTweener, f) {
    f.Field("animationTime", &GuiPopupTweener::animationTime);
    f.Field("delayBetweenElements", &GuiPopupTweener::delayBetweenElements);
    f.Field("startScale", &GuiPopupTweener::startScale);
    f.Field("elements", &GuiPopupTweener::elements);
    f.Field("animationCurve", &GuiPopupTweener::animationCurve);
}

PLATFORM_FIELDS(ScreenMessage, f) {
    f.Field("_maxMessages", &ScreenMessage::_maxMessages);
    f.Field("_messageTemplate", &ScreenMessage::_messageTemplate);
    f.Field("_layoutRoot", &ScreenMessage::_layoutRoot);
    f.Field("_showInfoDuration", &ScreenMessage::_showInfoDuration);
    f.Field("_slideUpDuration", &ScreenMessage::_slideUpDuration);
    f.Field("_defaultMessagesPosition", &ScreenMessage::_defaultMessagesPosition);
    f.Field("_connectionElement", &ScreenMessage::_connectionElement);
}

PLATFORM_FIELDS(Elements::MessageElement, f) {
    f.Field("_messageText", &Elements::MessageElement::_messageText);
    f.Field("_animator", &Elements::MessageElement::_animator);
}

PLATFORM_FIELDS(Elements::ConnectionElement, f) {
    f.Field("_label", &Elements::ConnectionElement::_label);
    f.Field("_connectingIcon", &Elements::ConnectionElement::_connectingIcon);
}

PLATFORM_FIELDS(Elements::ConnectingIcon, f) {
    f.Field("_radioIcon", &Elements::ConnectingIcon::_radioIcon);
    f.Field("_waveIcons", &Elements::ConnectingIcon::_waveIcons);
    f.Field("_radioDelay", &Elements::ConnectingIcon::_radioDelay);
    f.Field("_radioFadeInTime", &Elements::ConnectingIcon::_radioFadeInTime);
    f.Field("_waveFadeTime", &Elements::ConnectingIcon::_waveFadeTime);
    f.Field("_waveStayTime", &Elements::ConnectingIcon::_waveStayTime);
    f.Field("_waveFullPeriod", &Elements::ConnectingIcon::_waveFullPeriod);
    f.Field("_waveDelays", &Elements::ConnectingIcon::_waveDelays);
}
