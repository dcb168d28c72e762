// Authored fields of the screens' components, read from the GUI templates and remapped to the
// copies when a template is instantiated.

#include "platform/content/fields.h"
#include "platform/ui/sprite_codec.h"
#include "screens/special_button.h"
#include "screens/upgrade_button.h"

using namespace Vantor::Quillet::Gui;

// The quoted name is the key of the authored value and the member pointer is where it goes. A
// member can be renamed freely in C++, but changing the string cuts the link to existing
// templates.
PLATFORM_FIELDS(SpecialButton, f) {
    f.Field("TutorialName", &SpecialButton::TutorialName);
    f.Field("LockOnBatch", &SpecialButton::LockOnBatch);
    f.Field("DesaturateTextOnLock", &SpecialButton::DesaturateTextOnLock);
    // With this on, a press arms a timer of LongPressTimeout, and once that has fired the click
    // that follows no longer reaches the listeners.
    f.Field("HandlesLongPress", &SpecialButton::HandlesLongPress);
    f.Field("LongPressTimeout", &SpecialButton::LongPressTimeout);
    f.Field("ClickSound", &SpecialButton::ClickSound);
    f.Field("VibroType", &SpecialButton::VibroType);
    // May stay empty: OnWake then takes the button's own rect.
    f.Field("ScaleTarget", &SpecialButton::ScaleTarget);
    // OnFirstFrame turns this off at quality level 0, whatever the template says.
    f.Field("EnableAnimation", &SpecialButton::EnableAnimation);
    // Measured like a rect's pivot, so 0.5, 0.5 is the centre. A rect 200 wide with its own pivot
    // at 0 shifts by 0.05 * 200 * 0.5 = 5 when it shrinks from scale 1 to 0.95, which keeps its
    // centre in place.
    f.Field("AnimationPivot", &SpecialButton::AnimationPivot);
    // The three settings are factors, not final scales. The first accepted press multiplies the
    // target's scale by the normal one, then that result by the minimum and the maximum: a target
    // at scale 2 with the defaults gets 2, 1.9 and 2.1.
    f.Field("_settingMinAnimationScale", &SpecialButton::_settingMinAnimationScale);
    f.Field("_settingNormalAnimationScale", &SpecialButton::_settingNormalAnimationScale);
    f.Field("_settingMaxAnimationScale", &SpecialButton::_settingMaxAnimationScale);
}

PLATFORM_FIELDS(UpgradeButtons, f) { f.Field("buttons", &UpgradeButtons::buttons); }

PLATFORM_FIELDS(UpgradeButton, f) {
    f.Field("buyButton", &UpgradeButton::buyButton);
    f.Field("maxButton", &UpgradeButton::maxButton);
    f.Field("price", &UpgradeButton::price);
    f.Field("levelLabel", &UpgradeButton::levelLabel);
}

#include "screens/collection_screen.h"
#include "screens/dev_panel.h"
#include "screens/lobby_screen.h"
#include "screens/round_screens.h"
#include "screens/settings_screens.h"
#include "screens/top_panel.h"

// TopPanel lives in Vantor::Quillet, outside the namespace opened above, hence the full name here
// and the using declaration inside.
PLATFORM_FIELDS(Vantor::Quillet::TopPanel, f) {
    using Vantor::Quillet::TopPanel;
    f.Field("_settings", &TopPanel::_settings);
    f.Field("_levelNumText", &TopPanel::_levelNumText);
    f.Field("_moneyText", &TopPanel::_moneyText);
    f.Field("_levelProgressBar", &TopPanel::_levelProgressBar);
    f.Field("_levelProgressFill", &TopPanel::_levelProgressFill);
    // Receives the same "LEVEL n" text as _levelNumText.
    f.Field("_levelProgressText", &TopPanel::_levelProgressText);
    f.Field("_restartButton", &TopPanel::_restartButton);
    f.Field("_enemyHealth", &TopPanel::_enemyHealth);
}

// The order of states matters, since a cell's state is an index into the list.
PLATFORM_FIELDS(LevelToggle, f) {
    f.Field("states", &LevelToggle::states);
    f.Field("levelNum", &LevelToggle::levelNum);
}

PLATFORM_FIELDS(LobbyScreen, f) {
    f.Field("collectionBtn", &LobbyScreen::collectionBtn);
    f.Field("playBtn", &LobbyScreen::playBtn);
    // The number of cells sets the size of the block: with 5 cells, stored level 7 falls in the
    // block of levels 5 to 9.
    f.Field("levelToggles", &LobbyScreen::levelToggles);
    f.Field("_tutorHand", &LobbyScreen::_tutorHand);
}

// Has to be filled before OnWake, which takes the finger's scene object once.
PLATFORM_FIELDS(GameScreen, f) { f.Field("tutorialFinger", &GameScreen::tutorialFinger); }

// Both may be empty: Init checks each one, and pays the reward even with no text to show it.
PLATFORM_FIELDS(WinScreen, f) {
    f.Field("rewardText", &WinScreen::rewardText);
    f.Field("continueBtn", &WinScreen::continueBtn);
}

PLATFORM_FIELDS(FailScreen, f) { f.Field("continueBtn", &FailScreen::continueBtn); }

PLATFORM_FIELDS(RateUsScreen, f) {
    f.Field("backButton", &RateUsScreen::backButton);
    f.Field("rateUsButton", &RateUsScreen::rateUsButton);
    f.Field("starsButton", &RateUsScreen::starsButton);
}

// Initialize checks each of these references before use, so a template may leave out a switch or a
// button and the rest still works.
PLATFORM_FIELDS(SettingsMenu, f) {
    f.Field("settingsButton", &SettingsMenu::settingsButton);
    f.Field("settingsMenu", &SettingsMenu::settingsMenu);
    f.Field("soundToggle", &SettingsMenu::soundToggle);
    f.Field("vibroToggle", &SettingsMenu::vibroToggle);
    f.Field("rateUsButton", &SettingsMenu::rateUsButton);
}

PLATFORM_FIELDS(UICollectionItem, f) {
    f.Field("button", &UICollectionItem::button);
    f.Field("searchBorder", &UICollectionItem::searchBorder);
    f.Field("selectedView", &UICollectionItem::selectedView);
    f.Field("lockedView", &UICollectionItem::lockedView);
    f.Field("preview", &UICollectionItem::preview);
    f.Field("unlockFxTemplate", &UICollectionItem::unlockFxTemplate);
    f.Field("Id", &UICollectionItem::Id);
}

PLATFORM_FIELDS(CollectionScreen, f) {
    f.Field("pageTemplate", &CollectionScreen::pageTemplate);
    f.Field("itemTemplate", &CollectionScreen::itemTemplate);
    f.Field("pageToggleTemplate", &CollectionScreen::pageToggleTemplate);
    f.Field("scroll", &CollectionScreen::scroll);
    f.Field("pagesParent", &CollectionScreen::pagesParent);
    f.Field("paginationParent", &CollectionScreen::paginationParent);
    f.Field("viewport", &CollectionScreen::viewport);
    f.Field("closeButton", &CollectionScreen::closeButton);
    f.Field("buyButton", &CollectionScreen::buyButton);
    f.Field("priceText", &CollectionScreen::priceText);
    f.Field("winAnimationSpeedCurve", &CollectionScreen::winAnimationSpeedCurve);
}

PLATFORM_FIELDS(DevPanel, f) {
    f.Field("closeButton", &DevPanel::closeButton);
    f.Field("previousLevelButton", &DevPanel::previousLevelButton);
    f.Field("nextLevelButton", &DevPanel::nextLevelButton);
    f.Field("addMoneyButton", &DevPanel::addMoneyButton);
    f.Field("resetButton", &DevPanel::resetButton);
    f.Field("qualityButton", &DevPanel::qualityButton);
    f.Field("qualityText", &DevPanel::qualityText);
}

// CheatFoldouts needs this block because RegisterScreenTypes passes it to RegisterFields.
PLATFORM_FIELDS(CheatFoldouts, f) { f.Field("unfolded", &CheatFoldouts::unfolded); }
