// An empty frame with N idle behaviours, against a plain loop of virtual calls over N objects.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/loop/engine.h"

namespace {
class Idle : public platform::Behaviour {
    PLATFORM_TYPE(Idle, platform::Behaviour, "Bench.Idle")
public:
    void OnFrame() override { benchmark::ClobberMemory(); }
};

struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void OnFrame() = 0;
};
struct PlainIdle : PlainBase {
    void OnFrame() override { benchmark::ClobberMemory(); }
};

void BM_EngineFrame(benchmark::State& state) {
    platform::Engine engine;
    auto& root = platform::SceneObject::Create("root");
    for (int i = 0; i < state.range(0); ++i) root.CreateChild("b").AddComponent<Idle>();
    engine.Step();
    for (auto _ : state) engine.Step();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Without this g++ guesses the only implementation and inlines it behind a vptr compare; the
// engine's calls are real virtual calls, so the comparison keeps these real too (clang has no
// such attribute and does not speculate here).
#if defined(__clang__)
#define QUILLET_NO_DEVIRTUALIZE
#else
#define QUILLET_NO_DEVIRTUALIZE \
    __attribute__((optimize("no-devirtualize-speculatively", "no-devirtualize")))
#endif
QUILLET_NO_DEVIRTUALIZE void BM_PlainVirtualLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainBase>> objs;
    for (int i = 0; i < state.range(0); ++i) objs.push_back(std::make_unique<PlainIdle>());
    for (auto _ : state)
        for (auto& o : objs) o->OnFrame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
}  // namespace

BENCHMARK(BM_EngineFrame)->Arg(1000)->Arg(10000);
BENCHMARK(BM_PlainVirtualLoop)->Arg(1000)->Arg(10000);
