// The arrays of the engine's blocks that follow the FFT length and the
// mixing buffer: made at the start of a stream or an analysis, released at
// its stop, and the record's default set-up.
#pragma once

#include "restoration/FFTEngine.h"

// The arrays of the engine type: type 2 the output ring, the spectrum
// curves and arrays and the denoiser arrays; type 3 the spectrum and
// denoiser arrays; type 15 none.
void AllocStreamBuffers(CFFTMBFX& engine);
// The spectrum arrays, the output rings and (unless a renderer holds the
// stream) the segment rings; clears bPrepared.
void ReleaseStreamBuffers(CFFTMBFX& engine);
void ReleaseSpectrumArrays(CFFTMBFX& engine);
// Every ring, FFT buffer and window table of the segment state.
void FreeSegmentRings(SegState& state);

void AllocSpectrumCurves(CFFTMBFX& engine);
void AllocSpectrumArrays(CFFTMBFX& engine);
void AllocWorkingCurve(CFFTMBFX& engine);
void FreeWorkingCurve(CFFTMBFX& engine);
void AllocDenoiserArrays(CFFTMBFX& engine);
void FreeDenoiserArrays(CFFTMBFX& engine);

// Sizes a denoiser pass state for N (only a state sized before gets arrays).
void ResizePassState(PassState& state, int32_t N);
void ResetRunState(RunState& state);

void SetStatusDefaults(CFFTMBFX& engine);
void SetFFTDefaults(CFFTMBFX& engine, int32_t fftLength);
void SetNoisePrintDefaults(CFFTMBFX& engine);
void SetStreamDefaults(CFFTMBFX& engine);
// The analysis settings of the denoiser's spectrum view, which the noise
// analyses run with.
void SetSpectrumViewDefaults(FFTParams& params);
