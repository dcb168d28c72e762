#pragma once
// Components that remove a particle effect's object once its particle system has finished:
// back into the particle pool, or destroyed.

#include <string>

#include "platform/anim/particle_system.h"
#include "platform/object/component.h"
#include "platform/pool/template_pool.h"

namespace Nimbrel::Common {

class DespawnAfterPlay : public platform::Behaviour {
    PLATFORM_TYPE(DespawnAfterPlay, platform::Behaviour, "Nimbrel.Common.DespawnAfterPlay")
public:
    // The name under which the object-pool facility keeps the particle pool.
    static constexpr const char* kParticlePoolName = "ParticlesPool";

    DespawnAfterPlay() = default;

    void OnWake() override;
    void OnFrame() override;

private:
    platform::Ref<platform::ParticleSystem> particleSystem_;
    platform::Ref<platform::TemplatePool> pool_;
};

class DestroyAfterPlay : public platform::Behaviour {
    PLATFORM_TYPE(DestroyAfterPlay, platform::Behaviour, "Nimbrel.Common.DestroyAfterPlay")
public:
    DestroyAfterPlay() = default;

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    platform::Ref<platform::ParticleSystem> particleSystem_;
};

}  // namespace Nimbrel::Common
