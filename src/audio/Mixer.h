// Mixing the objects of an arrangement's tracks into one float stereo
// block: per object its fade-in, body, fade-out and effect-tail regions,
// read, shaped by curves, fades, volumes and balance, and added to the track
// buffer; per track the track stage, the effect sends and the meters; then
// the track into the master mix.
#pragma once

#include "audio/FunctionRef.h"
#include "model/records/ModelRecords.h"

#include <cstdint>

struct PlayUnit;
struct PlayState;

constexpr int32_t EFFECT_TAIL_LENGTH = 220500;

int MixAllTracks(PlayUnit* unit, PlayState* playState, float* masterBuffer, float* trackBuffer, float* objectBuffer,
                 int32_t blockStart, int32_t count, int32_t offset, int unitIndex);
void DecideTrackStoreMode(PlayUnit* unit, ProjektInfo* project, SampleInfo* track, int32_t blockStart, int32_t count,
                          uint32_t* word);
bool IsTrackSilenced(ProjektInfo* project, SampleInfo* track);

void ApplyFadeIn(float* buffer, int32_t elementIndex, PlayListEntry* object, SampleInfo* track, int32_t fadeElements,
                 int32_t startElement, int32_t elementCount);
void ApplyFadeOut(float* buffer, int32_t elementIndex, PlayListEntry* object, SampleInfo* track, int32_t fadeElements,
                  int32_t startElement, int32_t elementCount);
// factor on the scale 0..65535 (65535: unchanged).
void ApplyGain(float* buffer, int32_t elementIndex, int32_t elementCount, float factor);
void AddStereoToTrack(const float* source, int32_t sourceElement, float* target, int32_t targetElement,
                      int32_t elementCount, int32_t balance, int32_t shiftBits, bool store);
// side -32768: into the left channel, 32767: into the right. The source is
// the stereo object block; its left channel carries the mono signal. With
// store the channel is overwritten (the block was not cleared).
void AddMonoToTrack(const float* source, int32_t sourceIndex, float* target, int32_t targetElement,
                    int32_t elementCount, int32_t side, int32_t shiftBits, bool store);
void ApplyPanCurveAndAdd(const float* source, int32_t sourceElement, float* target, int32_t targetElement,
                         int32_t curveFrom, int32_t curveTo, SampleInfo* track, PlayListEntry* object,
                         int32_t shiftBits, int channels, bool store);
// The pan curve over curve positions [from, to) as gain ramps of one
// channel each: ramp(first frame from `from`, frames, channel, gain from,
// gain to). A segment that crosses the centre splits in two.
void ForEachPanRamp(PlayListEntry* object, SampleInfo* track, int32_t from, int32_t to,
                    FunctionRef<void(int32_t first, int32_t frames, int channel, float g0, float g1)> ramp);
void AddTrackToMaster(float* master, const float* track, int32_t offset, int32_t count);

// The track's objects with their effective times (UpdateTrackOverlaps of the
// views, or the plain object times when no view is there).
void UpdateTrackOverlapsForMix(ProjektInfo* project, SampleInfo* track);
