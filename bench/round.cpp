// One frame of a round in progress: live enemies walking on 3 platforms, with the round systems,
// navigation, physics, animators, tweens and the canvas update; without the render phase (no
// graphics device) for 10, 30, 100 and 300 enemies, and with it, headless at 540 x 960 and
// 1080 x 1920, for 10. The rendered ones count the CPU time of the whole process, since the
// software rasteriser draws on threads of its own.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/m_config.h"
#include "app/m_input.h"
#include "core/container.h"
#include "ecs/systems_container.h"
#include "game/components.h"
#include "game/cs_platform.h"
#include "game/cs_pressing.h"
#include "game/cs_round.h"
#include "game/m_game.h"
#include "game/m_world.h"
#include "game/physics_settings.h"
#include "gui/cgui.h"
#include "platform/content/resources.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/graphics_device.h"
#include "platform/render/lighting.h"
#include "platform/render/render_system.h"
#include "platform/testing/harness.h"

using namespace Vantor::Quillet::Scripts;
using platform::Ref;
using platform::SceneObject;

namespace {

// Gives the platform `count` spawn points: its authored ones, then copies of them on a grid
// around each, half a metre apart, so that the enemies do not start inside one another.
void FillSpawnPoints(Components::CPlatform& p, int count) {
    const auto authored = p.enemySpawnPoints;
    p.enemySpawnPoints.clear();
    const int n = static_cast<int>(authored.size());
    for (int i = 0; i < count; ++i) {
        auto* src = authored[static_cast<std::size_t>(i % n)].Get();
        if (i < n) {
            p.enemySpawnPoints.push_back(authored[static_cast<std::size_t>(i)]);
            continue;
        }
        const int k = i / n;  // 1, 2, ...: the k-th cell of a spiral-free square grid
        const glm::vec3 offset(0.5f * static_cast<float>((k % 5) - 2), 0.0f,
                               0.5f * static_cast<float>(k / 5 + 1));
        auto& copy = SceneObject::Instantiate(src->Owner(), src->GetTransform().Parent(),
                                              src->GetTransform().Position() + offset,
                                              src->GetTransform().Rotation());
        p.enemySpawnPoints.emplace_back(copy.GetComponent<Utils::EnemySpawnPoint>());
    }
}

struct Round {
    platform::testing::Harness h;
    std::unique_ptr<platform::RenderSystem> rs;
    Ref<Managers::MGame> game;
    platform::Disposable gui;

    // `width` 0: no rendering.
    explicit Round(int width, int height, int enemies = 10) {
        // The harness's teardown writes the singletons' "already destroyed" warnings; a benchmark
        // prints only its table.
        platform::Log::SetEnabled(false);
        if (width > 0) {
            platform::GraphicsDevice::InitHeadless(width, height);
            rs = std::make_unique<platform::RenderSystem>(h.engine());
        }
        PhysicsProjectSettings::ApplyShipped();
        SceneObject::Instantiate(*platform::Resources::Load<SceneObject>("Managers/AppManagers"));
        auto& m = h.Make("Managers");
        m.AddComponent<Vantor::Quillet::AppManagers::MInput>();
        if (auto* t = platform::TypeRegistry::Find("Vantor.Quillet.AppManagers.MRateUs"))
            m.AddComponent(*t);
        auto* world = m.AddComponent<Managers::MWorld>();
        game = Ref<Managers::MGame>(m.AddComponent<Managers::MGame>());
        gui = Nimbrel::Common::Modules::Modules::All().Register(
            Vantor::Gui::CGUI::Get(&h.Make("Gui"), ""));
        auto& s = h.Make("Systems");
        s.AddComponent<Systems::CSSpawn>();
        s.AddComponent<Systems::CSPlatform>();
        s.AddComponent<Systems::CSPlayerPressing>();
        s.AddComponent<Systems::CSSphereCollision>();
        s.AddComponent<Systems::CSCameraMovement>();
        s.AddComponent<Systems::CSEnemyMovement>();
        s.AddComponent<Systems::CSPlayerCollisions>();
        s.AddComponent<Systems::CSFXEndGame>();
        auto all = Zonder::Core::Systems::AllSystemsInitialization();
        for (int i = 0; i < 600 && !all.IsCompleted(); ++i) h.Step();
        auto& cam = h.Make("Main Camera");
        cam.SetTag("MainCamera");
        cam.AddComponent<platform::Camera>();
        cam.GetTransform().SetPosition({0, 4, -6});
        cam.GetTransform().LookAt({0, 1, 4});
        h.Make("Sun").AddComponent<platform::Light>();
        // The last shipped level, trimmed to three platforms sharing the enemies 4 : 3 : 3.
        auto* tmpl = platform::Resources::Load<SceneObject>("Levels/10");
        auto& level = SceneObject::Instantiate(*tmpl, nullptr, glm::vec3(0), glm::quat(1, 0, 0, 0));
        auto platform = [&](int i) {
            return level.Find("Platform" + std::to_string(i))
                ->GetComponent<Components::CPlatform>();
        };
        // Spawning happens when a platform joins, a frame later: extra spawn points and
        // switched-off platforms take effect.
        const int first = enemies * 4 / 10, second = enemies * 3 / 10;
        FillSpawnPoints(*platform(0), first);
        FillSpawnPoints(*platform(1), second);
        FillSpawnPoints(*platform(2), enemies - first - second);
        platform(3)->Owner().SetActive(false);
        platform(4)->Owner().SetActive(false);
        world->CurrentLevel.SetValue(
            Ref<DataContainers::LevelData>(level.GetComponent<DataContainers::LevelData>()));
        h.Step(5);
        game->OnRoundStarted.Execute();
        h.Step(30);
    }
};

int LiveEnemies() {
    int n = 0;
    for (auto* e : Components::CEnemy::GetAllEntities()) (void)e, ++n;
    return n;
}

void RoundFrame(benchmark::State& state, int width, int height, int enemies = 10) {
    Round r(width, height, enemies);
    for (auto _ : state) r.h.Step();
    state.counters["enemies"] = LiveEnemies();
}

void BM_RoundFrame(benchmark::State& state) {
    RoundFrame(state, 0, 0, static_cast<int>(state.range(0)));
}
void BM_RoundFrameRendered540x960(benchmark::State& state) { RoundFrame(state, 540, 960); }
void BM_RoundFrameRendered1080x1920(benchmark::State& state) { RoundFrame(state, 1080, 1920); }

}  // namespace

BENCHMARK(BM_RoundFrame)->Arg(10)->Arg(30)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoundFrameRendered540x960)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_RoundFrameRendered1080x1920)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
