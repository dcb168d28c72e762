/*
 * Drives the voices of one emitter through the AudioSystem, keeping only their ids: main_ for Play
 * and shots_ for PlayOneShot. The system is looked up on enabling or on the first play, and until
 * then the other calls only change settings or do nothing. Play, Stop, Pause, UnPause and
 * PlayOneShot also leave an entry in the system's call record.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>

#include "platform/content/fields.h"
#include "platform/log/log.h"

PLATFORM_FIELDS(platform::AudioSource, f) {
    using S = platform::AudioSource;
    f.Field("clip", &S::clip_);
    f.Field("volume", &S::volume_);
    f.Field("mute", &S::mute_);
    f.Field("loop", &S::loop_);
    f.Field("playOnAwake", &S::play_on_awake_);
}

namespace platform {

AudioSource::~AudioSource() {
    if (system_) {
        system_->Stop(main_);
        for (auto& s : shots_) system_->Stop(s.id);
    }
}

void AudioSource::Record(const char* action, const AudioClip* clip, float volume, bool loop) {
    if (system_) system_->Record({0, ObjectName(), action, clip ? clip->Name() : "", volume, loop});
}

// One-shots that ran out are dropped lazily, whenever the list is about to be used. shots_ is
// mutable so that const queries can do this too.
void AudioSource::Prune() const {
    if (!system_) return;
    std::erase_if(shots_, [this](const Shot& s) { return !system_->IsActive(s.id); });
}

void AudioSource::Apply() {
    if (!system_) return;
    system_->SetVolume(main_, Heard(1.0f));
    Prune();
    for (auto& s : shots_) system_->SetVolume(s.id, Heard(s.scale));
}

void AudioSource::SetVolume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    Apply();
}

void AudioSource::SetMute(bool m) {
    mute_ = m;
    Apply();
}

// A voice gets its loop flag when it starts, so a change here is heard from the next Play on.
void AudioSource::SetLoop(bool l) { loop_ = l; }

void AudioSource::Play() {
    if (!system_) system_ = AudioSystem::Get();
    if (!system_) return;
    // Stopping comes before the clip check, so Play without a clip still ends the old main voice.
    system_->Stop(main_);
    main_ = 0;
    AudioClip* c = clip_.Get();
    if (!c) {
        Log::Warning("AudioSource on " + ObjectName() + ": Play without a clip", this);
        return;
    }
    Record("Play", c, Heard(1.0f), loop_);
    main_ = system_->Start(*c, loop_, Heard(1.0f));
}

void AudioSource::Stop() {
    if (!system_) return;
    Record("Stop", clip_.Get(), Heard(1.0f), loop_);
    system_->Stop(main_);
    main_ = 0;
}

void AudioSource::Pause() {
    if (!system_) return;
    Record("Pause", clip_.Get(), Heard(1.0f), loop_);
    system_->SetPaused(main_, true);
    Prune();
    for (auto& s : shots_) system_->SetPaused(s.id, true);
}

void AudioSource::UnPause() {
    if (!system_) return;
    Record("UnPause", clip_.Get(), Heard(1.0f), loop_);
    system_->SetPaused(main_, false);
    Prune();
    for (auto& s : shots_) system_->SetPaused(s.id, false);
}

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale) {
    if (!system_) system_ = AudioSystem::Get();
    if (!system_) return;
    if (!clip) {
        Log::Warning("AudioSource on " + ObjectName() + ": PlayOneShot without a clip", this);
        return;
    }
    // Only negative scales are cut off. A scale above 1 can make up for a low source volume: 0.5
    // times 1.5 plays at 0.75.
    float scale = std::max(0.0f, volumeScale);
    Record("PlayOneShot", clip, Heard(scale), false);
    Prune();
    if (VoiceId id = system_->Start(*clip, false, Heard(scale))) shots_.push_back({id, scale});
}

bool AudioSource::IsPlaying() const {
    return system_ && system_->IsActive(main_) && !system_->IsPaused(main_);
}

float AudioSource::Time() const { return system_ ? system_->Position(main_) : 0.0f; }

int AudioSource::ActiveVoices() const {
    if (!system_) return 0;
    Prune();
    return static_cast<int>(shots_.size()) + (system_->IsActive(main_) ? 1 : 0);
}

void AudioSource::OnEnabled() {
    if (!system_) system_ = AudioSystem::Get();
    if (play_on_awake_ && clip_.Get()) Play();
}

// Forgetting the ids means enabling again resumes nothing; at most playOnAwake starts the clip
// afresh.
void AudioSource::OnDisabled() {
    if (!system_) return;
    system_->Stop(main_);
    main_ = 0;
    for (auto& s : shots_) system_->Stop(s.id);
    shots_.clear();
}

}  // namespace platform
