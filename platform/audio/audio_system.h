#pragma once
// Sound output for one engine (an Engine service): voices of clips, each with its volume, loop
// and pause state. With the real device (SDL2_mixer) voices play on mixer channels; with the null
// device (headless runs and tests, and wherever no device opens) they keep the same state and
// run out by the unscaled clock. Either way every call is recorded. Finished voices are noticed
// in the Timers phase (hook 400). The real device is used only when asked for (the windowed
// game), so tests never depend on the machine's sound card.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/loop/engine.h"
#include "platform/object/object.h"

namespace platform {

class AudioClip;

struct AudioCall {
    double realTime = 0;
    std::string source;  // the source's object name
    std::string action;  // "Play", "PlayOneShot", "Pause", "UnPause", "Stop"
    std::string clip;
    float volume = 0;  // as heard: 0 while muted
    bool loop = false;
};

using VoiceId = std::uint64_t;

class AudioSystem {
public:
    static constexpr int kOrder = 400;
    static constexpr int kChannels = 32;

    explicit AudioSystem(Engine& engine);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The current engine's audio (made on first use); null without an engine.
    static AudioSystem* Get();
    // Engines made after this call try the real device (falling back to the null one).
    static void UseRealDevice(bool on);

    bool IsNullDevice() const { return !real_; }

    // Starts a voice; 0 when the clip is missing or empty.
    VoiceId Start(AudioClip& clip, bool loop, float volume);
    void Stop(VoiceId v);
    void SetPaused(VoiceId v, bool paused);
    void SetVolume(VoiceId v, float volume);
    // Sounding or paused, not yet run out or stopped.
    bool IsActive(VoiceId v) const;
    bool IsPaused(VoiceId v) const;
    // Seconds into the clip (the null device counts; the real device estimates the same way).
    float Position(VoiceId v) const;
    int ActiveVoiceCount() const;

    void Record(AudioCall call);
    const std::vector<AudioCall>& Calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }

    // The frame step: advances the voices by the unscaled delta and drops finished ones.
    void Update(double dt);

private:
    struct Voice {
        VoiceId id = 0;
        Ref<AudioClip> clip;
        float length = 0;
        bool loop = false;
        bool paused = false;
        float volume = 1;
        double position = 0;
        int channel = -1;
    };
    Voice* Find(VoiceId v);
    const Voice* Find(VoiceId v) const;
    void Release(Voice& v);
    bool OpenReal();

    Engine& engine_;
    HookId hook_ = 0;
    bool real_ = false;
    std::vector<Voice> voices_;
    VoiceId next_ = 1;
    std::vector<AudioCall> calls_;
    // Clips that hold a mixer copy made by this device; the copies go before the mixer closes.
    std::vector<Ref<AudioClip>> chunked_;
};

}  // namespace platform
