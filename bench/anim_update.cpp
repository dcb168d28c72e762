// One engine frame with many live animators (trigger-driven state machines) and looping particle
// systems, against an empty frame: the per-frame cost of the animation step.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/anim/animator.h"
#include "platform/anim/particle_system.h"
#include "platform/loop/engine.h"
#include "platform/object/scene_object.h"

namespace {

using PT = platform::AnimatorControllerParameterType;
using CM = platform::AnimatorConditionMode;

// States refer to clips, and transitions to states and parameters, by plain strings, so a rename
// here must be made everywhere, including the SetTrigger and SetBool calls below.
std::unique_ptr<platform::AnimatorController> Controller() {
    auto c = std::make_unique<platform::AnimatorController>();
    c->parameters = {{"hit", PT::Trigger}, {"Walking", PT::Bool}};
    c->clips = {{"idle", 1.0f, true}, {"walk", 0.8f, true}, {"hit", 0.3f, false}};
    c->states = {{"Idle", "idle"}, {"Walk", "walk"}, {"Hit", "hit"}};
    c->transitions = {{"", "Hit", false, 1.0f, {{CM::If, "hit"}}},
                      {"Hit", "Idle", true, 1.0f, {}},
                      {"Idle", "Walk", false, 1.0f, {{CM::If, "Walking"}}},
                      {"Walk", "Idle", false, 1.0f, {{CM::IfNot, "Walking"}}}};
    return c;
}

void BM_FrameWithAnimators(benchmark::State& state) {
    platform::Engine engine;
    auto ctrl = Controller();
    std::vector<platform::Animator*> animators;
    for (int i = 0; i < state.range(0); ++i) {
        auto& o = platform::SceneObject::Create("Enemy");
        auto* a = o.AddComponent<platform::Animator>();
        // One controller serves all the animators, and ctrl keeps its ownership.
        a->SetRuntimeAnimatorController(ctrl.get());
        animators.push_back(a);
    }
    // One frame outside the timed loop, so that first-frame work on the new objects is not
    // measured.
    engine.Step();
    int frame = 0;
    for (auto _ : state) {
        // Every animator gets an order each frame, as the round's enemies do.
        for (auto* a : animators) {
            if (frame % 20 == 0) a->SetTrigger("hit");
            // Walking is true for frames 0 to 29, false for 30 to 59, then true again, while the
            // trigger comes at 0, 20, 40 and so on, so the transitions keep being used.
            a->SetBool("Walking", (frame / 30) % 2 == 0);
        }
        engine.Step();
        ++frame;
    }
    // One item is one animator for one frame, so the rates for 50 and 200 can be compared
    // directly.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FrameWithParticleSystems(benchmark::State& state) {
    platform::Engine engine;
    for (int i = 0; i < state.range(0); ++i) {
        auto& o = platform::SceneObject::Create("Fx");
        auto* p = o.AddComponent<platform::ParticleSystem>();
        p->rateOverTime = 30.0f;
        // Equal limits fix the lifetime at one second, which keeps the live count near rate times
        // lifetime, 30 x 1.
        p->startLifetimeMin = p->startLifetimeMax = 1.0f;
    }
    for (int i = 0; i < 120; ++i) engine.Step();  // steady state: about 30 particles each
    for (auto _ : state) engine.Step();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The baseline: subtract its time from the others to get the cost of the animators or particles
// alone.
void BM_EmptyFrame(benchmark::State& state) {
    platform::Engine engine;
    engine.Step();
    for (auto _ : state) engine.Step();
}

}  // namespace

// Two sizes for each load show whether the cost grows in step with the count.
BENCHMARK(BM_FrameWithAnimators)->Arg(50)->Arg(200);
BENCHMARK(BM_FrameWithParticleSystems)->Arg(20)->Arg(100);
BENCHMARK(BM_EmptyFrame);
