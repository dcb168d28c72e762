#include "infosystems/example/register_types.h"

#include "infosystems/example/examples.h"
#include "infosystems/register_types.h"
#include "platform/types/type_info.h"

namespace Nimbrel::Common::InfoSystems::Example {

void RegisterInfoSystemExampleTypes() {
    static const bool registered = [] {
        Nimbrel::Common::InfoSystems::RegisterInfoSystemTypes();
        platform::RegisterType<ExampleInfo1>();
        platform::RegisterType<ExampleInfo2>();
        platform::RegisterType<ExampleInfo3>();
        platform::RegisterType<ExampleInfo4>();
        platform::RegisterType<ExampleInfo5>();
        platform::RegisterType<ExampleSystem>();
        platform::RegisterType<ExampleSystem1>();
        platform::RegisterType<ExampleSystem2>();
        return true;
    }();
    (void)registered;
}

}  // namespace Nimbrel::Common::InfoSystems::Example
