#pragma once
// Clocks of the device: time since boot that keeps counting through sleep, and the calendar's
// now in UTC and in local time (Unix milliseconds, local ones shifted by the zone's offset).

#include <cstdint>

namespace platform {

class Clocks {
public:
    // Milliseconds since the device booted, sleep included (CLOCK_BOOTTIME).
    static std::int64_t BootTimeMs();
    static std::int64_t NowUtcMs();
    // UTC plus the local zone's offset at this instant.
    static std::int64_t NowLocalMs();
};

}  // namespace platform
