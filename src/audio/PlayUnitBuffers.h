// Producing a play unit's next device buffer: an arrangement through the
// mixer, a wave project copied from its sample data; the play range of each
// play mode, forward and backward filling with loops and play-once, buffer
// reversal and the play-position history.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

// The memory category of a play unit's short-lived buffers.
constexpr int kPlayTemporaryCategory = 12;

struct PlayUnit;

// Program settings of the play range: the preview length in samples and
// the around-the-cursor time in milliseconds.
extern int32_t g_PreviewLength;
extern int32_t g_AroundCursorMs;
// Output samples produced and the offset added to them in history entries.
extern int64_t g_OutputSampleCount;
extern int64_t g_OutputOffset;
// The engine's global output mode word (SetOutputModeFlag).
extern uint32_t g_OutputModeWord;
// The engine's two play-mode words: while the first holds a bit, Escape
// does not stop playback.
extern uint32_t g_PlayModeWords[2];
// Sets (on) or clears bits: value 1 in the second word only, value 2 in
// both, any other value in neither.
void SetEnginePlayModeBits(uint32_t bits, bool on, int value);

int ProduceBuffer(PlayUnit* unit, bool finish, int slot);
bool UpdateUnitRange(PlayUnit* unit);
// An empty range (start = end, the mark) becomes: backwards 0 to the mark
// (0 to pi_Size when the mark is 0); forwards the mark to pi_Size (0 to
// pi_Size when the mark is pi_Size).
void WidenEmptyRange(const ProjektInfo* project, bool backwards, int32_t* start, int32_t* end);
void ComputeRangeForMode(ProjektInfo* project, int32_t left, int32_t right, uint32_t mode, int32_t* start,
                         int32_t* end);
int AdvanceForward(PlayUnit* unit);
int AdvanceBackward(PlayUnit* unit);
int CopyTrackData(PlayUnit* unit, int32_t frames);
int CopySampleData(PlayUnit* unit, int32_t values, SampleInfo* sample, int16_t* buffer, int64_t source,
                   int64_t bufferOffset);
void ClearTrackTails(PlayUnit* unit, int32_t frames);
void RepeatForward(PlayUnit* unit, int32_t count, int32_t from, int32_t to);
void RepeatBackward(PlayUnit* unit, int32_t count, int32_t from, int32_t to);
void ShiftIntoDeviceBuffer(PlayUnit* unit, ProjektInfo* project, int shift);
// Reverses the frames of a buffer of `bytes` bytes with frames of frameBytes.
void ReverseFrames(void* buffer, int32_t bytes, int frameBytes);
void ReverseFrames16Mono(void* buffer, int32_t values);
void ReverseFrames16Stereo(void* buffer, int32_t values);
void ReverseFrames24Stereo(void* buffer, int32_t values);
void RecordPlayPositions(PlayUnit* unit, int32_t position, int32_t frames);
void AddPlayPositionEntry(int32_t position);
void WriteChangedPagesForPlayback(ProjektInfo* project);
// Sets the range, plays once, writes changed pages and prepares the unit for
// rendering with buffers of two video frames: 1, or 0 without export settings.
int PrepareUnitForExport(ProjektInfo* project, int32_t start, int32_t end, PlayUnit* unit, int mode);
void TogglePlayLoop(ProjektInfo* project, PlayUnit* playingUnit);
int PrepareOutputFormat16();
void SetOutputModeFlag();
