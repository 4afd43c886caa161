// The tempo finder's live command over the virtual device: the selected
// object's marked range plays as a preview of kind 39 with a click on
// every beat, and the second use stops it.
#include "ModelFixture.h"
#include "ToneArrangement.h"
#include "VirtualAudio.h"
#include "WaveProject.h"
#include "audio/Playback.h"
#include "audio/PlayUnits.h"
#include "tempo/TempoAnalysis.h"
#include "tempo/TempoPitchCall.h"
#include "TempoTestTimes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

namespace {

// A click track: 20 ms of 1 kHz every beat, the bar's first beat louder.
std::vector<int16_t> Clicks(int32_t seconds)
{
    std::vector<int16_t> v(static_cast<size_t>(seconds) * 44100);
    for (size_t beat = 0; beat * kPeriod < v.size(); ++beat)
        for (size_t i = 0; i < 882 && beat * kPeriod + i < v.size(); ++i)
            v[beat * kPeriod + i] = static_cast<int16_t>((beat % 4 == 0 ? 30000 : 16000) *
                                                         std::sin(2 * std::numbers::pi * 1000 * i / 44100.0));
    return v;
}

class LiveAnalysisTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        InstallTempoServices();
        audio = std::make_unique<VirtualAudio>();
    }
    void TearDown() override
    {
        audio.reset();
        RemoveTempoServices();
        ModelFixture::TearDown();
    }
    std::unique_ptr<VirtualAudio> audio;
    CVirtualAudioDevice& device() { return audio->device; }
};

TEST_F(LiveAnalysisTest, TheLiveCommandPlaysTheMarkedRangeWithClicksAndStopsOnTheSecondUse)
{
    const std::vector<int16_t> clicks = Clicks(40);
    // The finder's analysis first: the phase tracks follow its alternatives.
    WaveProject wave(clicks);
    wave.project.pi_Periods = 44100;
    TempoStretchContext& context = GetTempoStretchContext();
    ResetAll(context);
    WizardAnalysis result;
    ASSERT_TRUE(AnalyseForWizard(context, &wave.project, 0, result));
    ASSERT_NEAR(result.tempo, 120, 0.5);

    // The object's wave project plays over its own marked range, not the
    // arrangement's.
    ToneArrangement arrangement(1, 44100, 44100 * 40);
    PlayListEntry* object = arrangement.Add(0, wave.sample, 0, 44100 * 40);
    object->ple_PI = &wave.project;
    object->ple_EndSample = object->ple_OrigEndSample = 44100 * 40;
    arrangement.project.RangeInfo.ri_Left = 44100 * 35;
    arrangement.project.RangeInfo.ri_Right = 44100 * 36;
    wave.project.RangeInfo.ri_Left = 0;
    wave.project.RangeInfo.ri_Right = 44100 * 30;
    EXPECT_EQ(StartOrStopLiveAnalysis(context, &arrangement.project, 100), LiveCommand::kNone) << "nothing selected";
    object->ple_Flags |= PLE_SELECTED;
    ASSERT_EQ(StartOrStopLiveAnalysis(context, &arrangement.project, 100), LiveCommand::kStarted);
    ASSERT_TRUE(IsPlaying(nullptr, 0));
    EXPECT_EQ(context.referencePosition, 0);
    EXPECT_EQ(PlayUnits[0].pu_SourceKind, PU_SOURCE_LIVE_TEMPO);
    EXPECT_EQ(PlayUnits[0].pu_Channels, 1) << "the sample's channels";
    for (int i = 0; i < 200; ++i) {
        device().Step(1024);
        DispatchWaveOutDoneMessages(0);
    }
    // What was heard: the lowered clicks (at most 15000) and the written
    // ones, on every beat.
    std::vector<int16_t> heard(device().Played().size() / 2);
    std::memcpy(heard.data(), device().Played().data(), heard.size() * 2);
    ASSERT_GT(heard.size(), 100000u);
    EXPECT_GE(context.live.playPosition, static_cast<int32_t>(heard.size())) << "the buffers filled ahead";
    std::vector<int32_t> loud;
    for (size_t i = 0; i < heard.size(); ++i)
        if (std::abs(heard[i]) > 17000 && (loud.empty() || static_cast<int32_t>(i) - loud.back() > 1000))
            loud.push_back(static_cast<int32_t>(i));
    ASSERT_GE(loud.size(), 6u);
    for (size_t i = loud.size() - 5; i < loud.size(); ++i)
        EXPECT_NEAR(loud[i] - loud[i - 1], kPeriod, 150) << i;
    LiveOutcome found;
    EXPECT_EQ(StartOrStopLiveAnalysis(context, &arrangement.project, 100,
                                      [&](const LiveOutcome& outcome) { found = outcome; }),
              LiveCommand::kStopped);
    EXPECT_FALSE(IsPlaying(nullptr, 0));
    EXPECT_EQ(context.busy, 0);
    EXPECT_NEAR(found.tempo, 120, 0.5) << "the run's tempo, read before the context is cleared";
    EXPECT_NE(found.firstBeat, -999);
    EXPECT_EQ(context.live.source.frames, nullptr);
}

} // namespace
