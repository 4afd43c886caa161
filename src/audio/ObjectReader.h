// Reading an object's audio for a stretch of the arrangement into the
// mixer's object buffer as float interleaved stereo: position mapping,
// loops, conversion from memory blocks or the sample's file, the source
// chain and plug-ins (through the effects hooks), mute, balance and the
// output chain.
#pragma once

#include "audio/FunctionRef.h"
#include "audio/MixHooks.h"
#include "model/records/ModelRecords.h"

#include <cstdint>
#include <vector>

struct PlayUnit;
struct PlayState;

int ReadObjectAudio(PlayUnit* unit, PlayState* playState, PlayListEntry* object, SampleInfo* track, float* objectBuffer,
                    int32_t frames, int32_t position, int32_t frameIndex, int32_t blockStart, bool read);
// Copies `values` sample values from value index sourceValue into the buffer
// at value index bufferValue, as floats (or 16-bit values with force16).
int CopyDataFor(ProjektInfo* project, PlayListEntry* object, SampleInfo* track, int32_t values, SampleInfo* sample,
                void* buffer, int64_t sourceValue, int64_t bufferValue, bool force16);
// Converts one run of `values` values of the sample's memory format from
// source into buffer at bufferValue; runs from the end so it may widen in place.
void CopyConvertSamples(SampleInfo* sample, void* buffer, const void* source, int32_t values, int64_t bufferValue,
                        bool unsigned8, bool force16);
// Walks the memory blocks of a sample for `values` values from value index
// `source`, run by run (data and value count). False, traced, when a block
// is missing.
bool ForEachBlockRun(SampleInfo* sample, int64_t source, int32_t values,
                     FunctionRef<void(const uint8_t* data, int32_t count)> run);
void ApplyObjectEffects(PlayListEntry* object, float* buffer, int32_t frames, int32_t elementIndex);
float GetObjectStretchFactor(PlayListEntry* object, float* secondFactor);
void WidenSamples8To16(SampleInfo* sample, const int8_t* source, int16_t* target, int32_t count);
void CopySamples16(SampleInfo* sample, const int16_t* source, int16_t* target, int32_t count);
// True when a block of float stereo is silent (every magnitude below 2^-31).
bool IsBlockSilent(const float* buffer, int32_t frameCount, int32_t frameOffset);

// The state of one object stream pulled by the object's source chain: what
// the chain's owner-data holder carries for the fill function.
struct ObjectSourceStream {
    PlayUnit* unit;
    ProjektInfo* project;
    PlayListEntry* object;
    SampleInfo* track;
    void* target;   // the requested block
    int32_t bytes;  // requested length
    int formatCode; // 6 16-bit stereo, 7 float stereo
    bool initialised;
    int64_t streamPosition[2]; // arrangement position of the next frame
    // Where the chain's next output frame plays: with a tempo the chain
    // reads more or less source than it gives out.
    int64_t outputPosition;
    int64_t readPosition;      // R: unstretched source frame (folded into a loop)
    int64_t firstReadPosition; // R0
    int64_t unfoldedPosition;  // C
    float stretchFactor;
    float secondFactor;
    int32_t lookAhead; // L: frames of markers wanted beyond the block
    std::vector<StreamMarker> markers;
};

// The fill function of an object's source chain: 1, 0 on a failed copy, -1
// for an unknown format code.
int FillObjectSourceForStretch(ObjectSourceStream* stream);

// Called by the effect chains when they choose an object's processing formats
// (not built yet).
bool IsObjectConverterOn(PlayListEntry* object);

// Called when projects with speed-coded objects are loaded (not built yet).
double FactorOfSpeedCode(int code);
