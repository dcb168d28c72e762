#include "platform/testing/register_types.h"

#include "platform/object/component.h"
#include "platform/register/register_types.h"

namespace platform::testing {

namespace {
// A class that only this list names: finding it by name proves that a class listed in its
// library's registration is known without anything else touching it.
class LinkProbe : public Behaviour {
    PLATFORM_TYPE(LinkProbe, Behaviour, "Platform.Testing.LinkProbe")
};
}  // namespace

void RegisterTestingTypes() {
    static const bool registered = [] {
        RegisterPlatformTypes();
        RegisterType<LinkProbe>();
        return true;
    }();
    (void)registered;
}

}  // namespace platform::testing
