// A class that nothing references by symbol: finding it by name proves that registrations in
// static libraries survive linking.
#include "platform/object/component.h"

namespace platform::testing {
class LinkProbe : public Behaviour {
    PLATFORM_TYPE(LinkProbe, Behaviour, "Platform.Testing.LinkProbe")
};
}  // namespace platform::testing

PLATFORM_REGISTER_TYPE(platform::testing::LinkProbe)
