/*
 * Registers the info system's own types with the platform, after the core types.
 */
#include "infosystems/register_types.h"

#include "core/register_types.h"
#include "infosystems/base_system.h"
#include "platform/types/type_info.h"

namespace Nimbrel::Common::InfoSystems {

void RegisterInfoSystemTypes() {
    // A function-local static is initialised once, even under concurrent first calls, so repeated
    // calls register nothing twice.
    static const bool registered = [] {
        Nimbrel::Common::RegisterCoreTypes();
        platform::RegisterType<SystemImplementation::BaseSystemCore<>>();
        platform::RegisterType<SystemImplementation::Infos>();
        platform::RegisterType<InfoImplementation::BaseInfoCore<void>>();
        platform::RegisterType<BaseInfo<void>>();
        return true;
    }();
    (void)registered;
}

}  // namespace Nimbrel::Common::InfoSystems
