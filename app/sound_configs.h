#pragma once
// The sound, music and vibration tables and the enums that key them.

#include "platform/audio/audio_clip.h"
#include "platform/content/dictionary.h"
#include "platform/content/document.h"

namespace Vantor::Quillet::Configs {

enum class SoundTypes { UIButtonClick = 0, LevelCompleted = 1, LevelFailed = 2, Collision = 3 };
enum class MusicTypes { DefaultMusic = 0 };
enum class VibrationsTypes { UIButtonClick = 0, RoundWin = 1, RoundLose = 2 };

struct AudioClipParameters {
    platform::Ref<platform::AudioClip> clip;
    float volume = 0.0f;
};

using MusicDictionary = platform::SerializableDictionary<MusicTypes, AudioClipParameters>;
using SoundsDictionary = platform::SerializableDictionary<SoundTypes, AudioClipParameters>;

class SoundsConfig : public platform::Asset {
    PLATFORM_TYPE(SoundsConfig, platform::Asset, "Vantor.Quillet.Configs.SoundsConfig")
public:
    SoundsConfig() = default;
    SoundsConfig(const SoundsConfig&) = default;

    MusicDictionary music;
    SoundsDictionary sounds;
};

struct VibrationParameters {
    // The platform's preset pattern number; the vibration manager plays durations instead.
    int hapticType = 0;
    bool useCustom = false;
    int duration = 0;  // milliseconds
    int strength = 0;  // amplitude
};

using VibrationsDictionary = platform::SerializableDictionary<VibrationsTypes, VibrationParameters>;

class VibrationsConfig : public platform::Asset {
    PLATFORM_TYPE(VibrationsConfig, platform::Asset, "Vantor.Quillet.Configs.VibrationsConfig")
public:
    VibrationsConfig() = default;
    VibrationsConfig(const VibrationsConfig&) = default;

    VibrationsDictionary vibrations;
};

}  // namespace Vantor::Quillet::Configs
