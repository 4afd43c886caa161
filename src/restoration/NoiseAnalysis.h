// The analyses of a stretch of noise that a noise print is learned from:
// the averaged magnitude spectrum (AnalyseNoiseSample) and the tonal noise
// profile (BuildNoiseProfile with FindSpectralPeaks). Samples are read
// through sample pointers; float samples are taken into the 16-bit range.
#pragma once

#include "restoration/FFTEngine.h"

struct SampleInfo;

// Where the analysed values come from: `length` samples from `start` of one
// channel (stride 2 with offset 1: the odd values of an interleaved pair).
struct NoiseRange {
    SampleInfo* sample = nullptr;
    int64_t start = 0;
    int32_t length = 0;
    int32_t stride = 1;
    int32_t offset = 0;
};

// The mean magnitude spectrum of the range into the denoiser's
// "Analysebuffer", in percent of full scale; 1, or 0 when a sample pointer
// or a work buffer was refused, the buffer is missing or the FFT length
// exceeds the buffer.
int AnalyseNoiseSample(CFFTMBFX& engine, const NoiseRange& range);
// The tonal noise profile of the range into profile (N/2 values); 1, or 0
// when a sample pointer or a work buffer was refused.
int BuildNoiseProfile(CFFTMBFX& engine, const NoiseRange& range, float* profile);
// The power above a floor drawn through the minima between spectral peaks,
// per bin of one folded segment of N points (transformed in place).
void FindSpectralPeaks(float* segment, int32_t N, float* result);
