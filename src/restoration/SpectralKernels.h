// The per-bin and per-block kernels of the restoration engine: gain curves
// (one float per bin, 1e-5 counting as closed) closed, smoothed across bins
// and over time and protected by a harmonic mask, and peak levels in dBFS
// of 16-bit-unit blocks. They allocate nothing and keep no state.
#pragma once

#include <cstdint>

// Closes single open bins and open pairs between closed bins where the
// reference spectrum is quiet (n: the FFT length).
void CloseIsolatedGainBins(const float* src, float* dst, int32_t n, int32_t levelLimit, const float* reference);
// Block means over 2w bins sharing their edge bins, joined linearly.
void SmoothBinsByBlocks(const float* src, float* dst, int32_t n, int32_t w);
// Block means over w bins, joined linearly.
void SmoothBinsByDisjointBlocks(const float* src, float* dst, int32_t n, int32_t w);
// One-pole smoothing of each of the n/2 bins against its previous value.
void SmoothGainsOverTime(const float* src, float* dst, int32_t n, float* state, int32_t riseSmoothing,
                         int32_t fallSmoothing);
// Adds Gaussian bumps at the harmonics of the spectrum's peaks into mask.
void BuildHarmonicMask(const float* spectrum, int32_t a, float* mask, int32_t b, const float* threshold,
                       int32_t sampleRate);

// The enable flag, the level of each channel and the overall level.
struct PeakLevels {
    int32_t enabled = 0;
    float channels[2] = {};
    float overall = 0;
};
// The peak level in dBFS of a block (the first channel of channel buffers,
// else the single buffer; -100 with neither): clamped to -140 and to 0 dB
// with flags bit 0, else 2 dB.
float MeasurePeakLevels(const float* single, int32_t n, uint32_t flags, float gain, int32_t channels,
                        const float* const* channelBuffers, PeakLevels* levels);
float MaxAbs(const float* values, int32_t n);
