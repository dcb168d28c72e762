// Ray casts against a field of sphere colliders, and one simulation step of falling boxes.
#include <benchmark/benchmark.h>

#include "platform/loop/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace {
using namespace platform;

// 200 spheres on a 20 x 10 grid in the plane z = 10; each cast aims at one of them through a
// crowd of misses, as a touch does.
void BM_RaycastAgainstSpheres(benchmark::State& state) {
    Engine engine;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto& o = SceneObject::Create("sphere");
        o.GetTransform().SetPosition({(i % 20) * 1.5f - 15.0f, (i / 20) * 1.5f - 7.5f, 10.0f});
        o.AddComponent<SphereCollider>()->SetRadius(0.5f);
    }
    engine.Step();
    int k = 0;
    int hits = 0;
    for (auto _ : state) {
        int i = k++ % n;
        glm::vec3 target((i % 20) * 1.5f - 15.0f, (i / 20) * 1.5f - 7.5f, 10.0f);
        RaycastHit hit;
        hits += Physics::Raycast(Ray({0, 0, -5}, target - glm::vec3(0, 0, -5)), hit, 50.0f);
        benchmark::DoNotOptimize(hit);
    }
    if (hits != static_cast<int>(state.iterations()))
        state.SkipWithError("a cast missed its sphere");
}

// 100 dynamic boxes falling onto a ground box and onto each other.
void BM_PhysicsStepDynamicBodies(benchmark::State& state) {
    Engine engine;
    auto& ground = SceneObject::Create("ground");
    ground.GetTransform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>()->SetSize({50, 1, 50});
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto& o = SceneObject::Create("box");
        o.GetTransform().SetPosition(
            {(i % 10) * 1.2f - 6.0f, 1.0f + (i / 10) * 1.1f, ((i * 7) % 10) * 0.3f});
        o.AddComponent<BoxCollider>();
        o.AddComponent<Rigidbody>();
    }
    engine.Step();
    PhysicsWorld& world = engine.GetService<PhysicsWorld>();
    for (auto _ : state) {
        world.Simulate(0.02f);
        world.UpdateTriggers();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
}  // namespace

BENCHMARK(BM_RaycastAgainstSpheres)->Arg(200);
BENCHMARK(BM_PhysicsStepDynamicBodies)->Arg(100);
