// The command side of playback: the global play state, start, stop, toggle
// and locate, the play clock that turns the device position into the play
// cursor, the play timeline that holds cursor updates back until their sound
// is heard, the per-buffer display update and the engine's effect lock.
// Everything runs on the thread that drives playback; the timeline and the
// effect lock are also taken by the ring-buffer output's fill timer.
#pragma once

#include "audio/PlayUnit.h"

#include <cstdint>

// IsPlaying flags
constexpr uint32_t PLAYING_OR_PRELOADING = 0x1;

bool IsPlaying(ProjektInfo* project, uint32_t flags);
int32_t GetPlayPosition(ProjektInfo* project);
bool IsProjectValid(ProjektInfo* project);
int32_t GetProjectPeriods(ProjektInfo* project);
void SetProjectSampleRate(ProjektInfo* project, int32_t rate);

void SetPlayStopState(bool stop);
bool GetPlayStopState();
// The program-wide no-output flag: while it is set, playback hands nothing
// to its outputs (MIDI objects are not scheduled).
void SetNoPlaybackOutput(bool none);
bool HasNoPlaybackOutput();
void SetPlayingFlag(bool playing);
void SetPreloadingFlag(bool preloading);
void SetEngineBusy(bool busy);
bool IsEngineBusy();
ProjektInfo* GetPlayingProject();
void SetPlayingProject(ProjektInfo* project);
void DetachPlayingProject();
void SetLastFrameNumber(int32_t frame, bool quiet);
int32_t GetLastFrameNumber();
void SetFreeBufferCount(int32_t count);
int32_t GetFreeBufferCount();

// The play clock (fields of SampleBase) reads milliseconds from a time
// source: the tick count, or a clock a test steps.
void SetPlaybackTimeSource(DWORD (*source)());
DWORD PlaybackTime();
// The play clock (fields of SampleBase).
void ClearPlayClock();
void StampPlayClock(int32_t rate);
// Re-bases the clock on a device position measured now.
void RebasePlayClock(int64_t position, int32_t rate);
int64_t UpdatePlayPositionFromClock();

// A wave-in device without formats gives way to the first device below
// min(limit, device count) that has some. True when *device changed.
bool CheckWaveInDevice(int32_t* device, int32_t limit);

int StartPlayback(ProjektInfo* project, int prepareOnly, int ignored, int32_t startPosition);
bool StopPlaying();
void StopPlayingProject(ProjektInfo* project);
void StopPlaybackNow();
// Called before a project is deleted: its playback stops and the engine forgets it.
void ReleaseProjectFromPlayback(ProjektInfo* project);
void StopPlaybackAndLocate(ProjektInfo* project, bool keepCursor);
void StopAtPlayPosition(ProjektInfo* project);
void TogglePlayback(ProjektInfo* project, int ignored);
void PlayFromPosition(ProjektInfo* project, int32_t position);
void PlayMarkedRange(ProjektInfo* project);
// Switches the project's marked-range play (play-mode bit 3) on or off,
// also for the play units that play it now.
void ToggleProjectPlayBit3(ProjektInfo* project);
void PlayProjectOnce(ProjektInfo* project, bool scroll);
int StartPreviewPlayback(ProjektInfo* project, int32_t kind, int32_t channels, int32_t bits, const HMMIO* files,
                         int32_t fileCount, int32_t sampleRate, int64_t byteCount, void* userPtr);
int ShowDirectSoundFreezeWarning();
void AfterStopNotification(ProjektInfo* project);

// The play timeline: position entries (output time, project position) and
// meter entries (output time, track, left, right).
void AddTimelinePosition(int64_t outputTime, int32_t position);
void AddTimelineMeter(int64_t outputTime, int32_t track, int32_t left, int32_t right);
int32_t CountTimelinePositions();
void ClearPlayTimeline();
void ProcessPlayTimeline(PlayUnit* unit, bool remove, bool noCursor);
// The project position of the newest entry heard by P, 0 when none (entries stay).
int32_t GetTimelinePosition();
// Moves the play cursor when the position changed, then shows the video
// frame at it.
void UpdatePlayDisplay(PlayUnit* unit);
// The main frame's 20 ms tick while the unit plays: the cursor, the time
// code and the monitor follow what is heard between the device's buffers;
// the video engine learns the play position, and with the dynamic frame
// cache in use the frames from the last one shown on are loaded into it
// (NumberOfReLoadFrames a tick at most, among the next MaxFrameCaches), so
// that the display update shows them without computing them.
void PrepCacheFrame(PlayUnit* unit);
// Resets the mixer console's meters of the project (flag 1 at opening, 0 at
// stop). An arrangement whose draw mode shows meters in its view waits for
// the view window.
void ResetPlayMeters(ProjektInfo* project, int flag);
// Escape held over the program stops playback unless the project forbids
// it or the engine's first play-mode word holds a bit.
bool EscapeStopsPlayback(ProjektInfo* project);

bool TrackPlaysOnUnit(ProjektInfo* project, SampleInfo* track, int32_t deviceNumber);
void ShiftByArrangementHeadroom(int16_t* values, int32_t count);
void HalveUnsigned8(uint8_t* bytes, int32_t count);

// The engine's effect lock: held while a buffer is mixed through the
// effects and while effects are stopped, replaced or released.
void EnterEngineEffectLock();
void LeaveEngineEffectLock();
