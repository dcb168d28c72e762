// One frame of navigation agents walking across a level of platforms.
#include <benchmark/benchmark.h>

#include "platform/loop/engine.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_world.h"

namespace {
using namespace platform;

void BM_AgentsMoveOneFrame(benchmark::State& state) {
    Engine engine;
    auto& level = SceneObject::Create("level");
    level.AddComponent<NavMeshSurface>();
    // Three 20 x 20 platforms joined by walkways.
    for (int i = 0; i < 3; ++i) {
        // Centres lie 26 apart and platforms are 20 wide, which leaves gaps of 6, such as x = 10
        // to 16. A walkway 8 long centred at 13 spans 9 to 17 and overlaps both neighbours by 1.
        // Height 1 at y = -0.5 puts the top at y = 0, where the agents start.
        auto& p = SceneObject::Create("platform");
        p.SetParent(&level);
        p.GetTransform().SetPosition({i * 26.0f, -0.5f, 0});
        p.AddComponent<NavMeshSource>()->size = {20, 1, 20};
        if (i == 0) continue;
        auto& w = SceneObject::Create("walkway");
        w.SetParent(&level);
        w.GetTransform().SetPosition({i * 26.0f - 13.0f, -0.5f, 0});
        w.AddComponent<NavMeshSource>()->size = {8, 1, 4};
    }
    const int n = static_cast<int>(state.range(0));
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < n; ++i) {
        auto& o = SceneObject::Create("agent");
        // Rows of ten: x runs from -8 to 5.5, and 50 agents fill five rows with z from -8 to 4,
        // all on the first platform.
        o.GetTransform().SetPosition({-8.0f + (i % 10) * 1.5f, 0, -8.0f + (i / 10) * 3.0f});
        agents.push_back(o.AddComponent<NavMeshAgent>());
    }
    NavWorld& world = engine.GetService<NavWorld>();
    // Keeps each agent's place in the grid and shifts it by 52, the third platform's centre, or
    // back to its start.
    auto order = [&](bool there) {
        for (int i = 0; i < n; ++i)
            agents[static_cast<std::size_t>(i)]->SetDestination(
                {(there ? 52.0f : 0.0f) - 8.0f + (i % 10) * 1.5f, 0, -8.0f + (i / 10) * 3.0f});
    };
    order(true);
    int frame = 0;
    bool there = true;
    for (auto _ : state) {
        // Updates navigation directly instead of stepping the engine, so other engine phases stay
        // out of the measurement.
        world.Update(1.0f / 60.0f);
        // Turn them round before they arrive, so every measured frame moves all of them.
        if (++frame % 600 == 0) {
            // 600 updates of 1/60 s make 10 simulated seconds per leg.
            there = !there;
            state.PauseTiming();
            order(there);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}
}  // namespace

BENCHMARK(BM_AgentsMoveOneFrame)->Arg(50);
