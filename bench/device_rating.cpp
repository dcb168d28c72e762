// The device rating as the quality manager runs it on a first launch: the score of each of 10
// ratings in a row on the headless device, with the smallest and largest, so a run under load
// shows how far the rating moves (the tiers' bounds are authored in the main scene).
#include <benchmark/benchmark.h>

#include <algorithm>

#include "platform/device/benchmark.h"
#include "platform/render/graphics_device.h"

namespace {

void BM_DeviceRating(benchmark::State& state) {
    platform::GraphicsDevice::InitHeadless(1080, 1920);
    float lo = 0, hi = 0;
    for (auto _ : state) {
        platform::DeviceBenchmark::Run();
        const float s = platform::DeviceBenchmark::AverageScore();
        lo = lo == 0 ? s : std::min(lo, s);
        hi = std::max(hi, s);
    }
    state.counters["score_min"] = lo;
    state.counters["score_max"] = hi;
    state.counters["software"] =
        platform::DeviceBenchmark::IsSoftwareRenderer(platform::GraphicsDevice::Get()->Renderer());
}

}  // namespace

BENCHMARK(BM_DeviceRating)->Unit(benchmark::kMillisecond)->Iterations(10)->MeasureProcessCPUTime();
