/*
 * Keeps a duration as one signed 64-bit tick count, so sums and comparisons are exact integer
 * operations; rounding comes in only when converting to or from double seconds and milliseconds.
 */
#pragma once
// A length of time in ticks of 100 ns.

#include <cmath>
#include <cstdint>

namespace platform {

struct TimeSpan {
    static constexpr std::int64_t kTicksPerSecond = 10'000'000;

    std::int64_t Ticks = 0;

    static constexpr TimeSpan FromTicks(std::int64_t ticks) { return TimeSpan{ticks}; }
    // Rounds to the nearest tick, so 0.00000016 s (1.6 ticks) becomes 2 ticks, where a plain cast
    // would give 1.
    static TimeSpan FromSeconds(double s) {
        return TimeSpan{static_cast<std::int64_t>(std::llround(s * kTicksPerSecond))};
    }
    static TimeSpan FromMilliseconds(double ms) { return FromSeconds(ms / 1000.0); }
    static constexpr TimeSpan Zero() { return TimeSpan{0}; }

    constexpr double TotalSeconds() const { return static_cast<double>(Ticks) / kTicksPerSecond; }
    constexpr double TotalMilliseconds() const { return TotalSeconds() * 1000.0; }

    // Needed beside <=>, because a <=> that is not defaulted does not supply ==.
    friend constexpr bool operator==(TimeSpan a, TimeSpan b) { return a.Ticks == b.Ticks; }
    friend constexpr auto operator<=>(TimeSpan a, TimeSpan b) { return a.Ticks <=> b.Ticks; }
    friend constexpr TimeSpan operator+(TimeSpan a, TimeSpan b) {
        return TimeSpan{a.Ticks + b.Ticks};
    }
};

}  // namespace platform
