// The spectral pass of one FFT frame for the denoiser, the dehisser and the
// FFT filter: the denoiser subtracts the scaled noise print from the
// magnitudes and turns the rest into a gain that is cleaned and smoothed
// across bins and over time; the dehisser subtracts a constant level; the
// filter multiplies by its curve. Every setting is read through the
// engine's parameter set, so a change acts on the next frame.
#pragma once

#include "restoration/FFTEngine.h"

// The transforms a pass runs around its spectral change.
enum NoiseFrameTransforms { kForwardAndInverse = 0, kInverseOnly = 1, kForwardOnly = 2, kNoTransform = 3 };

struct NoiseFrame {
    float* spectrum = nullptr;    // n complex bins (N time samples before a forward transform)
    float* drySpectrum = nullptr; // receives the bins before the denoiser
    int32_t N = 0;
    float* magnitude = nullptr; // n floats each, from here on
    float* scratch = nullptr;
    float* gain = nullptr;
    const float* noiseReference = nullptr; // the channel's print, or null
    float* gainState = nullptr;
    float* subtracted = nullptr;
    int transformMode = kForwardAndInverse;
};

void ProcessNoiseFrame(CFFTMBFX& engine, const NoiseFrame& frame);

// The helpers of the pass, also used by the denoiser panel.
void CloseGainHoles(const CFFTMBFX& engine, float* gain, float* scratch, const float* reference, int32_t N);
void SmoothGainBlocks(const CFFTMBFX& engine, float* gain, float* scratch, int32_t N);
void SmoothCurve(const CFFTMBFX& engine, float* gain, float* scratch, int32_t N);
void SmoothGainsTime(const CFFTMBFX& engine, float* gain, float* scratch, float* state, int32_t N);
