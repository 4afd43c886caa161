// Filling the next device buffer of a play unit while an arrangement plays
// or is rendered: the play state, the loop range with looping, backward play
// and play-once, the split of a buffer at loop ends, the mixer (directly or
// through the master source chain), the master stage and output chain, and
// the conversion of the float mix into the device format.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

struct PlayUnit;
struct PlayState;

int PrepareNextDeviceBuffer(PlayUnit* unit, int unitIndex);
int FillDeviceBuffer(PlayState* playState, PlayUnit* unit, void* deviceBuffer, float* mixBuffer, float* trackBuffer,
                     float* objectBuffer, int32_t trackCount, int32_t frames, int unitIndex);
int FillVipForward(PlayUnit* unit, PlayState* playState, void* deviceBuffer, float* mixBuffer, float* trackBuffer,
                   float* objectBuffer, int32_t trackCount, int32_t frames, int unitIndex);
int FillVipBackward(PlayUnit* unit, PlayState* playState, void* deviceBuffer, float* mixBuffer, float* trackBuffer,
                    float* objectBuffer, int32_t trackCount, int32_t frames, int unitIndex);
int PrepareDeviceBuffer(PlayUnit* unit, PlayState* playState, float* mixBuffer, float* trackBuffer, float* objectBuffer,
                        int32_t position, int32_t frames, int32_t frameOffset, int unitIndex);
bool UpdateVipLoopRange(PlayUnit* unit, PlayState* playState);
void ResetTrackMeters(PlayState* playState, ProjektInfo* project, int unitIndex);
void RepeatLoopForward(PlayState* playState, float* buffer, int32_t frames, int32_t fromFrame, int32_t toFrame);
void ClearMixBlock(float* buffer, int32_t frames, int32_t frameOffset);
void ConvertMixToDevice(PlayState* playState, void* deviceBuffer, const float* mixBuffer, int32_t frames);
// typeCode 0: 16-bit, 4: packed 24-bit, 16: 32-bit float; `count` frames.
void ReverseDeviceFrames(int typeCode, void* buffer, int32_t count, int channels);
void RequestStopIfPlaying(ProjektInfo* project);

// Called by the master source chain: the unprocessed mix it
// pulls, `bytes` of format 6 or 7 from *sourcePosition on, in device-buffer
// chunks, reversed when not forward. 1, or -1 for an unknown format code.
int MasterStretchSourceFill(PlayUnit* unit, PlayState* playState, void* target, int32_t bytes, int formatCode,
                            int64_t* sourcePosition, bool forward, int unitIndex);

// Called by the recording of the play output and the MIDI engine (not built yet).
bool IsOutputRecordingOn(ProjektInfo* project);
bool IsObjectOutputOff(PlayListEntry* object);
