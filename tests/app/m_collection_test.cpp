/*
 * Checks MCollection's item ids, prices, weighted random purchases, storage and its choice of a
 * page to open. A test describes its pages as weights and prices, WritePages turns them into
 * config assets, and Start creates the player data and the collection that reads them. Purchases
 * are then driven through the collection's commands and judged by the money, the unlocked flags
 * and the preferences. FakeGui records what is shown, and a small CollectionScreen registered
 * under the game's type name records the page it was asked to open.
 */
#include "app/m_collection.h"

#include <gtest/gtest.h>

#include "app/m_config.h"
#include "app/m_data.h"
#include "app_fixture.h"
#include "fake_gui.h"
#include "platform/random/random.h"
#include "platform/rx/disposable.h"

using namespace platform;
using namespace Vantor::Quillet::AppManagers;
using AppTests::AppFixture;
using M = Nimbrel::Common::ManagersCore::Managers;

namespace Tests::Gui {
// Stands in for the game's collection screen, under its class name.
class CollectionScreen : public Vantor::Gui::GuiController, public Vantor::Gui::IPagedScreen {
    PLATFORM_TYPE(CollectionScreen, Vantor::Gui::GuiController,
                  "Vantor.Quillet.Gui.CollectionScreen")
public:
    void OpenPage(int id) override { openedPage = id; }
    // -1 means that no page was ever requested, which no real page index can be mistaken for.
    int openedPage = -1;
};
}  // namespace Tests::Gui

namespace Vantor::Quillet::AppManagers {
struct MCollectionTestAccess {
    // Lets a test compare the quoted price with the amount a purchase really takes.
    static int GetPrice(MCollection& c, int page) { return c.GetPrice(page); }
};
}  // namespace Vantor::Quillet::AppManagers

namespace {
struct Page {
    std::vector<int> weights;
    std::vector<int> prices;
};

struct MCollectionTest : AppFixture {
    std::unique_ptr<AppTests::FakeGui> gui = std::make_unique<AppTests::FakeGui>(h);
    SceneObject* managers = nullptr;

    // Has to run before Start. Page i is written as Configs/Page followed by i, and its skins are
    // numbered on from the page before; the number of weights is the number of skins.
    void WritePages(const std::vector<Page>& pages) {
        std::vector<int> sizes;
        for (auto& p : pages) sizes.push_back(static_cast<int>(p.weights.size()));
        WriteConfigs(0, sizes);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            std::string skins, prices;
            for (int w : pages[i].weights)
                skins += std::string(skins.empty() ? "" : ",") + R"({"weight": )" +
                         std::to_string(w) + "}";
            for (int p : pages[i].prices)
                prices += std::string(prices.empty() ? "" : ",") + std::to_string(p);
            Put("Configs/Page" + std::to_string(i),
                R"({"type": "Vantor.Quillet.Configs.CollectionConfig", "fields": {"skinItemConfigs": [)" +
                    skins + R"(], "skinPrices": [)" + prices + "]}}");
        }
        WriteConfigManager();
        MakeConfig();
    }
    // Player data and collection, as the next start would make them.
    MCollection* Start() {
        // The object is kept so that a test can hand it to Restart and then call Start again on
        // the same stored preferences.
        managers = &h.Make("Managers");
        managers->AddComponent<MData>();
        auto* c = managers->AddComponent<MCollection>();
        h.Step();
        EXPECT_EQ(M::Resolve<MCollection>(), c);
        return c;
    }
    MData& Data() { return *M::Resolve<MData>(); }
    // Flattens the pages in order, so the position in the result is the item id.
    std::vector<bool> Unlocked(MCollection& c) {
        std::vector<bool> out;
        for (auto& page : c.Items)
            for (auto& item : page) out.push_back(item->IsUnlocked());
        return out;
    }
    // Opens the file afresh, so it shows only what has been written out and not what the running
    // store holds in memory.
    PreferenceStore OnDisk() {
        return PreferenceStore(h.DataFolder() / PreferenceStore::kFileName);
    }
};
}  // namespace

TEST_F(MCollectionTest, IdsRunOverThePagesAndTheSelectionFollowsTheStoredId) {
    WritePages({{{1, 1, 1, 1}, {100}}, {{1, 1, 1, 1, 1}, {100}}, {{1, 1, 1, 1, 1, 1}, {100}}});
    MCollection* c = Start();
    ASSERT_EQ(c->Items.size(), 3u);
    std::vector<int> firsts, lasts;
    for (auto& page : c->Items) {
        firsts.push_back(page[0]->Id());
        lasts.push_back(page[page.Count() - 1]->Id());
    }
    // Pages of 4, 5 and 6 skins take ids 0 to 3, 4 to 8 and 9 to 14, so 15 is the first id without
    // an item.
    EXPECT_EQ(firsts, (std::vector<int>{0, 4, 9}));
    EXPECT_EQ(lasts, (std::vector<int>{3, 8, 14}));
    EXPECT_EQ(c->GetItem(9), c->Items[2][0]);
    EXPECT_EQ(c->GetItem(15), nullptr);
    EXPECT_EQ(c->GetLockedItems().size(), 14u);  // the first skin is owned from the start
    EXPECT_EQ(c->GetLockedItems().front()->Id(), 1);

    EXPECT_EQ(c->SelectedItem.Value(), c->GetItem(0));
    Data().SelectedSkinId = 12;
    EXPECT_EQ(c->SelectedItem.Value(), c->GetItem(12));
    // An id that no skin has clears the selection instead of keeping the last one.
    Data().SelectedSkinId = 40;
    EXPECT_EQ(c->SelectedItem.Value(), nullptr);
}

TEST_F(MCollectionTest, ThePriceLadderFollowsTheOwnedCountAndRepeatsItsLastPrice) {
    WritePages({{{1, 1, 1, 1}, {100, 300}}});
    MCollection* c = Start();
    Data().Money = 10000;
    // The first skin is owned from the start.
    for (int expected : {300, 300, 300}) {
        EXPECT_EQ(MCollectionTestAccess::GetPrice(*c, 0), expected);
        int before = Data().Money.Value();
        c->BuyRandomSkinItem.Execute(0);
        EXPECT_EQ(Data().Money.Value(), before - expected);
    }
}

TEST_F(MCollectionTest, APurchaseWithoutMoneyOrLockedSkinsChangesNothing) {
    WritePages({{{1, 1}, {100}}});
    MCollection* c = Start();
    int bought = 0;
    platform::CompositeDisposable subs;  // goes before `bought` does
    c->OnItemBought.Subscribe([&](const MCollection::ItemPtr&) { ++bought; }).AddTo(subs);
    // One short of the price of 100, to test the boundary.
    Data().Money = 99;
    c->BuyRandomSkinItem.Execute(0);
    EXPECT_EQ(Data().Money.Value(), 99);
    EXPECT_EQ(Unlocked(*c), (std::vector<bool>{true, false}));
    // 250 would pay for two, so only the lack of a locked skin can stop the second purchase, and
    // 150 must remain.
    Data().Money = 250;
    c->BuyRandomSkinItem.Execute(0);
    c->BuyRandomSkinItem.Execute(0);  // nothing left to buy
    EXPECT_EQ(Data().Money.Value(), 150);
    EXPECT_EQ(bought, 1);
    EXPECT_THROW(c->BuyRandomSkinItem.Execute(1), std::out_of_range);
}

TEST_F(MCollectionTest, TheChoiceFollowsTheWeightsAndAWeightlessPageSellsNothing) {
    // Skin 0 is owned; the locked ones weigh 1, 0 and 3.
    WritePages({{{1, 1, 0, 3}, {1}}, {{1, 0, 0}, {1}}});
    MCollection* c = Start();
    Random::InitState(7);
    int counts[4] = {};
    for (int i = 0; i < 200; ++i) {
        // The price is 1, so each round can pay for exactly one skin.
        Data().Money = 1;
        c->BuyRandomSkinItem.Execute(0);
        for (auto& item : c->Items[0])
            if (item->Id() != 0 && item->IsUnlocked()) {
                ++counts[item->Id()];
                // Locked again so that every draw starts from the same three candidates. Skin 0 is
                // passed over because it was never part of the draw.
                item->SetIsUnlocked(false);
            }
    }
    EXPECT_EQ(counts[2], 0);
    EXPECT_EQ(counts[1] + counts[3], 200);
    // The locked weights add up to 4, of which skin 3 holds 3: 200 * 3 / 4 = 150.
    EXPECT_NEAR(counts[3], 150, 25);  // three times as often as the first

    // Page 1: skin 4 is owned by nobody yet (only skin 0 is); its locked skins 5 and 6 weigh 0
    // after skin 4 is bought.
    Data().Money = 2;
    c->BuyRandomSkinItem.Execute(1);
    EXPECT_EQ(Data().Money.Value(), 1);
    // Makes sure the error checked below can come only from the second purchase, which must also
    // leave the remaining 1 uncharged.
    ASSERT_TRUE(Errors().empty());
    c->BuyRandomSkinItem.Execute(1);
    EXPECT_EQ(Data().Money.Value(), 1);
    EXPECT_EQ(Errors(),
              (std::vector<std::string>{"<b>[MCollection]:</b> Page 1: the locked skins have no "
                                        "positive total weight; nothing was bought"}));
}

TEST_F(MCollectionTest, ABoughtSkinIsKeptWhenTheGameEndsBeforeTheReveal) {
    WritePages({{{1, 1, 1}, {100}}});
    MCollection* c = Start();
    Data().Money = 150;
    MCollection::ItemPtr bought;
    platform::CompositeDisposable subs;  // goes before `bought` does
    c->OnItemBought.Subscribe([&](const MCollection::ItemPtr& i) { bought = i; }).AddTo(subs);
    c->BuyRandomSkinItem.Execute(0);
    ASSERT_TRUE(bought);
    // Kept as a number, because the restart below builds new item objects.
    const int id = bought->Id();
    // On disk at once, before any frame ends: a kill now keeps the purchase whole.
    PreferenceStore disk = OnDisk();
    EXPECT_EQ(disk.GetInt("Money"), 50);
    auto stored = nlohmann::json::parse(disk.GetString("SkinItemsData"));
    EXPECT_TRUE(stored[static_cast<std::size_t>(id)]["IsUnlocked"].get<bool>());

    Restart(*managers);
    c = Start();
    EXPECT_EQ(Data().Money.Value(), 50);
    EXPECT_TRUE(c->GetItem(id)->IsUnlocked());
    // The reveal's unlock, when it does come, writes the same again.
    std::string before = Preferences::GetString("SkinItemsData");
    // The skin is already unlocked, so a repeated unlock must leave the stored text identical.
    c->OnItemUnlocked.Execute(c->GetItem(id));
    EXPECT_EQ(Preferences::GetString("SkinItemsData"), before);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(MCollectionTest, OpenIfAvailableShowsTheFirstPageThePlayerCanPay) {
    // Page 0 holds only the skin owned from the start.
    WritePages({{{1}, {300}}, {{1, 1}, {500}}, {{1, 1}, {200}}});
    MCollection* c = Start();
    std::vector<int> pages;
    // 150 pays for no page and opens nothing. 250 pays only for page 2, at 200. 300 pays for pages
    // 0 and 2, and the earlier one wins.
    for (int money : {150, 250, 300}) {
        Data().Money = money;
        c->OpenIfAvailable.Execute();
    }
    ASSERT_EQ(gui->shown.size(), 2u);
    for (auto& s : gui->shown) {
        EXPECT_EQ(s.type, "Vantor.Quillet.Gui.CollectionScreen");
        EXPECT_EQ(s.mode, Vantor::Gui::DisplayMode::Screen);
        auto* screen = dynamic_cast<Tests::Gui::CollectionScreen*>(s.controller);
        ASSERT_NE(screen, nullptr);
        pages.push_back(screen->openedPage);
    }
    // Page 0 is judged by its price alone, though nothing is left to buy there.
    EXPECT_EQ(pages, (std::vector<int>{2, 0}));

    // With no locked skin on any page, even 1000 opens nothing, so the count of shown screens
    // stays at 2.
    for (auto& page : c->Items)
        for (auto& item : page) item->SetIsUnlocked(true);
    Data().Money = 1000;
    c->OpenIfAvailable.Execute();
    EXPECT_EQ(gui->shown.size(), 2u);
}

namespace {
// This file's classes, registered before main runs (main registers the libraries').
[[maybe_unused]] const bool kLocalTypesRegistered =
    (platform::RegisterType<Tests::Gui::CollectionScreen>(), true);
}  // namespace
