// Sound recorded at another sample rate than the movie's, brought in as a
// user does: the object lasts as long as the sound, and the mixed movie
// plays all of it at its own pitch, as soxi and sox measure the mix.
#include "EditingFixture.h"

#include "editing/AddFile.h"
#include "editing/InsertModes.h"
#include "editing/WaveProjektObjects.h"

#include "audio/MixKernels.h"
#include "audio/SampleBase.h"
#include "audio/Mixdown.h"
#include "audiofx/AudioFXSlots.h"
#include "audiofx/EffectFactory.h"
#include "import/FileKinds.h"
#include "tempo/TempoPitchCall.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>
#include "TestSupport.h"

namespace editing {
namespace {

class ForeignRateSoundTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        SetDspModuleFolder((tev::test::BinaryDir() + "/no-modules").c_str());
        FreeDspModules();
        BuildDitherTable(1, 0.0);
        InstallAudioEffectServices();
        InstallTempoServices();
    }
    void TearDown() override
    {
        RemoveTempoServices();
        RemoveAudioEffectServices();
        SetDspModuleFolder(nullptr);
        EditingTest::TearDown();
    }
};

// A value of sox's statistics of the left channel of [from, from + length) s.
double SoxStat(const std::string& path, const std::string& name, double from, double length)
{
    const std::string out = tev::test::RunCommand({"sox", path, "-n", "trim", std::to_string(from),
                                                   std::to_string(length), "remix", "1", "stat"})
                                .output;
    const size_t at = out.find(name);
    return at == std::string::npos ? -1.0 : std::stod(out.substr(out.find(':', at) + 1));
}

TEST_F(ForeignRateSoundTest, AFileOfAnotherRateLastsAndSoundsAsItWasRecorded)
{
    struct Case {
        int fileRate, movieRate;
    };
    // 16 kHz in 44.1 kHz has no exact rate pair: its factor is nudged.
    for (const Case c : {Case{44100, 48000}, {48000, 44100}, {32000, 48000}, {16000, 44100}}) {
        SCOPED_TRACE(testing::Message() << c.fileRate << " Hz in " << c.movieRate << " Hz");
        ArrangementBuilder b(2);
        b.vip->pi_Periods = c.movieRate;
        const std::string wav = Tone("tone" + std::to_string(c.fileRate) + ".wav", c.fileRate, 2, 4.0);
        PlayListEntry* o = AddFileToArrangement(wav.c_str(), wav.c_str(), 0, 0, b.vip, INSERT_OPTION_UPDATE_END,
                                                IsInsertableFileType(40), 0, 0, -1);
        ASSERT_NE(o, nullptr);
        const int32_t fourSeconds = 4 * c.movieRate;
        EXPECT_NEAR(o->ple_EndZeit - o->ple_StartZeit, fourSeconds, 1);
        EXPECT_NEAR(b.vip->pi_Size, fourSeconds, 1);

        const std::string mix = work + "/mix" + std::to_string(c.fileRate) + ".wav";
        ASSERT_EQ(MixdownToWaveFile(b.vip, mix.c_str(), b.vip->pi_Size, false, -1), 1);
        const std::string frames = tev::test::RunCommand({"soxi", "-s", mix}).output;
        EXPECT_NEAR(std::stol(frames), fourSeconds, 1);
        // The tone keeps its pitch (played sample for sample it is 8 % to
        // 50 % off) and nothing modulates it: a resampler started anew on
        // each block would leave sidebands a block's rate apart.
        const auto tone = tev::test::RunPythonScript("support/tone_frequency.py", {mix, "0.5", "3.5"});
        ASSERT_EQ(tone.exitCode, 0) << tone.output;
        std::istringstream measured(tone.output);
        double frequency = 0, sidebands = 0;
        measured >> frequency >> sidebands;
        EXPECT_NEAR(frequency, 440.0, 440.0 * 0.001);
        EXPECT_LT(sidebands, -60.0) << "dB under the tone";
        // The tone plays to the end: the mix's last tenth of a second holds
        // it at its level (0.6 peak: RMS 0.42, halved by the master).
        EXPECT_GT(SoxStat(mix, "RMS     amplitude", 3.85, 0.1), 0.1);
    }
}

// A camera clip whose sound was recorded at 44.1 kHz, in a 48 kHz movie:
// its extracted sound lasts the clip's 4 seconds (192,000 samples) and the
// mix plays its tone to the end.
TEST_F(ForeignRateSoundTest, AClipsSoundOfAnotherRateLastsAsLongAsItsPicture)
{
    const std::string clip = dir / "media/camera.avi";
    loader::Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=4", "-f",
                 "lavfi", "-i", "sine=frequency=440:duration=4:sample_rate=44100", "-c:v", "mjpeg", "-c:a", "pcm_s16le",
                 clip});
    ArrangementBuilder b(4);
    b.vip->pi_Periods = 48000;
    PlayListEntry* picture = AddFileToArrangement(clip.c_str(), clip.c_str(), 0, ENDLESS, b.vip,
                                                  INSERT_OPTION_UPDATE_END, IsInsertableFileType(40), 0, 0, -1);
    ASSERT_NE(picture, nullptr);
    std::vector<PlayListEntry*> sound;
    for (PlayListEntry* o : ObjectsOf(b.Track(1)))
        sound.push_back(o);
    ASSERT_EQ(sound.size(), 1u) << "the clip's sound below it";
    EXPECT_NEAR(picture->ple_EndZeit - picture->ple_StartZeit, 192000, 48000 / 25);
    EXPECT_NEAR(sound[0]->ple_EndZeit - sound[0]->ple_StartZeit, 192000, 48000 / 25);
    const std::string mix = work + "/camera.wav";
    ASSERT_EQ(MixdownToWaveFile(b.vip, mix.c_str(), b.vip->pi_Size, false, -1), 1);
    const double level = SoxStat(mix, "RMS     amplitude", 1.0, 0.1);
    EXPECT_GT(level, 0.02);
    EXPECT_NEAR(SoxStat(mix, "RMS     amplitude", 3.85, 0.1), level, level / 10) << "the tone heard to the clip's end";
}

// Placed with room made on its track, the sound needs the room it plays
// for: material within that length gets a new track above it.
TEST_F(ForeignRateSoundTest, RoomIsMadeForTheLengthTheSoundPlays)
{
    ArrangementBuilder b(2);
    b.vip->pi_Periods = 48000;
    ProjektInfo* wave = FilledWaveProjekt("short.wav", 4410, 2);
    ASSERT_NE(wave, nullptr);
    wave->pi_Periods = 44100;
    wave->RangeInfo.ri_Left = 0;
    wave->RangeInfo.ri_Right = 4410;
    // From 4500 on: past the file's 4410 frames, within the 4800 it plays.
    PlaceMediaObject(b, FilledWaveProjekt("later.wav", 1000, 2), 0, 4500, 5500);
    SampleBase->sb_CurrentWaveProjekt = wave;
    PlayListEntry* o = InsertWaveProjektOnTrack(b.vip, 0, 0, WaveObjectStyle{}, true);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(b.vip->pi_SampleInfoCount, 3) << "a track made above the occupied one";
    EXPECT_EQ(Rows(b.vip), (std::vector<ObjectRow>{{0, 0, 4800, 0, 4800}, {1, 4500, 5500, 0, 1000}}));
}

} // namespace
} // namespace editing
