/*
 * Checks play positions, voice counts and recorded calls of audio sources, along with WAV
 * encoding, parsing and loading. Most playback tests run on the null device, where sound advances
 * with the harness's frames, so positions follow from step counts and the known lengths of silent
 * clips. The last test takes the mixer path instead, which has to be chosen before the harness is
 * built.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/audio/audio_source.h"
#include "platform/content/resources.h"
#include "platform/testing/harness.h"

using namespace platform;
using platform::testing::Harness;

namespace {

// The length is seconds times rate, cut to a whole number: 2 s at 8000 Hz gives 16000 zero
// samples.
WavData Silence(float seconds, int rate = 8000) {
    WavData w;
    w.frequency = rate;
    w.samples.assign(static_cast<std::size_t>(seconds * static_cast<float>(rate)), 0);
    return w;
}

// The harness has to stay the first member: members are initialised in order, and both the source
// and the audio system reference are obtained once it exists. The clips are owned here and the
// source only borrows them.
struct AudioTest : ::testing::Test {
    Harness h{0.25};
    std::unique_ptr<AudioClip> music = AudioClip::FromWav("Music", Silence(2.0f));
    std::unique_ptr<AudioClip> click = AudioClip::FromWav("Click", Silence(0.5f));
    AudioSource* src = h.Make("Sound").AddComponent<AudioSource>();
    AudioSystem& audio = *AudioSystem::Get();
};

TEST_F(AudioTest, NullDeviceKeepsPlaybackStateAndRecordsCalls) {
    ASSERT_TRUE(audio.IsNullDevice());
    src->SetClip(music.get());
    src->SetVolume(0.5f);
    src->Play();
    EXPECT_TRUE(src->IsPlaying());
    h.Step(4);
    EXPECT_FLOAT_EQ(src->Time(), 1.0f);
    src->Pause();
    EXPECT_FALSE(src->IsPlaying());
    h.Step(8);
    EXPECT_FLOAT_EQ(src->Time(), 1.0f) << "paused time stands still";
    src->UnPause();
    EXPECT_TRUE(src->IsPlaying());
    // Play on a source that is already playing starts over from 0. The eight frames that follow
    // then add up to exactly the 2 s of the clip.
    src->Play();  // restarts
    EXPECT_FLOAT_EQ(src->Time(), 0.0f);
    h.Step(8);
    EXPECT_FALSE(src->IsPlaying()) << "a 2 s clip without loop has run out";

    // Play, Pause, UnPause and the second Play. The clip running out by itself leaves no entry.
    ASSERT_EQ(audio.Calls().size(), 4u);
    EXPECT_EQ(audio.Calls()[0].action, "Play");
    EXPECT_EQ(audio.Calls()[0].source, "Sound");
    EXPECT_EQ(audio.Calls()[0].clip, "Music");
    EXPECT_FLOAT_EQ(audio.Calls()[0].volume, 0.5f);
    EXPECT_EQ(audio.Calls()[1].action, "Pause");
    EXPECT_EQ(audio.Calls()[2].action, "UnPause");
}

TEST_F(AudioTest, MutingSilencesWithoutStoppingAndLoopsRunOn) {
    src->SetClip(music.get());
    src->SetLoop(true);
    src->Play();
    src->SetMute(true);
    // A looping clip wraps: 3 s into a 2 s clip is position 1 s. Muting must not hold the position
    // back.
    h.Step(12);  // three seconds: past the clip's end
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_FLOAT_EQ(src->Time(), 1.0f);
    EXPECT_TRUE(src->Mute());
    src->SetMute(false);
    EXPECT_TRUE(src->IsPlaying());
    src->SetMute(true);
    src->PlayOneShot(click.get(), 0.8f);
    // The call asks for 0.8, but the record holds what would be heard, which is 0 under mute.
    EXPECT_FLOAT_EQ(audio.Calls().back().volume, 0.0f) << "heard volume while muted";
}

TEST_F(AudioTest, OneShotsOverlapAndEndOnTheirOwn) {
    src->PlayOneShot(click.get(), 1.0f);
    h.Step();
    src->PlayOneShot(click.get(), 0.5f);
    src->PlayOneShot(music.get());
    // The first click started at 0 s, the second click and the music at 0.25 s. The clicks
    // therefore end at 0.5 s and 0.75 s, which gives the counts 3, 2 and 1 on successive frames.
    EXPECT_EQ(src->ActiveVoices(), 3);
    EXPECT_FALSE(src->IsPlaying()) << "one-shots are not the source's clip";
    h.Step();  // the first click ends at 0.5 s
    EXPECT_EQ(src->ActiveVoices(), 2);
    h.Step();
    EXPECT_EQ(src->ActiveVoices(), 1);
    src->PlayOneShot(nullptr);
    EXPECT_TRUE(h.log().ContainsSubstring("PlayOneShot without a clip"));
    // The music still has 1.5 s to run at this point, so a count of 0 can only come from
    // disabling.
    src->SetEnabled(false);
    EXPECT_EQ(src->ActiveVoices(), 0) << "disabling stops the sound";
}

TEST_F(AudioTest, ClipGoneWhilePlayingEndsItsVoices) {
    src->SetClip(music.get());
    src->Play();
    // Frees the clip while the source still refers to it. The source has to notice by the next
    // frame, and a later Play must treat the clip as missing instead of using it.
    music.reset();
    h.Step();
    EXPECT_FALSE(src->IsPlaying());
    src->Play();
    EXPECT_TRUE(h.log().ContainsSubstring("Play without a clip"));
}

TEST(WavTest, RoundTripAndBadFilesNameWhatIsWrong) {
    WavData w = Silence(0.1f, 22050);
    w.channels = 2;
    // Six samples over two channels make three frames. The values include both ends of the 16-bit
    // range, where a wrong sign or width would show.
    w.samples = {1, -2, 300, -32768, 32767, 0};
    WavData back = ParseWav(EncodeWav(w), "mem.wav");
    EXPECT_EQ(back.frequency, 22050);
    EXPECT_EQ(back.channels, 2);
    EXPECT_EQ(back.samples, w.samples);
    EXPECT_EQ(back.Frames(), 3);

    auto bytes = EncodeWav(w);
    // The message must contain the file name directly followed by the expected problem, so an
    // error that fails to say which file is broken does not pass.
    auto expectError = [](std::vector<std::uint8_t> b, const std::string& part) {
        try {
            ParseWav(b, "Audio/X.wav");
            ADD_FAILURE() << "no error for " << part;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("Audio/X.wav: " + part), std::string::npos)
                << e.what();
        }
    };
    expectError({'R', 'I', 'F', 'F'}, "not a RIFF/WAVE file");
    auto truncated = bytes;
    // The six samples take 12 bytes; with 3 cut off, the size stated in the chunk header runs past
    // the end of the data.
    truncated.resize(truncated.size() - 3);
    expectError(truncated, "chunk \"data\" is truncated");
    auto floaty = bytes;
    // In the plain 44-byte WAV header, offset 20 holds the low byte of the format code, and offset
    // 34, changed further down, that of the bits per sample.
    floaty[20] = 3;  // IEEE float samples
    expectError(floaty, "unsupported sample format 3");
    auto mono8 = bytes;
    mono8[34] = 24;
    expectError(mono8, "unsupported sample size 24 bits");
}

TEST(AudioAssetsTest, GeneratedGameSoundsLoadThroughResources) {
    Harness h;
    for (const char* name :
         {"UIButtonClick", "LevelCompleted", "LevelFailed", "Collision", "DefaultMusic"}) {
        auto* clip = Resources::Load<AudioClip>(std::string("Audio/") + name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_GT(clip->Length(), 0.01f) << name;
    }
    EXPECT_NEAR(Resources::Load<AudioClip>("Audio/DefaultMusic")->Length(), 8.0f, 1e-3);
}

}  // namespace

namespace {

// The mixer path, on SDL's silent "dummy" driver (no sound card needed).
TEST(RealAudioDeviceTest, MixerPathPlaysMutesAndStops) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioSystem::UseRealDevice(true);
    // Declared outside the block so that it outlives the harness; the check after the block needs
    // the clip once the device has closed.
    auto clip = AudioClip::FromWav("Long", Silence(30.0f));
    {
        Harness h;
        AudioSystem& audio = *AudioSystem::Get();
        // Put back as soon as the device has been opened, because the skip on the next line
        // returns from the test and later tests expect the null device.
        AudioSystem::UseRealDevice(false);
        if (audio.IsNullDevice()) GTEST_SKIP() << "no dummy audio driver here";
        auto* src = h.Make("Music").AddComponent<AudioSource>();
        src->SetClip(clip.get());
        src->SetLoop(true);
        src->Play();
        h.Step();
        EXPECT_TRUE(src->IsPlaying());
        src->SetMute(true);
        h.Step();
        EXPECT_TRUE(src->IsPlaying()) << "muted, still playing";
        src->PlayOneShot(clip.get());
        // The looping clip and the one-shot are separate voices even though both play the same
        // clip.
        EXPECT_EQ(src->ActiveVoices(), 2);
        src->Pause();
        h.Step();
        EXPECT_FALSE(src->IsPlaying());
        EXPECT_EQ(src->ActiveVoices(), 2) << "paused voices stay";
        src->UnPause();
        src->Stop();
        h.Step();
        EXPECT_FALSE(src->IsPlaying());
        EXPECT_NE(clip->DeviceChunk(), nullptr);
    }
    EXPECT_EQ(clip->DeviceChunk(), nullptr) << "the mixer copy goes with the device";
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
