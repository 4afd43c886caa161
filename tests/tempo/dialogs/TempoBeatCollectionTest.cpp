// The tempo dialogs' analysis runs on an accented click track that sox
// builds: the automatic analysis finds its tempo, and the beats of that
// tempo become DSP beat markers on the clicks, bar starts on the accents,
// or are taken back out when the run was cancelled.
#include "tempo/dialogs/TempoBeatCollection.h"

#include "tempo/BeatMarkers.h"
#include "tempo/TempoAnalysis.h"
#include "tempo/dialogs/TempoDialogState.h"

#include "RecordingTempoHost.h"
#include "TestSupport.h"
#include "WaveProject.h"
#include "tests/support/PlainWindowClass.h"

#include "audio/ShellServices.h"
#include "model/SmallRecords.h"
#include "platform/user/Input.h"
#include "TempoTestTimes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

void Sox(std::vector<std::string> args)
{
    args.insert(args.begin(), "sox");
    const tev::test::CommandResult r = tev::test::RunCommand(args);
    ASSERT_EQ(r.exitCode, 0) << r.output;
}

// 20 bars at 120 BPM (or `bpm`), the first beat of each bar of four louder.
std::vector<int16_t> AccentedClicks(const tev::test::TempDir& dir, double bpm = 120)
{
    auto beat = [&](const std::string& name, double volume) {
        const std::string click = dir / (name + "c.wav"), out = dir / (name + ".wav");
        Sox({"-n", "-r", "44100", "-c", "1", "-b", "16", click, "synth", "0.02", "sine", "1000", "vol",
             std::to_string(volume), "fade", "q", "0.001", "0.02", "0.015"});
        Sox({click, out, "pad", "0", std::to_string(60 / bpm - 0.02)});
        return out;
    };
    const std::string loud = beat("loud", 0.95), soft = beat("soft", 0.5);
    const std::string bar = dir / "bar.wav", track = dir / "track.wav", raw = dir / "track.raw";
    Sox({loud, soft, soft, soft, bar});
    Sox({bar, track, "repeat", "19"});
    Sox({track, "-t", "raw", "-e", "signed", "-b", "16", raw});
    std::ifstream in(raw, std::ios::binary);
    std::vector<int16_t> v;
    for (int16_t x; in.read(reinterpret_cast<char*>(&x), sizeof x);)
        v.push_back(x);
    return v;
}

class TempoBeatCollection : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetBpmDialogState();
        ClearTapResults();
        ResetAll(context);
        wave.project.pi_Periods = 44100;
        NewList(&wave.project.pi_DspMarkerList, &wave.project.pi_DspMarkerCount);
    }
    void TearDown() override { FreeDspMarkerList(&wave.project.pi_DspMarkerList, &wave.project.pi_DspMarkerCount); }
    std::vector<DspMarkerEntry*> Markers()
    {
        std::vector<DspMarkerEntry*> v;
        for (auto* d = FirstEntry<DspMarkerEntry>(&wave.project.pi_DspMarkerList); d; d = NextEntry(d))
            v.push_back(d);
        return v;
    }

    tev::test::TempDir dir;
    WaveProject wave{AccentedClicks(dir)};
    TempoStretchContext& context = GetTempoStretchContext();
    BpmDialogState& state = GetBpmDialogStateRecord();
};

TEST_F(TempoBeatCollection, BeatsOfTheFoundTempoBecomeMarkersOnTheClicks)
{
    ASSERT_TRUE(RunAutomaticAnalysis(context, &wave.project));
    EXPECT_TRUE(state.analysisDone);
    EXPECT_NEAR(state.result.tempo, 120, 0.5);
    EXPECT_NEAR(state.resultTempo, 120, 0.5);
    EXPECT_EQ(state.savedResult.tempo, state.result.tempo);

    // An old beat marker goes; other DSP markers stay.
    AddProjectBeatMarker(&wave.project, 1234, 0x2);
    AddProjectBeatMarker(&wave.project, 999, 0x8);
    const int32_t written = WriteBeatMarkersFromAnalysis(context, &wave.project);
    ASSERT_GE(written, 70);
    int bars = 0;
    for (DspMarkerEntry* d : Markers()) {
        if (d->dm_Status == 0x8) {
            EXPECT_EQ(d->dm_Position, 999u);
            continue;
        }
        const auto at = static_cast<int32_t>(d->dm_Position);
        const auto click = static_cast<int32_t>(std::lround(static_cast<double>(at) / kPeriod));
        EXPECT_NEAR(at, click * kPeriod, 1102) << at;
        // The kind is the status: 3 a bar start on the loud click, 2 a beat.
        EXPECT_EQ(d->dm_Status, click % 4 == 0 ? 3u : 2u) << click;
        bars += d->dm_Status == 3;
    }
    EXPECT_EQ(CountDspBeatMarkers(&wave.project), written);
    EXPECT_NEAR(bars, written / 4, 1);
    EXPECT_EQ(state.positions.size(), state.beatKinds.size());
}

// Both runs show the wait cursor while they work, and put it back.
TEST_F(TempoBeatCollection, PositionsCountFromTheWaveStart)
{
    static std::vector<bool> cursors;
    cursors.clear();
    GetShellServices().SetWaitCursor = [](bool on) { cursors.push_back(on); };
    ASSERT_TRUE(RunAutomaticAnalysis(context, &wave.project));
    const int32_t n = CollectBeatPositions(context, &wave.project, false);
    GetShellServices().SetWaitCursor = nullptr;
    EXPECT_EQ(cursors, (std::vector<bool>{true, false, true, false}));
    ASSERT_GT(n, 0);
    EXPECT_TRUE(state.beatKinds.empty());
    const std::vector<int32_t> fromZero = state.positions;
    state.result.analysisStart = 1000;
    ASSERT_EQ(CollectBeatPositions(context, &wave.project, false), n);
    for (size_t i = 0; i < fromZero.size(); ++i)
        EXPECT_EQ(state.positions[i], fromZero[i] + 1000);
}

TEST_F(TempoBeatCollection, KeptMarkersMarkTheWaveAndCancelledOnesGo)
{
    ASSERT_TRUE(RunAutomaticAnalysis(context, &wave.project));
    SetBpmWizardFlag(0x400000); // write beat markers
    StoreBeatMarkers(context, &wave.project);
    EXPECT_GT(CountDspBeatMarkers(&wave.project), 70);
    EXPECT_TRUE(wave.project.pi_Flags & 0x1000);

    // Only for the manipulations: the wave is not marked.
    wave.project.pi_Flags = 0;
    SetBpmWizardFlag(0x800000);
    StoreBeatMarkers(context, &wave.project);
    EXPECT_GT(CountDspBeatMarkers(&wave.project), 70);
    EXPECT_EQ(wave.project.pi_Flags & 0x1000, 0u);

    // A run stopped by Escape takes its markers back out, the other DSP markers stay.
    AddProjectBeatMarker(&wave.project, 999, 0x8);
    InjectKey(VK_ESCAPE, true);
    StoreBeatMarkers(context, &wave.project);
    InjectKey(VK_ESCAPE, false);
    EXPECT_TRUE(state.collectionCancelled);
    EXPECT_EQ(CountDspBeatMarkers(&wave.project), 0);
    EXPECT_EQ(wave.project.pi_DspMarkerCount, 1);
}

// With the finder open, the analysis shows its progress in the finder's
// status display; the music (clicks at 177 BPM: nine within 120000
// frames) that starts after 150000 frames of silence moves the
// start of the marked range and becomes the reference position, so that
// the next analysis starts there without searching again.
TEST_F(TempoBeatCollection, TheMusicStartFoundMovesTheRangeAndShowsTheProgress)
{
    constexpr int32_t kSilence = 150000;
    constexpr int32_t kBeat = 14949; // frames, at 177 BPM
    std::vector<int16_t> values(kSilence, 0);
    const std::vector<int16_t> clicks = AccentedClicks(dir, 177);
    values.insert(values.end(), clicks.begin(), clicks.end());
    WaveProject late(values);
    late.project.pi_Periods = 44100;
    RecordingTempoHost host;
    ASSERT_TRUE(host.window.CreateEx(0, tev::test::PlainWindowClass(), "", WS_POPUP, 0, 0, 100, 40, nullptr, nullptr));
    ASSERT_TRUE(host.status.Create("", WS_CHILD | WS_VISIBLE, {0, 0, 80, 20}, &host.window, 403));
    host.wave = &late.project;
    state.finder = &host;

    ASSERT_TRUE(RunAutomaticAnalysis(context, &late.project));
    const int32_t start = late.project.RangeInfo.ri_Left;
    EXPECT_NEAR(start, kSilence - 1000, 200);
    EXPECT_EQ(state.result.analysisStart, start);
    EXPECT_EQ(context.referencePosition, start);
    const float tempo = state.result.tempo;
    EXPECT_NEAR(tempo, 177, 0.5);
    // The main pass's blocks from the music start on, then back to 0.
    EXPECT_EQ(host.status.rangeMax, (late.project.pi_Size - start) / TempoStretchContext::kBlockSize + 2);
    EXPECT_EQ(host.status.position, 0);
    EXPECT_FALSE(context.progress.Shown()); // the display is the dialog's only while it runs

    ASSERT_TRUE(RunAutomaticAnalysis(context, &late.project));
    EXPECT_EQ(late.project.RangeInfo.ri_Left, start);
    EXPECT_EQ(state.result.tempo, tempo);
    // The beats of that tempo lie on the clicks, counted from the wave's start.
    ASSERT_GT(CollectBeatPositions(context, &late.project, false), 20);
    for (const int32_t at : state.positions) {
        const int32_t sinceFirst = at - kSilence;
        EXPECT_GE(sinceFirst, -1102);
        const int32_t off = (sinceFirst % kBeat + kBeat) % kBeat;
        EXPECT_LE(std::min(off, kBeat - off), 1102) << at;
    }
    state.finder = nullptr;
    host.window.DestroyWindow();
}

} // namespace
