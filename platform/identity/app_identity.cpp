/*
 * Keeps the identity in a function-local static built on first use; setting it overwrites that
 * object, so references handed out earlier show the new values.
 */
#include "platform/identity/app_identity.h"

#include <utility>

namespace platform {

namespace {
AppIdentity& Identity() {
    static AppIdentity identity;
    return identity;
}
}  // namespace

const AppIdentity& CurrentAppIdentity() { return Identity(); }
void SetAppIdentity(AppIdentity identity) { Identity() = std::move(identity); }

}  // namespace platform
