// The declipper's delay line: per channel an input ring and an output ring
// of floats, each with a write position, a read position and a second,
// independent read position for the delayed input. Lengths count values:
// a frame is one value of mono data and two of interleaved stereo, and the
// counters count frames.
#pragma once

#include <cstdint>

struct SampleRing {
    float* base;
    float* writePos;
    int32_t written;
    float* readPos;
    float* delayedPos;
    float* readStart; // readPos at the start of the last read
    int32_t delayedCount, readCount, readCountBefore;
    int32_t length;      // values
    int32_t allocLength; // length + 4
    int32_t delay;       // the preview length
};

// The next value's place, wrapping at the ring's end.
inline float* NextInRing(const SampleRing& ring, float* p) { return ++p == ring.base + ring.length ? ring.base : p; }

// The values `frames` frames hold: one each for mono data, two for stereo.
inline int32_t FrameValues(int32_t frames, bool mono) { return mono ? frames : 2 * frames; }

void ResetRing(SampleRing& ring);
// Each copies `frames` frames, or without a target only moves its position
// on; restart first puts its position back to the start.
void ReadRing(SampleRing& ring, int32_t frames, float* target, bool restart, bool mono);
void ReadRingDelayed(SampleRing& ring, int32_t frames, float* target, bool restart, bool mono);
// Stores each value `offset` frames behind the write position.
void WriteRing(SampleRing& ring, int32_t frames, const float* source, int32_t offset, bool restart, bool mono);
