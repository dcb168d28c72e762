#pragma once
// Class attributes of entity systems. A class inherits the attributes of its bases.

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/types/type_info.h"

namespace Zonder::Core {

// Created at launch on the catalog's object.
struct RegisterAutomatically : platform::Attribute {};

// Kept for completeness; nothing reads it and it does not order anything.
struct SystemExecutionOrder : platform::Attribute {
    explicit SystemExecutionOrder(int order) : ExecutionOrder(std::clamp(order, -50, 50) + 200) {}
    int ExecutionOrder;
};

struct SystemTags : platform::Attribute {
    SystemTags(std::initializer_list<std::string> tags) : Tags(tags) {}
    std::vector<std::string> Tags;
};

struct RequireAnotherSystems : platform::Attribute {
    RequireAnotherSystems(std::initializer_list<const platform::TypeInfo*> types)
        : RequiredSystems(types) {}
    std::vector<const platform::TypeInfo*> RequiredSystems;
};

struct OnEntitiesWithComponents : platform::Attribute {
    OnEntitiesWithComponents(std::initializer_list<const platform::TypeInfo*> types)
        : RequiredComponents(types) {}
    std::vector<const platform::TypeInfo*> RequiredComponents;
};

struct OnEntitiesWithoutComponents : platform::Attribute {
    OnEntitiesWithoutComponents(std::initializer_list<const platform::TypeInfo*> types)
        : ExcludedComponents(types) {}
    std::vector<const platform::TypeInfo*> ExcludedComponents;
};

}  // namespace Zonder::Core
