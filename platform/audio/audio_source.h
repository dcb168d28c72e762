#pragma once
// A sound emitter on a scene object: one main voice (Play restarts it from the beginning) and any
// number of overlapping one-shots. Muting silences every voice of the source without stopping
// it; volume and mute apply at once to what is playing. Disabling the source stops its sound.

#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_system.h"
#include "platform/object/component.h"

namespace platform {

class AudioSource : public Behaviour {
    PLATFORM_TYPE(AudioSource, Behaviour, "Platform.AudioSource")
public:
    AudioSource() = default;
    ~AudioSource() override;

    AudioClip* Clip() const { return clip_.Get(); }
    void SetClip(AudioClip* c) { clip_ = Ref<AudioClip>(c); }
    float Volume() const { return volume_; }
    // Clamped to [0, 1].
    void SetVolume(float v);
    bool Mute() const { return mute_; }
    void SetMute(bool m);
    bool Loop() const { return loop_; }
    void SetLoop(bool l);
    bool PlayOnAwake() const { return play_on_awake_; }
    void SetPlayOnAwake(bool p) { play_on_awake_ = p; }

    // Starts the clip from its beginning (stopping the main voice if it plays). Without a clip
    // it logs a warning and plays nothing.
    void Play();
    void Stop();
    // Pauses and resumes the main voice and the one-shots.
    void Pause();
    void UnPause();
    // Plays `clip` once beside anything already playing, at the source volume times `volumeScale`.
    void PlayOneShot(AudioClip* clip, float volumeScale = 1.0f);
    // The main voice sounds (not paused, not run out).
    bool IsPlaying() const;
    // Seconds into the main voice's clip.
    float Time() const;
    // Voices of this source still sounding or paused, one-shots included.
    int ActiveVoices() const;

    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend struct TypeAccess;
    float Heard(float scale) const { return mute_ ? 0.0f : volume_ * scale; }
    void Apply();
    void Prune() const;
    void Record(const char* action, const AudioClip* clip, float volume, bool loop);

    Ref<AudioClip> clip_;
    float volume_ = 1.0f;
    bool mute_ = false;
    bool loop_ = false;
    bool play_on_awake_ = false;

    AudioSystem* system_ = nullptr;
    VoiceId main_ = 0;
    struct Shot {
        VoiceId id;
        float scale;
    };
    mutable std::vector<Shot> shots_;
};

}  // namespace platform
