// The polyphase FIR resampler of the stretch engine's resampler stage: it
// changes the rate of float or 16-bit frames (mono or interleaved stereo)
// by q/p. The prototype low-pass has taps × U coefficients; each output
// frame costs `taps` multiply-adds per channel whatever U and D are.
#pragma once

#include "tempo/AccountedArray.h"

#include <cstdint>

struct PolyphaseCoefficients {
    int32_t targetRate = 0; // q
    int32_t sourceRate = 0; // p
    double ratio = 0;       // q / p: output frames per input frame
    double ratioCopy = 0;   // taken when the buffers were allocated
    int32_t upFactor = 0;   // U = L / p, with L the least common multiple of p and q
    int32_t downFactor = 0; // D = L / q
    int32_t tableSize = 0;  // U × taps
    int32_t allocatedTableSize = 0;
    int32_t outputCount = 0; // frames made by the last kernel call
    int64_t inputPhase = 0;  // advanced by U per input frame
    int64_t outputPhase = 0; // advanced by D per output frame
    int32_t taps = 64;
    int32_t firstBlock = 0; // 1 after a design: the stage drops the filter delay once
};

struct PolyphaseState {
    static constexpr int category = 37;
    // Lets the kernel read a little past the last coefficient.
    static constexpr int32_t kTableTail = 20000;

    int32_t inputBlock = 0;  // frames
    int32_t outputBlock = 0; // trunc(ratio × inputBlock)
    AccountedArray<float> outputFloat;
    AccountedArray<float> workFloat;
    AccountedArray<int16_t> output16;
    AccountedArray<int16_t> work16;
    AccountedArray<float> historyLeft;
    AccountedArray<float> historyRight;
    int32_t historyLeftWrite = 0;
    int32_t historyRightWrite = 0;
    AccountedArray<float> table; // tableSize coefficients and the zero tail
    AccountedArray<float> rows;  // the table by offsets, when it stays small
};

int64_t GreatestCommonDivisor(int64_t a, int64_t b);
// Kept in 64 bits: rate pairs such as 157154/44100 overflow 32.
int64_t LeastCommonMultiple(int64_t a, int64_t b);

// Computes the factors from p, q and taps, allocates the buffers of the
// variant for the state's input block and fills the coefficient table.
[[nodiscard]] bool DesignPolyphaseFilter(PolyphaseCoefficients& coefficients, PolyphaseState& state, bool sixteenBit);
[[nodiscard]] bool AllocPolyphaseFloat(PolyphaseCoefficients& coefficients, PolyphaseState& state);
[[nodiscard]] bool AllocPolyphase16(PolyphaseCoefficients& coefficients, PolyphaseState& state);
void FreePolyphaseBuffers(PolyphaseCoefficients& coefficients, PolyphaseState& state);
// The table by offsets for the kernel, after the table was filled or changed.
void FillPolyphaseRows(const PolyphaseCoefficients& coefficients, PolyphaseState& state);

// One call's frames: float or 16-bit input and output (one of each given).
struct PolyphaseBlock {
    int32_t frames = 0; // input frames
    int channels = 2;
    const float* inFloat = nullptr;
    const int16_t* in16 = nullptr;
    float* outFloat = nullptr;
    int16_t* out16 = nullptr;
};

// Resamples the block; the frames made are left in `outputCount`. Stops
// before the next input frame when the audio engine's run flag is cleared.
void PolyphaseKernel(PolyphaseCoefficients& coefficients, PolyphaseState& state, const PolyphaseBlock& block);
