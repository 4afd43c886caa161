// One buffer of the declipper effect: its input read into the delay line,
// the trackers repair clipped runs in the output ring, and the block leaves
// the delay line `delayLength` + `limiterLookAhead` frames later, through
// the look-ahead limiter, as the correction alone in difference mode, or
// as the delayed input while the effect is bypassed. The declipper's blocks
// (state, buffers, rings, level record) belong to its engine; this unit
// lays them out, sizes them and runs them.
#pragma once

#include "audiofx/AEDataBuffer.h"
#include "restoration/Declip.h"
#include "restoration/EngineArray.h"
#include "restoration/SpectralKernels.h"

#include <cstdint>

class CAudioEffect;
struct CFFTMBFX;

constexpr int kDeclipMaxChannels = 32;
// Frames the delay line holds back: the repair's reach and the limiter's look-ahead.
constexpr int32_t kDeclipDelayLength = 1422;
constexpr int32_t kDeclipLimiterLookAhead = 600;
constexpr int32_t kDeclipDelayFrames = kDeclipDelayLength + kDeclipLimiterLookAhead;

// Meters of the last buffer in dBFS, while levels.enabled is set: the
// last measurement (the output) in levels, the input and the removed part
// (a quarter of it).
struct DeclipLevelRecord {
    PeakLevels levels;
    float input;
    float clipping;
};

struct DeclipChannelBuffers {
    EngineArray channel; // workLength + 4 values: the limiter's ceiling buffer
    EngineArray work[2]; // room values each: the block's output and its delayed input
};

struct DeclipBuffers {
    int32_t room;       // values a block of one channel buffer may hold
    int32_t workLength; // 2054 for mono data, 4102 for interleaved stereo
    DeclipChannelBuffers channels[kDeclipMaxChannels];
    CAEMultiChannelBuffer input; // the effect's streams as they are read, one per channel buffer
};

struct DeclipRings {
    SampleRing input[kDeclipMaxChannels];
    SampleRing output[kDeclipMaxChannels];
};

// What a block works on: the engine's declipper blocks and its stream.
struct DeclipContext {
    DeclipState* state;
    DeclipBuffers* buffers;
    DeclipRings* rings;
    DeclipLevelRecord* level;
    int32_t channels;
    bool mono;            // one signal per channel buffer, else interleaved pairs
    CAudioEffect* effect; // the declipper effect: parameters, input, bypass
    void* const* outputs; // the caller's channel buffers, float or 16-bit
};

// The blocks of a declipper engine, made with it and freed with it.
void MakeDeclipBlocks(CFFTMBFX& engine);
void FreeDeclipBlocks(CFFTMBFX& engine);
// The engine's blocks and stream, with the effect that owns its parameter
// set and the caller's channel buffers.
DeclipContext DeclipContextOf(CFFTMBFX& engine, void* const* outputs);

// Sizes the buffers and rings for blocks of up to `frames` frames and
// allocates them afresh (accounted, zero-filled); false, with nothing
// allocated, when memory ran out.
// previewLength is 600 for the declipper effect.
bool PrepareDeclipBuffers(DeclipContext& context, int32_t frames, int32_t previewLength);
void ReleaseDeclipBuffers(DeclipContext& context);
// Whether the prepared buffers hold a block of that many frames.
bool DeclipBuffersHold(const DeclipContext& context, int32_t frames);
void ProcessDeclipBlock(DeclipContext& context, bool isFloat, bool reset, int32_t frames);
