// The level meters of a project's tracks and master: the engine queues
// time-stamped peaks while it plays, each played buffer takes the ones whose
// time has come, feeds the meters and lets them fall back once.
#pragma once

#include "mixer/LedMeter.h"

#include <cstddef>
#include <cstdint>

struct NSMControl;
struct ProjektInfo;
struct SampleInfo;

constexpr int32_t kMasterMeterTrack = -1;
constexpr double kNoHeldPeak = -100.0; // dB

// Mix flag of a mono track: its meters show the right level.
constexpr uint32_t kTrackMixMeterRight = 0x1000;

// The meters, made on first use; null for a track outside the project or
// a channel other than 0 and 1.
LedMeter* GetTrackMeter(ProjektInfo* project, int32_t track, int channel);
LedMeter* GetMasterMeter(ProjektInfo* project, int channel);
// Forgets the project's meters and its queued levels.
void ReleaseProjectMeters(ProjektInfo* project);

// Track flag bit 31: the track records.
constexpr uint32_t kTrackRecordingFlag = 0x80000000;

// In playback every track, but while a track is soloed only those neither
// armed nor showing their input; while recording only the armed tracks and
// those that show their input.
bool IsTrackMetered(const SampleInfo* track, bool recording, bool soloActive = false);
// The engine measures the levels of the tracks the mixer shows.
bool MixerShowsTrack(SampleInfo* track);
// Track kMasterMeterTrack feeds the master (when the project mixes all
// tracks); a stereo track feeds its two meters, any other both with one side.
void FeedTrackLevels(ProjektInfo* project, int32_t track, int32_t left, int32_t right);
// Every metered meter falls once and shows itself on its meter control, or,
// in a window scaled below full size, straight in the window; the peak
// displays show the held master peaks.
void UpdateMeterDisplays(ProjektInfo* project);
// The meters, their controls' held values (and with `full` the clip marks)
// and the held master peaks.
void ResetProjectMeters(ProjektInfo* project, bool full);
// The clip button: the track's two meters lose their peak and clip mark.
void ClearTrackClip(ProjektInfo* project, int32_t track);
// The held master peak (dB, kNoHeldPeak after a reset) and its text,
// empty after a reset.
double GetHeldMasterPeak(ProjektInfo* project, int channel);
void FormatHeldMasterPeak(ProjektInfo* project, int channel, char* text, size_t size);

// A meter control that the library does not draw from bitmaps: the LED
// meter of its track (or of the master) laid out in the control's box at
// the painting scale.
void PaintMeterControl(NSMControl* control);

// The engine's side: a peak of the track (or the master) at a play position,
// from the mixing code; taken by the buffer that plays that position.
void QueueMeterLevels(int32_t position, int32_t left, int32_t right, int32_t track);
// Feeds the queued levels up to the played position into the project's
// meters and updates them; answers how many were taken.
int TakeQueuedLevels(ProjektInfo* project, int32_t playedPosition);
// Takes the levels on every played buffer of the engine.
void StartMeterFeed();
void StopMeterFeed();
