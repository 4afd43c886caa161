/*
 * Turns the clock times of taps into sample positions and a tap count with its span for the
 * analysis. TapTempo steps tapPhase from idle through a start tap and a reference tap to counted
 * taps, measuring each of these from the reference rather than from the previous tap. Timers armed
 * by the taps reach OnTapTimer, which ends the run in the shared dialog state.
 */
#include "tempo/dialogs/TempoTaps.h"

#include "tempo/TempoAnalysis.h"
#include "tempo/dialogs/TempoDialogState.h"

#include "tempo/StretchDiagnostics.h"
#include "platform/mfc/Wnd.h"
#include "platform/user/Timer.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr UINT kTapWaitMs = 2000;
constexpr uint32_t kLongRunMs = 5000;

// 64-bit factors keep the product from overflowing: 44100 times 60000 ms exceeds a signed 32-bit
// value.
int32_t SamplesIn(int64_t rate, int64_t ms) { return static_cast<int32_t>(rate * ms / 1000); }

void EndRun(TempoStretchContext& context)
{
    BpmDialogState& s = GetBpmDialogStateRecord();
    s.tapPhase = -1;
    s.taps.clear();
    ClearTapInputs(context);
}

} // namespace

void ClearTapInputs(TempoStretchContext& context)
{
    context.tap.newDownbeat = context.tap.previousDownbeat = -999;
    context.tap.taps = 0;
    context.tap.matchedTempo = 0;
    GetBpmDialogStateRecord().clickOn = false;
}

bool TapTempo(CWnd& dialog, TempoStretchContext& context, const TapInput& input)
{
    BpmDialogState& s = GetBpmDialogStateRecord();
    const int32_t rate = std::max(1, input.sampleRate);
    const uint32_t now = GetUserClockTime();
    // Setting a running timer again restarts it, so the two seconds count from the latest tap.
    dialog.SetTimer(kTapIdleTimer, kTapWaitMs);
    if (s.tapPhase == -1) {
        s.tapPhase = 0;
        // Playback that has not reported a position yet plays from the start marker.
        const int32_t base = input.playing && input.playedPosition >= 0 ? input.playedPosition : input.startMarker;
        // The run is timed and drawn from here on whether or not the
        // playback started just now.
        if (!input.playing && input.startPlayback)
            input.startPlayback();
        // With an end of 441000, a base of 88200 and rate 44100 the timer is set to 8000 ms; a
        // base past the end gives 0.
        const int64_t toEnd = static_cast<int64_t>(input.endMarker - base) * 1000 / rate;
        dialog.SetTimer(kTapRunEndTimer, static_cast<UINT>(std::max<int64_t>(toEnd, 0)));
        s.firstTapTime = now;
        s.firstTapPosition = base;
        const int32_t offset = base - s.result.analysisStart;
        context.tap.newDownbeat = context.tap.previousDownbeat = offset;
        char trace[32];
        std::snprintf(trace, sizeof trace, "QTP!! %ld\n", static_cast<long>(offset));
        EmitStretchDiagnostic(trace);
        s.taps.clear();
        s.taps.push_back(base);
        return !input.playing;
    }
    const int32_t c = s.tapPhase;
    context.tap.taps = c;
    // The flag turns true with the third tap, when c is 1.
    s.clickOn = c > 0;
    s.tapPhase = c + 1;
    dialog.SetTimer(kTapTimeoutTimer, kTapWaitMs);
    if (s.tapPhase == 1) {
        if (input.playing) {
            dialog.KillTimer(kTapRunEndTimer);
            s.secondTapTime = now;
            s.secondTapPosition = s.firstTapPosition + SamplesIn(rate, now - s.firstTapTime);
            s.taps.push_back(s.secondTapPosition);
        }
        return false;
    }
    const int32_t d = static_cast<int32_t>(now - s.secondTapTime);
    if (d <= 0) {
        ClearTapInputs(context);
        return false;
    }
    const int32_t f = SamplesIn(rate, d) + s.secondTapPosition;
    // Phase 5 is the sixth tap, so a long run can end there at the earliest.
    if (f >= input.endMarker || (s.tapPhase > 4 && static_cast<uint32_t>(d) > kLongRunMs)) {
        s.tapPhase = -1;
        ClearTapInputs(context);
        dialog.KillTimer(kTapTimeoutTimer);
        return false;
    }
    s.result.tapCount = s.tapPhase;
    s.result.tapStart = s.secondTapPosition / 4;
    s.result.tapEnd = f / 4;
    s.result.tapSpan = d / 4;
    // The tap tempo counts the taps from the second one on over their span.
    context.tap.taps = s.result.tapCount;
    // A third tap 500 ms after the second gives 2 taps over 500 ms, while tapSpan holds 125.
    context.tap.spanMs = d;
    s.taps.push_back(f);
    return false;
}

bool OnTapTimer(CWnd& dialog, TempoStretchContext& context, UINT_PTR id)
{
    if (id == kTapIdleTimer) {
        dialog.KillTimer(kTapIdleTimer);
        EndRun(context);
        return true;
    }
    // The tap inputs in the context stay as they are here; the idle timer is the one that clears
    // them. Windows timers repeat, so both are killed.
    if (id == kTapTimeoutTimer || id == kTapRunEndTimer) {
        dialog.KillTimer(kTapTimeoutTimer);
        dialog.KillTimer(kTapRunEndTimer);
        GetBpmDialogStateRecord().taps.clear();
        GetBpmDialogStateRecord().tapPhase = -1;
        return true;
    }
    return false;
}
