/*
 * Runs the play-and-analyse cycle of an open tempo dialog and keeps the analysed range, the wave
 * view and the shared dialog state in step. The same toggle call starts and stops: starting resets
 * the analysis and begins the preview, stopping copies what the live run found into the dialog's
 * result. While something plays, timer messages reach Tick, which derives the play position from
 * the clock and feeds the displays at reduced rates. Range moves stop the playback, change a
 * snapshot of the range and write it back.
 */
#include "tempo/dialogs/TempoPlayback.h"

#include "tempo/TempoAnalysis.h"
#include "tempo/dialogs/TempoBeatOverlay.h"
#include "tempo/dialogs/TempoDialogState.h"
#include "tempo/dialogs/TempoRangeView.h"
#include "tempo/dialogs/TempoTaps.h"

#include "audio/DirectSoundOutput.h"
#include "audio/Playback.h"
#include "audio/SampleBase.h"
#include "core/MainFrameServices.h"
#include "listeners/TransportServices.h"
#include "model/Markers.h"
#include "model/SmallRecords.h"
#include "model/records/ModelRecords.h"
#include "platform/mfc/Wnd.h"
#include "platform/user/Timer.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A tick can end the run only once more than this has passed since the first tick, even with the
// play position already at the end.
constexpr uint32_t kEndGraceMs = 1000;

void PrepareLiveAnalysis(TempoStretchContext& context, ProjektInfo* wave, float clickGain)
{
    BpmDialogState& s = GetBpmDialogStateRecord();
    s.resultTaken = false;
    const int32_t left = wave->RangeInfo.ri_Left;
    s.result.analysisStart = left;
    context.referencePosition = context.phases.referencePosition = left;
    context.strict = 0; // only the wizard's offline analysis is strict
    ResetAnalysisOnly(context, wave->pi_Periods > 0 ? wave->pi_Periods : 44100);
    context.busy = 1;
    context.continueRun = 1;
    context.blockSize = TempoStretchContext::kBlockSize;
    context.onsetRing.fill(0);
    if (clickGain > kKeepClickGain)
        context.phases.click.gain = clickGain;
    s.clickOn = false;
    context.phases.click.musicGain = ComputeMusicGain(GetMainFrameServices().GetCurrentProject(), s.object);
    UseLiveSource(context, wave, left);
}

// What the live run found becomes the dialog's result.
void TakeLiveOutcome(const LiveOutcome& outcome)
{
    TempoAnalysisResult& result = GetBpmDialogStateRecord().result;
    result.firstBeat = outcome.firstBeat;
    // The first beat is taken even when no tempo was found; a tempo of zero or less then leaves
    // the earlier tempo and anchors standing.
    if (outcome.tempo <= 0)
        return;
    result.tempo = outcome.tempo;
    result.beatAnchor = outcome.bestAnchor;
    result.anchorSecond = outcome.finalAnchor;
}

int32_t PreviewChannels(ProjektInfo* wave)
{
    // One stereo sample gives 2 channels; otherwise each sample counts as one, so a single mono
    // sample gives 1 and a pair gives 2.
    auto* first = FirstEntry<SampleInfo>(&wave->pi_SampleInfoList);
    return wave->pi_SampleInfoCount == 1 && first && first->si_Channels == 2 ? 2 : wave->pi_SampleInfoCount;
}

// Two frames per clock sample for a mono view on the ring-buffer output.
int32_t PlayPositionMultiplier()
{
    SampleInfo* view = GetTempoViewRecord();
    const bool directSound = SampleBase && (SampleBase->sb_Flags2 & DS_OUTPUT_FLAG);
    return view && view->si_Channels == 1 && directSound ? 2 : 1;
}

void EndOfRange(CWnd& dialog, TempoStretchContext& context)
{
    BpmDialogState& s = GetBpmDialogStateRecord();
    if (!s.playbackTimer)
        return;
    // The timer id is cleared before the toggle, so a second call for the same end returns above
    // instead of toggling again, which would start a new run.
    dialog.KillTimer(s.playbackTimer);
    s.playbackTimer = 0;
    ToggleTempoPlayback(context, GetTempoWaveProject(), kKeepClickGain);
    NotifyStatusReset();
    s.playPosition = s.result.analysisStart;
    s.taps.clear();
}

void Tick(CWnd& dialog, TempoStretchContext& context)
{
    BpmDialogState& s = GetBpmDialogStateRecord();
    const uint32_t now = GetUserClockTime();
    s.playPositionMultiplier = PlayPositionMultiplier();
    // With a start of 44100, a clock of 1000 samples and multiplier 2 the position is 46100.
    s.playPosition = s.result.analysisStart +
                     static_cast<int32_t>(UpdatePlayPositionFromClock()) * s.playPositionMultiplier;
    // The first tick sets the time base and cannot end the run. The unsigned time difference stays
    // right when the millisecond clock wraps.
    if (s.firstTick) {
        s.firstTick = false;
        s.firstTickTime = now;
        s.ticks = 0;
    } else if (s.playPosition >= s.result.analysisEnd && now - s.firstTickTime > kEndGraceMs) {
        EndOfRange(dialog, context);
        return;
    }
    // The position displays hear of the play position; the wave's own play
    // cursor, its start marker "S", stays the start of the range analysed.
    if (ProjektInfo* wave = GetTempoWaveProject())
        GetTransportServices().BroadcastPlayPosition(wave, s.playPosition, false);
    // The play position's display is the dialog's wave view.
    FollowOpenTempoPlayCursor();
    // At 15 ms a tick, the status position goes out about every 150 ms, the click state every 300
    // ms and the tempo displays every 600 ms; tick 0 triggers all three.
    if (s.ticks % 10 == 0)
        NotifyStatusPosition(context, s.playPosition);
    if (s.ticks % 20 == 0)
        ShowTempoClickState();
    if (s.ticks % 40 == 0) {
        TakeAnalysisStatusLine(context);
        RefreshTempoDisplays();
    }
    ++s.ticks;
}

} // namespace

// The callback decides whether the outcome is new: resultTaken is cleared when a start is due, so
// the first stop after it copies the outcome and a later one leaves the result alone.
bool ToggleFinderPlayback(TempoStretchContext& context, ProjektInfo* arrangement, int32_t clickFader)
{
    BpmDialogState& s = GetBpmDialogStateRecord();
    std::lock_guard lock(s.lock);
    if (!IsPlaying(nullptr, 0)) {
        s.resultTaken = false;
        s.clickOn = false;
    }
    bool tookOver = false;
    const LiveCommand done = StartOrStopLiveAnalysis(context, arrangement, clickFader, [&](const LiveOutcome& outcome) {
        tookOver = !s.resultTaken;
        if (tookOver)
            TakeLiveOutcome(outcome);
        TakeAnalysisStatusLine(context);
        s.resultTaken = true;
    });
    // After a start the dialog's analysis start is read back from the analysis, because Tick
    // counts its play positions from this value.
    if (done == LiveCommand::kStarted)
        s.result.analysisStart = context.referencePosition;
    if (!IsPlaying(nullptr, 0))
        DetachPlayingProject();
    return tookOver;
}

// The playing state is read once and decides the direction of the whole call. Both locks are held
// throughout, including the wait after a stop, and are taken in this order, the state's before the
// analysis's.
bool ToggleTempoPlayback(TempoStretchContext& context, ProjektInfo* wave, float clickGain)
{
    BpmDialogState& s = GetBpmDialogStateRecord();
    std::lock_guard lock(s.lock);
    std::lock_guard analysis(TempoDialogLock());
    if (!wave)
        return false;
    const bool playing = IsPlaying(nullptr, 0);
    if (!playing)
        PrepareLiveAnalysis(context, wave, clickGain);
    bool tookOver = false;
    if (playing) {
        StopPlaybackNow();
        if (IsPlaying(nullptr, 0))
            return false;
        // The last played buffer may still be in the analysis.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // The outcome must be read before the live record is replaced below; afterwards there
        // would be nothing left to take.
        TakeLiveOutcome(GetLiveOutcome(context));
        TakeAnalysisStatusLine(context);
        context.live = LiveAnalysis{};
        ResetAnalysisOnly(context, wave->pi_Periods > 0 ? wave->pi_Periods : 44100);
        context.busy = 0;
        context.continueRun = 1;
        tookOver = !s.resultTaken;
        s.resultTaken = true;
    } else {
        const int32_t channels = PreviewChannels(wave);
        // Both ends count: 0 to 44099 is 44100 frames, which in 16-bit stereo makes 176400 bytes.
        // Widening first keeps the arithmetic in 64 bits.
        const int64_t frames = int64_t{wave->RangeInfo.ri_Right} - wave->RangeInfo.ri_Left + 1;
        SetPlayingProject(wave);
        StartPreviewPlayback(wave, kLiveAnalysisPreview, channels, 16, nullptr, 0, wave->pi_Periods,
                             frames * channels * 2, nullptr);
    }
    if (!IsPlaying(nullptr, 0))
        DetachPlayingProject();
    return tookOver;
}

bool OnTempoDialogTimer(CWnd& dialog, TempoStretchContext& context, UINT_PTR id)
{
    if (id != kPlaybackTickTimer)
        return OnTapTimer(dialog, context, id);
    if (IsPlaying(nullptr, 0))
        Tick(dialog, context);
    else
        dialog.KillTimer(kPlaybackTickTimer);
    return true;
}

namespace {

// The toggle would start playback if nothing played, hence the test.
void StopForMove(TempoStretchContext& context)
{
    if (IsPlaying(nullptr, 0))
        ToggleTempoPlayback(context, GetTempoWaveProject(), kKeepClickGain);
}

// The open dialog's range as its wave, its wave view and the state hold it:
// the wave's range is "S" .. "E".
TempoRangeView OpenTempoRange(ProjektInfo* wave)
{
    // A copy for the range arithmetic, which changes nothing until ApplyTempoRange writes it back.
    // Without a view record the view edges stay 0.
    const BpmDialogState& s = GetBpmDialogStateRecord();
    TempoRangeView range;
    range.startMarker = range.rangeLeft = wave->RangeInfo.ri_Left;
    range.endMarker = wave->RangeInfo.ri_Right;
    range.analysisStart = s.result.analysisStart;
    range.playPosition = s.playPosition;
    if (const SampleInfo* view = GetTempoViewRecord()) {
        range.viewLeft = view->si_Views[0].tv_FirstPos;
        range.viewRight = view->si_Views[0].tv_LastPos;
    }
    range.viewWidth = s.waveViewWidth;
    range.viewSpan = GetTempoViewSpan();
    range.sampleRate = std::max(1, wave->pi_Periods);
    return range;
}

void ApplyTempoRange(ProjektInfo* wave, const TempoRangeView& range)
{
    BpmDialogState& s = GetBpmDialogStateRecord();
    wave->RangeInfo.ri_Left = range.rangeLeft;
    if (MarkerListEntry* start = FindCursorEntryByName(wave, "S"))
        start->mle_StartSample = range.rangeLeft;
    s.result.analysisStart = range.analysisStart;
    s.playPosition = range.playPosition;
    if (SampleInfo* view = GetTempoViewRecord()) {
        view->si_Views[0].tv_FirstPos = range.viewLeft;
        view->si_Views[0].tv_LastPos = range.viewRight;
    }
    SetTempoViewSpan(range.viewSpan);
}

} // namespace

bool MoveAnalysisStart(TempoStretchContext& context, int32_t p)
{
    ProjektInfo* wave = GetTempoWaveProject();
    if (!wave)
        return false;
    TempoRangeView range = OpenTempoRange(wave);
    // Tested before the stop, so a refused position does not interrupt the playback.
    if (p < range.startMarker || p >= range.endMarker)
        return false;
    StopForMove(context);
    SetAnalysisStartAt(range, p);
    ApplyTempoRange(wave, range);
    RedrawTempoWave();
    return true;
}

bool MoveTempoPlayPosition(TempoStretchContext& context, int32_t p, bool keepEdge)
{
    ProjektInfo* wave = GetTempoWaveProject();
    if (!wave)
        return false;
    StopForMove(context);
    TempoRangeView range = OpenTempoRange(wave);
    SetTempoPlayPosition(range, p, keepEdge);
    ApplyTempoRange(wave, range);
    RedrawTempoWave();
    return true;
}

bool FollowOpenTempoPlayCursor()
{
    ProjektInfo* wave = GetTempoWaveProject();
    if (!wave || !GetTempoViewRecord() || GetBpmDialogStateRecord().playPosition < 0)
        return false;
    TempoRangeView range = OpenTempoRange(wave);
    // The range is written back only when the view moved, but the wave is redrawn either way
    // because the play cursor itself advances.
    if (FollowTempoPlayCursor(range))
        ApplyTempoRange(wave, range);
    return RedrawTempoWave();
}

// Drawing also feeds the state: the first bar start goes in and is stored back afterwards, and the
// bar starts collected while drawing are handed to AppendBarPosition, which takes only those after
// the last entry.
void DrawTempoBeatGrid(CDC& dc, TempoStretchContext& context, ProjektInfo* project, const TrackViewRect& strip)
{
    BpmDialogState& s = GetBpmDialogStateRecord();
    if (!project || project != GetTempoWaveProject())
        return;
    BeatOverlayView view;
    view.track = {strip.tv_X, strip.tv_Top, strip.tv_X + strip.tv_Width, strip.tv_Top + strip.tv_Height};
    view.viewLeft = strip.tv_FirstPos;
    view.viewRight = strip.tv_LastPos;
    view.analysisStart = s.result.analysisStart;
    view.rangeLeft = project->RangeInfo.ri_Left;
    view.playPosition = s.playPosition;
    view.barsShown = s.barsShown;
    view.background = s.backgroundColour;
    std::vector<BeatMarkerMark> markers;
    for (auto* d = FirstEntry<DspMarkerEntry>(&project->pi_DspMarkerList); d; d = NextEntry(d))
        markers.push_back({static_cast<int32_t>(d->dm_Position), d->dm_Status});
    std::vector<int32_t> barStarts;
    int32_t first = GetFirstBarStart();
    DrawBeatOverlay(dc, view, context.phases.events, markers, s.taps, barStarts, first);
    SetFirstBarStart(first);
    for (int32_t p : barStarts)
        AppendBarPosition(p);
}
