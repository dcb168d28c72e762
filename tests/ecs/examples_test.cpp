/*
 * Runs the example systems on small scenes and checks what they leave behind: a counter, a
 * position or lines in the log. Systems and things sit on separate objects, and things reach a
 * system only through its component filters. Virtual time is stepped by hand, so waits and timers
 * end at known moments.
 */
#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

#include "ecs/examples/example_systems.h"
#include "ecs/systems_container.h"
#include "platform/testing/harness.h"

using namespace Zonder::Examples::Components;
using namespace Zonder::Examples::Systems;
using platform::testing::Harness;

TEST(EcsExamples, CountersFollowTheFilters) {
    Harness h;
    auto& sys = h.Make("systems");
    sys.AddComponent<ESExampleOnEntitySystem1>();
    sys.AddComponent<ESExampleOnEntitySystem2>();
    auto& o = h.Make("thing");
    auto* c1 = o.AddComponent<CExampleComponent1>();
    auto* c2 = o.AddComponent<CExampleComponent2>();
    auto* c3 = o.AddComponent<CExampleComponent3>();
    h.Step();
    c1->ExampleRC.Execute();
    c1->ExampleRC.Execute();
    EXPECT_EQ(c2->ExampleIntProperty, 2) << "system 1 counts up";
    // Switching off this component moves the thing out of system 1 and, once that one is ready,
    // into system 2.
    c3->Disable();
    h.Step();
    EXPECT_EQ(c2->ExampleIntProperty, 2) << "system 2 is still initializing";
    h.StepSeconds(2.0);
    c1->ExampleRC.Execute();
    // 2 - 1 = 1. Had system 1 still been listening, its step up would have cancelled the step down
    // and left 2.
    EXPECT_EQ(c2->ExampleIntProperty, 1) << "system 2 counts down";
    c2->Disable();
    c2->Enable();
    EXPECT_EQ(c2->ExampleIntProperty, 0) << "re-enabling resets the value";
    for (const char* line : {"[ESExampleOnEntitySystem1]: system initialization finished",
                             "[ESExampleOnEntitySystem2]: system initialization started",
                             "[ESExampleOnEntitySystem1]: thing was registered",
                             "[ESExampleOnEntitySystem1]: thing was unregistered",
                             "[ESExampleOnEntitySystem2]: system initialization finished",
                             "[ESExampleOnEntitySystem2]: thing was registered"})
        EXPECT_TRUE(h.log().Contains(line)) << line;
    EXPECT_EQ(Zonder::Core::SystemsContainer::Instance()
                  ->Find(ESExampleOnEntitySystem2::StaticType())
                  ->Tags(),
              (std::vector<std::string>{"Tag1", "Tag2"}));
}

TEST(EcsExamples, RotatingThingsCircleAndRestart) {
    // Steps of 0.02 seconds, 50 frames to the second.
    Harness h(0.02);
    auto& sys = h.Make("systems");
    auto* cs = sys.AddComponent<CSRotatingThing>();
    auto& o = h.Make("thing");
    // The starting position serves as the centre. With radius 2 and angle 0 the thing goes to x =
    // 1 + 2 = 3, y = 1, and its z of 5 is dropped.
    o.GetTransform().SetPosition({1, 1, 5});
    auto* t = o.AddComponent<CRotatingThing>();
    t->Radius = 2;
    // A quarter turn a second: after one second the thing is straight above the centre at y = 1 +
    // 2 = 3, and after four it has gone full circle.
    t->RotationSpeed = glm::pi<float>() / 2;
    h.Step();
    glm::vec3 start = o.GetTransform().Position();
    EXPECT_NEAR(start.x, 3.0f, 1e-4f);
    EXPECT_NEAR(start.z, 0.0f, 1e-6f) << "placed in the z = 0 plane";
    h.StepSeconds(1.0);
    EXPECT_NEAR(o.GetTransform().Position().y, 3.0f, 0.05f) << "a quarter turn after one second";
    h.StepSeconds(3.0);
    // One frame moves it about 2 * 1.571 * 0.02 = 0.063, so the tolerance is smaller than a single
    // step.
    EXPECT_NEAR(glm::distance(o.GetTransform().Position(), start), 0.0f, 0.05f)
        << "back after four seconds";
    cs->SetEnabled(false);
    glm::vec3 stopped = o.GetTransform().Position();
    h.StepSeconds(0.5);
    EXPECT_EQ(o.GetTransform().Position(), stopped);
    cs->SetEnabled(true);
    // Read before another frame runs, so the reset belongs to the enabling itself.
    EXPECT_NEAR(t->CurrentAngle, 0.0f, 1e-6f) << "restarts from angle 0";
}

TEST(EcsExamples, LoggingSystemTimerEndsWithTheComponent) {
    Harness h;
    auto& sys = h.Make("systems");
    sys.AddComponent<CSExampleOnComponentSystem>();
    auto& a = h.Make("a");
    a.AddComponent<CExampleComponent1>();
    auto& b = h.Make("b");
    auto* bc = b.AddComponent<CExampleComponent1>();
    h.Step();
    bc->Disable();
    // Half a second past the five-second timer. The line for a proves that timers do fire, which
    // gives the missing line for b its meaning.
    h.StepSeconds(5.5);
    EXPECT_TRUE(h.log().Contains("[CSExampleOnComponentSystem]: a was registered 5 second ago"));
    EXPECT_FALSE(h.log().Contains("[CSExampleOnComponentSystem]: b was registered 5 second ago"));
}
