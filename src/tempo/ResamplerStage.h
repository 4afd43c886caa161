// The resampler stage of the stretch engine: after grain synthesis it
// changes the playing speed by the resample factor (0.5 plays the frames
// twice as fast, an octave up), linearly (qualities 0 and 8) or through the
// polyphase filter (quality 24), and queues the result in the output FIFO
// from which every block takes exactly the frames its caller asked for.
#pragma once

#include "tempo/AccountedArray.h"
#include "tempo/FactorCurve.h"
#include "tempo/Polyphase.h"

#include <cstdint>

// The linear interpolator's position, kept between calls.
struct ResamplerState {
    double outputPosition = 0; // in input frames
    double inputCounter = 0;
    double current[2] = {};
    double previous[2] = {};
};

// Clears position and counter; ResetLinearState clears every field.
void ClearLinearState(ResamplerState& state);
void ResetLinearState(ResamplerState& state);

// The queue between the resampler and the block: two blocks of stereo
// frames of the stream's format.
struct OutputFifo {
    static constexpr int category = 30;
    static constexpr int32_t kSlackSamples = 500;

    [[nodiscard]] bool Alloc(int32_t blockLength, bool sixteenBit);
    void Reset();
    [[nodiscard]] int32_t Capacity() const { return capacity; }
    [[nodiscard]] int64_t Fill() const { return written - read; }

    AccountedArray<float> samplesFloat;
    AccountedArray<int16_t> samples16;
    int32_t capacity = 0; // samples before the pointers wrap
    int32_t writeAt = 0;
    int32_t readAt = 0;
    int64_t written = 0;
    int64_t read = 0;
};

struct ResamplerStage {
    static constexpr int32_t kLinear = 0;
    static constexpr int32_t kLinearFine = 8;
    static constexpr int32_t kPolyphase = 24;

    int32_t quality = kPolyphase;
    ResamplerState linear;
    PolyphaseCoefficients coefficients;
    PolyphaseState polyphase;
    OutputFifo fifo;
    FactorCurve curve;
};

// The factor the polyphase design uses for `factor`: nudged up by 0.001 %
// steps until its rate pair keeps the table bounded.
double UsablePolyphaseFactor(double factor);
// Chooses the rate pair q/p for `factor` (exact pairs for the common sample
// rates, else q = factor × 44100 over 44100, nudged until the table stays
// bounded) and designs the filter; the factor actually used, 0 for 0.
double DesignPolyphaseResampler(int32_t blockLength, double factor, int32_t taps, PolyphaseCoefficients& coefficients,
                                PolyphaseState& state, bool sixteenBit);
// The polyphase filter's delay in output frames.
int32_t PolyphaseDelay(const PolyphaseCoefficients& coefficients);

// Allocates the stage's float or 16-bit buffers for the linear qualities.
[[nodiscard]] bool PrepareStageBuffersFloat(int32_t blockLength, double factor, PolyphaseCoefficients& coefficients,
                                            PolyphaseState& state);
[[nodiscard]] bool PrepareStageBuffers16(int32_t blockLength, double factor, PolyphaseCoefficients& coefficients,
                                         PolyphaseState& state);

// Output frames made from `frames` input frames at `factor` output frames
// per input frame; nothing for a factor of 0 or 1 unless an active curve
// gives the factors as it goes.
int32_t LinearResampleFloat(const float* in, int32_t frames, float* out, int channels, double factor,
                            ResamplerState& state, FactorCurve* curve = nullptr);
int32_t LinearResample16(const int16_t* in, int32_t frames, int16_t* out, int channels, double factor,
                         ResamplerState& state, FactorCurve* curve = nullptr);

// One block's frames through the stage: float or 16-bit input and output.
struct StageBlock {
    const float* inFloat = nullptr;
    const int16_t* in16 = nullptr;
    float* outFloat = nullptr;
    int16_t* out16 = nullptr;
    int32_t inFrames = 0;
    int32_t outFrames = 0;
    int channels = 2;
};

// Resamples the block into the FIFO and reads `outFrames` frames from it;
// the frames the resampler wrote.
int32_t ResampleIntoFifo(ResamplerStage& stage, const StageBlock& block, double factor);
