/*
 * Runs a particle effect from activation to its last particle. Activation registers the system
 * with AnimSystem and only marks a play as pending; Simulate turns that mark into a real start,
 * then moves and expires the particles before emitting new ones. Rate emission, bursts and Emit
 * all create particles through Spawn, which enforces maxParticles. The control methods mainly set
 * the playing_, emitting_ and paused_ flags that Simulate acts on, and apply the same step to
 * child systems on request.
 */
#include "platform/anim/particle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/anim_system.h"
#include "platform/content/fields.h"
#include "platform/object/scene_object.h"
#include "platform/object/transform.h"

PLATFORM_RECORD(platform::ParticleBurst, "Platform.ParticleBurst", f) {
    f.Field("time", &platform::ParticleBurst::time);
    f.Field("count", &platform::ParticleBurst::count);
}

// Only the authored settings are listed; the clock, the flags, the live particles and rng_ are
// run-time state and stay out.
PLATFORM_FIELDS(platform::ParticleSystem, f) {
    using P = platform::ParticleSystem;
    f.Field("duration", &P::duration);
    f.Field("looping", &P::looping);
    f.Field("startDelay", &P::startDelay);
    f.Field("startLifetimeMin", &P::startLifetimeMin);
    f.Field("startLifetimeMax", &P::startLifetimeMax);
    f.Field("startSpeed", &P::startSpeed);
    f.Field("spreadAngle", &P::spreadAngle);
    f.Field("gravity", &P::gravity);
    f.Field("startSizeMin", &P::startSizeMin);
    f.Field("startSizeMax", &P::startSizeMax);
    f.Field("endSize", &P::endSize);
    f.Field("startColors", &P::startColors);
    f.Field("rateOverTime", &P::rateOverTime);
    f.Field("bursts", &P::bursts);
    f.Field("maxParticles", &P::maxParticles);
    f.Field("playOnAwake", &P::playOnAwake);
    f.Field("useUnscaledTime", &P::useUnscaledTime);
    f.Field("simulationSpeed", &P::simulationSpeed);
}

namespace platform {

ParticleSystem::~ParticleSystem() { Leave(); }

// Without a current engine system_ stays null, and the next activation tries again.
void ParticleSystem::Join() {
    if (system_) return;
    if (Engine* e = Engine::Current()) {
        system_ = &e->GetService<AnimSystem>();
        system_->Add(*this);
    }
}

// Clearing system_ makes a repeated call do nothing, which matters because deactivation,
// destruction of the component and the destructor all come through here.
void ParticleSystem::Leave() {
    if (system_) system_->Remove(*this);
    system_ = nullptr;
}

void ParticleSystem::OnOwnerActivated() {
    Join();
    if (playOnAwake) awake_pending_ = true;
}

void ParticleSystem::OnOwnerDeactivated() {
    // An inactive effect keeps nothing: it shows no particles and starts afresh next time.
    awake_pending_ = false;
    playing_ = emitting_ = paused_ = false;
    // rng_ is not reseeded, so the next play continues the random sequence and does not repeat the
    // last one.
    particles_.clear();
    time_ = emit_carry_ = 0.0f;
    Leave();
}

void ParticleSystem::OnComponentDestroying() { Leave(); }

std::vector<ParticleSystem*> ParticleSystem::Children() const {
    auto all = Owner().GetComponentsInChildren<ParticleSystem>(false);
    // The callers handle this system themselves, so it is taken out of the list to keep it from
    // being processed twice.
    std::erase(all, const_cast<ParticleSystem*>(this));
    return all;
}

void ParticleSystem::PlaySelf() {
    awake_pending_ = false;
    if (paused_) {
        paused_ = false;
        return;
    }
    // Playing again while still emitting does not restart the clock. A system that has stopped
    // emitting but still has live particles does restart from 0 and keeps those particles.
    if (playing_ && emitting_) return;
    playing_ = emitting_ = true;
    time_ = emit_carry_ = 0.0f;
    // Bursts at time 0 fire at once, so a system is alive with particles from its first step.
    for (auto& b : bursts)
        if (b.time <= 0.0f && startDelay <= 0.0f) Spawn(b.count);
}

void ParticleSystem::Play(bool withChildren) {
    PlaySelf();
    if (withChildren)
        for (auto* c : Children()) c->PlaySelf();
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    auto stop = [behavior](ParticleSystem& p) {
        p.awake_pending_ = false;
        p.emitting_ = false;
        p.paused_ = false;
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) p.particles_.clear();
        // With particles left the system goes on playing until they die, when Simulate clears the
        // flag. With StopEmittingAndClear it ends at once.
        p.playing_ = !p.particles_.empty();
    };
    stop(*this);
    if (withChildren)
        for (auto* c : Children()) stop(*c);
}

void ParticleSystem::Pause(bool withChildren) {
    auto pause = [](ParticleSystem& p) {
        // A system that is not playing is left as it is. While paused_ is set, Simulate returns
        // early, so the clock and the particles freeze where they are.
        if (p.IsPlaying()) {
            p.awake_pending_ = false;
            p.playing_ = false;
            p.paused_ = true;
        }
    };
    pause(*this);
    if (withChildren)
        for (auto* c : Children()) pause(*c);
}

// Drops the particles but leaves the clock and emission alone, so an emitting system fills up
// again.
void ParticleSystem::Clear(bool withChildren) {
    particles_.clear();
    if (withChildren)
        for (auto* c : Children()) c->particles_.clear();
}

void ParticleSystem::Emit(int count) {
    Spawn(count);
    // This does not start emission: playing_ holds only until the particles have died.
    if (!particles_.empty() && !paused_) playing_ = true;
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    bool self = !particles_.empty() || paused_ || IsEmitting();
    if (self || !withChildren) return self;
    for (auto* c : Children())
        if (c->IsAlive(false)) return true;
    return false;
}

void ParticleSystem::Spawn(int count) {
    if (count <= 0) return;
    int room = std::max(0, maxParticles - static_cast<int>(particles_.size()));
    // Requests over the limit are cut, not queued: with maxParticles 100 and 95 alive, a burst of
    // 10 adds 5.
    count = std::min(count, room);
    auto& t = GetTransform();
    glm::vec3 origin = t.Position();
    glm::vec3 up = t.Rotation() * glm::vec3(0, 1, 0);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Ordering the two bounds lets them be authored either way round, and negative values count as
    // 0.
    float lo = std::max(0.0f, std::min(startLifetimeMin, startLifetimeMax));
    float hi = std::max(0.0f, std::max(startLifetimeMin, startLifetimeMax));
    // A direction uniform over the cap of the cone around up: cos(theta) uniform in
    // [cos(spread), 1], the azimuth uniform.
    const float spread = glm::radians(std::clamp(spreadAngle, 0.0f, 180.0f));
    // When up is nearly vertical its cross product with the y axis is close to zero and cannot be
    // normalized reliably, so the x axis is used. For up (0, 1, 0), side is (1, 0, 0) and other is
    // (0, 0, -1).
    const glm::vec3 side = std::abs(up.y) < 0.99f
                               ? glm::normalize(glm::cross(up, glm::vec3(0, 1, 0)))
                               : glm::vec3(1, 0, 0);
    const glm::vec3 other = glm::cross(up, side);
    const float sizeLo = std::max(0.0f, std::min(startSizeMin, startSizeMax));
    const float sizeHi = std::max(0.0f, std::max(startSizeMin, startSizeMax));
    for (int i = 0; i < count; ++i) {
        Particle p;
        p.position = origin;
        glm::vec3 dir = up;
        if (spread > 0.0f) {
            // A spread of 60 degrees and a draw of 0.5 give c = 1 - 0.5 * 0.5 = 0.75 and s of
            // about 0.66. The max below keeps rounding from handing sqrt a negative number.
            const float c = 1.0f - unit(rng_) * (1.0f - std::cos(spread));
            const float s = std::sqrt(std::max(0.0f, 1.0f - c * c));
            const float a = unit(rng_) * 6.2831853f;
            dir = up * c + (side * std::cos(a) + other * std::sin(a)) * s;
        }
        p.velocity = dir * startSpeed;
        p.lifetime = lo + (hi - lo) * unit(rng_);
        p.size = sizeLo + (sizeHi - sizeLo) * unit(rng_);
        if (!startColors.empty()) {
            auto k = static_cast<std::size_t>(unit(rng_) * static_cast<float>(startColors.size()));
            // The clamp covers a draw that rounds up to the full size, which would index one past
            // the end.
            p.color = startColors[std::min(k, startColors.size() - 1)];
        }
        particles_.push_back(p);
    }
}

float ParticleSystem::SizeOf(const Particle& p) const {
    // A start size of 2 with endSize 0.5 gives 1.5 at half life. The lifetime test avoids dividing
    // by zero.
    const float t = p.lifetime > 0.0f ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 0.0f;
    return p.size * (1.0f + (std::max(0.0f, endSize) - 1.0f) * t);
}

void ParticleSystem::Simulate(float dt) {
    if (AwakePending()) PlaySelf();
    // Also drops a mark left while playOnAwake was off, so switching it on later does not start a
    // play until the next activation.
    awake_pending_ = false;
    if (paused_) return;
    dt *= simulationSpeed;
    // Stops on zero, negative and NaN steps alike; a pending play has already begun by then.
    if (!(dt > 0.0f)) return;

    for (auto& p : particles_) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
    }
    // Expiring before emission frees room under maxParticles for this step. New particles start at
    // age 0 and first move in the next step.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    const float start = std::max(0.0f, startDelay);
    const float len = std::max(0.0f, duration);
    float left = dt;
    // Emission over (time_, time_ + dt], pass by pass; a loop restarts after the delay.
    while (emitting_) {
        // With delay 1, duration 5, time_ 5.5 and a step of 1, the first pass covers 5.5 to 6 and
        // leaves 0.5; the loop returns to 1 and ends at 1.5.
        const float end = start + len;
        const float next = time_ + left;
        const float stop = std::min(next, end);
        const float from = std::max(time_, start);
        if (stop > from) {
            emit_carry_ += rateOverTime * (stop - from);
            int n = static_cast<int>(std::floor(emit_carry_));
            // The fraction carries over so that low rates are not lost: at rate 10 and steps of
            // 0.25, the first emits 2 and keeps 0.5, the next emits 3.
            emit_carry_ -= static_cast<float>(n);
            Spawn(n);
        }
        for (auto& b : bursts) {
            float at = start + b.time;
            // The open lower bound keeps a burst on a step boundary from firing in both steps.
            if (at > time_ && at <= stop) Spawn(b.count);
        }
        if (next < end) {
            time_ = next;
            break;
        }
        left = next - end;
        // A looping system of zero length ends too, since its passes would use up no time and the
        // loop would not finish.
        if (!looping || len <= 0.0f) {
            time_ = end;
            emitting_ = false;
            break;
        }
        time_ = start;
        // The strict test above skips bursts at exactly the restart time, so they are fired here.
        for (auto& b : bursts)
            if (b.time <= 0.0f) Spawn(b.count);
        if (left <= 0.0f) break;
    }
    if (!emitting_ && particles_.empty()) playing_ = false;
}

}  // namespace platform
