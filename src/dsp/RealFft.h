// The in-place real FFT pair of the restoration DSP and the time-stretch
// code, on FFTW in single precision. A spectrum is in the CCS layout: the
// n/2 + 1 complex bins of n real samples as (re, im) pairs in n + 2 floats,
// bin k at floats 2k and 2k + 1. The forward transform is unscaled, the
// inverse scaled by 1/n, so that one undoes the other.
//
// Each size gets one forward and one inverse plan the first time it is
// used; only that planning takes a lock, and the transforms run on the
// caller's buffer from any thread at once.
#pragma once

#include <cstdint>
#include <span>

// The largest length the transforms take: 2^19.
constexpr int32_t kMaxFftLength = 1 << 19;

// Whether n is a power of two in 2..2^19 and the buffer holds n + 2 floats.
// A refused call is traced and leaves the buffer as it was.
bool IsFftCallValid(std::span<const float> buffer, int32_t n, const char* caller);

// The n real samples of `buffer` become their n/2 + 1 bins; false (and the
// buffer untouched) for a refused length or a buffer shorter than n + 2.
bool RealFftInPlace(std::span<float> buffer, int32_t n);
// The n/2 + 1 bins of `buffer` become n real samples in floats 0..n-1.
bool InverseRealFftInPlace(std::span<float> buffer, int32_t n);

// The forward transform in our own code, without a plan and without a lock;
// the same layout and refusals as RealFftInPlace. Its callers take
// magnitudes, so the sign of its imaginary parts is its own.
bool FastRealFft(std::span<float> buffer, int32_t n);

// Each value replaced by its square root.
void SqrtInPlace(std::span<float> values);
