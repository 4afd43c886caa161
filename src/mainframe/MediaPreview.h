// The preview of one media file where the user points at it with a preview
// button: wave files through the wave-out units, compressed and streamed
// sound through the stream player, Ogg files through the Ogg preview,
// pictures and videos in the video monitor (a video for its length, moved
// on by the monitor's preview step), files for the smart preview through
// it. A second call for the file still previewed stops it. A movie that
// plays goes on playing beside a preview, and no wave file starts then.
#pragma once

#include <cstdint>

struct MonitorPicturePreview;

// True when a preview was started or stopped, false on failure.
bool PlayWave(const char* path);
// The next call for the file last previewed starts it again, also while
// something plays.
void ForgetPlayWaveFile();
// True while PlayWave runs.
bool IsPlayWaveBusy();
// Whether the timed preview of the path has not reached its end yet.
bool IsPreviewRunningFor(const char* path);
// A timed preview (a compressed, streamed or video file's) has started and
// not reached its end: the plain file preview shows the file.
bool IsTimedFilePreviewRunning();
// The timed preview whose pictures the monitor shows; false when none runs.
bool GetPlainFilePicturePreview(MonitorPicturePreview* preview);
// Escape: the timed preview's end comes now, MIDI and the stream player stop.
void StopPlainFilePreviewOutput();

// The rate a wave preview plays a file's rate at: rates within 10 Hz of
// 22050, 24000, 44100 and 48000 are taken as those.
int32_t SnapPreviewRate(int32_t rate);
// The length of a media file in milliseconds, -1 when it cannot be read.
int64_t GetMediaFileDuration(const char* path);
