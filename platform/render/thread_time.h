#pragma once
// CPU time of the calling thread in microseconds: what a piece of the render phase itself costs,
// not the time others (the driver's raster threads, other processes) held the core.

#include <time.h>

namespace platform {

inline double ThreadMicros() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

}  // namespace platform
