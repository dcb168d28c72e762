/*
 * Defines two asset types that hold tables of settings: one maps music and sound keys to a clip
 * and its volume, the other maps vibration keys to their parameters. The enums are the keys, so an
 * entry is found by its purpose rather than by a file name. The registrations at the end pair each
 * enum value with its name as text, so the enums and those lists must change together.
 */
#pragma once
// The sound, music and vibration tables and the enums that key them.

#include "platform/audio/audio_clip.h"
#include "platform/content/dictionary.h"
#include "platform/content/document.h"

namespace Vantor::Quillet::Configs {

enum class SoundTypes { UIButtonClick = 0, LevelCompleted = 1, LevelFailed = 2, Collision = 3 };
enum class MusicTypes { DefaultMusic = 0 };
// Numbered apart from SoundTypes, so the two can't be cast into each other: 1 is RoundWin here but
// LevelCompleted there.
enum class VibrationsTypes { UIButtonClick = 0, RoundWin = 1, RoundLose = 2 };

struct AudioClipParameters {
    platform::Ref<platform::AudioClip> clip;
    // Starts at zero, so an entry that never sets it does not get full volume.
    float volume = 0.0f;
};

using MusicDictionary = platform::SerializableDictionary<MusicTypes, AudioClipParameters>;
using SoundsDictionary = platform::SerializableDictionary<SoundTypes, AudioClipParameters>;

class SoundsConfig : public platform::Asset {
    // The quoted name is a separate string: renaming the class or its namespace does not change
    // it.
    PLATFORM_TYPE(SoundsConfig, platform::Asset, "Vantor.Quillet.Configs.SoundsConfig")
public:
    SoundsConfig() = default;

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

    VibrationsDictionary vibrations;
};

}  // namespace Vantor::Quillet::Configs

// Beside the enums, so that any class with a field of them (a button's click sound) can be read.
PLATFORM_ENUM(Vantor::Quillet::Configs::SoundTypes, "Vantor.Quillet.Configs.SoundTypes",
              {Vantor::Quillet::Configs::SoundTypes::UIButtonClick, "UIButtonClick"},
              {Vantor::Quillet::Configs::SoundTypes::LevelCompleted, "LevelCompleted"},
              {Vantor::Quillet::Configs::SoundTypes::LevelFailed, "LevelFailed"},
              {Vantor::Quillet::Configs::SoundTypes::Collision, "Collision"})
PLATFORM_ENUM(Vantor::Quillet::Configs::MusicTypes, "Vantor.Quillet.Configs.MusicTypes",
              {Vantor::Quillet::Configs::MusicTypes::DefaultMusic, "DefaultMusic"})
PLATFORM_ENUM(Vantor::Quillet::Configs::VibrationsTypes, "Vantor.Quillet.Configs.VibrationsTypes",
              {Vantor::Quillet::Configs::VibrationsTypes::UIButtonClick, "UIButtonClick"},
              {Vantor::Quillet::Configs::VibrationsTypes::RoundWin, "RoundWin"},
              {Vantor::Quillet::Configs::VibrationsTypes::RoundLose, "RoundLose"})
