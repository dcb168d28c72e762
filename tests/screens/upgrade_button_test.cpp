/*
 * Drives an upgrade widget through its buy button and checks the money, the stored level and what
 * the widget displays after each step. Build has to run first, since it fills the configuration
 * and creates the widget. Init then binds the widget to one upgrade by index, and from there
 * clicks and money changes update it without another call.
 */
#include "screens/upgrade_button.h"

#include "screens_fixture.h"

using namespace platform;
using Vantor::Quillet::Gui::UpgradeButton;

namespace ScreensTests {
namespace {

// The pointers stay null until Build runs, so each test calls it before touching them.
struct UpgradeTest : ScreensFixture {
    UpgradeButton* widget = nullptr;
    Button* buy = nullptr;
    SceneObject* max = nullptr;
    Text* price = nullptr;
    Text* label = nullptr;
    int upgrades = 0;

    // Each inner list is one upgrade, and its entry at the stored level is the cost of the next
    // purchase. {{100, 250}} therefore means one upgrade with two purchases, shown as LEVEL 1 to
    // LEVEL 3.
    void Build(std::vector<std::vector<int>> prices) {
        StartManagers();
        auto& list = config->Upgrades()->upgrades;
        list.resize(prices.size());
        for (std::size_t i = 0; i < prices.size(); ++i) list[i].upgradePrices = prices[i];
        while (data->UpgradeLevels.Count() < prices.size()) data->UpgradeLevels.Add(0);
        data->OnUpgrade.Subscribe([this](Unit) { ++upgrades; }).AddTo(&h.Make("Counter"));
        SceneObject& w = h.Make("Upgrade");
        buy = w.CreateChild("Buy").AddComponent<Button>();
        max = &w.CreateChild("Max");
        price = w.CreateChild("Price").AddComponent<Text>();
        label = w.CreateChild("Label").AddComponent<Text>();
        widget = w.AddComponent<UpgradeButton>();
        widget->buyButton = Ref<Button>(buy);
        widget->maxButton = Ref<SceneObject>(max);
        widget->price = Ref<Text>(price);
        widget->levelLabel = Ref<Text>(label);
    }
};

TEST_F(UpgradeTest, SellsEachPricedLevelThenShowsMax) {
    Build({{100, 250}});
    // One short of the first price of 100. The later step to exactly 100 shows that the price
    // check includes equality.
    data->Money.SetValue(99);
    widget->Init(0).Forget();
    EXPECT_EQ(label->GetText(), "LEVEL 1");
    EXPECT_EQ(price->GetText(), "100");
    EXPECT_FALSE(buy->Interactable());
    EXPECT_FALSE(max->ActiveSelf());
    data->Money.SetValue(100);
    EXPECT_TRUE(buy->Interactable()) << "money earned elsewhere counts at once";

    Click(*buy);
    EXPECT_EQ(data->Money.Value(), 0);
    EXPECT_EQ(data->UpgradeLevels[0], 1);
    EXPECT_EQ(upgrades, 1);
    EXPECT_EQ(label->GetText(), "LEVEL 2");
    EXPECT_EQ(price->GetText(), "250");
    EXPECT_FALSE(buy->Interactable());

    // 300 - 250 leaves 50, and the stored level 2 now equals the number of prices, so nothing is
    // left to sell.
    data->Money.SetValue(300);
    Click(*buy);
    EXPECT_EQ(data->Money.Value(), 50);
    EXPECT_EQ(label->GetText(), "LEVEL 3");
    EXPECT_TRUE(widget->IsMax());
    EXPECT_TRUE(max->ActiveSelf());
    EXPECT_FALSE(buy->Owner().ActiveSelf());
    data->Money.SetValue(5000);
    EXPECT_FALSE(buy->Owner().ActiveSelf());
    EXPECT_EQ(upgrades, 2);

    // A lowered stored level (a data reset) sells again: the max state is worked out afresh.
    data->UpgradeLevels.Set(0, 0);
    widget->Init(0).Forget();
    EXPECT_FALSE(widget->IsMax());
    EXPECT_TRUE(buy->Owner().ActiveSelf());
    EXPECT_EQ(price->GetText(), "100");
}

TEST_F(UpgradeTest, EmptyPricesAreMaxAtOnceAndBadIdsAreRefused) {
    // Upgrade 0 has no prices, so its stored level 0 is already the last one.
    Build({{}, {10}});
    widget->Init(0).Forget();
    EXPECT_TRUE(widget->IsMax());
    EXPECT_TRUE(max->ActiveSelf());
    EXPECT_EQ(label->GetText(), "LEVEL 1");

    // Rebinding to another upgrade shows that one.
    widget->Init(1).Forget();
    data->Money.SetValue(10);
    EXPECT_TRUE(buy->Interactable());
    EXPECT_EQ(price->GetText(), "10");

    // Cleared so that the message found below can only come from the refused Init.
    h.log().Clear();
    widget->Init(7).Forget();
    EXPECT_TRUE(h.log().ContainsSubstring("no upgrade 7 on 'Upgrade': 2 are configured"));
    // Money is 10, exactly the price of the previously bound upgrade 1, so a binding surviving the
    // refused Init would show up as a sale.
    Click(*buy);
    EXPECT_EQ(data->Money.Value(), 10) << "an unbound widget sells nothing";

    // Disabled: no more clicks or money updates.
    widget->Init(1).Forget();
    widget->SetEnabled(false);
    Click(*buy);
    EXPECT_EQ(data->Money.Value(), 10);
    EXPECT_EQ(upgrades, 0);
}

// Rebinding drops the first binding: a click buys the new upgrade alone and charges once, and
// money no longer reaches the first upgrade's price check.
TEST_F(UpgradeTest, RebindingDropsTheFirstBinding) {
    Build({{10, 20}, {30, 40}});
    data->Money.SetValue(100);
    widget->Init(0).Forget();
    EXPECT_EQ(price->GetText(), "10");
    widget->Init(1).Forget();
    EXPECT_EQ(price->GetText(), "30");
    data->Money.SetValue(25);
    EXPECT_FALSE(buy->Interactable()) << "25 buys upgrade 0 but not upgrade 1";
    data->Money.SetValue(100);
    Click(*buy);
    // 100 - 30 = 70. If the first binding were still charging its 10 as well, 60 would remain.
    EXPECT_EQ(data->Money.Value(), 70);
    EXPECT_EQ(data->UpgradeLevels[0], 0);
    EXPECT_EQ(data->UpgradeLevels[1], 1);
    EXPECT_EQ(upgrades, 1);
}

}  // namespace
}  // namespace ScreensTests
