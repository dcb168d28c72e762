/*
 * Keeps the list of live voices and moves them on once per Timers hook. With a real device each
 * voice also holds a mixer channel, and the mixer decides when a sound has ended. Without one, the
 * voices' own clock decides, so callers can ask the same questions in both modes. An id whose
 * voice is gone is simply not found, which makes calls with it harmless.
 */
#include "platform/audio/audio_system.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/audio_clip.h"
#include "platform/log/log.h"

namespace platform {

namespace {
// Read only when an AudioSystem is constructed, so UseRealDevice has no effect on a system that
// already exists.
bool& WantReal() {
    static bool on = false;
    return on;
}
constexpr int kRate = 44100;

// Maps 0 to 1 onto the mixer's 0 to 128; 0.5 becomes 64.
int MixVolume(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// The device's copy of a clip, converted to the mixer's format.
Mix_Chunk* ChunkOf(AudioClip& clip) {
    if (clip.DeviceChunk()) return clip.DeviceChunk();
    int freq = 0, chans = 0;
    Uint16 fmt = 0;
    if (!Mix_QuerySpec(&freq, &fmt, &chans)) return nullptr;
    const WavData& w = clip.Data();
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(w.channels), w.frequency, fmt,
                          static_cast<Uint8>(chans), freq) < 0)
        return nullptr;
    std::size_t bytes = w.samples.size() * sizeof(std::int16_t);
    // SDL converts in place, so the buffer needs room for the largest intermediate size, not just
    // the input. Going from 22050 Hz mono to 44100 Hz stereo, for example, makes the data four
    // times as long.
    std::vector<std::uint8_t> buf(bytes * static_cast<std::size_t>(std::max(1, cvt.len_mult)));
    std::memcpy(buf.data(), w.samples.data(), bytes);
    cvt.buf = buf.data();
    cvt.len = static_cast<int>(bytes);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) return nullptr;
    buf.resize(static_cast<std::size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
    // The chunk points into buf instead of copying it, so buf has its final size by now and must
    // live as long as the chunk. Moving it into the clip keeps the address valid.
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(buf.data(), static_cast<Uint32>(buf.size()));
    if (chunk) clip.SetDeviceChunk(chunk, std::move(buf));
    return chunk;
}
}  // namespace

AudioSystem::AudioSystem(Engine& engine) : engine_(engine) {
    if (WantReal()) real_ = OpenReal();
    // Unscaled time keeps the voices' clock in step with the mixer, which knows nothing of the
    // engine's time scale.
    hook_ = engine_.AddHook(Phase::Timers, kOrder,
                            [this] { Update(engine_.TimeValues().unscaledDeltaTime); });
}

AudioSystem::~AudioSystem() {
    // The hook captures this, so it has to go before the object does.
    engine_.RemoveHook(hook_);
    if (real_) {
        Mix_HaltChannel(-1);
        // Clips outlive the engine (Resources keeps them); their mixer copies must not.
        for (auto& c : chunked_)
            if (AudioClip* clip = c.Get(); clip && clip->DeviceChunk()) {
                // Channels are halted above and the mixer is still open here, as freeing a chunk
                // requires. Clearing the pointer keeps the clip's destructor from freeing it again
                // and lets a later system convert the clip anew.
                Mix_FreeChunk(clip->DeviceChunk());
                clip->SetDeviceChunk(nullptr, {});
            }
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool AudioSystem::OpenReal() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("Audio: no sound device (") + SDL_GetError() +
                     "); sounds are recorded, not played");
        return false;
    }
    if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024) != 0) {
        Log::Warning(std::string("Audio: the mixer did not open (") + Mix_GetError() +
                     "); sounds are recorded, not played");
        // Undoes the successful SDL_InitSubSystem, since the destructor does so only when real_ is
        // set.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(kChannels);
    return true;
}

AudioSystem* AudioSystem::Get() {
    Engine* e = Engine::Current();
    return e ? &e->GetService<AudioSystem>() : nullptr;
}

void AudioSystem::UseRealDevice(bool on) { WantReal() = on; }

AudioSystem::Voice* AudioSystem::Find(VoiceId v) {
    for (auto& x : voices_)
        if (x.id == v) return &x;
    return nullptr;
}
const AudioSystem::Voice* AudioSystem::Find(VoiceId v) const {
    return const_cast<AudioSystem*>(this)->Find(v);
}

VoiceId AudioSystem::Start(AudioClip& clip, bool loop, float volume) {
    // 0 stands for no voice. An empty clip gets it without a warning.
    if (clip.Samples() <= 0) return 0;
    Voice v;
    v.id = next_++;
    v.clip = Ref<AudioClip>(&clip);
    v.length = clip.Length();
    v.loop = loop;
    v.volume = std::clamp(volume, 0.0f, 1.0f);
    if (real_) {
        bool had = clip.DeviceChunk() != nullptr;
        Mix_Chunk* chunk = ChunkOf(clip);
        // Only a clip that gained its chunk in this call is listed, so replaying it adds no second
        // entry for the destructor to visit.
        if (chunk && !had) chunked_.push_back(Ref<AudioClip>(&clip));
        // Channel -1 asks for the first free one, and -1 loops repeat without end. The result is
        // -1 when every channel is busy.
        int ch = chunk ? Mix_PlayChannel(-1, chunk, loop ? -1 : 0) : -1;
        if (ch < 0) {
            Log::Warning("Audio: \"" + clip.Name() + "\" could not be played (" + Mix_GetError() +
                         ")");
            return 0;
        }
        // The mixer only reuses a channel once its sound ended, so whoever held it is done.
        for (auto& o : voices_)
            if (o.channel == ch) o.channel = -2;
        v.channel = ch;
        // A mixer channel keeps the volume of its previous sound, so it is set for each new voice.
        Mix_Volume(ch, MixVolume(v.volume));
    }
    voices_.push_back(v);
    return v.id;
}

// Channel -2 marks a voice that has lost its channel. Later calls then leave the mixer alone, and
// Update drops the voice.
void AudioSystem::Release(Voice& v) {
    if (real_ && v.channel >= 0) Mix_HaltChannel(v.channel);
    v.channel = -2;
}

void AudioSystem::Stop(VoiceId id) {
    if (Voice* v = Find(id)) {
        Release(*v);
        std::erase_if(voices_, [id](const Voice& x) { return x.id == id; });
    }
}

void AudioSystem::SetPaused(VoiceId id, bool paused) {
    Voice* v = Find(id);
    if (!v || v->paused == paused) return;
    v->paused = paused;
    if (real_ && v->channel >= 0) {
        if (paused)
            Mix_Pause(v->channel);
        else
            Mix_Resume(v->channel);
    }
}

void AudioSystem::SetVolume(VoiceId id, float volume) {
    Voice* v = Find(id);
    if (!v) return;
    v->volume = std::clamp(volume, 0.0f, 1.0f);
    if (real_ && v->channel >= 0) Mix_Volume(v->channel, MixVolume(v->volume));
}

bool AudioSystem::IsActive(VoiceId id) const { return Find(id) != nullptr; }

bool AudioSystem::IsPaused(VoiceId id) const {
    auto* v = Find(id);
    return v && v->paused;
}

// Counted by Update rather than read from the mixer, so it advances in steps of one frame.
float AudioSystem::Position(VoiceId id) const {
    auto* v = Find(id);
    return v ? static_cast<float>(v->position) : 0.0f;
}

int AudioSystem::ActiveVoiceCount() const { return static_cast<int>(voices_.size()); }

void AudioSystem::Record(AudioCall call) {
    call.realTime = engine_.TimeValues().realtimeSinceStartup;
    calls_.push_back(std::move(call));
}

// Positions advance first and ended voices are erased afterwards, so the list does not change
// while it is being walked.
void AudioSystem::Update(double dt) {
    for (auto& v : voices_) {
        if (!v.clip.IsAlive()) {
            v.channel = -2;  // the clip stopped its own channel when it went
            v.length = -1;
            continue;
        }
        if (v.paused) continue;
        v.position += dt;
        // Wraps instead of resetting to 0, so the overshoot is kept: in a 2 s loop, 1.75 plus 0.5
        // gives 0.25.
        if (v.loop && v.length > 0)
            v.position = std::fmod(v.position, static_cast<double>(v.length));
    }
    std::erase_if(voices_, [this](const Voice& v) {
        if (v.length < 0 || v.channel == -2) return true;
        // With a device the position does not matter here. Paused voices stay until they are
        // resumed or stopped.
        if (real_) return !v.paused && v.channel >= 0 && !Mix_Playing(v.channel);
        // Without a device the clock ends the voice: a 1.5 s clip stepped by 0.5 s goes in the
        // third update, while a looping one stays until it is stopped or its clip dies.
        return !v.loop && v.position >= v.length;
    });
}

}  // namespace platform
