// The filter design shared by the parametric equaliser effect and the
// three-band track equaliser: each band's coefficients, a normalising
// measurement of its impulse response, and the 15-float filter blocks the
// mixer's equaliser sections run (audio/MixerChannel.h).
//
// Block layout (EqFilterBlock):
//   peak and shelf bands: 0 scale, 1 k, 2 c, 3 (c + 1) k, 4 m, 5 1 - m
//   low-pass and high-pass: 0 b0, 1 b1, 2 b2, 4 a1, 5 a2
//   6..13 the filter state of both channels, 14 left alone.
// A shelf's k is its first-order coefficient and its c the gain term H.
#pragma once

#include "audio/MixerChannel.h"

#include <cstdint>

struct EqPlotView;

using EqBandSetting = EqBand; // gain (dB), frequency (Hz), Q, type
using EqFilterBlock = SectionState;

enum EqBandType : int32_t {
    kEqPeak = 0,
    kEqLowShelf = 1,
    kEqHighShelf = 2,
    kEqPeakTangent = 3, // tangent bandwidth, cuts narrower than boosts
    kEqLowPass = 4,
    kEqHighPass = 5,
};

constexpr int kEqBandsPerSet = 5;

struct EqBandParams {
    float f0, bandwidth, gain; // Hz, Hz, dB
    float scale, k, c, m;      // design results
};

struct EqBiquad {
    float b0, b1, b2, a1, a2;
};

struct EqBandSet {
    int32_t count;
    EqBandParams params[kEqBandsPerSet];
    int32_t types[kEqBandsPerSet];
    // Every pass band keeps its own coefficients, so two low-pass bands at
    // different frequencies each run their own.
    EqBiquad pass[kEqBandsPerSet];
    float outputGain; // dB; only moves the drawn curve
    EqFilterBlock blocks[kEqBandsPerSet];
};

// The bandwidth a setting asks for: f0 / Q for a boost, 2 f0 / Q otherwise.
float EqBandwidth(float f0, float q, float gain);

// Designs every band (unless skipDesign) and normalises it with a
// 256-sample measurement; with a view that has a window, measures every band
// again with 4096 samples and draws the summed response (PlotEqResponse).
void DesignEqBands(EqBandSet& set, bool skipDesign, int32_t sampleRate, EqPlotView* view);
// Writes each band's block from the design; clears the filter states when
// reset is set or on the first call of the program.
void UpdateEqFilterBlocks(EqBandSet& set, bool reset);
// The equaliser effect's entry: designs `count` bands (five at a time) at
// the playing project's rate (44100 without one) into their blocks, keeping
// the filter states.
void ComputeEqBlocks(const EqBandSetting* settings, EqFilterBlock* blocks, int count);
// The same at a given rate (the effect's stream rate).
void ComputeEqBlocksAt(const EqBandSetting* settings, EqFilterBlock* blocks, int count, int32_t sampleRate);
// The track equaliser's entry: while a project plays, designs the track's
// three bands (si_EqBands, always peak bands) at its rate into the track's
// three section blocks; otherwise the blocks stay as they are.
void ComputeTrackEqBlocks(SampleInfo* track);

// The 4096-sample response of every band in decibels, summed: 2049 values
// from DC to half the rate. Used by the plot and by tests.
bool MeasureEqResponse(EqBandSet& set, int32_t sampleRate, float* decibels);

// Per-sample filters. Each keeps its state in the caller's record and
// clears it when called with sample index 0.
struct EqFilterState {
    float x1, x2, y1, y2;
};
float AllpassSecondOrder(EqFilterState& s, int32_t index, float x, float k, float c);
float BiquadDirectForm2(EqFilterState& s, int32_t index, float x, const EqBiquad& q);
float HighShelfFilter(EqFilterState& s, int32_t index, float x, float c, float h);
float LowShelfFilter(EqFilterState& s, int32_t index, float x, float c, float h);
inline float PeakMix(float x, float allpass, float m) { return (x - allpass) * (1.0f - m) + m * (x + allpass); }

// buffer[i] = |X[i]| / n for i = 0..n/2 (real FFT of n samples; the buffer
// holds n + 2 floats).
bool RealFftMagnitude(float* buffer, int32_t n);
// In-place radix-2 FFT of 2^order complex points, then re[i] = |X[i]| / n.
void ComplexFftMagnitude(float* re, float* im, int order, float pi);
// 4096 values to decibels against reference, after raising them to floor.
// A non-positive quotient is traced once per call (not shown).
void ToDecibels4096(float* values, float reference, float floor);
