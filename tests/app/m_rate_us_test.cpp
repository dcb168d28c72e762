#include "app/m_rate_us.h"

#include <gtest/gtest.h>

#include "app/m_data.h"
#include "app_fixture.h"
#include "fake_gui.h"

using namespace platform;
using namespace Vantor::Quillet::AppManagers;
using AppTests::AppFixture;
using M = Nimbrel::Common::ManagersCore::Managers;

namespace Tests::Gui {
// Stands in for the game's rate dialog, under its class name.
class RateUsScreen : public Vantor::Gui::GuiController {
    PLATFORM_TYPE(RateUsScreen, Vantor::Gui::GuiController, "Vantor.Quillet.Gui.RateUsScreen")
};
}  // namespace Tests::Gui

TEST(MRateUsSchedule, PositiveMultiplesOfTheFrequencyOnly) {
    struct Case {
        int level, frequency;
        bool shows;
    };
    // 0 and -5 divide evenly by 5 and still must not show, so the rule needs a level above zero,
    // and a frequency of 0 must be turned away before it can serve as a divisor.
    for (Case c : {Case{0, 5, false}, Case{3, 5, false}, Case{5, 5, true}, Case{10, 5, true},
                   Case{15, 5, true}, Case{16, 5, false}, Case{1, 1, true}, Case{7, 0, false},
                   Case{0, 0, false}, Case{10, -5, false}, Case{-5, 5, false}}) {
        SCOPED_TRACE(::testing::Message() << c.level << " / " << c.frequency);
        EXPECT_EQ(MRateUs::IsRateLevel(c.level, c.frequency), c.shows);
    }
}

namespace {
struct MRateUsTest : AppFixture {
    std::unique_ptr<AppTests::FakeGui> gui;
    MRateUs* Start(int frequency) {
        WriteConfigs(0, {1});
        Put("Configs/Core", R"({"type": "Vantor.Quillet.Configs.CoreConfig", "fields": {
            "rateUsFrequency": )" +
                                std::to_string(frequency) + "}}");
        WriteConfigManager();
        MakeConfig();
        MakeData();
        auto* r = h.Make("MRateUs").AddComponent<MRateUs>();
        EXPECT_EQ(M::Resolve<MRateUs>(), nullptr);  // waits for the GUI contract
        gui = std::make_unique<AppTests::FakeGui>(h);
        EXPECT_EQ(M::Resolve<MRateUs>(), r);
        return r;
    }
};
}  // namespace

TEST_F(MRateUsTest, TheCheckFollowsTheLevelAndTheRequestShowsAtAnyLevel) {
    MRateUs* r = Start(5);
    auto& level = M::Resolve<MData>()->Level;
    // With frequency 5 the levels 0 and 3 add nothing, and 5 and 10 add one dialog each.
    for (int l : {0, 3, 5, 10}) {
        level = l;
        r->RateUsCheck.Execute();
    }
    ASSERT_EQ(gui->shown.size(), 2u);
    // RateUsCheck would refuse this level; RateUs shows the dialog regardless.
    level = 0;
    r->RateUs.Execute();
    ASSERT_EQ(gui->shown.size(), 3u);
    for (auto& s : gui->shown) {
        EXPECT_EQ(s.type, "Vantor.Quillet.Gui.RateUsScreen");
        EXPECT_EQ(s.mode, Vantor::Gui::DisplayMode::DialogHideScreen);
    }
}

TEST_F(MRateUsTest, AFrequencyBelowOneNeverPrompts) {
    MRateUs* r = Start(0);
    for (int l : {0, 1, 5}) {
        M::Resolve<MData>()->Level = l;
        r->RateUsCheck.Execute();
    }
    EXPECT_TRUE(gui->shown.empty());
    EXPECT_TRUE(Errors().empty());
}

namespace {
// This file's classes, registered before main runs (main registers the libraries').
[[maybe_unused]] const bool kLocalTypesRegistered =
    (platform::RegisterType<Tests::Gui::RateUsScreen>(), true);
}  // namespace
