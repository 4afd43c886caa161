/*
 * Starts, stops and follows playback on play unit 0, with shared state in g_play and the play
 * clock in SampleBase. StartPlayback closes all units, opens and preloads unit 0, then starts it.
 * Positions and meter values are queued with the output time at which they are heard;
 * ProcessPlayTimeline compares those times with the clock, moves the cursor, feeds the mixer
 * meters and stops playback past the stop position. Cursor moves pass through UpdatePlayDisplay,
 * which also shows the matching video frame, while PrepCacheFrame loads the next frames ahead.
 * Stopping sets the unit's position to -1, so callers that want to locate afterwards read it
 * first.
 */
#include "audio/Playback.h"

#include "audio/DirectSoundOutput.h"
#include "audio/MixHooks.h"
#include "audio/MouseModes.h"
#include "audio/PlayUnitBuffers.h"
#include "core/ProgramOptions.h"
#include "core/Rounding.h"
#include "audio/PlayUnits.h"
#include "audio/SampleBase.h"
#include "core/Logger.h"
#include "core/PerformanceTimers.h"
#include "listeners/GeneralProgramListenerAccu.h"
#include "listeners/ProgramNotify.h"
#include "platform/media/WaveIn.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Time.h"
#include "listeners/ViewServices.h"
#include "core/MainFrameServices.h"
#include "audio/ShellServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/TransportServices.h"
#include "listeners/MixerServices.h"
#include "listeners/VideoServices.h"
#include "listeners/ModelServices.h"
#include "listeners/DiscServices.h"
#include "listeners/PictureServices.h"
#include "platform/user/Input.h"
#include "audio/TvCaptureServices.h"
#include "audio/CaptureServices.h"

#include <algorithm>
#include <deque>
#include <mutex>

namespace {

// Plain fields without a lock of their own; g_timelineLock guards just the two queues below.
struct PlayState {
    bool playing = false;
    bool preloading = false;
    bool stopRequest = false;
    bool busy = false;
    bool noOutput = false;
    ProjektInfo* project = nullptr;
    // -1 means no frame was shown yet; LoadFramesAhead does nothing while it is negative.
    int32_t lastFrame = -1;
    int32_t freeBuffers = 0;
};
PlayState g_play;

// `time` is on the scale of UpdatePlayPositionFromClock, in samples since the clock was stamped;
// `position` is the place in the project heard at that time.
struct TimelinePosition {
    int64_t time;
    int32_t position;
};
struct TimelineMeter {
    int64_t time;
    int32_t track, left, right;
};
// Guards both queues. It is not recursive, so code holding it must not call another function here
// that takes it.
std::mutex g_timelineLock;
std::deque<TimelinePosition> g_positions;
std::deque<TimelineMeter> g_meters;

// Recursive, like the critical section it stands for.
std::recursive_mutex g_effectLock;

DWORD (*g_timeSource)() = [] { return GetTickCount(); };

void NotifyPlayState(ProjektInfo* project, PlayStateEvent event) { NotifyPlayStateEvent(project, event); }

} // namespace

void SetPlaybackTimeSource(DWORD (*source)())
{
    // A null source brings back GetTickCount, so g_timeSource can be called without a test.
    g_timeSource = source ? source : [] { return GetTickCount(); };
}
DWORD PlaybackTime() { return g_timeSource(); }

// Compares addresses only and never reads through the argument, so a pointer to a project that is
// already gone may be passed.
bool IsProjectValid(ProjektInfo* project)
{
    if (!project || !SampleBase)
        return false;
    for (ListHeader* list : {&SampleBase->sb_ProjektList, &SampleBase->sb_PLProjektList})
        for (auto* p = FirstEntry<ProjektInfo>(list); p; p = NextEntry(p))
            if (p == project)
                return true;
    return false;
}

// A null project asks whether anything plays at all. Preloading counts only when the caller passes
// PLAYING_OR_PRELOADING.
bool IsPlaying(ProjektInfo* project, uint32_t flags)
{
    const bool running = g_play.playing || ((flags & PLAYING_OR_PRELOADING) && g_play.preloading);
    return running && (!project || project == g_play.project);
}

// The position is that of unit 0 whichever project is passed; the argument only separates null,
// which gives 0.
int32_t GetPlayPosition(ProjektInfo* project) { return project ? PlayUnits[0].pu_PlayPosition : 0; }

int32_t GetProjectPeriods(ProjektInfo* project) { return project ? project->pi_Periods : 1; }

void SetProjectSampleRate(ProjektInfo* project, int32_t rate)
{
    if (project)
        project->pi_Periods = rate;
}

void SetPlayStopState(bool stop) { g_play.stopRequest = stop; }
bool GetPlayStopState() { return g_play.stopRequest; }
void SetNoPlaybackOutput(bool none) { g_play.noOutput = none; }
bool HasNoPlaybackOutput() { return g_play.noOutput; }
void SetPlayingFlag(bool playing) { g_play.playing = playing; }
void SetPreloadingFlag(bool preloading) { g_play.preloading = preloading; }
void SetEngineBusy(bool busy) { g_play.busy = busy; }
bool IsEngineBusy() { return g_play.busy; }
// Checked against the project lists on each call, because SetPlayingProject stores the pointer
// unchecked; a project no longer listed reads as null.
ProjektInfo* GetPlayingProject() { return IsProjectValid(g_play.project) ? g_play.project : nullptr; }
void SetPlayingProject(ProjektInfo* project) { g_play.project = project; }
void DetachPlayingProject() { g_play.project = nullptr; }
void SetFreeBufferCount(int32_t count) { g_play.freeBuffers = count; }
int32_t GetFreeBufferCount() { return g_play.freeBuffers; }
int32_t GetLastFrameNumber() { return g_play.lastFrame; }

void SetLastFrameNumber(int32_t frame, bool quiet)
{
    if (frame < 0 && !quiet)
        TracePrintf("SetLastFrameNumber -1\n");
    g_play.lastFrame = frame;
}

// Leaves sb_ClockRate alone; StampPlayClock and RebasePlayClock are what set it.
void ClearPlayClock()
{
    if (!SampleBase)
        return;
    SampleBase->sb_PlayStartTime = 0;
    SampleBase->sb_PlayMs = 0;
    SampleBase->sb_PlayMsTime = 0;
    SampleBase->sb_DevicePosition = 0;
    SampleBase->sb_MeasuredSamples = 0;
    SampleBase->sb_LastClockPosition = 0;
}

// Starts the clock at sample 0 now. Clearing sb_LastClockPosition matters: otherwise the rule
// against running backwards would hold the new run at the old run's last position.
void StampPlayClock(int32_t rate)
{
    if (!SampleBase)
        return;
    const DWORD now = PlaybackTime();
    SampleBase->sb_PlayStartTime = now;
    SampleBase->sb_PlayMsTime = now;
    SampleBase->sb_PlayMs = 0;
    SampleBase->sb_DevicePosition = 0;
    SampleBase->sb_MeasuredSamples = 0;
    SampleBase->sb_LastClockPosition = 0;
    SampleBase->sb_ClockRate = rate;
}

// Ties the clock to a measured position: 88200 samples at 44100 become 2000 ms, valid from now. A
// rate of zero or less is refused because it is the divisor. sb_LastClockPosition stays, so after
// a rebase to an earlier position the clock stands still until it has caught up.
void RebasePlayClock(int64_t position, int32_t rate)
{
    if (!SampleBase || rate <= 0)
        return;
    SampleBase->sb_ClockRate = rate;
    SampleBase->sb_MeasuredSamples = position;
    SampleBase->sb_PlayMs = static_cast<int32_t>(position * 1000 / rate);
    SampleBase->sb_PlayMsTime = PlaybackTime();
}

int64_t UpdatePlayPositionFromClock()
{
    if (!SampleBase)
        return 0;
    // The difference is cut to 32 bits, so it stays right when the millisecond counter wraps: from
    // 0xFFFFFF00 to 0x00000100 is 512 ms. That holds for gaps below 2^31 ms, about 24 days.
    const int64_t ms = static_cast<int64_t>(static_cast<int32_t>(PlaybackTime() - SampleBase->sb_PlayMsTime)) +
                       SampleBase->sb_PlayMs;
    // Continuing from a rebase at 2000 ms, 500 ms later gives 2500 * 44100 * 0.001 = 110250
    // samples.
    const auto samples = static_cast<int64_t>(static_cast<double>(ms) * SampleBase->sb_ClockRate * 0.001);
    // The clock never runs backwards.
    if (SampleBase->sb_LastClockPosition > 0 && SampleBase->sb_LastClockPosition > samples)
        return SampleBase->sb_LastClockPosition;
    SampleBase->sb_LastClockPosition = samples;
    return samples;
}

// Returns 1 when playback already runs or there is no project, and 0 when opening or preloading
// fails. The Started event goes out before the project is tested, so listeners may get it with a
// null project.
int StartPlayback(ProjektInfo* project, int prepareOnly, int, int32_t startPosition)
{
    if (g_play.playing)
        return 1;
    NotifyPlayState(project, PlayStateEvent::Started);
    GetCaptureServices().StopAudioCd();
    GetTvCaptureServices().SetScreenSaver(false);
    if (!project)
        return 1;
    // Entries left from the last run carry times of the old clock and would soon count as heard in
    // the new one, so the queues are emptied before the unit can add to them.
    CloseAllPlayUnits();
    ClearPlayTimeline();
    // -1 switches the stop test in ProcessPlayTimeline off until a stop position is set.
    if (SampleBase)
        SampleBase->sb_StopPosition = -1;
    PlayUnit* unit = &PlayUnits[0];
    const int32_t device = SampleBase ? SampleBase->sb_PlayDevice : 0;
    if (!OpenPlayUnit(unit, project, device))
        return 0;
    if (project->pi_Kind == PROJEKT_KIND_VIP && (project->pi_Flags & PI_FLAG_OUTPUT_RECORDING) &&
        !GetAudioEngineServices().IsOutputRecording()) {
        if (const int r = GetAudioEngineServices().StartOutputRecording(project))
            return r;
    }
    if (!PreloadPlayUnit(unit, startPosition))
        return 0;
    // The unit is left open and preloaded but not started, and the caller gets its own nonzero
    // value back.
    if (prepareOnly)
        return prepareOnly;
    NotifyPlayState(project, PlayStateEvent::Playing);
    return StartPlayUnit(unit, true);
}

bool StopPlaying()
{
    // busy is held during the stop so that AfterStopNotification stays silent if it is reached
    // from inside; it must be cleared before the call at the end, which would otherwise do nothing
    // too.
    if (g_play.playing) {
        g_play.busy = true;
        GetTvCaptureServices().SetScreenSaver(true);
        g_play.stopRequest = true;
        // With -1 the display update moves the cursors but ShowPlayFrame draws no video frame.
        PlayUnits[0].pu_PlayPosition = -1;
        UpdatePlayDisplay(&PlayUnits[0]);
        StopPlayingProject(GetPlayingProject());
        g_play.busy = false;
        AfterStopNotification(GetPlayingProject());
    }
    return IsPlaying(nullptr, 0);
}

// It is always unit 0 that stops; the project is only passed on to the listeners.
void StopPlayingProject(ProjektInfo* project)
{
    GetAudioEngineServices().MarkRangeEndStop();
    StopPlayUnit(&PlayUnits[0]);
    g_play.playing = false;
    NotifyPlayState(project, PlayStateEvent::Stopped);
}

void ReleaseProjectFromPlayback(ProjektInfo* project)
{
    if (!project)
        return;
    PlayUnit& unit = PlayUnits[0];
    // Playback of another project is left untouched.
    if (unit.pu_Project != project && g_play.project != project)
        return;
    // A project going away stops playing first: neither the play unit nor the
    // engine may go on reading it, nor its stop write into it afterwards.
    if (IsPlaying(nullptr, PLAYING_OR_PRELOADING) || unit.pu_State == PU_STATE_PLAYING)
        StopPlayingProject(project);
    // All units are searched, since any of them may hold the project, not just the one that was
    // stopped.
    for (PlayUnit& each : PlayUnits)
        if (each.pu_Project == project)
            each.pu_Project = nullptr;
    if (g_play.project == project)
        g_play.project = nullptr;
}

// The short way to stop: no display update and no disc maker notification, unlike StopPlaying, but
// the preview files are closed here.
void StopPlaybackNow()
{
    if (!g_play.playing)
        return;
    g_play.stopRequest = true;
    PlayUnits[0].pu_PlayPosition = -1;
    StopPlayUnit(&PlayUnits[0]);
    g_play.playing = false;
    // Closed only after the unit has stopped, because refilling a preview buffer reads from these
    // files. Nulling each handle keeps it from being closed twice.
    for (HMMIO& file : PlayUnits[0].pu_PreviewFiles)
        if (file) {
            mmioClose(file, 0);
            file = nullptr;
        }
    NotifyPlayState(GetPlayingProject(), PlayStateEvent::Stopped);
}

namespace {

// A null project means the one unit 0 is playing. When nothing plays it stays null and the callers
// return without doing anything.
ProjektInfo* DefaultToPlayingUnit(ProjektInfo* project)
{
    if (!project && g_play.playing)
        project = PlayUnits[0].pu_Project;
    return project;
}

void WarnIfOutputFroze()
{
    PlayUnit& unit = PlayUnits[0];
    // The bit is cleared first, so one freeze warns once. Callers do this after StopPlaying, since
    // the warning may switch the output to wave-out.
    if (unit.pu_Warnings & PU_WARNING_OUTPUT_FROZE) {
        unit.pu_Warnings &= ~PU_WARNING_OUTPUT_FROZE;
        ShowDirectSoundFreezeWarning();
    }
}

} // namespace

void StopPlaybackAndLocate(ProjektInfo* project, bool keepCursor)
{
    project = DefaultToPlayingUnit(project);
    if (!project)
        return;
    // Must be read before StopPlaying, which overwrites it with -1.
    const int32_t position = PlayUnits[0].pu_PlayPosition;
    StopPlaying();
    if (!keepCursor && position >= 0)
        GetViewServices().MovePlayCursorTo(project, position);
    GetTransportServices().BroadcastPlayPosition(project, project->RangeInfo.ri_Left, true);
    WarnIfOutputFroze();
}

// Unlike StopPlaybackAndLocate, the range start is broadcast only when there is no play position
// to move the cursor to.
void StopAtPlayPosition(ProjektInfo* project)
{
    project = DefaultToPlayingUnit(project);
    if (!project)
        return;
    const int32_t position = PlayUnits[0].pu_PlayPosition;
    StopPlaying();
    if (position >= 0)
        GetViewServices().MovePlayCursorTo(project, position);
    else
        GetTransportServices().BroadcastPlayPosition(project, project->RangeInfo.ri_Left, true);
    WarnIfOutputFroze();
    GetShellServices().DispatchPendingCommands();
}

void TogglePlayback(ProjektInfo* project, int)
{
    if (g_play.playing) {
        StopPlaying();
        GetVideoServices().DrawVideoAtPlayCursor(project);
        return;
    }
    if (!project) {
        StopPlaying();
        return;
    }
    // Bit 0x08, which makes the range play once, is left as the user set it. PlayFromPosition
    // clears it, PlayMarkedRange sets it, and PlayProjectOnce sets it and drops every other bit.
    project->pi_PlayMode &= ~0x40;
    StartPlayback(project, 0, 0, project->RangeInfo.ri_Left);
}

void PlayFromPosition(ProjektInfo* project, int32_t position)
{
    if (g_play.playing || !project) {
        StopPlaybackAndLocate(project, false);
        return;
    }
    project->pi_PlayMode &= ~0x48;
    GetCaptureServices().StopAudioCd();
    // -1 stands for the play cursor marker. If that is negative as well, the range start stays and
    // playback begins there; otherwise the range start itself is moved.
    if (position == -1)
        position = GetModelServices().GetPlayCursorMarker(project);
    if (position >= 0)
        project->RangeInfo.ri_Left = position;
    StartPlayback(project, 0, 0, project->RangeInfo.ri_Left);
}

void PlayMarkedRange(ProjektInfo* project)
{
    if (g_play.playing || !project) {
        StopPlaying();
        return;
    }
    project->pi_PlayMode = (project->pi_PlayMode & ~0x40) | 0x08;
    StartPlayback(project, 0, 0, project->RangeInfo.ri_Left);
}

void ToggleProjectPlayBit3(ProjektInfo* project)
{
    constexpr int32_t kPlayMarkedRange = 0x08;
    if (!project)
        return;
    project->pi_PlayMode ^= kPlayMarkedRange;
    if (!g_play.playing)
        return;
    // A running unit keeps its own flags, so the bit is flipped there too. Both sides are toggled,
    // not copied, and agree afterwards only if they agreed before.
    for (PlayUnit& unit : PlayUnits)
        if (unit.pu_Project == project)
            unit.pu_PlayFlags ^= static_cast<uint32_t>(kPlayMarkedRange);
}

void PlayProjectOnce(ProjektInfo* project, bool scroll)
{
    if (!g_play.playing && project) {
        if (scroll)
            GetViewServices().MoveView(project, ViewMotion::ScrollToStart, 0, 0);
        project->pi_PlayMode = 8;
        SetPlayingProject(project);
        StartPlayback(project, 0, 0, project->RangeInfo.ri_Left);
        return;
    }
    StopPlaying();
}

// Previews use unit 0 as well, so whatever was open is closed first. Buffers hold 8192 frames, and
// without SampleBase there are two of them on device 0. Returns 0 when setup or preloading fails.
int StartPreviewPlayback(ProjektInfo* project, int32_t kind, int32_t channels, int32_t bits, const HMMIO* files,
                         int32_t fileCount, int32_t sampleRate, int64_t byteCount, void* userPtr)
{
    CloseAllPlayUnits();
    PlayUnit* unit = &PlayUnits[0];
    if (unit->pu_PreviewUserPtr)
        TracePrintf("PlayUnits[0].pu_PreviewUserPtr already set\n");
    unit->pu_PreviewUserPtr = userPtr;
    const int32_t device = SampleBase ? SampleBase->sb_PlayDevice : 0;
    const int32_t count = SampleBase ? SampleBase->sb_PlayBufferNumber : 2;
    if (!SetupPreviewUnit(unit, device, channels, count, 8192, sampleRate, kind, project, bits, files, fileCount,
                          byteCount))
        return 0;
    if (!PreloadPlayUnit(unit, 0))
        return 0;
    return StartPlayUnit(unit, true);
}

// Returns 1 only after output was switched to wave-out; when the warning call returns zero, the
// settings stay as they are.
int ShowDirectSoundFreezeWarning()
{
    if (!GetAudioEngineServices().ShowFreezeWarning())
        return 0;
    if (SampleBase)
        SampleBase->sb_Flags2 &= ~DS_OUTPUT_FLAG;
    SwitchToWaveOutOutput();
    return 1;
}

void AfterStopNotification(ProjektInfo* project)
{
    if (!g_play.busy && IsProjectValid(project))
        if (const auto& notify = GetDiscServices().NotifyDiscMakerExport)
            notify(project, PlayStateEvent::Stopped);
}

// Entries must arrive in rising order of output time, because readers stop at the first one not
// yet heard.
void AddTimelinePosition(int64_t outputTime, int32_t position)
{
    std::lock_guard lock(g_timelineLock);
    g_positions.push_back({outputTime, position});
}

void AddTimelineMeter(int64_t outputTime, int32_t track, int32_t left, int32_t right)
{
    std::lock_guard lock(g_timelineLock);
    g_meters.push_back({outputTime, track, left, right});
}

int32_t CountTimelinePositions()
{
    std::lock_guard lock(g_timelineLock);
    return static_cast<int32_t>(g_positions.size());
}

void ClearPlayTimeline()
{
    std::lock_guard lock(g_timelineLock);
    g_positions.clear();
    g_meters.clear();
}

namespace {

// The newest position entry whose output time lies below p; with `remove`
// the entries up to it go.
bool TakeHeardPosition(int64_t p, bool remove, int32_t* position)
{
    std::lock_guard lock(g_timelineLock);
    size_t heard = 0;
    // With entries at 0, 8192 and 16384 and p = 10000, two are heard and the one at 8192 supplies
    // the position. An entry exactly at p still waits.
    while (heard < g_positions.size() && g_positions[heard].time < p)
        ++heard;
    if (heard == 0)
        return false;
    *position = g_positions[heard - 1].position;
    // The reported entry goes too, so until a newer one is heard the next call returns false and
    // the cursor stays where it is.
    if (remove)
        g_positions.erase(g_positions.begin(), g_positions.begin() + static_cast<std::ptrdiff_t>(heard));
    return true;
}

} // namespace

void ProcessPlayTimeline(PlayUnit* unit, bool remove, bool noCursor)
{
    const int64_t p = UpdatePlayPositionFromClock();
    // Past the stop position playback ends here and the queues are not looked at any more in this
    // call.
    if (SampleBase && SampleBase->sb_StopPosition >= 0 && p > SampleBase->sb_StopPosition) {
        StopPlayingProject(GetPlayingProject());
        if ((GetMainFrameServices().GetMainScreenMode ? GetMainFrameServices().GetMainScreenMode() : 0) == 0)
            GetModelServices().RewindPlayCursor(GetPlayingProject());
        return;
    }
    int32_t position = 0;
    const bool playing = unit && unit->pu_State == PU_STATE_PLAYING;
    // Positions are removed only while the unit plays, while meters below go by `remove` alone.
    // With noCursor an entry may still be taken out, but nothing is displayed.
    if (TakeHeardPosition(p, remove && playing, &position) && !noCursor) {
        PlayUnits[0].pu_PlayPosition = position;
        UpdatePlayDisplay(&PlayUnits[0]);
    }
    // Values are copied out under the lock and handed over after it is released, so the mixer code
    // does not run with the queues locked.
    std::deque<TimelineMeter> heard;
    {
        std::lock_guard lock(g_timelineLock);
        while (!g_meters.empty() && g_meters.front().time < p) {
            heard.push_back(g_meters.front());
            if (!remove)
                break; // entries that stay are handed over once per run
            g_meters.pop_front();
        }
    }
    for (const TimelineMeter& m : heard)
        GetMixerServices().AddMixerMeterValues(static_cast<int32_t>(m.time), m.left, m.right, m.track);
}

// Looks without removing, so ProcessPlayTimeline still finds the entry. 0 is returned when nothing
// was heard yet or the stop position has passed.
int32_t GetTimelinePosition()
{
    const int64_t p = UpdatePlayPositionFromClock();
    if (SampleBase && SampleBase->sb_StopPosition >= 0 && p > SampleBase->sb_StopPosition) {
        TracePrintf("Was tue ich hier?\n");
        return 0;
    }
    int32_t position = 0;
    return TakeHeardPosition(p, false, &position) ? position : 0;
}

namespace {

// Of the program's option word: the ring-buffer output's timer draws the
// video. Recording reads the same bit as OPTION_KEEP_SPEED_FACTOR.
constexpr uint32_t PROGRAM_FLAG_TIMER_DRAWS_VIDEO = 0x400000;

// The project's frame of a position and the position a frame starts at, as
// the frame cache numbers them (ProjectFrameNumber and ProjectFramePosition
// of the model, which the audio engine lies below), for a project with a
// frame and sample rate.
bool HasFrameRaster(const ProjektInfo* project) { return project->pi_FrameRate > 0 && project->pi_Periods > 0; }

// At 44100 samples and 25 frames per second, position 88200 is frame 50. Callers check
// HasFrameRaster first, as both rates are used as divisors.
int32_t FrameOfPosition(const ProjektInfo* project, int32_t position)
{
    return RoundToLong(position * project->pi_FrameRate / project->pi_Periods, ROUND_NEAREST);
}

// The reverse of FrameOfPosition: frame 50 starts at 50 * (44100 / 25) = 88200.
int32_t PositionOfFrame(const ProjektInfo* project, int32_t frame)
{
    return RoundToLong(frame * (project->pi_Periods / project->pi_FrameRate), ROUND_UP);
}

// The video frame at the play position, when nothing else draws it: the
// ring-buffer output's timer draws it itself when the program asks for that.
// There is no separate video timer here, so it never takes the step over.
void ShowPlayFrame(PlayUnit* unit)
{
    ProjektInfo* project = unit->pu_Project;
    const int32_t position = PlayUnits[0].pu_PlayPosition;
    const bool timerDraws = unit->pu_DS && (ProgramOptionFlags() & PROGRAM_FLAG_TIMER_DRAWS_VIDEO);
    if (!project || timerDraws || position == -1 ||
        (IsMouseModeFlagSet(0x8000) && GetViewServices().IsArrangerInsertRipple()))
        return;
    const int32_t snapped = GetModelServices().SnapToVideoFrame(project, position, ROUND_NEAREST);
    if (project->pi_Periods <= 0)
        return;
    const int32_t frame = RoundToLong(snapped * project->pi_FrameRate / project->pi_Periods, ROUND_NEAREST);
    if (frame == g_play.lastFrame)
        return;
    // Noted before the test below, so a frame that is not drawn there is not tried again, and
    // loading ahead still continues from it.
    SetLastFrameNumber(frame, false);
    if ((ProgramOptionFlags() & PROGRAM_FLAG_TIMER_DRAWS_VIDEO) || g_play.freeBuffers < 2)
        GetVideoServices().ShowCachedFrameAt(project, snapped);
}

CPerfTimer** PrepCacheFrameTimer()
{
    // The row is looked up once, on the first call; the slot is fetched each time.
    static const int row = FindPerformanceTimerRow("PrepCacheFrame");
    return PerformanceTimerSlot(row);
}

// Loads the frames from the last one shown on into the frame cache, as many
// as the tick may load; the play range wraps unless it plays once.
void LoadFramesAhead(PlayUnit* unit, ProjektInfo* project, const FrameCachePlaySettings& settings)
{
    if (g_play.lastFrame < 0 || GetPictureServices().CountCachedProjectFrames() >= settings.maxFrameCaches)
        return;
    const bool playOnce = project->pi_PlayMode & 0x08;
    const int32_t rangeStart = std::max(0, FrameOfPosition(project, unit->pu_RangeStart));
    int32_t next = g_play.lastFrame, loaded = 0;
    // Two limits: maxFrameCaches bounds the frames looked at, numberOfReLoadFrames those really
    // loaded. Frames already cached use up only the first.
    for (int32_t i = 0; i < settings.maxFrameCaches && loaded < settings.numberOfReLoadFrames; ++i) {
        int32_t frame = next++;
        // With a range end of 88200 and 1764 samples per frame, frame 49 starts at 86436 and is
        // loaded; frame 50 starts at the end itself and wraps to the first frame of the range.
        if (PositionOfFrame(project, frame) >= unit->pu_RangeEnd) {
            if (playOnce)
                break;
            frame = rangeStart;
            next = frame + 1;
        }
        const int32_t position = PositionOfFrame(project, frame);
        if (GetPictureServices().FindCachedFrame(project, position))
            continue;
        StartPerformanceTimer(PrepCacheFrameTimer(), true, false);
        GetVideoServices().LoadCacheFrameAt(project, position);
        StopPerformanceTimer(PrepCacheFrameTimer(), false);
        ++loaded;
        // Loading takes time, so in this mode the cursor is brought up to date after each frame.
        // That may change g_play.lastFrame, but the loop counts on in its own `next`.
        if (settings.cursorDrawMode == 1)
            ProcessPlayTimeline(unit, true, false);
        // An overloaded cache ends the tick early where several video objects overlap, unless the
        // minus key of the number pad is held.
        if (GetPictureServices().IsFrameCacheOverloaded() &&
            GetModelServices().CountVideoObjectsAt(project, position) > 1 && !(GetAsyncKeyState(VK_SUBTRACT) & 0x8000))
            break;
    }
}

} // namespace

void UpdatePlayDisplay(PlayUnit* unit)
{
    if (!unit)
        return;
    // Views and listeners hear only of changes. ShowPlayFrame runs each time and does its own
    // comparison by frame number.
    if (unit->pu_PlayPosition != unit->pu_DisplayedPosition) {
        ProjektInfo* project = unit->pu_Project;
        GetViewServices().MoveViewCursors(project, unit->pu_PlayPosition);
        unit->pu_DisplayedPosition = unit->pu_PlayPosition;
        GetTransportServices().BroadcastPlayPosition(project, unit->pu_PlayPosition, false);
        if (CGeneralProgramListenerAccu* accu = GetProgramListenerAccu())
            accu->NotifyPlayPosition(PlayPositionEvent::BufferPlayed, project, unit->pu_PlayPosition);
    }
    ShowPlayFrame(unit);
}

// No output device here offers a sequence interface that names the frames
// it needs, so the frames ahead are always loaded from the last one shown.
void PrepCacheFrame(PlayUnit* unit)
{
    ProcessPlayTimeline(unit, true, !IsPlaying(nullptr, 0));
    // Asked again because ProcessPlayTimeline may just have stopped playback at the stop position.
    if (!IsPlaying(nullptr, 0) || !unit)
        return;
    ProjektInfo* project = unit->pu_Project;
    if (!project)
        return;
    GetVideoServices().SetVideoEnginePlayPosition(project, unit->pu_PlayPosition);
    if (GetPictureServices().FrameCacheInUse() && HasFrameRaster(project))
        LoadFramesAhead(unit, project, GetVideoServices().GetFrameCachePlaySettings());
}

void ResetPlayMeters(ProjektInfo* project, int flag)
{
    constexpr uint64_t kDrawModeMetersInView = 0x40;
    // When meters are drawn in the arrangement view, its device context is held during the reset
    // and released after it; without a context the reset is skipped.
    if (project && project->pi_Kind == PROJEKT_KIND_VIP &&
        (GetViewServices().GetDrawModeFlags(project->pi_DrawMode) & kDrawModeMetersInView)) {
        void* context = GetViewServices().GetViewDC(project, 0);
        if (!context)
            return;
        GetMixerServices().ResetMixerMeters(project, flag);
        GetViewServices().ReleaseViewDC(project, 0, context);
        return;
    }
    GetMixerServices().ResetMixerMeters(project, flag);
}

bool EscapeStopsPlayback(ProjektInfo* project)
{
    return GetShellServices().IsEscapeHeld() && GetShellServices().IsProgramInForeground() &&
           !(project && (project->pi_Flags & PI_FLAG_NO_ESCAPE)) && g_PlayModeWords[0] == 0;
}

// With routing 1 every track counts, even a null one, whatever the device; otherwise the track
// must exist and be assigned to this device.
bool TrackPlaysOnUnit(ProjektInfo* project, SampleInfo* track, int32_t deviceNumber)
{
    return project && (project->pi_OutputRouting == 1 || (track && track->si_OutputDevice == deviceNumber));
}

// The shift comes from the first arrangement in the list; with 2 bits, 1000 becomes 250. Without
// an arrangement or with a shift of 0 the values stay unchanged.
void ShiftByArrangementHeadroom(int16_t* values, int32_t count)
{
    auto* arrangement = SampleBase ? FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList) : nullptr;
    const int shift = arrangement ? arrangement->pi_ShiftBits : 0;
    if (shift > 0)
        for (int32_t i = 0; i < count; ++i)
            values[i] = static_cast<int16_t>(values[i] >> shift);
}

void HalveUnsigned8(uint8_t* bytes, int32_t count)
{
    // Unsigned 8-bit samples have silence at 128, so the distance from it is halved: 200 is 72
    // above and becomes 164, 0 becomes 64.
    for (int32_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>((static_cast<int8_t>(bytes[i] - 128) / 2) - 128);
}

// The same thread may enter repeatedly, but each enter needs its own leave on that thread.
void EnterEngineEffectLock() { g_effectLock.lock(); }
void LeaveEngineEffectLock() { g_effectLock.unlock(); }

// True means *device was changed to the first device below the limit that reports formats. False
// covers both a given device that works and a search that found none, so it does not tell the two
// apart.
bool CheckWaveInDevice(int32_t* device, int32_t limit)
{
    auto hasFormats = [](int32_t d) {
        WAVEINCAPS caps{};
        return d >= 0 && waveInGetDevCaps(static_cast<UINT>(d), &caps, sizeof caps) == MMSYSERR_NOERROR &&
               caps.dwFormats != 0;
    };
    if (!device || hasFormats(*device))
        return false;
    const int32_t end = std::min(limit, static_cast<int32_t>(waveInGetNumDevs()));
    for (int32_t d = 0; d < end; ++d)
        if (hasFormats(d)) {
            *device = d;
            return true;
        }
    return false;
}
