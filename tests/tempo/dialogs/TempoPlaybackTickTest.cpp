// The tempo dialogs' playback on the window layer's manual clock, which
// also drives the play clock: the 15 ms tick moves the play position,
// thins out the display updates and stops at the end of the range only
// after its first second; the toggle prepares the live analysis and takes
// the result over once; range moves stop the playback and redraw.
#include "tempo/dialogs/TempoPlayback.h"

#include "tempo/TempoAnalysis.h"
#include "tempo/dialogs/TempoDialogState.h"
#include "tempo/dialogs/TempoRangeView.h"
#include "tempo/dialogs/TempoTaps.h"

#include "ModelFixture.h"
#include "RecordingTempoHost.h"
#include "WaveProject.h"
#include "tests/gui/fixture/ControlFixture.h"
#include "tests/support/PlainWindowClass.h"

#include "audio/DirectSoundOutput.h"
#include "audio/Playback.h"
#include "platform/user/Timer.h"
#include "TempoTestTimes.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tev::test;

namespace {

constexpr int32_t kStart = 1000;

struct TickingHost : RecordingTempoHost {
    struct Window : CWnd {
        TempoStretchContext* context = nullptr;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == WM_TIMER && OnTempoDialogTimer(*this, *context, wParam))
                return 0;
            return CWnd::WindowProc(message, wParam, lParam);
        }
    } ticking;
    CWnd& DialogWindow() override { return ticking; }
    YJ_Status* StatusDisplay() override { return &status; }
};

class TempoPlaybackTick : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        UseManualUserClock(50000);
        SetPlaybackTimeSource([] { return static_cast<DWORD>(GetUserClockTime()); });
        ResetBpmDialogState();
        ClearTapResults();
        context = std::make_unique<TempoStretchContext>();
        host.ticking.context = context.get();
        ASSERT_TRUE(host.ticking.CreateEx(0, PlainWindowClass(), "", WS_POPUP, 0, 0, 100, 40, nullptr, nullptr));
        ASSERT_TRUE(host.status.Create("", WS_CHILD | WS_VISIBLE, {0, 0, 80, 20}, &host.ticking, 403));
        host.wave = &wave.project;
        host.view = wave.sample;
        wave.project.pi_Periods = kRate;
        state.wizard = &host;
        state.result.analysisStart = kStart;
    }
    void TearDown() override
    {
        state.wizard = nullptr;
        SetPlayingFlag(false);
        host.ticking.DestroyWindow();
        SetPlaybackTimeSource(nullptr);
        UseRealUserClock();
        ModelFixture::TearDown();
    }
    // Playback as the engine reports it, its clock starting now.
    void Play()
    {
        SetPlayingFlag(true);
        StampPlayClock(kRate);
        state.firstTick = true;
        state.playbackTimer = host.ticking.SetTimer(kPlaybackTickTimer, kPlaybackTickMs);
    }

    BpmDialogState& state = GetBpmDialogStateRecord();
    std::unique_ptr<TempoStretchContext> context;
    WaveProject wave{std::vector<int16_t>(kRate * 20, 0)};
    TickingHost host;
};

TEST_F(TempoPlaybackTick, TheTickFollowsTheClockAndThinsOutTheDisplays)
{
    state.result.analysisEnd = kStart + 10 * kRate;
    NotifyStatusRange(0, 20 * kRate, 0);
    Play();
    AdvanceClock(15 * 40, 1); // 40 ticks
    EXPECT_TRUE(IsPlaying(nullptr, 0));
    EXPECT_NEAR(state.playPosition, kStart + kRate * 600 / 1000, kRate * 15 / 1000);
    EXPECT_EQ(state.ticks, 40u);
    EXPECT_EQ(host.clickShows, 2);     // ticks 0 and 20
    EXPECT_EQ(host.tempoRefreshes, 1); // tick 0
    // The status display heard every tenth tick, the last at tick 30.
    EXPECT_NEAR(host.status.position, kStart + kRate * 465 / 1000, kRate * 15 / 1000);

    // A mono view on the ring-buffer output counts two frames per clock sample.
    SampleBase->sb_Flags2 |= DS_OUTPUT_FLAG;
    AdvanceClock(15, 1);
    SampleBase->sb_Flags2 &= ~DS_OUTPUT_FLAG;
    EXPECT_EQ(state.playPositionMultiplier, 2);
    EXPECT_NEAR(state.playPosition, kStart + 2 * kRate * 615 / 1000, 2 * kRate * 15 / 1000);
}

// The live analysis' status line becomes the lock text with the tempo
// display's refresh (every 40th tick) and once more when the playback stops.
TEST_F(TempoPlaybackTick, TheAnalysisStatusLineBecomesTheLockText)
{
    state.result.analysisEnd = kStart + 10 * kRate;
    Play();
    context->statusLine = "Locked 120.0, Tapped - ";
    AdvanceClock(15, 1); // tick 0
    EXPECT_EQ(state.lockText, "Locked 120.0, Tapped - ");
    EXPECT_TRUE(TestBpmWizardFlag(0x2));
    context->statusLine = "Unlocked, Tapped 98.0";
    AdvanceClock(15 * 39, 1);
    EXPECT_TRUE(TestBpmWizardFlag(0x2)) << "not before tick 40";
    AdvanceClock(15, 1);
    EXPECT_FALSE(TestBpmWizardFlag(0x2));
    context->statusLine = "Locked 98.0, Tapped 98.0";
    ToggleTempoPlayback(*context, &wave.project, kKeepClickGain); // the stop
    EXPECT_EQ(state.lockText, "Locked 98.0, Tapped 98.0");
    EXPECT_TRUE(TestBpmWizardFlag(0x2));
}

TEST_F(TempoPlaybackTick, TheEndOfTheRangeStopsOnlyAfterTheFirstSecond)
{
    state.result.analysisEnd = kStart + kRate / 2; // reached after half a second
    state.taps = {5000, 6000};
    Play();
    AdvanceClock(900, 1);
    EXPECT_TRUE(IsPlaying(nullptr, 0));
    EXPECT_GE(state.playPosition, state.result.analysisEnd);
    AdvanceClock(150, 1);
    EXPECT_FALSE(IsPlaying(nullptr, 0));
    EXPECT_EQ(state.playbackTimer, 0u);
    EXPECT_EQ(state.playPosition, kStart);
    EXPECT_TRUE(state.taps.empty());
    EXPECT_EQ(host.status.position, host.status.rangeMin);
}

TEST_F(TempoPlaybackTick, TheToggleStartsTheLiveAnalysisAndTakesTheResultOverOnce)
{
    wave.project.RangeInfo.ri_Left = 4410;
    context->busy = 0;
    context->onsetRing.fill(7);
    state.resultTaken = true;
    state.clickOn = true;
    SetBpmWizardFlag(0x8); // no arrangement: the music plays at half level
    EXPECT_FALSE(ToggleTempoPlayback(*context, &wave.project, 0.25f));
    EXPECT_FALSE(state.resultTaken);
    EXPECT_EQ(state.result.analysisStart, 4410);
    EXPECT_EQ(context->referencePosition, 4410);
    EXPECT_EQ(context->busy.load(), 1);
    EXPECT_EQ(context->onsetRing[50], 0);
    EXPECT_FLOAT_EQ(context->phases.click.gain, 0.25f);
    EXPECT_FLOAT_EQ(context->phases.click.musicGain, 0.5f);
    EXPECT_FALSE(state.clickOn);
    // No device plays here: the wave is not left as the playing project.
    EXPECT_EQ(GetPlayingProject(), nullptr);
    EXPECT_FALSE(ToggleTempoPlayback(*context, nullptr, 0.25f));

    SetPlayingFlag(true);
    EXPECT_TRUE(ToggleTempoPlayback(*context, &wave.project, kKeepClickGain));
    EXPECT_FALSE(IsPlaying(nullptr, 0));
    EXPECT_EQ(context->busy.load(), 0);
    EXPECT_FLOAT_EQ(context->phases.click.gain, 0.25f);
    SetPlayingFlag(true);
    EXPECT_FALSE(ToggleTempoPlayback(*context, &wave.project, kKeepClickGain)); // taken over already
}

// The range moves act on the open dialog's wave: its range left, the
// analysis start and the play position, its wave view and the view span.
TEST_F(TempoPlaybackTick, RangeMovesStopThePlaybackMoveTheWavesRangeAndRedraw)
{
    wave.project.RangeInfo.ri_Left = 0;
    wave.project.RangeInfo.ri_Right = 10 * kRate;
    state.waveViewWidth = 2 * kRate;
    TrackViewRect& view = wave.sample->si_Views[0];
    view.tv_FirstPos = 0;
    view.tv_LastPos = 2 * kRate;
    SetPlayingFlag(true);
    EXPECT_FALSE(MoveAnalysisStart(*context, 10 * kRate)); // at "E"
    EXPECT_TRUE(IsPlaying(nullptr, 0));
    EXPECT_EQ(host.redraws, 0);
    EXPECT_TRUE(MoveAnalysisStart(*context, 9 * kRate + kRate / 2));
    EXPECT_FALSE(IsPlaying(nullptr, 0));
    EXPECT_EQ(state.result.analysisStart, 9 * kRate + kRate / 2);
    EXPECT_EQ(state.playPosition, 9 * kRate + kRate / 2);
    EXPECT_EQ(wave.project.RangeInfo.ri_Left, 9 * kRate + kRate / 2);
    EXPECT_EQ(view.tv_FirstPos, 9 * kRate + kRate / 2);
    EXPECT_EQ(view.tv_LastPos, 11 * kRate + kRate / 2);
    EXPECT_EQ(GetTempoViewSpan(), kRate / 2); // the half second left before "E"
    EXPECT_EQ(host.redraws, 1);
    EXPECT_FALSE(MoveAnalysisStart(*context, 9 * kRate)) << "before the moved start";
    EXPECT_TRUE(MoveAnalysisStart(*context, 9 * kRate + kRate / 2)) << "at it";
    EXPECT_EQ(host.redraws, 2);

    wave.project.RangeInfo.ri_Left = 3 * kRate;
    view.tv_FirstPos = 3 * kRate;
    view.tv_LastPos = 5 * kRate;
    SetPlayingFlag(true);
    EXPECT_TRUE(MoveTempoPlayPosition(*context, 20 * kRate, false)); // clamped to "E"
    EXPECT_FALSE(IsPlaying(nullptr, 0));
    EXPECT_EQ(state.playPosition, 10 * kRate);
    EXPECT_EQ(state.result.analysisStart, 10 * kRate);
    EXPECT_EQ(wave.project.RangeInfo.ri_Left, 10 * kRate);
    // Centred it would begin at 9 s and run past "E": it ends at "E".
    EXPECT_EQ(view.tv_FirstPos, 8 * kRate);
    EXPECT_EQ(view.tv_LastPos, 10 * kRate);
    EXPECT_EQ(host.redraws, 3);

    state.wizard = nullptr;
    EXPECT_FALSE(MoveAnalysisStart(*context, 9 * kRate)) << "no dialog open";
    EXPECT_FALSE(MoveTempoPlayPosition(*context, 9 * kRate, false));
    state.wizard = &host;
}

// Each tick shows the play position in the dialog's wave view: the wave is
// redrawn, and once the position leaves the view the view moves to it.
TEST_F(TempoPlaybackTick, TheWaveViewFollowsThePlayPosition)
{
    wave.project.RangeInfo.ri_Left = kStart;
    wave.project.RangeInfo.ri_Right = kStart + 15 * kRate;
    state.result.analysisEnd = kStart + 15 * kRate;
    TrackViewRect& view = wave.sample->si_Views[0];
    view.tv_FirstPos = 0;
    view.tv_LastPos = 2 * kRate;
    SetTempoViewSpan(kRate);
    Play();
    AdvanceClock(15 * 10, 1);
    EXPECT_EQ(host.redraws, 10);
    EXPECT_EQ(view.tv_FirstPos, 0) << "still in view";
    AdvanceClock(15 * 200, 1); // past the view's end
    EXPECT_GT(state.playPosition, 2 * kRate);
    EXPECT_LE(view.tv_FirstPos, state.playPosition);
    EXPECT_GE(view.tv_LastPos, state.playPosition);
    EXPECT_EQ(view.tv_LastPos - view.tv_FirstPos, kRate);
    EXPECT_EQ(host.redraws, 210);
    // A play position at the material's start is shown too; none is not.
    SetPlayingFlag(false);
    state.playPosition = 0;
    EXPECT_TRUE(FollowOpenTempoPlayCursor());
    EXPECT_EQ(host.redraws, 211);
    state.playPosition = -1;
    EXPECT_FALSE(FollowOpenTempoPlayCursor());
    EXPECT_EQ(host.redraws, 211);
}

} // namespace
