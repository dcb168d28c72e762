// The screens around the rounds on the shipped scenes, through injected touches: buying a skin in
// the collection (also quitting in the middle of its roulette), the sound and vibration switches
// across a restart, and the back key on every screen.

#include <nlohmann/json.hpp>

#include "app/m_collection.h"
#include "app/m_sound.h"
#include "game_run.h"
#include "platform/audio/audio_system.h"
#include "platform/device/haptics.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/selectable.h"
#include "screens/collection_screen.h"
#include "screens/settings_screens.h"

namespace E2E {
namespace {

using Vantor::Quillet::AppManagers::MCollection;

// The helpers look at the collection from three sides: the live manager, the screen's own widgets
// and the stored data. The tests compare them, because a purchase changes money and ownership
// before the roulette on the screen has shown it.
struct ScreensTest : GameRun {
    // Returns a reference, so a missing manager has to throw here; callers chain straight onto the
    // result without a check.
    MCollection& Collection() {
        auto* c = Catalog::Resolve<MCollection>();
        if (!c) throw std::logic_error("no MCollection");
        return *c;
    }
    // Null when the screen is not found and also when it has another type, since the cast of a
    // null pointer is null. Callers test the result before using it.
    Vantor::Quillet::Gui::CollectionScreen* CollectionScreen() {
        return dynamic_cast<Vantor::Quillet::Gui::CollectionScreen*>(
            AutoPlayer::FindScreen("CollectionScreen"));
    }
    // The stored skin flags, in id order.
    std::vector<bool> StoredSkins() {
        std::vector<bool> out;
        // The last argument turns parse exceptions off: malformed text gives a discarded value,
        // which is_array() rejects, and the result stays empty. The tests check the size before
        // indexing, so bad data shows up as a failed assertion there. An entry without the flag
        // counts as locked.
        auto j = nlohmann::json::parse(StoredString("SkinItemsData"), nullptr, false);
        if (j.is_array())
            for (auto& e : j) out.push_back(e.value("IsUnlocked", false));
        return out;
    }
    // Counts in the live model over all pages, not in the stored data, and skips empty slots.
    int Owned() {
        int n = 0;
        for (auto& page : Collection().Items)
            for (auto& item : page)
                if (item && item->IsUnlocked()) ++n;
        return n;
    }
    // Taps the lobby's collection button and waits for the collection; false when it did not open.
    bool OpenCollection() {
        return player.TapButton("LobbyScreen", "collectionBtn") &&
               player.WaitForScreen("CollectionScreen");
    }
    // Opens the collection from the lobby and buys one skin of the first page; answers its price.
    int Buy(std::shared_ptr<Vantor::Quillet::AppManagers::CollectionItem>& bought) {
        // A collection that is already open is used as it stands, so a second call in the same
        // test buys again without going back to the lobby.
        auto* screen = CollectionScreen();
        if (!screen && OpenCollection()) screen = CollectionScreen();
        if (!screen) {
            ADD_FAILURE() << player.Problem();
            return -1;
        }
        player.Step(2);
        // The price is read from the label before the tap, so it is the one shown when the
        // purchase is made. The text must start with a number, or std::stoi throws.
        const int price = std::stoi(screen->priceText->GetText());
        // The handler writes through a reference to the caller's variable, so it must not outlive
        // this call. If the tap works but nothing is sold, the price is still returned and
        // `bought` keeps its old value; callers therefore check the pointer too.
        platform::Disposable watch = Collection().OnItemBought.Subscribe(
            [&bought](const MCollection::ItemPtr& item) { bought = item; });
        const bool tapped = player.TapButton("CollectionScreen", "buyButton");
        // Disposed before the result of the tap is looked at, so the failure path leaves no
        // subscription behind either.
        watch.Dispose();
        if (!tapped) {
            ADD_FAILURE() << player.Problem();
            return -1;
        }
        return price;
    }
    // The text a player reads on a switch: the topmost text drawn at the centre of its check mark
    // that no opaque quad covers afterwards.
    static std::string ReadsOnSwitch(const platform::Toggle& toggle) {
        const platform::Graphic* mark = toggle.CheckGraphic();
        if (!mark) return "(no check mark)";
        const glm::vec2 p = AutoPlayer::CentreOf(*platform::RectOf(*mark));
        // Holds what is readable so far while the items are walked in drawing order. With "OFF"
        // drawn first, then an opaque quad over the point, then "ON", it goes "OFF", empty, "ON".
        // Without the quad and the second text it would stay "OFF".
        std::string reads;
        for (auto& canvas : platform::BuildUiDrawList().canvases)
            for (auto& item : canvas.items) {
                if (p.x < item.min.x || p.y < item.min.y || p.x > item.max.x || p.y > item.max.y)
                    continue;
                // A later text replaces an earlier one even without a quad between them. Another
                // kind of item hides the text only from an alpha of 0.99 up, so a half-transparent
                // overlay leaves it readable.
                if (item.kind == platform::UiDrawItem::Kind::Text)
                    reads = item.text;
                else if (item.color.a >= 0.99f)
                    reads.clear();
            }
        // Empty when no text lies at that point or the last one there was covered.
        return reads;
    }
    // The roulette is recognised by the close button being switched off. The answer is also false
    // when the collection is not open, so waiting for false does not by itself prove that the
    // screen is still there.
    bool RouletteRunning() {
        auto* s = CollectionScreen();
        return s && s->closeButton && !s->closeButton->Interactable();
    }
};

TEST_F(ScreensTest, ABoughtSkinIsOwnedAndSelectedAlsoWhenTheGameQuitsDuringItsRoulette) {
    StartGame();
    Data().Money.SetValue(2000);
    std::shared_ptr<Vantor::Quillet::AppManagers::CollectionItem> first, second;
    const int price1 = Buy(first);
    ASSERT_NE(first, nullptr) << "the buy button bought nothing";
    // The money is gone as soon as the purchase is made, while the roulette is still running; the
    // unlock and the selection are checked after it.
    EXPECT_EQ(Data().Money.Value(), 2000 - price1);
    EXPECT_TRUE(RouletteRunning()) << "buy and close are off while the roulette runs";
    EXPECT_FALSE(player.TapButton("CollectionScreen", "closeButton", 5));
    ASSERT_TRUE(player.WaitUntil([&] { return !RouletteRunning(); }, 60 * 20)) << "roulette ended";
    player.Step();
    EXPECT_TRUE(first->IsUnlocked());
    EXPECT_EQ(Data().SelectedSkinId.Value(), first->Id());
    // Compares pointers: the selected item must be the very object announced by the purchase, not
    // just one with the same id.
    EXPECT_EQ(Collection().SelectedItem.Value(), first);
    auto stored = StoredSkins();
    // The flags are indexed by id, so the size must be greater than the id: id 3 needs at least
    // four entries. The assertion stops the test before an index past the end.
    ASSERT_GT(stored.size(), static_cast<std::size_t>(first->Id()));
    EXPECT_TRUE(stored[first->Id()]);
    EXPECT_EQ(StoredInt("Money"), 2000 - price1);
    EXPECT_EQ(StoredInt("SelectedSkinId"), first->Id());

    // A second purchase, and the game ends in the middle of its roulette.
    const int price2 = Buy(second);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second->Id(), first->Id());
    player.Step(10);
    // Without a running roulette at this point, the checks after Quit would pass without covering
    // the interrupted reveal.
    ASSERT_TRUE(RouletteRunning());
    // Two bought skins plus one that was unlocked without a purchase. The second one already
    // counts although its reveal has not finished.
    ASSERT_EQ(Owned(), 3);
    h.engine().Quit();
    // No frame is stepped after Quit, so the purchase must have reached the store by the time Quit
    // returns.
    stored = StoredSkins();
    ASSERT_GT(stored.size(), static_cast<std::size_t>(second->Id()));
    EXPECT_TRUE(stored[second->Id()]) << "the skin is kept";
    EXPECT_TRUE(stored[first->Id()]);
    EXPECT_EQ(StoredInt("Money"), 2000 - price1 - price2) << "and so is the money spent";
    ExpectNoErrors();
}

// The second page is swiped to, shows its own tiles (the first page's are gone from view), and a
// purchase there ends with that page's tile unlocked, selected and on the screen.
TEST_F(ScreensTest, BuyingOnTheSecondPageUnlocksATileThatShows) {
    StartGame();
    Data().Money.SetValue(700);
    ASSERT_TRUE(OpenCollection()) << player.Problem();
    player.WaitSeconds(0.5);
    auto* screen = CollectionScreen();
    ASSERT_TRUE(screen && screen->viewport && screen->Items().size() >= 2);
    // Corners 0 and 2 are diagonal opposites, lower left and upper right. The finger moves from
    // right to left at mid-height, 40 units inside each edge so that it starts and ends within the
    // viewport.
    const auto corners = screen->viewport->WorldCorners();
    const float y = (corners[0].y + corners[2].y) / 2;
    player.Swipe({corners[2].x - 40, y}, {corners[0].x + 40, y});
    player.WaitSeconds(1.0);
    // Pages count from zero, so 1 is the second page.
    ASSERT_EQ(screen->scroll->CurrentPage(), 1);
    // A tile counts as showing when its button can be tapped, which is stricter than being active:
    // a tile scrolled out of view is still in the list. A tile without a button counts as not
    // showing.
    auto onScreen = [](Vantor::Quillet::Gui::UICollectionItem& tile, std::string* why) {
        return tile.button && AutoPlayer::Tappable(*tile.button, why);
    };
    std::string why;
    for (auto& tile : screen->Items()[1])
        EXPECT_TRUE(onScreen(*tile, &why)) << "second page tile " << tile->Id << ": " << why;
    for (auto& tile : screen->Items()[0])
        EXPECT_FALSE(onScreen(*tile, nullptr)) << "first page tile " << tile->Id << " still shows";

    std::shared_ptr<Vantor::Quillet::AppManagers::CollectionItem> bought;
    platform::Disposable watch = Collection().OnItemBought.Subscribe(
        [&bought](const MCollection::ItemPtr& item) { bought = item; });
    ASSERT_TRUE(player.TapButton("CollectionScreen", "buyButton")) << player.Problem();
    watch.Dispose();
    ASSERT_NE(bought, nullptr);
    // 700 less 200 left: a skin on this page costs 500.
    EXPECT_EQ(Data().Money.Value(), 200);
    ASSERT_TRUE(player.WaitUntil([&] { return !RouletteRunning(); }, 60 * 20));
    player.Step(2);
    // Only the second page is searched, so a skin bought from the first page would leave this null
    // and fail the test.
    Vantor::Quillet::Gui::UICollectionItem* tile = nullptr;
    for (auto& t : screen->Items()[1])
        if (t->Id == bought->Id()) tile = t.Get();
    ASSERT_NE(tile, nullptr) << "the skin bought on the second page is one of its tiles";
    EXPECT_TRUE(tile->IsUnlocked.Value());
    EXPECT_FALSE(tile->lockedView->ActiveInHierarchy()) << "no padlock on the bought skin";
    EXPECT_TRUE(tile->selectedView->ActiveInHierarchy()) << "and it is the selected one";
    EXPECT_TRUE(onScreen(*tile, &why)) << why;
    EXPECT_EQ(Data().SelectedSkinId.Value(), bought->Id());
    ExpectNoErrors();
}

// The buy button comes back on a page change while a roulette runs; a second purchase then ends
// the first reveal at once, and each skin bought ends unlocked on its tile. The page marks show
// the page from the opening on.
TEST_F(ScreensTest, TwoPurchasesDuringOneRouletteEachEndWithTheirUnlock) {
    StartGame();
    Data().Money.SetValue(5000);
    ASSERT_TRUE(OpenCollection()) << player.Problem();
    player.Step(2);
    auto* screen = CollectionScreen();
    ASSERT_TRUE(screen && screen->paginationParent);
    // One entry per page mark, in child order; children without a toggle are passed over.
    // Comparing the whole list checks the number of marks as well as which one is lit.
    auto lit = [&] {
        std::vector<bool> out;
        for (auto& child : screen->paginationParent->Owner().Children())
            if (auto* t = child->GetComponent<platform::Toggle>()) out.push_back(t->IsOn());
        return out;
    };
    EXPECT_EQ(lit(), (std::vector<bool>{true, false})) << "the first page's mark is lit at once";
    std::vector<MCollection::ItemPtr> bought;
    platform::Disposable watch = Collection().OnItemBought.Subscribe(
        [&bought](const MCollection::ItemPtr& item) { bought.push_back(item); });
    ASSERT_TRUE(player.TapButton("CollectionScreen", "buyButton")) << player.Problem();
    ASSERT_TRUE(RouletteRunning());
    const auto corners = screen->viewport->WorldCorners();
    const float y = (corners[0].y + corners[2].y) / 2;
    player.Swipe({corners[2].x - 40, y}, {corners[0].x + 40, y});
    player.WaitSeconds(0.6);
    ASSERT_EQ(screen->scroll->CurrentPage(), 1);
    EXPECT_EQ(lit(), (std::vector<bool>{false, true}));
    // The swipe and its wait must fit inside the first reveal; otherwise the next tap would be an
    // ordinary second purchase and the overlap would go untested.
    ASSERT_TRUE(RouletteRunning()) << "the first reveal still runs";
    ASSERT_TRUE(player.TapButton("CollectionScreen", "buyButton")) << player.Problem();
    watch.Dispose();
    ASSERT_EQ(bought.size(), 2u);
    auto tileOf = [&](int id) -> Vantor::Quillet::Gui::UICollectionItem* {
        for (auto& page : screen->Items())
            for (auto& t : page)
                if (t->Id == id) return t.Get();
        return nullptr;
    };
    ASSERT_NE(tileOf(bought[0]->Id()), nullptr);
    // Checked straight after the second tap, before waiting for the roulette, because later both
    // reveals are over and this would no longer show that the first was cut short.
    EXPECT_TRUE(tileOf(bought[0]->Id())->IsUnlocked.Value()) << "the first reveal ended at once";
    ASSERT_TRUE(player.WaitUntil([&] { return !RouletteRunning(); }, 60 * 20));
    player.Step(2);
    for (auto& item : bought) {
        auto* tile = tileOf(item->Id());
        ASSERT_NE(tile, nullptr);
        EXPECT_TRUE(tile->IsUnlocked.Value()) << "skin " << item->Id();
        // Asks for the padlock's own state. ActiveInHierarchy would also be false if merely a
        // parent were switched off, which says nothing about this tile.
        EXPECT_FALSE(tile->lockedView->ActiveSelf()) << "skin " << item->Id();
        EXPECT_TRUE(item->IsUnlocked());
    }
    // The later purchase decides the selection, even though the first reveal was completed during
    // it.
    EXPECT_EQ(Data().SelectedSkinId.Value(), bought[1]->Id());
    ExpectNoErrors();
}

TEST_F(ScreensTest, SoundAndVibrationSwitchesPersistAndMutedSoundPlaysNothing) {
    StartGame();
    ASSERT_TRUE(player.TapButton("TopPanel", "settingsButton")) << player.Problem();
    auto* sound =
        dynamic_cast<platform::Toggle*>(AutoPlayer::FindButton("TopPanel", "soundToggle"));
    auto* vibro =
        dynamic_cast<platform::Toggle*>(AutoPlayer::FindButton("TopPanel", "vibroToggle"));
    // The casts give null both for a missing control and for one that is not a toggle, so these
    // two checks cover both cases.
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(vibro, nullptr);
    EXPECT_TRUE(sound->IsOn());
    EXPECT_TRUE(vibro->IsOn());
    EXPECT_EQ(ReadsOnSwitch(*sound), "ON");
    EXPECT_EQ(ReadsOnSwitch(*vibro), "ON");
    ASSERT_TRUE(player.TapButton(*sound)) << player.Problem();
    ASSERT_TRUE(player.TapButton(*vibro)) << player.Problem();
    EXPECT_FALSE(sound->IsOn());
    EXPECT_FALSE(vibro->IsOn());
    EXPECT_EQ(ReadsOnSwitch(*sound), "OFF") << "the switch says what is stored";
    EXPECT_EQ(ReadsOnSwitch(*vibro), "OFF");
    EXPECT_FALSE(Data().SoundEnabled.Value());
    EXPECT_FALSE(Data().VibrationEnabled.Value());
    // The live values change with the tap; the stored ones are read after one more frame. The
    // switches are stored as integers, 0 for off.
    player.Step();
    EXPECT_EQ(StoredInt("SoundEnabled"), 0);
    EXPECT_EQ(StoredInt("VibrationEnabled"), 0);
    ExpectNoErrors();
    // The name must match the test below exactly and change with it. The DISABLED_ prefix makes
    // googletest leave that test out of ordinary runs; 0 means that the new process passed.
    EXPECT_EQ(RestartInto("ScreensTest.DISABLED_StartsMutedAfterTheSwitchesWentOff"), 0);
}

// Run by the test above in a new process on its data folder.
TEST_F(ScreensTest, DISABLED_StartsMutedAfterTheSwitchesWentOff) {
    // Comes before StartGame, because the game has to start on the data folder left by the other
    // test to find the switches off.
    if (!UseResumeDir()) GTEST_SKIP() << "run by SoundAndVibrationSwitchesPersist...";
    StartGame();
    EXPECT_FALSE(Data().SoundEnabled.Value());
    EXPECT_FALSE(Data().VibrationEnabled.Value());
    auto* sound = Catalog::Resolve<Vantor::Quillet::AppManagers::MSound>();
    ASSERT_NE(sound, nullptr);
    // The sound manager keeps its own flag, so it is checked separately from the saved data it
    // should follow.
    EXPECT_FALSE(sound->SoundEnabled.Value());
    ASSERT_TRUE(player.TapButton("TopPanel", "settingsButton")) << player.Problem();
    auto* toggle =
        dynamic_cast<platform::Toggle*>(AutoPlayer::FindButton("TopPanel", "soundToggle"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_EQ(ReadsOnSwitch(*toggle), "OFF") << "also when the menu opens on a stored off";
    auto* vibro =
        dynamic_cast<platform::Toggle*>(AutoPlayer::FindButton("TopPanel", "vibroToggle"));
    ASSERT_NE(vibro, nullptr);
    EXPECT_FALSE(vibro->IsOn());

    // Clicks, a round and its end all ask for sounds and pulses; the device hears none.
    auto* audio = platform::AudioSystem::Get();
    auto* haptics = platform::Haptics::Get();
    ASSERT_NE(audio, nullptr);
    ASSERT_NE(haptics, nullptr);
    // Drops what was recorded during start-up and the menu tap, so that only the calls from here
    // on are judged.
    audio->ClearCalls();
    haptics->ClearCalls();
    ASSERT_TRUE(player.TapButton("TopPanel", "settingsButton")) << player.Problem();
    ASSERT_TRUE(player.TapButton("LobbyScreen", "playBtn")) << player.Problem();
    ASSERT_TRUE(player.PlayToWin()) << player.Problem();
    player.Step(5);
    // The two are muted differently: a sound may still reach the device as a call, but with volume
    // 0, while a pulse must not arrive at all.
    for (auto& call : audio->Calls())
        EXPECT_EQ(call.volume, 0.0f) << call.action << " " << call.clip << " was heard";
    EXPECT_TRUE(haptics->Calls().empty());
    ExpectNoErrors();
}

TEST_F(ScreensTest, TheBackKeyClosesTheTopDialogAndLeavesScreensAlone) {
    StartGame();
    auto stack = [] { return AutoPlayer::Stack(); };
    // Answers the stack as it was before the key press; the caller reads the stack again to see
    // what the key changed. The one-second wait lets a closing dialog finish.
    auto back = [&](const char* what) {
        SCOPED_TRACE(what);
        auto before = stack();
        player.PressBack();
        player.WaitSeconds(1.0);
        return before;
    };
    const std::vector<std::string> lobby = {"LobbyScreen", "TopPanel"};
    EXPECT_EQ(back("lobby"), lobby);
    EXPECT_EQ(stack(), lobby) << "screens and the top panel ignore the key";

    ASSERT_TRUE(OpenCollection()) << player.Problem();
    EXPECT_FALSE(AutoPlayer::IsShown("LobbyScreen")) << "hidden under the collection";
    back("collection");
    EXPECT_EQ(stack(), lobby) << "the dialog closed";
    EXPECT_TRUE(AutoPlayer::IsShown("LobbyScreen")) << "and the lobby shows again";

    // The rate prompt, asked for from the settings drop-down.
    ASSERT_TRUE(player.TapButton("TopPanel", "settingsButton")) << player.Problem();
    ASSERT_TRUE(player.TapButton("TopPanel", "rateUsButton")) << player.Problem();
    ASSERT_TRUE(player.WaitForScreen("RateUsScreen")) << player.Problem();
    back("rate prompt");
    EXPECT_FALSE(AutoPlayer::IsShown("RateUsScreen"));
    EXPECT_EQ(stack(), lobby);

    // The collection during its roulette: the dialog stays until the reveal is over.
    Data().Money.SetValue(5000);
    ASSERT_TRUE(OpenCollection()) << player.Problem();
    player.Step(2);
    // The key is pressed right after the purchase, while the close button is off. The later tap on
    // that button gets a limit of 60 * 20 so that it can wait for the reveal to end.
    ASSERT_TRUE(player.TapButton("CollectionScreen", "buyButton")) << player.Problem();
    player.PressBack();
    player.Step();
    EXPECT_TRUE(AutoPlayer::IsShown("CollectionScreen")) << "no close during the roulette";
    ASSERT_TRUE(player.TapButton("CollectionScreen", "closeButton", 60 * 20)) << player.Problem();
    ASSERT_TRUE(player.WaitUntil([] { return !AutoPlayer::IsShown("CollectionScreen"); }, 120));

    ASSERT_TRUE(player.TapButton("LobbyScreen", "playBtn")) << player.Problem();
    ASSERT_TRUE(player.WaitForScreen("GameScreen")) << player.Problem();
    // The game, win and fail screens are full screens, not dialogs: the key must leave them
    // showing, and the round must still be playable to its end afterwards.
    back("game");
    EXPECT_TRUE(AutoPlayer::IsShown("GameScreen"));
    ASSERT_TRUE(player.PlayToWin()) << player.Problem();
    back("win");
    EXPECT_TRUE(AutoPlayer::IsShown("WinScreen"));
    ASSERT_TRUE(player.TapButton("WinScreen", "continueBtn")) << player.Problem();
    ASSERT_TRUE(player.WaitForScreen("LobbyScreen")) << player.Problem();
    player.WaitSeconds(1.2);
    ASSERT_TRUE(player.TapButton("LobbyScreen", "playBtn")) << player.Problem();
    ASSERT_TRUE(player.WaitToLose()) << player.Problem();
    back("fail");
    EXPECT_TRUE(AutoPlayer::IsShown("FailScreen"));
    ExpectNoErrors();
}

}  // namespace
}  // namespace E2E
