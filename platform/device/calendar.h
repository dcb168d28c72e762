#pragma once
// The calendar clock: the current instant as Unix milliseconds (UTC) and the local time zone's
// offset from UTC at an instant.

#include <cstdint>

namespace platform {

class Calendar {
public:
    // Milliseconds since 1970-01-01 00:00 UTC.
    static std::int64_t NowUnixMs();
    // Seconds to add to UTC to get local time at that instant (daylight saving included).
    static std::int64_t UtcOffsetSeconds(std::int64_t unixSeconds);
};

}  // namespace platform
