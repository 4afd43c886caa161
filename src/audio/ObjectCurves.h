// The object's effect curves while the mixer processes one of its regions:
// volume, two swept resonant filters, drive and the two effect sends. The pan
// curve uses the same segment walk when the region is added to its track.
#pragma once

#include "audio/FunctionRef.h"
#include "model/records/ModelRecords.h"

#include <cstdint>

struct ResonatorState;

// Curve types of an object.
constexpr int32_t CURVE_VOLUME = 0;
constexpr int32_t CURVE_FILTER_WIDE = 1;
constexpr int32_t CURVE_FILTER_NARROW = 2;
constexpr int32_t CURVE_DRIVE = 3;
constexpr int32_t CURVE_SEND0 = 4;
constexpr int32_t CURVE_SEND1 = 5;
constexpr int32_t CURVE_PAN = 30;

// Walks the segments of the object's curve of a type that reach into the
// curve positions [from, to): each gives its clipped start and end and the
// (clamped, interpolated) values there. False when the object has no such
// curve.
// The walk's callback: a reference to the caller's lambda (no allocation
// in the mix loop).
using CurveSegmentVisitor = FunctionRef<void(int32_t start, int32_t end, int32_t valueStart, int32_t valueEnd)>;

bool WalkCurveSegments(PlayListEntry* object, SampleInfo* track, int32_t type, int32_t from, int32_t to,
                       CurveSegmentVisitor segment);

bool ApplyObjectCurves(float* objectBuffer, int32_t elementIndex, int32_t blockFrames, int32_t curveFrom,
                       int32_t curveTo, SampleInfo* track, PlayListEntry* object, bool fadeActive);
void ApplyGainRamp(float* buffer, int32_t elementIndex, int32_t elements, float levelFrom, float levelTo,
                   float multiplier);
void AddScaledToBus(float* bus, const float* block, int32_t frames, float factor);
void AddRampedToBus(SampleInfo* track, float* bus, const float* block, int32_t frames, float levelFrom, float levelTo);
void InitResonator(ResonatorState* state, int32_t sampleRate, int32_t frequency, int32_t bandwidth);
void RampResonator(ResonatorState* state, float* buffer, int32_t frames, float levelFrom, float levelTo, int divisor,
                   int stride);
void RampDrive(float* buffer, int32_t frames, float levelFrom, float levelTo, int stride);
