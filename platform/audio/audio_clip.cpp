/*
 * Builds clips from WAV files and frees a clip's mixer chunk when the clip dies. Load and the
 * registered loader both end in FromWav. The chunk comes later, through SetDeviceChunk, with the
 * buffer it plays from.
 */
#include "platform/audio/audio_clip.h"

#include <SDL_mixer.h>

#include "platform/content/resources.h"

namespace platform {

void AudioClip::RegisterLoader() {
    Resources::RegisterLoader(".wav",
                              [](const std::filesystem::path& file, const std::string& path) {
                                  std::unique_ptr<AudioClip> clip;
                                  try {
                                      clip = AudioClip::Load(file);
                                  } catch (const std::runtime_error& e) {
                                      throw ContentError({path + ": " + e.what()});
                                  }
                                  return std::unique_ptr<Object>(std::move(clip));
                              });
}

AudioClip::~AudioClip() {
    if (!chunk_) return;
    // Nothing may go on reading the samples once they are freed.
    int n = Mix_AllocateChannels(-1);
    // Mix_AllocateChannels(-1) only reports the channel count and changes nothing.
    for (int ch = 0; ch < n; ++ch)
        if (Mix_GetChunk(ch) == chunk_) Mix_HaltChannel(ch);
    Mix_FreeChunk(chunk_);
}

std::unique_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& file) {
    return FromWav(file.stem().string(), ReadWavFile(file));
}

std::unique_ptr<AudioClip> AudioClip::FromWav(const std::string& name, WavData wav) {
    auto c = std::make_unique<AudioClip>();
    c->SetName(name);
    c->wav_ = std::move(wav);
    return c;
}

// Moving the buffer keeps its address, which the chunk still points to. A chunk already held is
// not freed here, so the caller frees it first.
void AudioClip::SetDeviceChunk(Mix_Chunk* c, std::vector<std::uint8_t> buffer) {
    chunk_ = c;
    chunk_buffer_ = std::move(buffer);
}

}  // namespace platform
