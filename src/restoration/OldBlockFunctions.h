// The old offline block functions: move a block of frames between an audio
// object's samples (or a caller's interleaved buffer) and a block of float
// frames (left, right). The plug-in host of the audio engine and the
// offline tempo, pitch and beat analysis feed their processors with them.
// An object is one stereo sample or one or two mono samples (left, right).
#pragma once

#include <cstdint>

struct SampleInfo;

// The arguments both functions take, kept by the callers in one record;
// the number is the argument's place in the callers' order.
struct OldBlockArgs {
    SampleInfo* sample = nullptr;       // 1: the first or only sample
    SampleInfo* secondSample = nullptr; // 2: the right channel of a mono pair
    int64_t sampleLength = 0;           // 4, writer: positions from here on are not written
    int64_t writeStart = 0;             // 5, writer: positions below it are not written
    int64_t readLimit = 0;              // 6, reader: positions from here on read as 0
    void* buffer = nullptr;             // 9: the caller's interleaved buffer
    int32_t mode = 0;                   // 10: 1 the caller's buffer, else the samples
    int32_t floatBuffer = 0;            // 12: the buffer holds floats, else 16-bit values
    int32_t first = 0, end = 0;         // 13, 14: the frames r0 .. r1 - 1
    int64_t position = 0;               // 17: the sample position of frame 0 (may be negative)
    int64_t skipLimit = 0;              // 18, writer: unwritten frames above it still move the pointers
    int32_t mono = 0;                   // reader 18, writer 19: one value per frame for a mono sample
    float gainDb = 0;                   // 20, writer
    int32_t scale = 0;                  // reader 19, writer 21: float samples are in 16-bit units
    float divisor = 1.0f;               // 22, writer
};

// Reads the frames into target (cleared first; r1 frames). Without a
// target: the byte size of the block; else 0.
int ProcessSampleBlockOld(float* target, const OldBlockArgs& args);
// Writes the frames of source, with the gain, into the caller's buffer or
// the samples. Always 0.
int ProcessSampleBlockOldFloat(const float* source, const OldBlockArgs& args);
