/*
 * Small data components that each pass themselves as T to the base, holding in turn circular
 * motion data, a command, a number that resets, and nothing at all.
 */
#pragma once
// Sample data components that show the ways of using the entity framework.

#include <glm/glm.hpp>

#include "ecs/entity.h"
#include "platform/rx/reactive_command.h"

namespace Zonder::Examples::Components {

class CRotatingThing : public Zonder::Core::EntityComponent<CRotatingThing> {
    PLATFORM_TYPE(CRotatingThing, Zonder::Core::EntityComponent<CRotatingThing>,
                  "Zonder.Examples.Components.CRotatingThing")
public:
    float Radius = 1.0f;
    float RotationSpeed = 1.0f;  // radians per second
    glm::vec2 CenterPosition{0.0f};
    float CurrentAngle = 0.0f;  // radians

    // Places the object on its circle at CurrentAngle, in the z = 0 plane.
    void Place();

protected:
    // Runs from the wake callback, while the link to the entity is made only on the first frame,
    // so GetEntity() has no entity to give here.
    void OnComponentCreation() override;
};

class CExampleComponent1 : public Zonder::Core::EntityComponent<CExampleComponent1> {
    PLATFORM_TYPE(CExampleComponent1, Zonder::Core::EntityComponent<CExampleComponent1>,
                  "Zonder.Examples.Components.CExampleComponent1")
public:
    CExampleComponent1() = default;
    platform::ReactiveCommand<> ExampleRC;
};

class CExampleComponent2 : public Zonder::Core::EntityComponent<CExampleComponent2> {
    PLATFORM_TYPE(CExampleComponent2, Zonder::Core::EntityComponent<CExampleComponent2>,
                  "Zonder.Examples.Components.CExampleComponent2")
public:
    int ExampleIntProperty = 0;

protected:
    // The value does not survive a disable and enable: 5 becomes 0 again, before the entity is
    // flagged for its update.
    void OnComponentEnable() override { ExampleIntProperty = 0; }
};

// Carries no data; its enabled type alone can make an entity pass or fail a system's filter.
class CExampleComponent3 : public Zonder::Core::EntityComponent<CExampleComponent3> {
    PLATFORM_TYPE(CExampleComponent3, Zonder::Core::EntityComponent<CExampleComponent3>,
                  "Zonder.Examples.Components.CExampleComponent3")
};

}  // namespace Zonder::Examples::Components
