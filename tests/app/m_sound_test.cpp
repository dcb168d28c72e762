/*
 * Drives the sound and vibration managers from prefabs and config assets written to disk. A
 * request goes from a static call to the registered manager, which looks its key up in the config
 * and plays through an audio source or the haptics. The player data gates both: its switches
 * silence them while they run, and without it neither registers. Results are read back from
 * recorded audio calls, recorded pulses and the log, so the tests clear those records between
 * steps.
 */
#include "app/m_sound.h"

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "platform/audio/wav.h"
#include "platform/device/haptics.h"
#include "platform/device/preferences.h"

using namespace platform;
using namespace Vantor::Quillet::AppManagers;
using namespace Vantor::Quillet::Configs;
using AppTests::AppFixture;
using M = Nimbrel::Common::ManagersCore::Managers;

namespace {
struct FeedbackTest : AppFixture {
    FeedbackTest() {
        WriteConfigs(1, {1});
        WriteConfigManager();
        WavData w;
        w.frequency = 8000;
        w.samples.assign(4000, 0);
        // The folder has to exist before the WAV files are written into it.
        std::filesystem::create_directories(root / "Audio");
        WriteWavFile(root / "Audio/Click.wav", w);
        WriteWavFile(root / "Audio/Music.wav", w);
        // Collision has an entry with a null clip, while LevelFailed has no entry at all; the two
        // cases give different errors when played.
        Put("Audio/Sounds", R"({"type": "Vantor.Quillet.Configs.SoundsConfig", "fields": {
            "music": [{"key": "DefaultMusic", "value": {"clip": {"asset": "Audio/Music"}, "volume": 0.5}}],
            "sounds": [{"key": "UIButtonClick", "value": {"clip": {"asset": "Audio/Click"}, "volume": 0.8}},
                       {"key": "Collision", "value": {"clip": null, "volume": 1}}]}})");
        // The two sources sit on child objects, and the refs bind them to the manager by id across
        // the prefab's hierarchy.
        Put("Managers/Sound", R"({"root": {"name": "MSound", "components": [
            {"type": "Vantor.Quillet.AppManagers.MSound", "fields": {
                "_soundsConfig": {"asset": "Audio/Sounds"},
                "_musicSource": {"ref": "music"}, "_soundSource": {"ref": "sound"}}}],
            "children": [
                {"name": "Music", "components": [{"type": "Platform.AudioSource", "id": "music"}]},
                {"name": "Sound", "components": [{"type": "Platform.AudioSource", "id": "sound"}]}]}})");
        // One default pulse and one custom pulse, because the throttle treats them differently.
        // RoundLose is left out so that a request for it finds no entry.
        Put("Audio/Vibrations", R"({"type": "Vantor.Quillet.Configs.VibrationsConfig", "fields": {
            "vibrations": [
                {"key": "UIButtonClick", "value": {"useCustom": false}},
                {"key": "RoundWin", "value": {"useCustom": true, "duration": 120, "strength": 200}}]}})");
        Put("Managers/Vibrations", R"({"root": {"name": "MVibrations", "components": [
            {"type": "Vantor.Quillet.AppManagers.MVibrations", "fields": {
                "_vibrationsConfig": {"asset": "Audio/Vibrations"}, "_enableLog": true}}]}})");
    }
    // Kept out of the constructor because one test needs the managers to start with no player
    // data.
    MData* StartData() {
        MakeConfig();
        return MakeData();
    }
    // Looks at direct children only and answers null when none has the name.
    AudioSource* Source(SceneObject& o, const char* name) {
        for (int i = 0; i < o.GetTransform().ChildCount(); ++i) {
            SceneObject& c = o.GetTransform().GetChild(i).Owner();
            if (c.Name() == name) return c.GetComponent<AudioSource>();
        }
        return nullptr;
    }
    // Returns the recorded audio calls as text and clears the record, so each use reports what
    // happened since the one before. std::to_string writes six decimals, 0.8 becoming 0.800000,
    // which is why the test compares only the start of the line.
    std::vector<std::string> Calls() {
        std::vector<std::string> out;
        for (auto& c : AudioSystem::Get()->Calls())
            out.push_back(c.source + " " + c.action + " " + c.clip + " " +
                          std::to_string(c.volume));
        AudioSystem::Get()->ClearCalls();
        return out;
    }
};
}  // namespace

TEST_F(FeedbackTest, SoundFollowsThePlayersSwitchAndMutesBothSources) {
    MData* data = StartData();
    SceneObject& o = Spawn("Managers/Sound");
    auto* sound = o.GetComponent<MSound>();
    ASSERT_EQ(M::Resolve<MSound>(), sound);
    AudioSource* music = Source(o, "Music");
    AudioSource* fx = Source(o, "Sound");
    EXPECT_FALSE(music->Mute());
    Sound::PlayMusic(MusicTypes::DefaultMusic);
    Sound::PlaySound(SoundTypes::UIButtonClick);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_TRUE(music->Loop());
    EXPECT_FLOAT_EQ(music->Volume(), 0.5f);
    auto calls = Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].rfind("Sound PlayOneShot Click 0.8", 0), 0u) << calls[1];

    // The switch takes effect at once: no frame is stepped before the sources are found muted.
    data->SoundEnabled = false;
    EXPECT_TRUE(music->Mute());
    EXPECT_TRUE(fx->Mute());
    EXPECT_TRUE(music->IsPlaying());  // goes on, silently
    Sound::PlaySound(SoundTypes::UIButtonClick);
    // An effect requested while switched off is dropped rather than played on the muted source, so
    // nothing is recorded.
    EXPECT_TRUE(Calls().empty());

    // Music started while switched off stays stopped until the next PlayMusic.
    music->Stop();
    Sound::PlayMusic(MusicTypes::DefaultMusic);
    EXPECT_FALSE(music->IsPlaying());
    data->SoundEnabled = true;
    EXPECT_FALSE(music->Mute());
    EXPECT_FALSE(music->IsPlaying());
    Sound::PlayMusic(MusicTypes::DefaultMusic);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(FeedbackTest, MissingEntriesAndClipsOnlyLog) {
    StartData();
    Spawn("Managers/Sound");
    Sound::PlaySound(SoundTypes::LevelFailed);
    Sound::PlaySound(SoundTypes::Collision);
    EXPECT_EQ(Errors(), (std::vector<std::string>{
                            "<b>[MSound]:</b> [SoundManager]: LevelFailed sound is missing",
                            "<b>[MSound]:</b> [SoundManager]: sound audio clip is missing"}));
    EXPECT_TRUE(Calls().empty());
}

TEST_F(FeedbackTest, MissingReferencesStopTheRegistration) {
    StartData();
    // Both prefabs are replaced by ones without references. The sound manager reports each of its
    // three absent references before it gives up, instead of stopping at the first.
    Put("Managers/Sound", R"({"root": {"name": "MSound", "components": [
        {"type": "Vantor.Quillet.AppManagers.MSound", "fields": {}}]}})");
    Put("Managers/Vibrations", R"({"root": {"name": "MVibrations", "components": [
        {"type": "Vantor.Quillet.AppManagers.MVibrations", "fields": {}}]}})");
    Spawn("Managers/Sound");
    Spawn("Managers/Vibrations");
    EXPECT_EQ(M::Resolve<MSound>(), nullptr);
    EXPECT_EQ(M::Resolve<MVibrations>(), nullptr);
    EXPECT_EQ(Errors(),
              (std::vector<std::string>{
                  "<b>[MSound]:</b> [SoundManager]: SoundConfig is not stated",
                  "<b>[MSound]:</b> [SoundManager]: MusicSource is not stated",
                  "<b>[MSound]:</b> [SoundManager]: SoundSource is not stated",
                  "<b>[MSound]:</b> [SoundManager]: Couldn't initialize due to errors",
                  "<b>[MVibrations]:</b> [Vibrations] VibrationsConfig is not stated",
                  "<b>[MVibrations]:</b> [Vibrations] Couldn't initialize due to errors"}));
    h.log().Clear();
    Sound::PlaySound(SoundTypes::UIButtonClick);
    // With no manager registered the static calls log an error of their own and return, so a
    // caller needs no check beforehand.
    Vibrations::PlayVibration(VibrationsTypes::UIButtonClick);
    EXPECT_EQ(Errors(),
              (std::vector<std::string>{
                  "[MSound]: Action failed. Sound Manager is not initialized yet.",
                  "[MVibration]: Action failed. Vibration Manager is not initialized yet."}));
}

TEST_F(FeedbackTest, WithoutPlayerDataBothManagersAbortTheirRegistration) {
    // StartData is deliberately not called, so both managers are left waiting for MData after they
    // spawn.
    Spawn("Managers/Sound");
    Spawn("Managers/Vibrations");
    h.StepSeconds(31);  // the wait for MData runs out
    EXPECT_EQ(M::Resolve<MSound>(), nullptr);
    EXPECT_EQ(M::Resolve<MVibrations>(), nullptr);
    EXPECT_TRUE(h.log().Contains("<b>[MSound]:</b> [SoundManager]: MData unavailable"));
    EXPECT_TRUE(h.log().Contains("<b>[MVibrations]:</b> [Vibrations] MData unavailable"));
}

TEST_F(FeedbackTest, DefaultPulsesAreThrottledByEveryRequestAndCustomOnesNever) {
    MData* data = StartData();
    Spawn("Managers/Vibrations");
    ASSERT_NE(M::Resolve<MVibrations>(), nullptr);
    Haptics& haptics = *Haptics::Get();
    // Counts the pulses since the last count and clears them, so each check sees only its own
    // requests.
    auto count = [&] {
        auto n = haptics.Calls().size();
        haptics.ClearCalls();
        return n;
    };
    // The reference time starts at 0 s of game time, so the game's first 0.011 s pulse nothing.
    Vibrations::PlayVibration(VibrationsTypes::UIButtonClick);
    EXPECT_EQ(count(), 0u);
    // 0.02 s is past the 0.011 s gap, so the first request pulses; the second comes 0 s after it
    // and is dropped.
    h.StepWith(0.02);
    Vibrations::PlayVibration(VibrationsTypes::UIButtonClick);
    Vibrations::PlayVibration(VibrationsTypes::UIButtonClick);  // same instant
    EXPECT_EQ(count(), 1u);
    EXPECT_TRUE(
        h.log().Contains("<b>[MVibrations]:</b> [Vibrations] Played UIButtonClick vibration"));
    // The second request here comes 0.016 s after the last pulse, longer than the gap, yet it
    // stays silent: the dropped one at 0.008 s had already restarted the gap.
    for (int i = 0; i < 2; ++i) {
        h.StepWith(0.008);
        Vibrations::PlayVibration(VibrationsTypes::UIButtonClick);
    }
    EXPECT_EQ(count(), 0u);  // each request moved the reference time
    h.StepWith(0.02);
    Vibrations::PlayVibration(VibrationsTypes::UIButtonClick);
    ASSERT_EQ(haptics.Calls().size(), 1u);
    // This entry states no duration or strength, and its pulse lasts 10 ms at amplitude 10.
    EXPECT_EQ(haptics.Calls()[0].durationMs, 10);
    EXPECT_EQ(haptics.Calls()[0].amplitude, 10);
    // Called only to clear the record.
    count();

    // Two custom requests at the same instant both pulse, with the duration and strength from the
    // config.
    Vibrations::PlayVibration(VibrationsTypes::RoundWin);
    Vibrations::PlayVibration(VibrationsTypes::RoundWin);
    ASSERT_EQ(haptics.Calls().size(), 2u);
    EXPECT_EQ(haptics.Calls()[1].durationMs, 120);
    EXPECT_EQ(haptics.Calls()[1].amplitude, 200);
    count();

    Vibrations::PlayVibration(VibrationsTypes::RoundLose);
    EXPECT_EQ(Errors(), std::vector<std::string>{
                            "<b>[MVibrations]:</b> [Vibrations] RoundLose vibration is missing"});
    // With the switch off even a custom pulse is dropped, although the throttle does not hold
    // those back.
    data->VibrationEnabled = false;
    h.StepWith(1.0);
    Vibrations::PlayVibration(VibrationsTypes::RoundWin);
    EXPECT_EQ(count(), 0u);
}
