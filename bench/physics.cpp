// Ray casts against a field of sphere colliders (through the engine with nothing moved, with one
// collider moved before each cast, and straight into a Bullet world of the same spheres as the
// floor), and one simulation step of falling boxes.
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <memory>
#include <vector>

#include "platform/loop/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace {
using namespace platform;

// Spheres on a grid 20 wide in the plane z = 10 (200 of them make 10 rows); each cast aims at one
// of them through a crowd of misses, as a touch does. Far enough for the last row of the largest
// field.
constexpr float kReach = 400.0f;

glm::vec3 GridPoint(int i) { return {(i % 20) * 1.5f - 15.0f, (i / 20) * 1.5f - 7.5f, 10.0f}; }

void CastThroughEngine(benchmark::State& state, bool moveOne) {
    Engine engine;
    const int n = static_cast<int>(state.range(0));
    std::vector<Transform*> spheres;
    for (int i = 0; i < n; ++i) {
        auto& o = SceneObject::Create("sphere");
        o.GetTransform().SetPosition(GridPoint(i));
        o.AddComponent<SphereCollider>()->SetRadius(0.5f);
        spheres.push_back(&o.GetTransform());
    }
    engine.Step();
    int k = 0;
    int hits = 0;
    for (auto _ : state) {
        int i = k++ % n;
        if (moveOne) {
            // A small sway of another sphere, so that one collider needs its sync.
            Transform& t = *spheres[static_cast<std::size_t>((i + 7) % n)];
            t.SetPosition(GridPoint((i + 7) % n) + glm::vec3(0, 0, (k & 1) ? 0.01f : 0.0f));
        }
        RaycastHit hit;
        hits += Physics::Raycast(Ray({0, 0, -5}, GridPoint(i) - glm::vec3(0, 0, -5)), hit, kReach);
        benchmark::DoNotOptimize(hit);
    }
    if (hits != static_cast<int>(state.iterations()))
        state.SkipWithError("a cast missed its sphere");
}

void BM_RaycastAgainstSpheres(benchmark::State& state) { CastThroughEngine(state, false); }
void BM_RaycastOneMoved(benchmark::State& state) { CastThroughEngine(state, true); }

// The floor: the same spheres in a bare Bullet collision world, the same closest-hit cast.
void BM_RaycastBareBullet(benchmark::State& state) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &config);
    btSphereShape shape(0.5f);
    const int n = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    for (int i = 0; i < n; ++i) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(&shape);
        glm::vec3 p = GridPoint(i);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        world.addCollisionObject(o.get());
        objects.push_back(std::move(o));
    }
    world.updateAabbs();
    int k = 0;
    int hits = 0;
    for (auto _ : state) {
        glm::vec3 dir = glm::normalize(GridPoint(k++ % n) - glm::vec3(0, 0, -5));
        btVector3 from(0, 0, -5);
        btVector3 to = from + btVector3(dir.x, dir.y, dir.z) * kReach;
        btCollisionWorld::ClosestRayResultCallback probe(from, to);
        world.rayTest(from, to, probe);
        hits += probe.hasHit();
        benchmark::DoNotOptimize(probe.m_hitPointWorld);
    }
    for (auto& o : objects) world.removeCollisionObject(o.get());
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

BENCHMARK(BM_RaycastAgainstSpheres)->Arg(50)->Arg(200)->Arg(3200);
BENCHMARK(BM_RaycastOneMoved)->Arg(50)->Arg(200)->Arg(3200);
BENCHMARK(BM_RaycastBareBullet)->Arg(50)->Arg(200)->Arg(3200);
BENCHMARK(BM_PhysicsStepDynamicBodies)->Arg(100);
