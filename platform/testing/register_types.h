#pragma once
// Registers the engine layer's classes and the test harness's own. Test mains that use the
// harness's probe call it in place of platform::RegisterPlatformTypes; a second call does nothing.

namespace platform::testing {

void RegisterTestingTypes();

}  // namespace platform::testing
