#include "core/particle_cleanup.h"

#include "platform/log/log.h"
#include "platform/object/scene_object.h"

namespace Nimbrel::Common {

void DespawnAfterPlay::OnWake() {
    pool_ = platform::Ref<platform::TemplatePool>(platform::TemplatePool::Find(kParticlePoolName));
    particleSystem_ =
        platform::Ref<platform::ParticleSystem>(Owner().GetComponent<platform::ParticleSystem>());
}

void DespawnAfterPlay::OnFrame() {
    platform::ParticleSystem* ps = particleSystem_.Get();
    if (!ps || ps->IsAlive()) return;
    if (platform::TemplatePool* pool = pool_.Get()) {
        pool->Despawn(GetTransform());
        return;
    }
    // Without the pool the effect would stay forever: say so once and remove it.
    platform::Log::Error(std::string("DespawnAfterPlay on '") + ObjectName() +
                             "': no pool named \"" + kParticlePoolName +
                             "\"; destroying the object instead",
                         &Owner());
    particleSystem_.Reset();
    platform::Object::Destroy(&Owner());
}

void DestroyAfterPlay::OnFirstFrame() {
    particleSystem_ =
        platform::Ref<platform::ParticleSystem>(Owner().GetComponent<platform::ParticleSystem>());
}

void DestroyAfterPlay::OnFrame() {
    platform::ParticleSystem* ps = particleSystem_.Get();
    if (ps && !ps->IsAlive()) {
        particleSystem_.Reset();
        platform::Object::Destroy(&Owner());
    }
}

}  // namespace Nimbrel::Common
