// Authored fields of the screens' components, read from the GUI templates and remapped to the
// copies when a template is instantiated.

#include "platform/content/fields.h"
#include "platform/ui/sprite_codec.h"
#include "screens/special_button.h"
#include "screens/upgrade_button.h"

using namespace Vantor::Quillet::Gui;

PLATFORM_FIELDS(SpecialButton, f) {
    f.Field("TutorialName", &SpecialButton::TutorialName);
    f.Field("LockOnBatch", &SpecialButton::LockOnBatch);
    f.Field("DesaturateTextOnLock", &SpecialButton::DesaturateTextOnLock);
    f.Field("HandlesLongPress", &SpecialButton::HandlesLongPress);
    f.Field("LongPressTimeout", &SpecialButton::LongPressTimeout);
    f.Field("ClickSound", &SpecialButton::ClickSound);
    f.Field("VibroType", &SpecialButton::VibroType);
    f.Field("ScaleTarget", &SpecialButton::ScaleTarget);
    f.Field("EnableAnimation", &SpecialButton::EnableAnimation);
    f.Field("AnimationPivot", &SpecialButton::AnimationPivot);
    f.Field("_settingMinAnimationScale", &SpecialButton::_settingMinAnimationScale);
    f.Field("_settingNormalAnimationScale", &SpecialButton::_settingNormalAnimationScale);
    f.Field("_settingMaxAnimationScale", &SpecialButton::_settingMaxAnimationScale);
}

PLATFORM_FIELDS(UpgradeButton, f) {
    f.Field("buyButton", &UpgradeButton::buyButton);
    f.Field("maxButton", &UpgradeButton::maxButton);
    f.Field("price", &UpgradeButton::price);
    f.Field("levelLabel", &UpgradeButton::levelLabel);
}
