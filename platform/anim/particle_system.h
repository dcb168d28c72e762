#pragma once
// Particle systems, simulated on the CPU (Timers phase, hook 200) so that aliveness is real:
// particles are emitted by rate and bursts over the system's duration, live for their lifetime
// and then vanish. Child systems are those on the object's active descendants. With
// PlayOnAwake a system plays each time its object becomes active; the play starts in the next
// frame step but the system counts as playing (and alive) from the activation on.

#include <cstdint>
#include <glm/glm.hpp>
#include <random>
#include <vector>

#include "platform/object/component.h"

namespace platform {

struct ParticleBurst {
    float time = 0.0f;
    int count = 1;
};

struct Particle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    float age = 0.0f;
    float lifetime = 1.0f;
    // The start size (a factor on the renderer's size) and colour (on the renderer's colour).
    float size = 1.0f;
    glm::vec4 color{1.0f};
};

enum class ParticleSystemStopBehavior { StopEmittingAndClear, StopEmitting };

class ParticleSystem : public Component {
    PLATFORM_TYPE(ParticleSystem, Component, "Platform.ParticleSystem")
public:
    ParticleSystem() = default;
    ~ParticleSystem() override;

    // --- authored settings
    float duration = 5.0f;
    bool looping = true;
    float startDelay = 0.0f;
    // Each particle's lifetime is drawn between these (seconds).
    float startLifetimeMin = 5.0f;
    float startLifetimeMax = 5.0f;
    float startSpeed = 5.0f;
    // Each particle leaves within this many degrees of the object's up: 0 all straight up, 180
    // every way, a burst.
    float spreadAngle = 0.0f;
    // Pulls the particles towards the world's down, in m/s².
    float gravity = 0.0f;
    // The start size is drawn between these; at the end of its life a particle is `endSize`
    // times its start size, shrinking or growing evenly on the way.
    float startSizeMin = 1.0f;
    float startSizeMax = 1.0f;
    float endSize = 1.0f;
    // Each particle takes one of these at random; none: white.
    std::vector<glm::vec4> startColors;
    float rateOverTime = 10.0f;
    std::vector<ParticleBurst> bursts;
    int maxParticles = 1000;
    bool playOnAwake = true;
    bool useUnscaledTime = false;
    float simulationSpeed = 1.0f;

    // --- control; the withChildren forms reach every system on the active descendants too.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    // Emits `count` particles now, playing or not.
    void Emit(int count);
    // Particles left or emission to come, for this system (and its children).
    bool IsAlive(bool withChildren = true) const;

    bool IsPlaying() const { return playing_ || AwakePending(); }
    bool IsEmitting() const { return emitting_ || AwakePending(); }
    bool IsPaused() const { return paused_; }
    bool IsStopped() const { return !IsPlaying() && !paused_; }
    int ParticleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& Particles() const { return particles_; }
    // Seconds since the play began, within the current loop.
    float Time() const { return time_; }
    bool UseUnscaledTime() const { return useUnscaledTime; }

    // Frame step of `dt` seconds.
    void Simulate(float dt);
    // A particle's size now, as a factor on the renderer's size.
    float SizeOf(const Particle& p) const;

protected:
    void OnOwnerActivated() override;
    void OnOwnerDeactivated() override;
    void OnComponentDestroying() override;

private:
    bool AwakePending() const { return awake_pending_ && playOnAwake; }
    std::vector<ParticleSystem*> Children() const;
    void PlaySelf();
    void Spawn(int count);
    void Join();
    void Leave();

    bool playing_ = false;
    bool emitting_ = false;
    bool paused_ = false;
    bool awake_pending_ = false;
    float time_ = 0.0f;
    float emit_carry_ = 0.0f;
    std::vector<Particle> particles_;
    std::minstd_rand rng_{12345};
    class AnimSystem* system_ = nullptr;
};

}  // namespace platform
