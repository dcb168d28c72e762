/*
 * Runs its frame step from an engine hook that lasts as long as the system does. Each list hands
 * its members the frame's time step, scaled or unscaled.
 */
#include "platform/anim/anim_system.h"

#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/anim/particle_system.h"

namespace platform {

AnimSystem::AnimSystem(Engine& engine) : engine_(engine) {
    hook_ = engine_.AddHook(Phase::Timers, kOrder, [this] { Update(); });
}

// The hook's callback holds `this`, so it must not outlive the system.
AnimSystem::~AnimSystem() { engine_.RemoveHook(hook_); }

AnimSystem* AnimSystem::Get() {
    Engine* e = Engine::Current();
    return e ? &e->GetService<AnimSystem>() : nullptr;
}

void AnimSystem::Update() {
    auto& t = engine_.TimeValues();
    const float scaled = static_cast<float>(t.deltaTime);
    const float unscaled = static_cast<float>(t.unscaledDeltaTime);
    animators_.ForEach([&](Animator& a) {
        Engine::Guard(&a, [&] {
            a.Update(a.UpdateMode() == AnimatorUpdateMode::UnscaledTime ? unscaled : scaled);
        });
    });
    // Clip players have no choice of clock: they stand still while scaled time does.
    animations_.ForEach([&](Animation& a) { Engine::Guard(&a, [&] { a.Advance(scaled); }); });
    particles_.ForEach([&](ParticleSystem& p) {
        Engine::Guard(&p, [&] { p.Simulate(p.UseUnscaledTime() ? unscaled : scaled); });
    });
}

}  // namespace platform
