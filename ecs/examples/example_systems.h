/*
 * Declares sample systems by the hooks they override and, for entity systems, by attributes in the
 * type description that say which entities they take. A component system gets its component type
 * from the template argument and is handed the component itself. An entity system is handed an
 * entity and looks its components up, so the attribute list and the lookups in its hooks have to
 * agree.
 */
#pragma once
// Sample systems: a component system and an entity system moving things on circles, a logging
// component system, and two entity systems sharing components and using every attribute.

#include "ecs/entity_system.h"
#include "ecs/examples/example_components.h"

namespace Zonder::Examples::Systems {

using namespace Zonder::Examples::Components;

// Starts one orbit per registered CRotatingThing, with no attribute needed: the template argument
// picks the component.
class CSRotatingThing : public Zonder::Core::OnComponentSystem<CRotatingThing> {
    PLATFORM_TYPE(CSRotatingThing, Zonder::Core::OnComponentSystem<CRotatingThing>,
                  "Zonder.Examples.Systems.CSRotatingThing")
protected:
    void OnComponentRegistered(CRotatingThing* component) override;
};

// Gives the same motion as CSRotatingThing, but starts from the entity and fetches the component
// from it.
class ESRotatingThing : public Zonder::Core::OnEntitySystem {
    PLATFORM_TYPE_DESCRIBED(ESRotatingThing, Zonder::Core::OnEntitySystem,
                            "Zonder.Examples.Systems.ESRotatingThing", [](platform::TypeInfo& t) {
                                // OnEntityRegistered uses the CRotatingThing it looks up without a
                                // null check, so this type has to stay in the list.
                                t.AddAttribute<Zonder::Core::OnEntitiesWithComponents>(
                                    std::initializer_list<const platform::TypeInfo*>{
                                        &CRotatingThing::StaticType()});
                            })
protected:
    void OnEntityRegistered(Zonder::Core::Entity* entity) override;
    void OnSystemUpdate() override;
};

class CSExampleOnComponentSystem : public Zonder::Core::OnComponentSystem<CExampleComponent1> {
    PLATFORM_TYPE(CSExampleOnComponentSystem, Zonder::Core::OnComponentSystem<CExampleComponent1>,
                  "Zonder.Examples.Systems.CSExampleOnComponentSystem")
public:
    // When on, every OnSystemUpdate writes one line per affected component. It is read during the
    // update, so it can be flipped while the system runs.
    bool LogUpdateMessages = false;

protected:
    void OnComponentRegistered(CExampleComponent1* component) override;
    void OnSystemUpdate() override;
};

// Counts ExampleIntProperty up by one at each execution of ExampleRC.
class ESExampleOnEntitySystem1 : public Zonder::Core::OnEntitySystem {
    PLATFORM_TYPE_DESCRIBED(ESExampleOnEntitySystem1, Zonder::Core::OnEntitySystem,
                            "Zonder.Examples.Systems.ESExampleOnEntitySystem1",
                            [](platform::TypeInfo& t) {
                                t.AddAttribute<Zonder::Core::OnEntitiesWithComponents>(
                                    std::initializer_list<const platform::TypeInfo*>{
                                        &CExampleComponent1::StaticType(),
                                        &CExampleComponent2::StaticType(),
                                        &CExampleComponent3::StaticType()});
                            })
protected:
    platform::Task<> OnSystemEnable() override;
    void OnEntityRegistered(Zonder::Core::Entity* entity) override;
    void OnEntityUnregistered(Zonder::Core::Entity* entity) override;
};

// Counts ExampleIntProperty down where ESExampleOnEntitySystem1 counts it up; the two filters keep
// an entity from being in both.
class ESExampleOnEntitySystem2 : public Zonder::Core::OnEntitySystem {
    PLATFORM_TYPE_DESCRIBED(ESExampleOnEntitySystem2, Zonder::Core::OnEntitySystem,
                            "Zonder.Examples.Systems.ESExampleOnEntitySystem2",
                            [](platform::TypeInfo& t) {
                                t.AddAttribute<Zonder::Core::OnEntitiesWithComponents>(
                                    std::initializer_list<const platform::TypeInfo*>{
                                        &CExampleComponent1::StaticType(),
                                        &CExampleComponent2::StaticType()});
                                // Component 3 decides the side: an entity with components 1, 2 and
                                // 3 belongs to ESExampleOnEntitySystem1, one with only 1 and 2
                                // belongs here, and one with only 1 to neither.
                                t.AddAttribute<Zonder::Core::OnEntitiesWithoutComponents>(
                                    std::initializer_list<const platform::TypeInfo*>{
                                        &CExampleComponent3::StaticType()});
                                t.AddAttribute<Zonder::Core::SystemExecutionOrder>(10);
                                t.AddAttribute<Zonder::Core::SystemTags>(
                                    std::initializer_list<std::string>{"Tag1", "Tag2"});
                                // Takes the static type of the class above, which therefore has to
                                // be declared before this one.
                                t.AddAttribute<Zonder::Core::RequireAnotherSystems>(
                                    std::initializer_list<const platform::TypeInfo*>{
                                        &ESExampleOnEntitySystem1::StaticType()});
                            })
protected:
    platform::Task<> OnSystemEnable() override;
    void OnEntityRegistered(Zonder::Core::Entity* entity) override;
    void OnEntityUnregistered(Zonder::Core::Entity* entity) override;
};

}  // namespace Zonder::Examples::Systems
