#pragma once
// Sound and vibration feedback: managers that play by type from their tables and follow the
// player's switches, and static entry points that any code may call.

#include "app/sound_configs.h"
#include "core/managers.h"
#include "platform/audio/audio_source.h"
#include "platform/rx/reactive_property.h"

namespace Vantor::Quillet::AppManagers {

class MSound : public Nimbrel::Common::ManagersCore::Manager<MSound> {
    PLATFORM_TYPE(MSound, Nimbrel::Common::ManagersCore::Manager<MSound>,
                  "Vantor.Quillet.AppManagers.MSound")
public:
    MSound() = default;

    platform::ReactiveProperty<bool> SoundEnabled{false};
    platform::ReactiveProperty<bool> MusicEnabled{false};

    void PlaySound(Configs::SoundTypes soundType);
    void PlaySound(platform::AudioClip* clip, float volume);
    void PlayMusic(Configs::MusicTypes musicType);
    void PauseMusic();
    void ResumeMusic();

protected:
    platform::Task<> ManagerInitialization() override;

private:
    friend struct platform::TypeAccess;
    platform::Ref<Configs::SoundsConfig> _soundsConfig;
    platform::Ref<platform::AudioSource> _musicSource;
    platform::Ref<platform::AudioSource> _soundSource;
};

class MVibrations : public Nimbrel::Common::ManagersCore::Manager<MVibrations> {
    PLATFORM_TYPE(MVibrations, Nimbrel::Common::ManagersCore::Manager<MVibrations>,
                  "Vantor.Quillet.AppManagers.MVibrations")
public:
    MVibrations() = default;

    platform::ReactiveProperty<bool> VibrationsEnabled{false};

    void PlayVibration(Configs::VibrationsTypes vibrationType);

protected:
    platform::Task<> ManagerInitialization() override;
    void OnManagerDisable() override {}

private:
    friend struct platform::TypeAccess;
    platform::Ref<Configs::VibrationsConfig> _vibrationsConfig;
    bool _enableLog = false;
    // Seconds of game time of the last handled request; from 0, so a default pulse within the
    // first 0.011 s of the game is skipped like any other within 0.011 s of the last.
    float _lastVibrationStartTime = 0.0f;
};

struct Sound {
    static void PlaySound(Configs::SoundTypes soundType);
    static void PlayMusic(Configs::MusicTypes musicType);
    static void PauseMusic();
    static void ResumeMusic();
};

struct Vibrations {
    static void PlayVibration(Configs::VibrationsTypes vibrationType);
};

}  // namespace Vantor::Quillet::AppManagers
