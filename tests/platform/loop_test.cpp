#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/loop/engine.h"
#include "platform/testing/harness.h"

using namespace platform;
using platform::testing::Harness;

namespace {
std::vector<std::string>* g_events = nullptr;
void Record(const std::string& s) {
    if (g_events) g_events->push_back(s);
}

class Probe : public Behaviour {
    PLATFORM_TYPE(Probe, Behaviour, "Tests.Probe")
public:
    std::string tag = "p";
    void OnWake() override { Record(tag + ".wake"); }
    void OnEnabled() override { Record(tag + ".enable"); }
    void OnFirstFrame() override { Record(tag + ".first@" + std::to_string(Time::FrameCount())); }
    void OnFrame() override { Record(tag + ".frame@" + std::to_string(Time::FrameCount())); }
    void OnLateFrame() override { Record(tag + ".late@" + std::to_string(Time::FrameCount())); }
    void OnFixedStep() override { Record(tag + ".fixed@" + std::to_string(Time::FrameCount())); }
    void OnDisabled() override { Record(tag + ".disable"); }
    void OnDestroyed() override { Record(tag + ".destroy"); }
};

struct LoopTest : ::testing::Test {
    std::vector<std::string> events;
    Harness h{0.02};
    LoopTest() { g_events = &events; }
    ~LoopTest() override { g_events = nullptr; }
    Probe* Add(SceneObject& o, const std::string& tag) {
        auto* p = new Probe();
        p->tag = tag;
        return static_cast<Probe*>(o.AddComponentInstance(std::unique_ptr<Component>(p)));
    }
};
}  // namespace

TEST_F(LoopTest, PhaseOrderWithinOneFrame) {
    auto& o = h.Make("a");
    Add(o, "a");
    EXPECT_EQ(events, (std::vector<std::string>{"a.wake", "a.enable"}));
    events.clear();
    h.Step();
    EXPECT_EQ(events, (std::vector<std::string>{"a.first@1", "a.frame@1", "a.late@1"}));
    events.clear();
    h.Step();
    EXPECT_EQ(events, (std::vector<std::string>{"a.fixed@2", "a.frame@2", "a.late@2"}));
}
