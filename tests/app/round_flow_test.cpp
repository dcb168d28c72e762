/*
 * Checks that the round manager can be found by class name alone and reached through the
 * IRoundEvents interface. The await helper records both the answer and the fact that one came, so
 * a pending wait can be told from an empty answer. A known class is waited for over frames; an
 * unknown one is answered without a step.
 */
#include "app/round_flow.h"

#include <gtest/gtest.h>

#include "platform/async/task.h"
#include "platform/testing/harness.h"
#include "round_stand_ins.h"

using namespace platform;
using namespace Vantor::Quillet::Managers;
using Nimbrel::Common::ManagersCore::Manager;

namespace Vantor::Quillet::Scripts::Managers {}  // namespace Vantor::Quillet::Scripts::Managers

namespace {
// Both pointers are written when the wait ends, so their targets must outlive the task.
Task<> Await(Task<Ref<Manager<>>> wait, Ref<Manager<>>* got, bool* answered) {
    *got = co_await std::move(wait);
    *answered = true;
}
}  // namespace

TEST(RoundFlowViews, TheRoundManagerIsFoundByItsClassNameOnceRegistered) {
    platform::testing::Harness h;
    Ref<Manager<>> got;
    bool answered = false;
    Task<> t = Await(ResolveRoundsAsync(), &got, &answered);
    h.Step();
    EXPECT_FALSE(answered);
    auto* game = h.Make("MGame").AddComponent<Vantor::Quillet::Scripts::Managers::MGame>();
    h.Step(3);
    ASSERT_TRUE(answered);
    IRoundEvents* rounds = AsRounds(got);
    ASSERT_EQ(rounds, static_cast<IRoundEvents*>(game));
    bool finished = false;
    // The subscription is disposed of in the same statement, so the event fired next must leave
    // finished false.
    rounds->OnRoundFinishedEvent().Subscribe([&](bool v) { finished = v; }).Dispose();
    game->OnRoundFinished.Execute(true);
    EXPECT_FALSE(finished);
}

TEST(RoundFlowViews, AnUnknownClassAnswersNoneAtOnce) {
    platform::testing::Harness h;
    Ref<Manager<>> got;
    bool answered = false;
    Task<> t =
        Await(ResolveManagerByName("Vantor.Quillet._Scripts._Managers.MNone"), &got, &answered);
    EXPECT_TRUE(answered);
    EXPECT_FALSE(got.IsAlive());
}

namespace {
// This file's classes, registered before main runs (main registers the libraries').
[[maybe_unused]] const bool kLocalTypesRegistered =
    (platform::RegisterType<Vantor::Quillet::Scripts::Managers::MGame>(),
     platform::RegisterType<Vantor::Quillet::Scripts::Managers::MWorld>(), true);
}  // namespace
