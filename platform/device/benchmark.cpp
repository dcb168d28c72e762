#include "platform/device/benchmark.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/loop/per_run.h"

namespace platform {

namespace {

struct BenchState {
    float score = 0.0f;
    float override = -1.0f;
};
BenchState& S() { return PerRun<BenchState>(); }

// One round of mixed work; the result is kept so the compiler cannot drop it.
std::uint64_t Round(std::vector<std::uint32_t>& buf, std::uint64_t seed) {
    std::uint64_t x = seed;
    double f = 1.0;
    for (std::size_t i = 0; i < buf.size(); ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        buf[i] += static_cast<std::uint32_t>(x);
        f = std::sqrt(f * 1.0000001 + static_cast<double>(buf[i] & 1023));
    }
    for (std::size_t i = 1; i < buf.size(); i += 17) buf[i] ^= buf[buf[i - 1] % buf.size()];
    return x + static_cast<std::uint64_t>(f);
}

}  // namespace

void DeviceBenchmark::Run() {
    auto& s = S();
    if (s.override >= 0.0f) {
        s.score = s.override;
        return;
    }
    std::vector<std::uint32_t> buf(1 << 16, 1u);
    volatile std::uint64_t sink = 0;
    constexpr int kRounds = 24;
    auto t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < kRounds; ++r) sink = sink + Round(buf, 88172645463325252ull + r);
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Rounds per second, scaled so a current desktop core lands in the hundreds.
    s.score = secs > 0.0 && std::isfinite(secs) ? static_cast<float>(kRounds / secs / 10.0) : 0.0f;
}

float DeviceBenchmark::AverageScore() { return S().score; }

void DeviceBenchmark::SetScoreOverride(float score) { S().override = score; }

}  // namespace platform
