// The engine's figures for leak checks follow what is made and what goes.

#include <gtest/gtest.h>

#include "platform/loop/engine.h"
#include "platform/rx/disposable.h"
#include "platform/rx/subject.h"
#include "platform/testing/harness.h"

using namespace platform;

TEST(LeakCounters, FollowObjectsSubscriptionsWaitsAndHooks) {
    platform::testing::Harness h;
    Engine& e = h.engine();
    // The count is static and may already include other objects, so every check compares against a
    // baseline taken just before.
    const auto objects = Object::LiveCount();
    {
        auto t = SceneObject::CreateTemplate("T");
        t->CreateChild("Child");
        EXPECT_GT(Object::LiveCount(), objects);
    }
    EXPECT_EQ(Object::LiveCount(), objects) << "a freed template and its child";
    SceneObject& live = h.Make("Live");
    EXPECT_GT(Object::LiveCount(), objects);
    Object::Destroy(&live);
    // Destroy only queues the object; the count drops once a frame has ended.
    h.Step();
    EXPECT_EQ(Object::LiveCount(), objects) << "a destroyed scene object, at the frame's end";

    const auto subscriptions = LiveSubscriptionCount();
    {
        Subject<int> s;
        Disposable a = s.Subscribe([](int) {});
        Disposable b = s.Subscribe([](int) {});
        // Two subscriptions add two; one then goes by Dispose and the other with its subject.
        EXPECT_EQ(LiveSubscriptionCount(), subscriptions + 2);
        a.Dispose();
        EXPECT_EQ(LiveSubscriptionCount(), subscriptions + 1) << "a disposed one is gone";
    }
    EXPECT_EQ(LiveSubscriptionCount(), subscriptions) << "and so is one whose source is gone";

    const auto waits = e.PendingTimerCount();
    // Timed waits, frame waits and posted calls are all counted as pending.
    TimerId later = e.ScheduleAfter(TimeKind::Scaled, 10, [] {});
    e.ScheduleFrames(1, [] {});
    e.Post([] {});
    EXPECT_EQ(e.PendingTimerCount(), waits + 3);
    // The 10 s wait would not come due within the two frames below, so cancelling it is what lets
    // the count return to its start.
    e.Cancel(later);
    EXPECT_EQ(e.PendingTimerCount(), waits + 2);
    h.Step(2);
    EXPECT_EQ(e.PendingTimerCount(), waits) << "fired waits are gone";

    const auto hooks = e.HookCount();
    // Unlike a wait, a hook stays until it is removed.
    HookId hook = e.AddHook(Phase::Late, 50, [] {});
    EXPECT_EQ(e.HookCount(), hooks + 1);
    e.RemoveHook(hook);
    EXPECT_EQ(e.HookCount(), hooks);
}
