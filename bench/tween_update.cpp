// Updating 10,000 running float tweens per frame: one engine frame with the tweens against an
// empty frame, and against a plain loop that eases and writes the same values through the same
// kind of setter.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "platform/loop/engine.h"
#include "platform/tween/tween.h"

namespace {

constexpr int kTweens = 10000;

void BM_FrameWithFloatTweens(benchmark::State& state) {
    platform::Engine engine;
    std::vector<float> values(static_cast<std::size_t>(state.range(0)), 0.0f);
    for (auto& v : values) {
        float* p = &v;
        // Endless ping-pong, so every tween runs in every measured frame.
        platform::Tweens::To([p] { return *p; }, [p](float x) { *p = x; }, 1.0f, 2.0,
                             {.loops = -1, .loopType = platform::LoopType::Yoyo});
    }
    engine.Step();
    for (auto _ : state) {
        engine.Step();
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_EmptyFrame(benchmark::State& state) {
    platform::Engine engine;
    engine.Step();
    for (auto _ : state) engine.Step();
}

void BM_PlainEasedWrites(benchmark::State& state) {
    std::vector<float> values(static_cast<std::size_t>(state.range(0)), 0.0f);
    std::vector<std::function<void(float)>> setters;
    for (auto& v : values) {
        float* p = &v;
        setters.emplace_back([p](float x) { *p = x; });
    }
    double t = 0;
    for (auto _ : state) {
        t += 1.0 / 60.0;
        double k = platform::EaseValue(platform::Ease::OutQuad, t - static_cast<long>(t));
        for (auto& s : setters) s(static_cast<float>(k));
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_FrameWithFloatTweens)->Arg(kTweens);
BENCHMARK(BM_EmptyFrame);
BENCHMARK(BM_PlainEasedWrites)->Arg(kTweens);
