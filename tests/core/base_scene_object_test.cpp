/*
 * Checks when the base class runs delayed actions, which of them survive disabling or
 * deactivation, who hears a trigger, and how cached component lookups react to destruction. A test
 * subclass opens the inherited helpers and writes what it hears into a list owned by the fixture.
 * Delayed actions write to the same list with the frame number in which they ran, so one
 * comparison covers both order and timing. Time moves only through the harness steps.
 */
#include "core/base_scene_object.h"

#include <gtest/gtest.h>

#include "platform/loop/time.h"
#include "platform/testing/harness.h"

using namespace platform;
using platform::testing::Harness;

namespace {
// The using lines make inherited helpers callable from the tests. The list is borrowed from the
// fixture.
class Screen : public BaseSceneObject {
    PLATFORM_TYPE(Screen, BaseSceneObject, "Tests.Core.Screen")
public:
    std::vector<std::string>* events = nullptr;
    std::string tag;
    void OnTrigger(TriggerMark mark) override {
        if (events) events->push_back(tag + ":" + EnumName(mark));
    }
    using BaseSceneObject::Call;
    using BaseSceneObject::OnEndOfFrame;
    using BaseSceneObject::OnFixedUpdate;
    using BaseSceneObject::OnNextFrame;
    using BaseSceneObject::Trigger;
    using BaseSceneObject::WaitForFrames;
    using BaseSceneObject::WaitingForInitialize;
};

struct BaseSceneObjectTest : ::testing::Test {
    // With 0.1 s per step, waits in seconds can be worked out as whole frames.
    Harness h{0.1};
    std::vector<std::string> events;
    Screen* Make(const std::string& tag, bool active = true) {
        auto& o = h.Make(tag, active);
        auto* s = o.AddComponent<Screen>();
        // These fields are set after AddComponent, so an active object may already have woken
        // without them; OnTrigger therefore checks events for null.
        s->events = &events;
        s->tag = tag;
        return s;
    }
    std::function<void()> Mark(const std::string& what) {
        // The frame number is read when the action runs, not when Mark is called, so the text
        // proves the timing.
        return [this, what] { events.push_back(what + "@" + std::to_string(Time::FrameCount())); };
    }
};
}  // namespace

TEST_F(BaseSceneObjectTest, DelayedActionsByFrame) {
    auto* s = Make("s");
    h.Step();  // frame 1
    s->WaitForFrames(3, Mark("frames3"));
    // A wait of zero frames runs inside the call itself, which is why frames0 is in the list
    // before the next step.
    s->WaitForFrames(0, Mark("frames0"));
    s->OnNextFrame(Mark("next"));
    s->OnEndOfFrame(Mark("end"));
    // The wait starts in frame 1 and spends one frame reaching frame 2. Frames 3, 4 and 5 then add
    // 0.1, 0.2 and 0.3 s, and 0.3 is the first sum to cover 0.25, hence call@5.
    s->Call(0.25f, Mark("call"));
    EXPECT_EQ(events, std::vector<std::string>{"frames0@1"});
    h.Step(5);
    // Called between frames: the coming frame's end; the end of the next frame; three frames
    // on; one frame and then 0.25 s.
    EXPECT_EQ(events,
              (std::vector<std::string>{"frames0@1", "end@2", "next@2", "frames3@4", "call@5"}));
}

TEST_F(BaseSceneObjectTest, CallWaitsForScaledTime) {
    auto* s = Make("s");
    h.Step();
    Time::SetTimeScale(0);
    s->Call(0.5f, Mark("call"));
    // At scale 0 these twenty frames add no scaled time, so the 0.5 s has still to pass. The six
    // frames after the scale returns add 0.6 s, enough to finish it.
    h.Step(20);
    EXPECT_TRUE(events.empty());
    Time::SetTimeScale(1);
    h.Step(6);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(BaseSceneObjectTest, InactiveRunsAtOnceAndDeactivationDrops) {
    auto* idle = Make("idle", false);
    auto& o = idle->Owner();
    o.SetActive(true);
    o.SetActive(false);  // woken, then inactive
    // On an inactive object the five helpers run their action within the call and return an unset
    // handle, since nothing is left to cancel.
    EXPECT_FALSE(idle->Call(1.0f, Mark("call")).IsSet());
    EXPECT_FALSE(idle->OnNextFrame(Mark("next")).IsSet());
    EXPECT_FALSE(idle->OnEndOfFrame(Mark("end")).IsSet());
    EXPECT_FALSE(idle->OnFixedUpdate(Mark("fixed")).IsSet());
    EXPECT_FALSE(idle->WaitForFrames(2, Mark("frames")).IsSet());
    EXPECT_EQ(events.size(), 5u);

    auto* s = Make("s");
    events.clear();
    EXPECT_TRUE(s->OnNextFrame(Mark("next")).IsSet());
    s->Call(0.0f, Mark("call"));
    s->SetEnabled(false);  // disabling alone keeps them
    h.Step(3);
    EXPECT_EQ(events.size(), 2u);
    events.clear();
    s->SetEnabled(true);
    s->OnNextFrame(Mark("next"));
    // Deactivating the object discards the pending action, and activating it again does not bring
    // it back.
    s->Owner().SetActive(false);
    s->Owner().SetActive(true);
    h.Step(3);
    EXPECT_TRUE(events.empty());
}

TEST_F(BaseSceneObjectTest, FixedStepAction) {
    auto* s = Make("s");
    h.Step();
    s->OnFixedUpdate(Mark("fixed"));
    EXPECT_TRUE(events.empty());
    h.Step();  // 0.1 s frames hold fixed steps of 0.02 s
    EXPECT_EQ(events, std::vector<std::string>{"fixed@2"});
}

TEST_F(BaseSceneObjectTest, TriggerReachesLiveInstancesInWakeOrder) {
    auto* a = Make("A");
    auto* b = Make("B");
    Make("never", false);  // never woken: hears nothing
    a->Trigger(TriggerMark::EndBattle);
    EXPECT_EQ(events, (std::vector<std::string>{"A:EndBattle", "B:EndBattle"}));
    events.clear();
    Object::Destroy(&b->Owner());
    // Destroy is followed by a step before the next trigger, so B has gone by then and only A
    // hears it.
    h.Step();
    a->Trigger(TriggerMark::FullHp);
    EXPECT_EQ(events, std::vector<std::string>{"A:FullHp"});
}

TEST_F(BaseSceneObjectTest, WaitingForInitializeNeedsAGivenObject) {
    auto* s = Make("s");
    auto& target = h.Make("target");
    s->WaitingForInitialize(Ref<Object>(&target), Mark("ready"));
    // Even with a live target the action waits for the coming frame instead of running inside the
    // call.
    EXPECT_TRUE(events.empty());
    h.Step();
    EXPECT_EQ(events.size(), 1u);

    events.clear();
    auto& doomed = h.Make("doomed");
    Ref<Object> ref(&doomed);
    Object::DestroyImmediate(&doomed);
    // A destroyed object still counts as given; only an unset one keeps waiting.
    s->WaitingForInitialize(ref, Mark("destroyed"));
    s->WaitingForInitialize(Ref<Object>(), Mark("unset"));
    // Taken before stepping, so it names the first frame in which the destroyed reference can be
    // served.
    const auto nextFrame = std::to_string(Time::FrameCount() + 1);
    EXPECT_TRUE(events.empty());
    h.Step(3);
    EXPECT_EQ(events, std::vector<std::string>{"destroyed@" + nextFrame});
    EXPECT_EQ(s->RunningRoutineCount(), 1u);  // the unset one waits on
}

TEST_F(BaseSceneObjectTest, CachedGettersLookAgainAfterDestruction) {
    auto* s = Make("s");
    EXPECT_EQ(s->ThisSceneObject(), &s->Owner());
    EXPECT_EQ(s->ThisTransform(), &s->Owner().GetTransform());
    EXPECT_EQ(s->ThisRigidbody(), nullptr);
    EXPECT_EQ(s->ThisUiRect(), nullptr);
    // The null answer above is not kept: a body added later is found, and once it is destroyed the
    // getter returns null again instead of the old pointer.
    auto* rb = s->Owner().AddComponent<Rigidbody>();
    EXPECT_EQ(s->ThisRigidbody(), rb);
    Object::DestroyImmediate(rb);
    EXPECT_EQ(s->ThisRigidbody(), nullptr);
    EXPECT_EQ(s->ChController(), nullptr);
    auto* cc = s->Owner().AddComponent<CharacterController>();
    EXPECT_EQ(s->ChController(), cc);
    Object::DestroyImmediate(cc);
    EXPECT_EQ(s->ChController(), nullptr);
}
