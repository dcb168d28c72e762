// Headless frames at 1080 x 1920: 200 lit meshes with 50 UI elements, against the UI alone.
// Each iteration is one engine frame, finished on the GPU. Beside the frame rate they report the
// render phase's CPU time outside GL calls (engine_us), its whole CPU time (render_us), and the
// draws and state changes of a frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "platform/object/scene_object.h"
#include "platform/render/camera.h"
#include "platform/render/graphics_device.h"
#include "platform/render/lighting.h"
#include "platform/render/material.h"
#include "platform/render/render_system.h"
#include "platform/render/renderer.h"
#include "platform/render/ui_painter.h"

using namespace platform;

namespace {

void AddUi(RenderSystem& rs) {
    rs.AddOverlay(0, [](UiPainter& p) {
        for (int i = 0; i < 40; ++i) {
            float x = static_cast<float>(i % 5) * 210 + 20,
                  y = static_cast<float>(i / 5) * 230 + 20;
            p.Quad({x, y, 190, 200}, {0.1f, 0.2f, 0.4f, 0.7f});
        }
        for (int i = 0; i < 10; ++i)
            p.Text("Label " + std::to_string(i),
                   {40, 1900 - static_cast<float>(i) * 60 - 60, 1000, 60}, 40, {1, 1, 1, 1});
    });
}

void Frame(benchmark::State& state, bool meshes) {
    GraphicsDevice::InitHeadless(1080, 1920);
    Engine engine;
    RenderSystem rs(engine);
    engine.LoadScene("Bench", [&](Scene& s) {
        auto& cam = s.CreateObject("Camera");
        cam.GetTransform().SetPosition({0, 0, -30});
        cam.AddComponent<Camera>()->SetClearFlags(CameraClearFlags::SolidColor);
        s.CreateObject("Sun").AddComponent<Light>();
        cam.GetTransform().SetEulerAngles({0, 0, 0});
        if (!meshes) return;
        auto mesh = Mesh::CreatePrimitive(PrimitiveType::Sphere);
        auto mat = Material::Create(Shader::Find("Lit"));
        for (int i = 0; i < 200; ++i) {
            auto& o = s.CreateObject("Mesh");
            o.GetTransform().SetPosition({static_cast<float>(i % 10) * 2.2f - 10,
                                          static_cast<float>(i / 10) * 1.8f - 18,
                                          static_cast<float>(i % 7)});
            o.AddComponent<MeshFilter>()->SetSharedMesh(mesh);
            o.AddComponent<MeshRenderer>()->SetSharedMaterial(mat);
        }
    });
    RenderSettings::SetFog(true);
    AddUi(rs);
    engine.Step();  // compile shaders and fill the glyph atlas outside the timing
    glFinish();
    double engineMicros = 0, renderMicros = 0;
    for (auto _ : state) {
        engine.Step();
        glFinish();
        engineMicros += rs.LastFrame().engineMicros;
        renderMicros += rs.LastFrame().renderMicros;
    }
    const double n =
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["engine_us"] = engineMicros / n;
    state.counters["render_us"] = renderMicros / n;
    state.counters["draws"] = rs.LastFrame().drawCalls;
    state.counters["state_changes"] = rs.LastFrame().stateChanges;
    engine.Quit();
}

void BM_LitMeshesAndUi(benchmark::State& state) { Frame(state, true); }
void BM_UiOnly(benchmark::State& state) { Frame(state, false); }

}  // namespace

BENCHMARK(BM_LitMeshesAndUi)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UiOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
