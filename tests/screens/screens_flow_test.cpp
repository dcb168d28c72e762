// The screens on the shipped templates, driven through the GUI manager and the real managers.

#include "core/container.h"
#include "game_gui_fixture.h"
#include "platform/content/fields.h"
#include "platform/device/application.h"
#include "platform/device/haptics.h"
#include "platform/device/preferences.h"
#include "screens/collection_screen.h"
#include "screens/dev_panel.h"
#include "screens/lobby_screen.h"
#include "screens/round_screens.h"
#include "screens/settings_screens.h"
#include "screens/top_panel.h"

using namespace platform;
using namespace Vantor::Quillet::Gui;
using Vantor::Gui::DisplayMode;
using Vantor::Quillet::TopPanel;

namespace ScreensTests {
namespace {

// Sets fields by their serialized names through the content reader, so tests can change
// configuration without setters. Reading problems are collected in a list and the first one is
// printed. A failed assertion leaves just this helper: the calling test is marked as failed but
// goes on.
void SetFields(Object& o, const Json& fields) {
    std::vector<std::string> errors;
    ReadContext cx;
    cx.errors = &errors;
    ReadObjectFields(o, fields, cx);
    ASSERT_TRUE(errors.empty()) << errors.front();
}

// A null component counts as not shown, so callers can pass references without checking them
// first.
bool Shown(const Component* c) { return c && c->Owner().ActiveSelf(); }

// The tests call Start themselves instead of having it in SetUp, because some must change stored
// settings before the top panel is first shown.
struct FlowTest : GameGuiFixture {
    TopPanel* panel = nullptr;
    // Has to run before a test uses the panel. The panel is shown as persistent, so the pointer
    // kept here serves while the screens below it change.
    void Start() {
        StartGame();
        panel = Show<TopPanel>(DisplayMode::Persistent);
        ASSERT_NE(panel, nullptr);
    }
    // Every flow screen opened so far, by short name.
    std::vector<std::string> Opened() {
        std::vector<std::string> out;
        for (auto* c : gui->GetAllControllers()) out.push_back(c->GetType().Name());
        return out;
    }
};

TEST_F(FlowTest, TopPanelFollowsTheFlowScreens) {
    Start();
    // The stored level counts from 0 and the label from 1, so 6 reads "LEVEL 7". No frame passes
    // in between: the labels follow the value at once.
    data->Level.SetValue(6);
    EXPECT_EQ(panel->_levelNumText->GetText(), "LEVEL 7");
    EXPECT_EQ(panel->_levelProgressText->GetText(), "LEVEL 7");
    struct Case {
        const TypeInfo* screen;
        bool restartFlag;
        bool settings, restart;
    };
    // The flag matters on the game screen alone, and the settings belong to the lobby alone. The
    // order counts as well: the game screen with restart comes right before the win screen, which
    // must hide a button that is showing at that moment.
    const Case cases[] = {
        {&LobbyScreen::StaticType(), false, true, false},
        {&LobbyScreen::StaticType(), true, true, false},
        {&GameScreen::StaticType(), false, false, false},
        {&GameScreen::StaticType(), true, false, true},
        {&WinScreen::StaticType(), false, false, false},
        {&WinScreen::StaticType(), true, false, false},
        {&FailScreen::StaticType(), false, false, false},
        {&FailScreen::StaticType(), true, false, false},
    };
    for (const Case& c : cases) {
        // Set before the screen is shown, so that the panel meets the new flag when it reacts to
        // the change of screen.
        SetFields(*config->Core(), {{"_showRestartOnGameScreen", c.restartFlag}});
        gui->ShowGui(*c.screen, DisplayMode::Screen, {});
        h.Step();
        SCOPED_TRACE(c.screen->Name() + (c.restartFlag ? " with restart" : ""));
        EXPECT_EQ(Shown(panel->_settings.Get()), c.settings);
        EXPECT_EQ(Shown(panel->_restartButton.Get()), c.restart);
        EXPECT_TRUE(Shown(panel->_levelNumText.Get()));
        EXPECT_FALSE(Shown(panel->_levelProgressBar.Get()));
    }
    // Dialogs over the lobby leave the parts as the lobby set them; money shows at once.
    gui->Show<LobbyScreen>(DisplayMode::Screen);
    // The collection becomes the newest entry without being a flow screen of its own for the
    // panel, so the settings must stay visible.
    gui->Show<CollectionScreen>(DisplayMode::DialogHideScreen);
    h.Step();
    EXPECT_TRUE(Shown(panel->_settings.Get()));
    data->Money.SetValue(1234);
    EXPECT_EQ(panel->_moneyText->GetText(), "1234");
}

TEST_F(FlowTest, RestartActsOncePerGameScreenAndNotAfterTheRoundEnds) {
    Start();
    SetFields(*config->Core(), {{"_showRestartOnGameScreen", true}});
    data->Level.SetValue(3);
    Show<GameScreen>(DisplayMode::Screen);
    // The button belongs to the persistent panel, so this reference is still good for the second
    // game screen below.
    SpecialButton& restart = *panel->_restartButton;
    ASSERT_TRUE(restart.Enabled());
    Click(restart);
    EXPECT_FALSE(restart.Enabled()) << "locked from the start of the return to the lobby";
    // The return to the lobby takes time, and the lock checked above has to cover that stretch, or
    // a second tap could start another return.
    h.StepSeconds(1.5);
    EXPECT_NE(gui->TryGet<LobbyScreen>(), nullptr);
    EXPECT_EQ(data->Level.Value(), 3) << "a restart keeps the level";

    Show<GameScreen>(DisplayMode::Screen);
    EXPECT_TRUE(restart.Enabled()) << "armed again by the next game screen";
    // Raises the win signal directly instead of playing a round; the button must lock on the
    // signal itself, before any frame passes.
    game->WinConditionReached.Execute();
    EXPECT_FALSE(restart.Enabled());
}

TEST_F(FlowTest, LevelStripShowsTheBlockOfTheCurrentLevel) {
    Start();
    auto* lobby = Show<LobbyScreen>(DisplayMode::Screen);
    ASSERT_EQ(lobby->levelToggles.size(), 5u);
    struct Case {
        int level;
        std::vector<int> numbers, states;
    };
    // The strip shows blocks of five. Level 7 gives 7 / 5 = 1, so the numbers start at 1 * 5 + 1 =
    // 6, and 7 % 5 = 2 makes the third cell current: state 0 before it, 1 on it, 2 after it.
    // Negative levels follow division that rounds toward zero: -7 / 5 = -1 gives -4 to 0, and with
    // a negative remainder no cell is current.
    const Case cases[] = {
        {0, {1, 2, 3, 4, 5}, {1, 2, 2, 2, 2}},      {5, {6, 7, 8, 9, 10}, {1, 2, 2, 2, 2}},
        {7, {6, 7, 8, 9, 10}, {0, 0, 1, 2, 2}},     {-1, {1, 2, 3, 4, 5}, {2, 2, 2, 2, 2}},
        {-7, {-4, -3, -2, -1, 0}, {2, 2, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        data->Level.SetValue(c.level);
        for (int i = 0; i < 5; ++i) {
            LevelToggle& cell = *lobby->levelToggles[i];
            SCOPED_TRACE("level " + std::to_string(c.level) + " cell " + std::to_string(i));
            // Exactly one of the three state objects may be active in a cell, so the two others
            // are checked to be off as well.
            for (int s = 0; s < 3; ++s) EXPECT_EQ(cell.states[s]->ActiveSelf(), s == c.states[i]);
            for (auto& t : cell.levelNum) EXPECT_EQ(t->GetText(), std::to_string(c.numbers[i]));
        }
    }
}

TEST_F(FlowTest, PlayStartsOneRoundAndTheCollectionHidesTheHand) {
    Start();
    // The level is shown in the lobby: an empty one, so the round starts at the play.
    Vantor::Quillet::AppCore::AppParameters::LoadLevelInMenu = true;
    // Set before the lobby is shown, so that the lobby already finds a level in place.
    world->CurrentLevel.SetValue(
        h.Make("Level").AddComponent<Vantor::Quillet::Scripts::DataContainers::LevelData>());
    auto* lobby = Show<LobbyScreen>(DisplayMode::Screen);
    SceneObject& hand = *lobby->_tutorHand;
    EXPECT_TRUE(hand.ActiveSelf());
    // The pulse is an animation, so a few frames have to pass before the hand's scale differs from
    // 1.
    h.StepSeconds(0.3);
    EXPECT_GT(hand.GetTransform().LocalScale().x, 1.0f) << "pulsing";

    Click(*lobby->collectionBtn);
    EXPECT_NE(gui->TryGet<CollectionScreen>(), nullptr);
    // Hiding the hand is not expected within the click itself, so it gets some frames too.
    h.StepSeconds(0.3);
    EXPECT_FALSE(hand.ActiveSelf());
    gui->CloseAllDialogs();
    h.Step();

    int rounds = 0;
    game->OnRoundStarted.Subscribe([&](Unit) { ++rounds; }).AddTo(&h.Make("Counter"));
    // Both clicks fall into the same frame, before any screen change could take the button away,
    // so the lobby itself has to ignore the second one.
    Click(*lobby->playBtn);
    Click(*lobby->playBtn);
    h.Step();
    EXPECT_EQ(rounds, 1);
    EXPECT_NE(gui->TryGet<GameScreen>(), nullptr);
}

TEST_F(FlowTest, WinPaysTheLevelsRewardOnceAndLeadsToTheNextLevel) {
    // The level picks the entry and is held within the list: 7 takes the last of three entries,
    // and an empty list pays 0 instead of being read.
    EXPECT_EQ(WinScreen::Reward({50, 60, 70}, 0), 50);
    EXPECT_EQ(WinScreen::Reward({50, 60, 70}, 2), 70);
    EXPECT_EQ(WinScreen::Reward({50, 60, 70}, 7), 70);
    EXPECT_EQ(WinScreen::Reward({50, 60, 70}, -1), 50) << "a lowered level reads no outside entry";
    EXPECT_EQ(WinScreen::Reward({}, 3), 0);

    Start();
    // Level 1 pays the second entry of the shipped rewards, 60, so 10 becomes 70.
    data->Level.SetValue(1);
    data->Money.SetValue(10);
    auto* win = Show<WinScreen>(DisplayMode::Screen);
    EXPECT_EQ(data->Money.Value(), 70) << "paid before the player taps continue";
    EXPECT_EQ(win->rewardText->GetText(), "+60");
    EXPECT_EQ(panel->_moneyText->GetText(), "70");
    // The payment is in memory at once; the frame gives it the chance to reach the disk before the
    // file is read below.
    h.Step();
    {
        // A kill now finds the money with the level it pays for, which the next start raises.
        PreferenceStore disk(h.DataFolder() / PreferenceStore::kFileName);
        // A second store opened on the same file sees what is on the disk, not what the running
        // game holds in memory.
        EXPECT_EQ(disk.GetInt("Money"), 70);
        // The marker holds the level that was paid for, here 1, so that money already paid can be
        // told from a level not yet raised.
        EXPECT_EQ(disk.GetInt("LevelRewardPaid", -1), 1);
    }
    Click(*win->continueBtn);
    Click(*win->continueBtn);
    h.StepSeconds(1.5);
    EXPECT_EQ(data->Level.Value(), 2) << "one step, however many taps";
    // The marker goes once the level is raised; left behind, it would still speak of a win that is
    // already settled.
    EXPECT_FALSE(Preferences::HasKey("LevelRewardPaid"));
    EXPECT_NE(gui->TryGet<LobbyScreen>(), nullptr);

    // The fail screen leads back to the lobby the same way but changes neither level nor money.
    auto* fail = Show<FailScreen>(DisplayMode::Screen);
    Click(*fail->continueBtn);
    h.StepSeconds(1.5);
    EXPECT_EQ(data->Level.Value(), 2);
    EXPECT_EQ(data->Money.Value(), 70);
}

TEST_F(FlowTest, SettingsEchoTheirSwitchesAndGiveFeedbackOnlyOnceReady) {
    // StartGame is used instead of Start because the sound switch and the empty list of vibrations
    // must be in place before the panel opens and sets up its menu.
    StartGame();
    data->SoundEnabled.SetValue(false);
    Haptics::Get()->ClearCalls();
    panel = Show<TopPanel>(DisplayMode::Persistent);
    auto* menu = panel->Owner().GetComponentInChildren<SettingsMenu>();
    ASSERT_TRUE(menu && menu->IsInit());
    EXPECT_FALSE(menu->soundToggle->IsOn()) << "the stored switch, without writing back";
    EXPECT_TRUE(menu->vibroToggle->IsOn());
    EXPECT_TRUE(Haptics::Get()->Calls().empty()) << "no feedback during the initialization";

    // A switch writes the setting before the feedback asks for the click.
    std::vector<std::string> order;
    data->VibrationEnabled.Subscribe([&](bool on) { order.push_back(on ? "on" : "off"); })
        .AddTo(&h.Make("Watch"));
    // Drops what the subscription itself may have delivered, so the list holds just the changes
    // made by the switches.
    order.clear();
    menu->vibroToggle->SetIsOn(false);
    EXPECT_EQ(order, std::vector<std::string>{"off"});
    EXPECT_TRUE(Haptics::Get()->Calls().empty()) << "vibration was switched off first";
    // Vibration is still off here, so switching the sound on adds no vibration to the count below.
    menu->soundToggle->SetIsOn(true);
    EXPECT_TRUE(data->SoundEnabled.Value());
    menu->vibroToggle->SetIsOn(true);
    // The single call comes from switching vibration on: the setting is already written when the
    // feedback asks for it. With the order reversed, this would be 0 and switching off would have
    // given 1.
    EXPECT_EQ(Haptics::Get()->Calls().size(), 1u);

    // The rate button hides the drop-down before the dialog shows.
    Click(*menu->settingsButton);
    EXPECT_TRUE(menu->settingsMenu->ActiveSelf());
    bool hiddenFirst = false;
    // The look at the menu happens inside the notification, at the moment the dialog opens; a
    // check after the click could not tell which came first. The listener is kept in a variable
    // because the same one has to be removed again.
    auto listener = Delegate<void(Vantor::Gui::GuiControllerBase*, bool)>::From(
        [&](Vantor::Gui::GuiControllerBase* c, bool opened) {
            if (opened && dynamic_cast<RateUsScreen*>(c))
                hiddenFirst = !menu->settingsMenu->ActiveSelf();
        });
    gui->OnGuiStackChanged() += listener;
    Click(*menu->rateUsButton);
    // Removed before the test ends, since the listener refers to local variables of this test.
    gui->OnGuiStackChanged() -= listener;
    EXPECT_TRUE(hiddenFirst);
    EXPECT_NE(gui->TryGet<RateUsScreen>(), nullptr);
}

TEST_F(FlowTest, RateDialogOpensTheStorePageOfThisPackage) {
    EXPECT_EQ(RateUsScreen::StorePageUrl("com.example.game"),
              std::string(RateUsScreen::kStoreDetailsPage) + "?id=com.example.game");
    // Reserved characters are percent-encoded: a space becomes %20, & becomes %26 and = becomes
    // %3D. Left as it is, the & would end the id and begin another query parameter.
    EXPECT_EQ(RateUsScreen::StorePageUrl("a b&c=d"),
              std::string(RateUsScreen::kStoreDetailsPage) + "?id=a%20b%26c%3Dd");
    Start();
    std::vector<std::string> opened;
    // Stands in for the platform's own opener, so no browser starts and the test can read the
    // addresses.
    Application::SetUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    Application::SetPackageId("com.example.game");
    auto* rate = Show<RateUsScreen>(DisplayMode::DialogHideScreen);
    // The back button closes the dialog without opening the store page.
    Click(*rate->backButton);
    h.StepSeconds(1.0);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(gui->TryGet<RateUsScreen>(), nullptr);
    rate = Show<RateUsScreen>(DisplayMode::DialogHideScreen);
    Click(*rate->rateUsButton);
    h.StepSeconds(1.0);
    EXPECT_EQ(opened, std::vector<std::string>{RateUsScreen::StorePageUrl("com.example.game")});
    EXPECT_EQ(gui->TryGet<RateUsScreen>(), nullptr);
    // A tap on the stars rates too.
    rate = Show<RateUsScreen>(DisplayMode::DialogHideScreen);
    ASSERT_TRUE(rate->starsButton);
    Click(*rate->starsButton);
    h.StepSeconds(1.0);
    // One page from the rate button and one from the stars; the back button added none.
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(gui->TryGet<RateUsScreen>(), nullptr);
    // The opener is global and refers to the local list, so it must not stay installed after this
    // test.
    Application::SetUrlOpener(nullptr);
}

// Adds a prepared collection to the flow tests. Open has to come first: it starts the game, sets
// which skins are locked and how much money there is, and then shows the screen that Tiles and
// Bought are used with.
struct CollectionTest : FlowTest {
    CollectionScreen* screen = nullptr;
    // Page 0 with only the listed skins locked.
    void Open(std::vector<int> locked, int money) {
        Start();
        // The locks are set before the screen is shown, so its tiles and its buy button start from
        // this state.
        for (auto& item : collection->Items[0])
            item->SetIsUnlocked(std::find(locked.begin(), locked.end(), item->Id()) ==
                                locked.end());
        data->Money.SetValue(money);
        Show<LobbyScreen>(DisplayMode::Screen);
        screen = Show<CollectionScreen>(DisplayMode::DialogHideScreen);
        ASSERT_NE(screen, nullptr);
        // The screen keeps one group of tiles for each page of the collection, which is why Tiles
        // can take group 0 for page 0.
        ASSERT_EQ(screen->Items().size(), collection->Items.size());
    }
    // The tiles of page 0 in their order. The tests use a skin's id as the index here, so tile 4
    // stands for skin 4.
    std::vector<UICollectionItem*> Tiles() {
        std::vector<UICollectionItem*> out;
        for (auto& t : screen->Items()[0]) out.push_back(t.Get());
        return out;
    }
    // The one skin of `ids` that the purchase unlocked.
    int Bought(std::vector<int> ids) {
        // Stays -1 when none of the skins was unlocked, so callers check the result before using
        // it as an index.
        int found = -1;
        for (int id : ids)
            if (collection->GetItem(id)->IsUnlocked()) {
                EXPECT_EQ(found, -1) << "one skin per purchase";
                found = id;
            }
        return found;
    }
};

TEST_F(CollectionTest, BuyButtonFollowsThePageAndTheMoney) {
    // One short of the price of 1000, so a single coin decides whether the button can be pressed.
    Open({4, 5}, 999);
    Button& buy = *screen->buyButton;
    EXPECT_TRUE(buy.Owner().ActiveSelf());
    EXPECT_EQ(screen->priceText->GetText(), "1000") << "the ladder at four owned skins, clamped";
    EXPECT_FALSE(buy.Interactable());
    data->Money.SetValue(1000);
    EXPECT_TRUE(buy.Interactable()) << "money earned elsewhere counts at once";
    // Unlocking items directly bypasses the screen, so the test leaves the page and comes back to
    // make the button look at the page again.
    for (auto& item : collection->Items[0]) item->SetIsUnlocked(true);
    screen->scroll->GoToPage(1, true);
    screen->scroll->GoToPage(0, true);
    EXPECT_FALSE(buy.Owner().ActiveSelf()) << "nothing left to buy on this page";
}

// OpenPage scrolls the pages to the asked one 0.1 s after the call, not before.
TEST_F(CollectionTest, OpenPageGoesToThePageATenthOfASecondLater) {
    Open({}, 0);
    // The last page is as far from page 0 as the collection allows, and it must differ from page 0
    // for the scroll to be noticed.
    const int last = static_cast<int>(collection->Items.size()) - 1;
    ASSERT_GE(last, 1) << "the shipped collection has more than one page";
    ASSERT_EQ(screen->scroll->CurrentPage(), 0);
    screen->OpenPage(last);
    // Checked on both sides of the delay: 0.05 s after the call is too early, and 0.15 s is past
    // the 0.1 s.
    h.StepSeconds(0.05);
    EXPECT_EQ(screen->scroll->CurrentPage(), 0);
    h.StepSeconds(0.1);
    EXPECT_EQ(screen->scroll->CurrentPage(), last);
}

TEST_F(CollectionTest, RouletteAlternatesOverTwoLockedTilesThenUnlocks) {
    // A fixed seed makes the draw the same on each run; the checks below still accept either of
    // the two skins.
    Random::InitState(7);
    Open({4, 5}, 5000);
    Click(*screen->buyButton);
    ASSERT_TRUE(screen->RouletteRunning());
    EXPECT_FALSE(screen->closeButton->Interactable());
    EXPECT_FALSE(screen->buyButton->Interactable());
    // The price is taken when the roulette starts, not when it ends: 5000 - 1000 = 4000.
    EXPECT_EQ(data->Money.Value(), 4000);

    // Back key and backdrop: the dialog stays.
    gui->OnAndroidBackButtonPressed();
    // Both ways of closing are tried while the roulette runs, and the loop below goes on with the
    // same screen.
    screen->Close();
    // A highlight is a tile's border turning white; the same tile twice in a row would show as
    // one.
    int highlights = 0;
    // The state of each tile in the frame before, so that a border staying white for several
    // frames counts once.
    std::vector<bool> wasWhite(Tiles().size(), false);
    // The limit of 600 frames turns a roulette that does not end into a failed check instead of an
    // endless loop.
    for (int frame = 0; frame < 600 && screen->RouletteRunning(); ++frame) {
        for (std::size_t i = 0; i < Tiles().size(); ++i) {
            const bool white = Tiles()[i]->searchBorder->Color().a > 0.5f;
            // Counts just the change from not white to white. Two turns in a row on one tile would
            // leave no gap between them and lower the total below 12.
            if (white && !wasWhite[i]) {
                ++highlights;
                EXPECT_TRUE(i == 4 || i == 5) << "only locked tiles take part";
            }
            wasWhite[i] = white;
        }
        h.Step();
    }
    EXPECT_FALSE(screen->RouletteRunning());
    EXPECT_EQ(highlights, 12) << "2 locked + 10 steps, never the same tile twice in a row";
    EXPECT_NE(gui->TryGet<CollectionScreen>(), nullptr);
    EXPECT_TRUE(screen->closeButton->Interactable());
    const int bought = Bought({4, 5});
    ASSERT_TRUE(bought == 4 || bought == 5);
    EXPECT_EQ(data->SelectedSkinId.Value(), bought);
    EXPECT_TRUE(data->SkinItemsData[static_cast<std::size_t>(bought)]->IsUnlocked);
    EXPECT_TRUE(Tiles()[static_cast<std::size_t>(bought)]->IsUnlocked.Value());
    // The two candidates add up to 9, so 9 - 4 = 5 and 9 - 5 = 4 name the one that was not bought.
    EXPECT_FALSE(Tiles()[static_cast<std::size_t>(9 - bought)]->IsUnlocked.Value());
}

TEST_F(CollectionTest, LastLockedSkinUnlocksAtOnce) {
    // With a single locked skin there is nothing to draw, so the purchase has to finish within the
    // click: no frame is run before the checks.
    Open({5}, 5000);
    Click(*screen->buyButton);
    EXPECT_FALSE(screen->RouletteRunning());
    EXPECT_EQ(data->SelectedSkinId.Value(), 5);
    EXPECT_TRUE(Tiles()[5]->IsUnlocked.Value());
    EXPECT_FALSE(screen->buyButton->Owner().ActiveSelf());
}

TEST_F(CollectionTest, ClosingMidRevealStillGivesTheSkin) {
    Open({3, 4, 5}, 5000);
    Click(*screen->buyButton);
    ASSERT_TRUE(screen->RouletteRunning());
    // Three frames are enough to be inside the reveal but not at its end.
    h.Step(3);
    // Unlike the Close and back key tried in the roulette test, this takes the screen down even
    // while the roulette runs. The skin is already paid for, so it must not be lost.
    gui->CloseAll();
    h.StepSeconds(1.0);
    EXPECT_FALSE(screen->RouletteRunning());
    // The reveal is made final: the skin is selected and its tile shows it owned.
    const int bought = Bought({3, 4, 5});
    // Bought gives -1 when nothing was unlocked, and the result is used as an index below.
    ASSERT_GE(bought, 3);
    EXPECT_EQ(data->SelectedSkinId.Value(), bought);
    EXPECT_TRUE(Tiles()[static_cast<std::size_t>(bought)]->IsUnlocked.Value());
    // The stored list is an array indexed by skin id. Reading it back checks that the purchase was
    // saved and not just shown.
    const auto stored = nlohmann::json::parse(Preferences::GetString("SkinItemsData"));
    EXPECT_TRUE(stored.at(static_cast<std::size_t>(bought)).at("IsUnlocked").get<bool>());
}

// A quality manager of its own, behind the contract the panel reads.
class FakeQuality : public Behaviour, public Vantor::GameGraphics::IQualityManager {
    PLATFORM_TYPE(FakeQuality, Behaviour, "Tests.Screens.FakeQuality")
public:
    Vantor::GameGraphics::Quality q = Vantor::GameGraphics::Quality::High;
    Vantor::GameGraphics::Quality GetQuality() const override { return q; }
    // This fake has no quality data to offer; the test works with the quality value alone.
    Vantor::GameGraphics::QualityData* CurrentQualityData() const override { return nullptr; }
    void InitManager() override {}
    void SetQuality(Vantor::GameGraphics::Quality v) override { q = v; }
    // Callbacks are dropped, so the panel is not told of changes here. Its label can be right
    // after a click just by reading the quality again.
    void AddOnQualityChanged(const Callback&) override {}
    void RemoveOnQualityChanged(const Callback&) override {}
};

TEST_F(FlowTest, DeveloperPanelStepsLevelsMoneyQualityAndWipes) {
    using Vantor::GameGraphics::Quality;
    // The steps go upward and wrap around at the top: Low, Medium, High, Ultra, then Low again.
    EXPECT_EQ(DevPanel::NextQuality(Quality::Ultra), Quality::Low);
    EXPECT_EQ(DevPanel::NextQuality(Quality::Low), Quality::Medium);

    // The panel opens only in development builds; a release-built test run states it is one.
    Application::SetDevelopmentBuild(true);
    Start();
    auto* fake = h.Make("Quality").AddComponent<FakeQuality>();
    auto cqm = std::make_shared<Vantor::GameGraphics::CQM>();
    cqm->QualityManager.SetValue(Vantor::GameGraphics::QualityManagerHandle(fake));
    // Makes the fake findable for the panel, so it comes before the panel is shown. The registry
    // is shared by the whole program, so the registration is kept and disposed of at the end.
    auto registration = Nimbrel::Common::Modules::Modules::All().Register(cqm);
    // Differs from the authored "High", so the label tells whether it has been read from the
    // manager yet.
    fake->q = Quality::Medium;
    auto* dev = gui->Show<DevPanel>(DisplayMode::Dialog);
    ASSERT_NE(dev, nullptr);
    ASSERT_NE(dev->OwnCanvas(), nullptr);
    EXPECT_EQ(dev->qualityText->GetText(), "High") << "as authored until a frame has passed";
    // One frame after the showing the canvas is set up and the buttons are bound.
    h.Step();
    EXPECT_EQ(dev->qualityText->GetText(), "Medium");
    EXPECT_EQ(dev->OwnCanvas()->AdditionalShaderChannels(), 7u);
    // Three clicks lead from Medium through High and Ultra and around to Low, which covers the
    // wrap in the panel as well as in NextQuality.
    Click(*dev->qualityButton);
    EXPECT_EQ(fake->q, Quality::High);
    Click(*dev->qualityButton);
    EXPECT_EQ(fake->q, Quality::Ultra);
    Click(*dev->qualityButton);
    EXPECT_EQ(fake->q, Quality::Low);
    EXPECT_EQ(dev->qualityText->GetText(), "Low");

    data->Money.SetValue(0);
    Click(*dev->addMoneyButton);
    Click(*dev->addMoneyButton);
    // Each click adds 500, so both clicks count; this button does not lock after its first use.
    EXPECT_EQ(data->Money.Value(), 1000);
    EXPECT_EQ(panel->_moneyText->GetText(), "1000");

    data->Level.SetValue(0);
    Click(*dev->previousLevelButton);
    EXPECT_EQ(data->Level.Value(), 0) << "never below the first level";
    // Changing the level leads back to the lobby after a while, even when the level stayed at 0.
    // The panel is therefore shown anew before the next button is tried.
    h.StepSeconds(1.5);
    EXPECT_NE(gui->TryGet<LobbyScreen>(), nullptr);

    dev = Show<DevPanel>(DisplayMode::Dialog);
    h.Step();
    Click(*dev->nextLevelButton);
    EXPECT_EQ(data->Level.Value(), 1);
    h.StepSeconds(1.5);
    dev = Show<DevPanel>(DisplayMode::Dialog);
    h.Step();
    // The reset removes the stored keys and then asks the engine to quit, so it comes last among
    // the buttons.
    Click(*dev->resetButton);
    EXPECT_FALSE(Preferences::HasKey("Money"));
    EXPECT_FALSE(Preferences::HasKey("Level"));
    EXPECT_TRUE(h.engine().QuitRequested());
    registration.Dispose();
}

TEST_F(FlowTest, DeveloperPanelStaysShutInShippedBuilds) {
    Start();
    // The build kind is a setting of the whole program, so it is remembered here and put back at
    // the end for the tests that follow.
    const bool dev = Application::IsDevelopmentBuild();
    Application::SetDevelopmentBuild(false);
    Show<DevPanel>(DisplayMode::Dialog);
    h.Step();
    EXPECT_EQ(gui->TryGet<DevPanel>(), nullptr);
    EXPECT_TRUE(h.log().ContainsSubstring("[DevPanel]: the developer panel is off in this build"));
    // The configuration can open the panel even where the build kind would keep it shut. It is
    // changed after the refusal has been checked, so both outcomes are seen in one build kind.
    SetFields(*config->Dev(), {{"enableDevPanel", true}});
    Show<DevPanel>(DisplayMode::Dialog);
    h.Step();
    EXPECT_NE(gui->TryGet<DevPanel>(), nullptr);
    Application::SetDevelopmentBuild(dev);
}

}  // namespace
}  // namespace ScreensTests

namespace {
// This file's classes, registered before main runs (main registers the libraries').
[[maybe_unused]] const bool kLocalTypesRegistered =
    (platform::RegisterType<ScreensTests::FakeQuality>(), true);
}  // namespace
