// Tap tempo on the window layer's manual clock: the run of taps during
// playback, its end after long tapping, past the end marker and after two
// idle seconds, and the first tap starting the playback.
#include "tempo/dialogs/TempoTaps.h"

#include "tempo/TempoAnalysis.h"
#include "tempo/dialogs/TempoDialogState.h"

#include "tests/gui/fixture/ControlFixture.h"
#include "tests/support/PlainWindowClass.h"

#include "platform/mfc/Wnd.h"
#include "platform/user/Timer.h"
#include "TempoTestTimes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace tev::test;

namespace {

class TapWindow : public CWnd {
public:
    TempoStretchContext* context = nullptr;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMER && OnTapTimer(*this, *context, wParam))
            return 0;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class TempoTaps : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseManualUserClock(100000);
        ResetBpmDialogState();
        ClearTapResults();
        state.tapPhase = -1;
        state.taps.clear();
        state.result.analysisStart = 500;
        context = std::make_unique<TempoStretchContext>();
        window.context = context.get();
        ASSERT_TRUE(window.CreateEx(0, PlainWindowClass(), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        input.playing = true;
        input.playedPosition = 1000;
        input.startMarker = 0;
        input.endMarker = kRate * 60;
    }
    void TearDown() override { window.DestroyWindow(); }
    bool Tap() { return TapTempo(window, *context, input); }

    BpmDialogState& state = GetBpmDialogStateRecord();
    std::unique_ptr<TempoStretchContext> context;
    TapWindow window;
    TapInput input;
};

TEST_F(TempoTaps, TapsASecondApartUntilTheRunGetsLong)
{
    EXPECT_FALSE(Tap()); // already playing
    EXPECT_EQ(context->tap.newDownbeat, 500);
    for (int tap = 2; tap <= 7; ++tap) {
        AdvanceClock(1000, 50);
        Tap();
        EXPECT_EQ(state.tapPhase, tap - 1);
    }
    std::vector<int32_t> expected;
    for (int k = 0; k < 7; ++k)
        expected.push_back(1000 + kRate * k);
    EXPECT_EQ(state.taps, expected);
    EXPECT_EQ(state.result.tapCount, 6);
    EXPECT_EQ(state.result.tapStart, (1000 + kRate) / 4);
    EXPECT_EQ(state.result.tapEnd, (1000 + 6 * kRate) / 4);
    EXPECT_EQ(state.result.tapSpan, 5000 / 4);
    // Six taps over five seconds: the tap tempo of the analysis is 60.
    EXPECT_EQ(context->tap.taps, 6);
    EXPECT_EQ(context->tap.spanMs, 5000);
    UpdateTapAndStatus(context->tap, context->estimation, context->alternatives);
    EXPECT_FLOAT_EQ(context->tap.tapTempo, 60);
    EXPECT_TRUE(state.clickOn);
    // The eighth tap, six seconds after the second one, ends the run.
    AdvanceClock(1000, 50);
    Tap();
    EXPECT_EQ(state.tapPhase, -1);
    EXPECT_EQ(state.taps.size(), 7u);
    EXPECT_EQ(context->tap.taps, 0);
    EXPECT_FALSE(state.clickOn);
}

TEST_F(TempoTaps, ATapPastTheEndMarkerEndsTheRun)
{
    input.endMarker = 1000 + kRate * 2 + 100;
    Tap();
    AdvanceClock(1000, 50);
    Tap();
    AdvanceClock(1000, 50);
    Tap(); // at 1000 + 2 s: still inside
    EXPECT_EQ(state.tapPhase, 2);
    EXPECT_EQ(state.taps.size(), 3u);
    AdvanceClock(10, 5);
    Tap(); // 10 ms later: 341 samples past the marker
    EXPECT_EQ(state.tapPhase, -1);
    EXPECT_EQ(state.taps.size(), 3u);
}

TEST_F(TempoTaps, TheFirstTapStartsThePlaybackAtTheStartMarker)
{
    input.playing = false;
    input.startMarker = 8000;
    EXPECT_TRUE(Tap());
    EXPECT_EQ(state.taps, std::vector<int32_t>{8000});
    EXPECT_EQ(context->tap.newDownbeat, 7500);
    // Without playback the second tap fixes nothing.
    AdvanceClock(500, 50);
    EXPECT_FALSE(Tap());
    EXPECT_EQ(state.tapPhase, 1);
    EXPECT_EQ(state.taps.size(), 1u);
}

// The dialog's start of its playback resets the tap phase, the tap list and
// the tap timers; the run's first line and its end at "E" come after it.
TEST_F(TempoTaps, TheRunIsTimedAfterTheDialogStartsItsPlayback)
{
    input.playing = false;
    input.startMarker = 8000;
    input.endMarker = 8000 + kRate; // a second of range
    int starts = 0;
    input.startPlayback = [&] {
        ++starts;
        state.tapPhase = -1;
        state.taps.clear();
        window.KillTimer(kTapRunEndTimer);
    };
    EXPECT_TRUE(Tap());
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(state.tapPhase, -1);
    EXPECT_EQ(state.taps, std::vector<int32_t>{8000});
    EXPECT_EQ(context->tap.newDownbeat, 7500);
    AdvanceClock(950, 10);
    EXPECT_EQ(state.taps.size(), 1u);
    AdvanceClock(100, 10);
    EXPECT_TRUE(state.taps.empty()) << "the end of the range ended the run";
}

TEST_F(TempoTaps, TwoIdleSecondsEndTheRun)
{
    Tap();
    AdvanceClock(1900, 50);
    Tap();
    AdvanceClock(1900, 50);
    Tap();
    EXPECT_EQ(state.tapPhase, 2);
    EXPECT_EQ(state.taps.size(), 3u);
    EXPECT_TRUE(state.clickOn);
    AdvanceClock(2100, 50);
    EXPECT_EQ(state.tapPhase, -1);
    EXPECT_TRUE(state.taps.empty());
    EXPECT_FALSE(state.clickOn);
    EXPECT_EQ(context->tap.taps, 0);
}

TEST_F(TempoTaps, TheSixthTapEndsARunLongerThanFiveSeconds)
{
    for (unsigned gap : {0u, 1000u, 1900u, 1900u, 1900u}) {
        AdvanceClock(gap, 50);
        Tap();
    }
    EXPECT_EQ(state.tapPhase, 4); // 5.7 s after the second tap, but only the fifth
    EXPECT_EQ(state.taps.size(), 5u);
    AdvanceClock(100, 50);
    Tap();
    EXPECT_EQ(state.tapPhase, -1);
    EXPECT_EQ(state.taps.size(), 5u);
}

TEST_F(TempoTaps, TheRunEndsAtTheEndOfTheRangeWithoutASecondTap)
{
    input.endMarker = 1000 + kRate; // one second of range left
    Tap();
    AdvanceClock(900, 50);
    EXPECT_EQ(state.tapPhase, 0);
    AdvanceClock(200, 50);
    EXPECT_EQ(state.tapPhase, -1);
    EXPECT_TRUE(state.taps.empty());
}

} // namespace
