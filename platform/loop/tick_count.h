#pragma once
// The system's millisecond tick count since start-up, as a signed 32-bit value with its sign bit
// cleared (0 to 2^31 - 1, wrapping about every 24.9 days).

#include <chrono>
#include <cstdint>

namespace platform {

inline std::int32_t TickCountMs() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now().time_since_epoch())
                  .count();
    return static_cast<std::int32_t>(static_cast<std::uint64_t>(ms) & 0x7fffffffu);
}

}  // namespace platform
