// The declipper's blocks of the engine record: its per-channel buffers and
// the sample rings it reads and writes, with the ring operations. The
// declipper's preparation sets the sizes (the channel room and the buffer
// width, the ring lengths and the delay); the arrays come and go with
// AllocDeclipBuffers and FreeDeclipBuffers.
#pragma once

#include "restoration/FFTEngine.h"

// One ring of float values: mono values or interleaved stereo pairs.
struct SampleRing {
    float* base = nullptr;
    float* writePos = nullptr;
    int32_t written = 0;
    float* readPos = nullptr;
    float* delayedPos = nullptr; // a second read position: the delayed input
    float* readStart = nullptr;  // readPos at the start of the last read
    int32_t delayedCount = 0;
    int32_t readCount = 0;
    int32_t readCountBefore = 0;
    int32_t length = 0;      // the wrap length in values
    int32_t allocLength = 0; // length + 4
    int32_t delay = 0;
};

// The rings of each channel: the first is the input ring, the second the
// output ring (only these two get storage); the fifth only carries a length.
constexpr int kDeclipRingCount = 5;
constexpr int kDeclipInputRing = 0, kDeclipOutputRing = 1;
struct DeclipRings {
    SampleRing rings[kMaxStreamChannels][kDeclipRingCount];
    EngineArray storage[kMaxStreamChannels][2];
};

struct DeclipChannelBuffers {
    EngineArray work[2]; // R floats each
    EngineArray channel; // W + 4 floats
};
struct DeclipBuffers {
    int32_t room = 0;  // R
    int32_t width = 0; // W
    DeclipChannelBuffers channels[kMaxStreamChannels];
};

// The buffers and the storage of the input and output rings of each channel
// where missing.
void AllocDeclipBuffers(CFFTMBFX& engine);
void FreeDeclipBuffers(CFFTMBFX& engine);

// Both positions at the start and the counts cleared; the delayed read
// position stays.
void ResetRing(SampleRing& ring);
// Copies frames (values for mono, pairs for stereo) from the read position.
void ReadRing(int32_t frames, float* target, bool restart, bool mono, SampleRing& ring);
// The same from the delayed read position.
void ReadRingDelayed(int32_t frames, float* target, bool restart, bool mono, SampleRing& ring);
// Stores frames `offset` frames behind the write position, then advances it.
void WriteRing(int32_t frames, const float* source, int32_t offset, bool restart, bool mono, SampleRing& ring);
