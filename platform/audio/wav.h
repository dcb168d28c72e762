#pragma once
// RIFF/WAVE reading and writing for PCM sound: 8- or 16-bit samples, one or two channels.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

struct WavData {
    int frequency = 44100;
    int channels = 1;
    // Interleaved 16-bit samples (8-bit files are widened).
    std::vector<std::int16_t> samples;
    int Frames() const { return channels > 0 ? static_cast<int>(samples.size()) / channels : 0; }
    float Seconds() const {
        return frequency > 0 ? static_cast<float>(Frames()) / static_cast<float>(frequency) : 0.0f;
    }
};

// Throws std::runtime_error naming `source` and what is wrong with the bytes.
WavData ParseWav(const std::vector<std::uint8_t>& bytes, const std::string& source);
WavData ReadWavFile(const std::filesystem::path& file);
std::vector<std::uint8_t> EncodeWav(const WavData& wav);
// Throws std::runtime_error naming the file when it cannot be written.
void WriteWavFile(const std::filesystem::path& file, const WavData& wav);

}  // namespace platform
