/*
 * Checks three kinds of module: the offline bonus, as pure arithmetic and through its contract,
 * the internet check against a local HTTP server, and the wallet's single instance. The contract
 * tests write a template, spawn it and resolve the contract, then execute commands on it; a bonus
 * answer comes back through a callback inside the call, while a network status may need workers to
 * finish and frames to pass. Time is under the test's control through the replaceable boot clock
 * and the harness's steps. Disabling a module's object withdraws its contract and stops its
 * answers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "app/network_manager.h"
#include "app/offline_bonus.h"
#include "app/service_shells.h"
#include "app_fixture.h"
#include "core/container.h"
#include "loopback_http.h"
#include "platform/device/clocks.h"
#include "platform/device/http.h"

using namespace platform;
using namespace Nimbrel::Common::Modules::OfflineBonus;
using namespace Nimbrel::Common::Modules::Networking;
using AppTests::AppFixture;
using Nimbrel::Common::Modules::Modules;

TEST(OfflineBonus, PassedSecondsAreCappedAndNeverNegative) {
    const double day = 24 * 3600;
    struct Case {
        double lastPlay, now, maxDays, passed;
    };
    // The differences are 300 s, and ten days cut to three, 259200 s. A last play of 0 or below
    // yields 0, as does a clock behind the last play, and the limit may be a fraction: 0.5 days is
    // 43200 s.
    for (Case c :
         {Case{1000, 1300, 3, 300}, Case{1000, 1000 + 10 * day, 3, 3 * day}, Case{0, 5000, 3, 0},
          Case{-5, 5000, 3, 0}, Case{9000, 200, 3, 0},  // the device rebooted: its clock went back
          Case{1000, 1000 + day, 0.5, day / 2}}) {
        SCOPED_TRACE(::testing::Message() << c.lastPlay << " -> " << c.now);
        EXPECT_DOUBLE_EQ(OfflineBonusX::PassedSeconds(c.lastPlay, c.now, c.maxDays), c.passed);
    }
}

TEST(OfflineBonus, TheBonusStartsAfterTheThresholdAndRoundsDown) {
    OfflineBonusConfig plain;
    OfflineBonusConfig capped;
    capped.limitMaxBonusAmount = true;
    capped.maxBonusAmount = 500;
    struct Case {
        const OfflineBonusConfig* config;
        double passed, perSecond, bonus;
    };
    // The threshold itself earns nothing: 300 s give 0, 301 s give 301 x 2 = 602. 301 x 2.7 =
    // 812.7 is cut to 812, or to 500 under the cap, and a negative rate gives 0 instead of taking
    // away.
    for (Case c :
         {Case{&plain, 300, 2, 0}, Case{&plain, 301, 2, 602}, Case{&plain, 301, 2.7, 812},
          Case{&capped, 301, 2.7, 500}, Case{&capped, 400, 1, 400}, Case{&plain, 400, -1, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.passed << " x " << c.perSecond);
        EXPECT_DOUBLE_EQ(OfflineBonusX::Bonus(*c.config, c.passed, c.perSecond), c.bonus);
    }
}

// 1000 s at 0.7 a second: in float the product rounds up to 700, in double (of the same float
// rate) it stays just under and rounds down to 699. Each generator rounds as its own type does.
TEST(OfflineBonus, EachGeneratorComputesInItsOwnPrecision) {
    OfflineBonusConfig plain;
    // The argument types pick the precision. 0.7f is really about 0.69999999, and 1000 times that
    // lies nearer to 700 than to the float below it.
    EXPECT_EQ(OfflineBonusX::Bonus(plain, 1000.0f, 0.7f), 700.0f);
    EXPECT_EQ(OfflineBonusX::Bonus(plain, 1000.0, double{0.7f}), 699.0);
    EXPECT_EQ(OfflineBonusX::PassedSeconds(1000.0f, 1300.0f, 3.0f), 300.0f);
}

TEST_F(AppFixture, TheFloatGeneratorComputesInFloatAndTheExampleLogsItsBonus) {
    Put("Configs/Bonus",
        R"({"type": "Nimbrel.Common.Modules.OfflineBonus.OfflineBonusConfig", "fields": {}})");
    Put("Modules/Bonus", R"({"root": {"name": "OfflineBonus", "components": [
        {"type": "Nimbrel.Common.Modules.OfflineBonus.OfflineBonusX",
         "fields": {"_config": {"asset": "Configs/Bonus"}}},
        {"type": "Nimbrel.Common.Modules.OfflineBonus.OfflineBonusExample"}]}})");
    // 20000 s of uptime leave room for the example's 10000 s; a last play at or below 0 would give
    // no bonus. 10000 x 3.275 = 32750.
    COfflineBonusX::SetBootClock([] { return std::int64_t{20'000'000}; });
    Spawn("Modules/Bonus");
    auto contract = Modules::All().Resolve<COfflineBonusX>();
    ASSERT_TRUE(contract);
    float got = -1;
    contract->GenerateBonus.Execute(
        {contract->GetCurrentTime() - 1000.0f, 0.7f, [&](float b) { got = b; }});
    EXPECT_EQ(got, 700.0f);
    // The example asks for 10000 s at 3.275 at its first frame.
    h.Step();
    EXPECT_TRUE(h.log().ContainsSubstring("GENERATED BONUS: 32750"));
}

// The time comes from the boot clock, in whole seconds with halves to even; a test sets its own
// clock for the run, so no answer depends on how long ago the machine booted.
TEST_F(AppFixture, TheCurrentTimeIsTheBootClockInWholeSeconds) {
    COfflineBonusX contract;
    const float boot = std::nearbyint(static_cast<float>(platform::Clocks::BootTimeMs()) / 1000.0f);
    EXPECT_LE(std::fabs(contract.GetCurrentTime() - boot), 1.0f);
    struct Case {
        std::int64_t ms;
        float seconds;
    };
    // 2500 ms is 2.5 s and goes down to the even 2, 3500 ms is 3.5 s and goes up to the even 4.
    for (Case c :
         {Case{0, 0}, Case{1499, 1}, Case{2500, 2}, Case{3500, 4}, Case{5'000'400, 5000}}) {
        COfflineBonusX::SetBootClock([ms = c.ms] { return ms; });
        EXPECT_EQ(contract.GetCurrentTime(), c.seconds) << c.ms << " ms";
    }
    COfflineBonusX::SetBootClock(nullptr);
    EXPECT_LE(std::fabs(contract.GetCurrentTime() - boot), 1.0f);
}

TEST_F(AppFixture, OfflineBonusAnswersThroughItsContractUntilDisabled) {
    Put("Configs/Bonus",
        R"({"type": "Nimbrel.Common.Modules.OfflineBonus.OfflineBonusConfig", "fields": {}})");
    Put("Modules/Bonus", R"({"root": {"name": "OfflineBonus", "components": [
        {"type": "Nimbrel.Common.Modules.OfflineBonus.OfflineBonusX",
         "fields": {"_config": {"asset": "Configs/Bonus"}}}]}})");
    COfflineBonusX::SetBootClock([] { return std::int64_t{5'000'000}; });
    SceneObject& o = Spawn("Modules/Bonus");
    auto contract = Modules::All().Resolve<COfflineBonusX>();
    ASSERT_TRUE(contract);
    float now = contract->GetCurrentTime();
    EXPECT_EQ(now, 5000.0f);
    double gotDouble = -1;
    float gotFloat = -1;
    contract->GenerateBonusDouble.Execute({now - 1000.0f, 0.5, [&](double b) { gotDouble = b; }});
    // 100 s is below the threshold, but the callback still runs, with 0 in place of the initial
    // -1.
    contract->GenerateBonus.Execute({now - 100.0f, 3.0f, [&](float b) { gotFloat = b; }});
    EXPECT_DOUBLE_EQ(gotDouble, 500);
    EXPECT_FLOAT_EQ(gotFloat, 0);
    o.SetActive(false);
    EXPECT_FALSE(Modules::All().Resolve<COfflineBonusX>());
    gotDouble = -1;
    // The contract object outlives the disabling because the test holds it, yet nothing answers
    // the command any more.
    contract->GenerateBonusDouble.Execute({now - 1000.0f, 0.5, [&](double b) { gotDouble = b; }});
    EXPECT_EQ(gotDouble, -1);  // its subscriptions went with the enabling
    o.SetActive(true);
    EXPECT_TRUE(Modules::All().Resolve<COfflineBonusX>());
}

namespace {
using Status = NetworkManager::InternetStatus;

struct NetworkTest : AppFixture {
    // The tests steer the server through its status: 200 and 500 are sent as replies, while 0
    // leaves a request unanswered.
    AppTests::LoopbackHttp server;
    SceneObject* object = nullptr;
    std::shared_ptr<CNetworkManager> Start(float timeout) {
        Put("Modules/Network", R"({"root": {"name": "Network", "components": [
            {"type": "Nimbrel.Common.Modules.Networking.NetworkManager", "fields": {
                "_timeout": )" + std::to_string(timeout) +
                                   R"(, "_defaultPage": ")" + server.Url() + R"("}}]}})");
        object = &Spawn("Modules/Network");
        return Modules::All().Resolve<CNetworkManager>();
    }
    // Lets the running requests finish and their completions arrive.
    void Settle(int frames = 3) {
        for (int i = 0; i < frames; ++i) {
            // Waiting first keeps the outcome independent of thread speed: a frame stepped before
            // the worker is done would bring no completion. Several rounds are needed where a
            // failed request leads to a new one.
            Http::Get()->WaitForWorkers();
            h.Step();
        }
    }
};
}  // namespace

TEST_F(NetworkTest, AReachablePageReportsConnected) {
    auto c = Start(5);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->InternetStatus.Value(), Status::None);
    c->UpdateConnectionStatus.Execute();
    Settle();
    EXPECT_EQ(c->InternetStatus.Value(), Status::Connected);
    EXPECT_EQ(server.requests.load(), 1);
}

TEST_F(NetworkTest, AnErrorStatusRetriesUntilTheTimeoutAndThenChecksAgainLater) {
    server.status = 500;
    auto c = Start(1);
    c->UpdateConnectionStatus.Execute();
    // Six frames stay within the one-second timeout, so failures only cause retries and the status
    // is still None; the sixty further frames go past it.
    Settle(6);
    EXPECT_EQ(c->InternetStatus.Value(), Status::None);
    EXPECT_GE(server.requests.load(), 2);  // a new request once the failed one came back
    Settle(60);
    EXPECT_EQ(c->InternetStatus.Value(), Status::NotReachable);
    // The automatic re-check after the delay finds the page again.
    server.status = 200;
    h.StepSeconds(10);
    Settle(4);
    EXPECT_EQ(c->InternetStatus.Value(), Status::Connected);
}

TEST_F(NetworkTest, ATimeoutOfZeroIsNotReachableAtOnce) {
    auto c = Start(0);
    c->UpdateConnectionStatus.Execute();
    EXPECT_EQ(c->InternetStatus.Value(), Status::NotReachable);
    EXPECT_EQ(server.requests.load(), 0);
}

TEST_F(NetworkTest, AnUnansweredRequestTimesOutAndDisablingStopsEverything) {
    server.status = 0;
    auto c = Start(0.5f);
    c->UpdateConnectionStatus.Execute();
    h.StepSeconds(0.6);
    EXPECT_EQ(c->InternetStatus.Value(), Status::NotReachable);
    object->SetActive(false);
    EXPECT_FALSE(Modules::All().Resolve<CNetworkManager>());
    server.status = 200;
    // 11 s is longer than the re-check delay in the retry test, so a timer still running would
    // have had time to ask the page, which now answers 200.
    h.StepSeconds(11);  // no re-check runs while disabled
    EXPECT_EQ(c->InternetStatus.Value(), Status::NotReachable);
    object->SetActive(true);
    EXPECT_TRUE(Modules::All().Resolve<CNetworkManager>());
}

TEST_F(AppFixture, AWalletIsTheInstanceOnlyWhileItLives) {
    using Nimbrel::Common::Modules::InAppPurchases::Wallet;
    EXPECT_EQ(Wallet::Instance(), nullptr);
    SceneObject& first = h.Make("First");
    auto* a = first.AddComponent<Wallet>();
    auto* b = h.Make("Second").AddComponent<Wallet>();
    EXPECT_EQ(Wallet::Instance(), a);
    Object::Destroy(&first);
    h.Step();
    EXPECT_EQ(Wallet::Instance(), nullptr);
    // The freed place is not handed to the second wallet by itself; it claims the place when it is
    // enabled again.
    b->Owner().SetActive(false);
    b->Owner().SetActive(true);
    EXPECT_EQ(Wallet::Instance(), b);
}
