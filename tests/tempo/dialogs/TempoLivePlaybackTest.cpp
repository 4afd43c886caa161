// The dialogs' playback through the virtual audio device: a sox click
// track plays as a preview of kind 39 with the live analysis on it, numpy
// finds the written clicks on the beats over the lowered music, and
// stopping takes what the run found into the dialog's result.
#include "tempo/dialogs/TempoPlayback.h"

#include "tempo/TempoAnalysis.h"
#include "tempo/TempoPitchCall.h"
#include "tempo/dialogs/TempoDialogState.h"

#include "ModelFixture.h"
#include "TestSupport.h"
#include "WaveProject.h"

#include "audio/PlayUnits.h"
#include "audio/Playback.h"
#include "platform/media/AudioOutput.h"
#include "TempoTestTimes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int32_t kBeats = 40;

std::vector<int16_t> SoxClickTrack(const tev::test::TempDir& dir)
{
    const std::string click = dir / "click.wav", beat = dir / "beat.wav", raw = dir / "track.raw";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"sox",  "-n",   "-r",   "44100", "-c",  "1",    "-b", "16",    click,  "synth",
                                   "0.02", "sine", "1000", "vol",   "0.5", "fade", "q",  "0.001", "0.02", "0.015"},
          {"sox", click, beat, "pad", "0", "0.48"},
          {"sox", beat, "-t", "raw", "-e", "signed", "-b", "16", raw, "repeat", std::to_string(kBeats - 1)}}) {
        const tev::test::CommandResult r = tev::test::RunCommand(args);
        EXPECT_EQ(r.exitCode, 0) << r.output;
    }
    std::ifstream in(raw, std::ios::binary);
    std::vector<int16_t> v;
    for (int16_t x; in.read(reinterpret_cast<char*>(&x), sizeof x);)
        v.push_back(x);
    return v;
}

// numpy's reading of the played sound: the starts of the parts louder
// than the music can be (the written clicks), and the loudest value
// before the first of them (the music, the first beat not yet clicked).
struct Heard {
    std::vector<int32_t> clicks;
    int32_t music = 0;
};

Heard Listen(const tev::test::TempDir& dir, const std::vector<int16_t>& played)
{
    const std::string file = dir / "played.raw";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(played.data()), static_cast<std::streamsize>(played.size() * 2));
    const char* script = R"(
import sys, numpy as np
x = np.abs(np.fromfile(sys.argv[1], dtype=np.int16).astype(np.int32))
loud = np.flatnonzero(x > 12000)
starts = loud[np.insert(np.diff(loud) > 1000, 0, True)] if loud.size else loud
print(' '.join(map(str, starts)))
print(int(x[:max(starts[0] - 20, 1)].max()) if starts.size else 0)
)";
    const tev::test::CommandResult r = tev::test::RunCommand({tev::test::PythonInterpreter(), "-c", script, file});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::istringstream out(r.output);
    std::string line;
    Heard heard;
    std::getline(out, line);
    std::istringstream starts(line);
    for (int32_t p; starts >> p;)
        heard.clicks.push_back(p);
    out >> heard.music;
    return heard;
}

class TempoLivePlayback : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        InstallTempoServices();
        UseVirtualAudioDevice(&device);
        ResetBpmDialogState();
        SetBpmWizardFlag(0x8); // no arrangement: the music plays at half level
    }
    void TearDown() override
    {
        StopPlaying();
        CloseAllPlayUnits();
        DispatchWaveOutDoneMessages(0);
        UseVirtualAudioDevice(nullptr);
        RemoveTempoServices();
        ResetBpmDialogState();
        ModelFixture::TearDown();
    }
    CVirtualAudioDevice device;
};

TEST_F(TempoLivePlayback, ThePlaybackClicksOnTheBeatsAndTheStopTakesTheTempoIntoTheResult)
{
    tev::test::TempDir dir;
    const std::vector<int16_t> track = SoxClickTrack(dir);
    ASSERT_EQ(track.size(), static_cast<size_t>(kBeats) * kPeriod);
    WaveProject wave(track);
    wave.project.pi_Periods = 44100;
    TempoStretchContext& context = GetTempoStretchContext();
    ResetAll(context);
    WizardAnalysis found;
    ASSERT_TRUE(AnalyseForWizard(context, &wave.project, 0, found));
    ASSERT_NEAR(found.tempo, 120, 0.5);

    BpmDialogState& s = GetBpmDialogStateRecord();
    s.result.tempo = 0;
    EXPECT_FALSE(ToggleTempoPlayback(context, &wave.project, 1.0f));
    ASSERT_TRUE(IsPlaying(nullptr, 0));
    EXPECT_EQ(PlayUnits[0].pu_SourceKind, kLiveAnalysisPreview);
    for (int i = 0; i < 300; ++i) {
        device.Step(1024);
        DispatchWaveOutDoneMessages(0);
    }
    std::vector<int16_t> played(device.Played().size() / 2);
    std::memcpy(played.data(), device.Played().data(), played.size() * 2);
    ASSERT_GT(played.size(), 12u * kPeriod);

    const Heard heard = Listen(dir, played);
    // The music at half level: the source's clicks peak near 16384.
    EXPECT_NEAR(heard.music, 8192, 800);
    ASSERT_GE(heard.clicks.size(), 8u);
    // Every beat clicked on the sound's beats; the first one where the
    // analysis anchored it, at the click's onset.
    EXPECT_NEAR(heard.clicks[0], 0, 500);
    for (size_t i = 1; i < heard.clicks.size(); ++i)
        EXPECT_NEAR(heard.clicks[i], static_cast<int32_t>(i) * kPeriod, 150) << i;

    EXPECT_TRUE(ToggleTempoPlayback(context, &wave.project, kKeepClickGain));
    EXPECT_FALSE(IsPlaying(nullptr, 0));
    EXPECT_NEAR(s.result.tempo, 120, 0.5);
    EXPECT_NEAR(s.result.firstBeat, heard.clicks.front(), 50);
    EXPECT_TRUE(context.live.frames.empty()) << "the source is freed";
}

} // namespace
