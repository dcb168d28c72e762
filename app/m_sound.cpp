/*
 * Plays sounds, music and vibrations by looking up the requested type in a config table. The
 * player data's switches flow into reactive properties of the two managers, which the play methods
 * consult before they touch a device. The static Sound and Vibrations functions resolve the
 * registered manager for each call and log an error when there is none. Both managers abort their
 * registration when their config or the player data is missing.
 */
#include "app/m_sound.h"

#include "app/m_data.h"
#include "platform/content/fields.h"
#include "platform/device/haptics.h"
#include "platform/log/log.h"
#include "platform/loop/time.h"

using namespace Vantor::Quillet::Configs;
using Vantor::Quillet::AppManagers::MSound;
using Vantor::Quillet::AppManagers::MVibrations;

PLATFORM_RECORD(AudioClipParameters, "Vantor.Quillet.Configs.AudioClipParameters", f) {
    f.Field("clip", &AudioClipParameters::clip);
    f.Field("volume", &AudioClipParameters::volume);
}
PLATFORM_FIELDS(SoundsConfig, f) {
    f.Field("music", &SoundsConfig::music);
    f.Field("sounds", &SoundsConfig::sounds);
}
PLATFORM_RECORD(VibrationParameters, "Vantor.Quillet.Configs.VibrationParameters", f) {
    f.Field("hapticType", &VibrationParameters::hapticType);
    f.Field("useCustom", &VibrationParameters::useCustom);
    f.Field("duration", &VibrationParameters::duration);
    f.Field("strength", &VibrationParameters::strength);
}
PLATFORM_FIELDS(VibrationsConfig, f) { f.Field("vibrations", &VibrationsConfig::vibrations); }

PLATFORM_FIELDS(MSound, f) {
    f.Field("_soundsConfig", &MSound::_soundsConfig);
    f.Field("_musicSource", &MSound::_musicSource);
    f.Field("_soundSource", &MSound::_soundSource);
}
PLATFORM_FIELDS(MVibrations, f) {
    f.Field("_vibrationsConfig", &MVibrations::_vibrationsConfig);
    f.Field("_enableLog", &MVibrations::_enableLog);
}

namespace Vantor::Quillet::AppManagers {

using Nimbrel::Common::ManagersCore::Managers;

platform::Task<> MSound::ManagerInitialization() {
    bool failed = false;
    // Collects failures instead of returning at the first, so one run logs each missing reference.
    auto check = [&](bool present, const char* message) {
        if (present) return;
        LogError(message);
        failed = true;
    };
    check(static_cast<bool>(_soundsConfig), "[SoundManager]: SoundConfig is not stated");
    check(static_cast<bool>(_musicSource), "[SoundManager]: MusicSource is not stated");
    check(static_cast<bool>(_soundSource), "[SoundManager]: SoundSource is not stated");
    if (failed) {
        LogError("[SoundManager]: Couldn't initialize due to errors");
        AbortRegistration();
        co_return;
    }
    // SoundEnabled mutes both sources, music included. It is connected before the wait for the
    // player data, so the switch values that arrive below already reach the sources.
    SoundEnabled
        .Subscribe([this](bool on) {
            if (_musicSource) _musicSource->SetMute(!on);
            if (_soundSource) _soundSource->SetMute(!on);
        })
        .AddTo(LifetimeDisposables);
    platform::Ref<MData> data = co_await Managers::ResolveAsync<MData>();
    if (!data) {
        LogError("[SoundManager]: MData unavailable");
        AbortRegistration();
        co_return;
    }
    // One player setting drives both properties: SoundEnabled mutes the sources, and MusicEnabled
    // decides whether PlayMusic starts playback.
    data->SoundEnabled
        .Subscribe([this](bool on) {
            SoundEnabled = on;
            MusicEnabled = on;
        })
        .AddTo(LifetimeDisposables);
}

// The table is checked before the switch, so a missing entry or clip is logged even while sound is
// off.
void MSound::PlaySound(SoundTypes soundType) {
    const AudioClipParameters* entry =
        _soundsConfig ? _soundsConfig->sounds.Find(soundType) : nullptr;
    if (!entry) {
        LogError(platform::Format("[SoundManager]: {0} sound is missing",
                                  platform::EnumName(soundType)));
        return;
    }
    if (!entry->clip) {
        LogError("[SoundManager]: sound audio clip is missing");
        return;
    }
    if (SoundEnabled.Value() && _soundSource)
        _soundSource->PlayOneShot(entry->clip.Get(), entry->volume);
}

// Plays a clip the caller supplies, without the table. A null clip is ignored here without a log
// entry.
void MSound::PlaySound(platform::AudioClip* clip, float volume) {
    if (SoundEnabled.Value() && _soundSource && clip) _soundSource->PlayOneShot(clip, volume);
}

// Loads the entry's clip into the music source if needed and starts it when music is on. With
// music off, the clip is still set but not started.
void MSound::PlayMusic(MusicTypes musicType) {
    const AudioClipParameters* entry =
        _soundsConfig ? _soundsConfig->music.Find(musicType) : nullptr;
    if (!entry) {
        LogError(platform::Format("[SoundManager]: {0} music is missing",
                                  platform::EnumName(musicType)));
        return;
    }
    if (!entry->clip) {
        LogError("[SoundManager]: music audio clip is missing");
        return;
    }
    if (!_musicSource) return;
    // Clip, volume and looping are set only when the clip changes; a request for the clip already
    // loaded goes straight to Play.
    if (_musicSource->Clip() != entry->clip.Get()) {
        _musicSource->SetClip(entry->clip.Get());
        _musicSource->SetVolume(entry->volume);
        _musicSource->SetLoop(true);
    }
    if (MusicEnabled.Value()) _musicSource->Play();
}

void MSound::PauseMusic() {
    if (_musicSource) _musicSource->Pause();
}
void MSound::ResumeMusic() {
    if (_musicSource) _musicSource->UnPause();
}

// VibrationsEnabled starts as false and follows the player data once that has resolved, so
// requests made before then are dropped.
platform::Task<> MVibrations::ManagerInitialization() {
    if (!_vibrationsConfig) {
        LogError("[Vibrations] VibrationsConfig is not stated");
        LogError("[Vibrations] Couldn't initialize due to errors");
        AbortRegistration();
        co_return;
    }
    platform::Ref<MData> data = co_await Managers::ResolveAsync<MData>();
    if (!data) {
        LogError("[Vibrations] MData unavailable");
        AbortRegistration();
        co_return;
    }
    data->VibrationEnabled.Subscribe([this](bool on) { VibrationsEnabled = on; })
        .AddTo(LifetimeDisposables);
}

void MVibrations::PlayVibration(VibrationsTypes vibrationType) {
    // Unlike in PlaySound, the switch is tested before the table, so a missing entry goes unlogged
    // while vibrations are off.
    if (!VibrationsEnabled.Value()) return;
    const VibrationParameters* entry =
        _vibrationsConfig ? _vibrationsConfig->vibrations.Find(vibrationType) : nullptr;
    if (!entry) {
        LogError(platform::Format("[Vibrations] {0} vibration is missing",
                                  platform::EnumName(vibrationType)));
        return;
    }
    const float now = static_cast<float>(platform::Time::TimeSinceStart());
    auto* haptics = platform::Haptics::Get();
    // A custom entry vibrates with its own duration and strength, however recent the last request.
    // The default pulse needs a gap of more than 0.011 s: after a request at 2.000 s, one at 2.005
    // s is skipped and one at 2.020 s plays.
    if (entry->useCustom) {
        if (haptics) haptics->Vibrate(entry->duration, entry->strength);
    } else if (now - _lastVibrationStartTime > 0.011f) {
        if (haptics) haptics->Vibrate(10, 10);
    }
    // Stored for skipped pulses too, so the gap counts from the last request and not from the last
    // pulse. Default requests arriving every 0.005 s keep suppressing each other until a longer
    // pause comes.
    _lastVibrationStartTime = now;
    if (_enableLog)
        Log(platform::Format("[Vibrations] Played {0} vibration",
                             platform::EnumName(vibrationType)));
}

void Sound::PlaySound(SoundTypes soundType) {
    // The return leaves the function once a manager is found, so the error below is logged only
    // without one; the functions that follow work the same way.
    if (auto* m = Managers::Resolve<MSound>()) return m->PlaySound(soundType);
    platform::Log::Error("[MSound]: Action failed. Sound Manager is not initialized yet.");
}
void Sound::PlayMusic(MusicTypes musicType) {
    if (auto* m = Managers::Resolve<MSound>()) return m->PlayMusic(musicType);
    platform::Log::Error("[MSound]: Action failed. Sound Manager is not initialized yet.");
}
void Sound::PauseMusic() {
    if (auto* m = Managers::Resolve<MSound>()) return m->PauseMusic();
    platform::Log::Error("[MSound]: Action failed. Sound Manager is not initialized yet.");
}
void Sound::ResumeMusic() {
    if (auto* m = Managers::Resolve<MSound>()) return m->ResumeMusic();
    platform::Log::Error("[MSound]: Action failed. Sound Manager is not initialized yet.");
}
// Depends on MVibrations alone, so vibrations can work while the sound manager is not registered,
// and the other way round.
void Vibrations::PlayVibration(VibrationsTypes vibrationType) {
    if (auto* m = Managers::Resolve<MVibrations>()) return m->PlayVibration(vibrationType);
    platform::Log::Error("[MVibration]: Action failed. Vibration Manager is not initialized yet.");
}

}  // namespace Vantor::Quillet::AppManagers
