#pragma once
// A sound in memory: 16-bit PCM samples and their format. Clips load from WAV files, also as
// assets by path ("Audio/Click" finds "Audio/Click.wav"). The real audio device keeps its own
// converted copy with the clip and stops anything still playing it when the clip goes.

#include <filesystem>
#include <memory>

#include "platform/audio/wav.h"
#include "platform/content/document.h"

struct Mix_Chunk;

namespace platform {

class AudioClip : public Asset {
    PLATFORM_TYPE(AudioClip, Asset, "Platform.AudioClip")
public:
    AudioClip() = default;
    ~AudioClip() override;

    // Throws std::runtime_error naming the file for anything unreadable or unsupported.
    static std::unique_ptr<AudioClip> Load(const std::filesystem::path& file);
    static std::unique_ptr<AudioClip> FromWav(const std::string& name, WavData wav);
    // Lets Resources load "Audio/Click" and "Audio/Click.wav" as clips; the engine layer's
    // registration calls it.
    static void RegisterLoader();

    float Length() const { return wav_.Seconds(); }
    int Frequency() const { return wav_.frequency; }
    int Channels() const { return wav_.channels; }
    int Samples() const { return wav_.Frames(); }
    const WavData& Data() const { return wav_; }

    // The device's copy (made by the real device on first play).
    Mix_Chunk* DeviceChunk() const { return chunk_; }
    void SetDeviceChunk(Mix_Chunk* c, std::vector<std::uint8_t> buffer);

private:
    WavData wav_;
    Mix_Chunk* chunk_ = nullptr;
    std::vector<std::uint8_t> chunk_buffer_;
};

}  // namespace platform
