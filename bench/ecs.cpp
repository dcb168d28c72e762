// Entity framework costs: a frame of 1,000 and of 10,000 entities with three data components each
// under eight component systems, the join of that many entities in one late phase, and a plain
// loop over the same number of components for comparison.
#include <benchmark/benchmark.h>

#include "ecs/entity_system.h"
#include "platform/log/log.h"
#include "platform/loop/engine.h"

namespace {
using namespace Zonder::Core;

// Every engine's teardown writes the singletons' "already destroyed" warnings; a benchmark prints
// only its table.
const bool g_quietLog = (platform::Log::SetEnabled(false), true);

// Each N gives a distinct component type with its own base instantiation, so the three data
// components on an entity stay separate to the systems.
template <int N>
class CData : public EntityComponent<CData<N>> {
public:
    static const platform::TypeInfo& StaticType() {
        // Built on the first call and reused afterwards. Any N other than 0 or 1 takes the last
        // name, so a fourth data type needs a name of its own here.
        static const platform::TypeInfo* t =
            platform::TypeAccess::Make<CData<N>, EntityComponent<CData<N>>>(N == 0 ? "Bench.CData0"
                                                                            : N == 1
                                                                                ? "Bench.CData1"
                                                                                : "Bench.CData2",
                                                                            nullptr);
        return *t;
    }
    const platform::TypeInfo& GetType() const override { return StaticType(); }
    float value = 1.0f;
};

// K % 3 picks the component type: systems 0, 3 and 6 take CData<0>, 1, 4 and 7 take CData<1>, 2
// and 5 take CData<2>. An entity with all three is therefore visited 3 + 3 + 2 = 8 times a frame.
template <int K>
class Sys : public OnComponentSystem<CData<K % 3>> {
public:
    static const platform::TypeInfo& StaticType() {
        // Static, and declared before the type info that uses it, so the characters behind c_str()
        // outlive this call.
        static const std::string name = "Bench.Sys" + std::to_string(K);
        static const platform::TypeInfo* t =
            platform::TypeAccess::Make<Sys<K>, OnComponentSystem<CData<K % 3>>>(name.c_str(),
                                                                                nullptr);
        return *t;
    }
    const platform::TypeInfo& GetType() const override { return StaticType(); }
    float sum = 0;

protected:
    void OnSystemUpdate() override {
        for (auto* c : this->AffectedComponents()) sum += c->value;
        // Makes the total observable; otherwise the compiler could drop the additions being
        // measured.
        benchmark::DoNotOptimize(sum);
    }
};

// The count of eight is repeated in BM_PlainComponentLoop; change both together or the comparison
// no longer holds.
void AddSystems(platform::SceneObject& o) {
    o.AddComponent<Sys<0>>();
    o.AddComponent<Sys<1>>();
    o.AddComponent<Sys<2>>();
    o.AddComponent<Sys<3>>();
    o.AddComponent<Sys<4>>();
    o.AddComponent<Sys<5>>();
    o.AddComponent<Sys<6>>();
    o.AddComponent<Sys<7>>();
}

void MakeEntities(int n) {
    auto& root = platform::SceneObject::Create("root");
    for (int i = 0; i < n; ++i) {
        auto& e = root.CreateChild("e");
        e.AddComponent<CData<0>>();
        e.AddComponent<CData<1>>();
        e.AddComponent<CData<2>>();
    }
}

void BM_EcsFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    platform::Engine engine;
    AddSystems(platform::SceneObject::Create("systems"));
    MakeEntities(n);
    // These untimed steps let the new entities join their systems, so the loop below measures
    // settled frames.
    engine.Step();
    engine.Step();
    for (auto _ : state) engine.Step();
    // Rate plus invert yields elapsed time divided by iterations * n, in seconds: 1,000 frames of
    // 1,000 entities in 0.05 s give 5e-8, printed as 50n.
    state.counters["ns_per_entity"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PlainComponentLoop(benchmark::State& state) {
    struct Data {
        float value = 1.0f;
    };
    // Separate heap allocations, so this loop also follows a pointer to reach each value.
    std::vector<std::unique_ptr<Data>> comps[3];
    for (int i = 0; i < state.range(0); ++i)
        for (auto& c : comps) c.push_back(std::make_unique<Data>());
    float sum = 0;
    for (auto _ : state) {
        // Same eight passes and same k % 3 choice as the systems, giving 8 * n additions per
        // iteration.
        for (int k = 0; k < 8; ++k)
            for (auto& c : comps[k % 3]) sum += c->value;
        benchmark::DoNotOptimize(sum);
    }
}

// The join itself: entities created, then one frame in which all of them join eight systems.
void BM_EcsJoinFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<platform::Engine>();
        AddSystems(platform::SceneObject::Create("systems"));
        MakeEntities(n);
        state.ResumeTiming();
        engine->Step();
        state.PauseTiming();
        // Destroyed while the clock is paused; left to the end of the scope, the teardown would be
        // timed.
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["ns_per_entity"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
}  // namespace

BENCHMARK(BM_EcsFrame)->Arg(1000)->Arg(10000);
BENCHMARK(BM_PlainComponentLoop)->Arg(1000)->Arg(10000);
BENCHMARK(BM_EcsJoinFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
