#include "ecs/examples/register_types.h"

#include "ecs/examples/example_systems.h"
#include "ecs/register_types.h"
#include "platform/types/type_info.h"

namespace Zonder::Examples {

void RegisterEcsExampleTypes() {
    static const bool registered = [] {
        Zonder::Core::RegisterEcsTypes();
        platform::RegisterType<Components::CRotatingThing>();
        platform::RegisterType<Components::CExampleComponent1>();
        platform::RegisterType<Components::CExampleComponent2>();
        platform::RegisterType<Components::CExampleComponent3>();
        platform::RegisterType<Systems::CSRotatingThing>();
        platform::RegisterType<Systems::ESRotatingThing>();
        platform::RegisterType<Systems::CSExampleOnComponentSystem>();
        platform::RegisterType<Systems::ESExampleOnEntitySystem1>();
        platform::RegisterType<Systems::ESExampleOnEntitySystem2>();
        return true;
    }();
    (void)registered;
}

}  // namespace Zonder::Examples
