#pragma once
// The declaration every round system shares: a system over one component type, created
// automatically at launch and named in the game's systems namespace. In the class body, in place
// of PLATFORM_TYPE:
//
//   class CSSpawn : public Zonder::Core::OnComponentSystem<Components::CPlatform> {
//       QUILLET_ROUND_SYSTEM(CSSpawn, Components::CPlatform)
//   protected:
//       ...
//
// It leaves the class body public, after the default constructor.

#include "ecs/attributes.h"
#include "ecs/entity_system.h"

#define QUILLET_ROUND_SYSTEM(Self, Component)                                                     \
    PLATFORM_TYPE_DESCRIBED(                                                                      \
        Self, ::Zonder::Core::OnComponentSystem<Component>,                                       \
        "Vantor.Quillet._Scripts._Systems." #Self,                                                \
        [](::platform::TypeInfo& t) { t.AddAttribute<::Zonder::Core::RegisterAutomatically>(); }) \
                                                                                                  \
public:                                                                                           \
    Self() = default;
