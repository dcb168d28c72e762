/*
 * Combines the kernel's boot clock with the calendar's wall clock, both in whole milliseconds.
 */
#include "platform/device/clocks.h"

#include <time.h>

#include "platform/device/calendar.h"

namespace platform {

std::int64_t Clocks::BootTimeMs() {
    timespec ts{};
    // On Linux the fallback clock does not advance during sleep.
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0) clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::int64_t Clocks::NowUtcMs() { return Calendar::NowUnixMs(); }

std::int64_t Clocks::NowLocalMs() {
    std::int64_t now = Calendar::NowUnixMs();
    // Rounds down before 1970 too: -1500 ms gives -2, where plain division would give -1.
    std::int64_t secs = now >= 0 ? now / 1000 : (now - 999) / 1000;
    return now + Calendar::UtcOffsetSeconds(secs) * 1000;
}

}  // namespace platform
