// The record through which the tempo and pitch effect hands one block to
// the stretch engine: the block, its factors, algorithm and options, and the
// engine and input ring the record owns while they exist. The tempo library
// fills in the engine's side; the effect sees only the fields it writes.
#pragma once

#include <cstdint>

class StretchEngine;
struct InputRing;

struct StretchControl {
    static constexpr int32_t kRecordType = 1000;

    // One bit per algorithm (the effect's "algorithm" 0..9, in that order).
    static constexpr uint32_t kAlgorithmBits[] = {0x2, 0x8, 0x4, 0x20, 0x10, 0x200, 0x400, 0x80, 0x800, 0x1000};
    // The multi-voice set-up driven by effect data; no algorithm maps to it.
    static constexpr uint32_t kEffectVoices = 0x40;

    // Option bits, from effect parameters 6, 9, 17, 18 and 22 above 0.5.
    static constexpr uint32_t kAutoOrPatched = 0x1, kFormantCorrection = 0x2, kAutomation = 0x4, kSliceResampling = 0x8,
                              kHqGrainResampling = 0x10;

    int32_t recordType = kRecordType;
    int32_t recordSize = static_cast<int32_t>(sizeof(StretchControl));
    // Written by the effect for every block.
    void* data = nullptr; // interleaved stereo, processed in place
    int32_t byteLength = 0;
    uint32_t algorithmFlags = 0;
    float pitch = 0;   // semitones
    float tempo = 1;   // 2.0 plays twice as fast
    float formant = 0; // semitones
    uint32_t options = 0;
    int32_t beatCount = 0; // beat markers the host reports for the material
    int32_t is16Bit = 0, isFloat = 0;
    // Kept by the call.
    float lastPitch = 0;
    float lastTempo = 1;
    int32_t pitchBandFactor = 1;
    int32_t blockMultiplier = 1;
    int32_t engineCreated = 0;
    int32_t stretchingActive = 0;
    int32_t idleCalls = 0;
    int32_t ringSize = 0; // frames
    int32_t lastRingSize = 0;
    int32_t lookAhead = 0;
    int32_t mixBufferLength = 0; // frames of the host's mix buffer the engine was sized by
    StretchEngine* engine = nullptr;
    InputRing* ring = nullptr;
};
