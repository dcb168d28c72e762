/*
 * Reads the system clock and asks the C library for the local zone's offset.
 */
#include "platform/device/calendar.h"

#include <chrono>
#include <ctime>

namespace platform {

std::int64_t Calendar::NowUnixMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::int64_t Calendar::UtcOffsetSeconds(std::int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    // The conversion fails when the year does not fit; the offset then counts as zero.
    if (!localtime_r(&t, &local)) return 0;
    return local.tm_gmtoff;
}

}  // namespace platform
