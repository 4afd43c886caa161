// Learning a noise print from a wave project: one profile pass per channel
// into "NBQKanal1" and "NBQKanal2" (or the reference curve of a mono
// sample), the averaged spectrum into "Analysebuffer", and the bookkeeping
// that says whether the print must be learned again.
#pragma once

#include "restoration/FFTEngine.h"

struct NoiseRange;
struct ProjektInfo;

// The whole learning run of the analysis entry: the profile passes over the
// source's marked range, then the averaged spectrum of the signal's first
// min(trunc(seconds x rate x 2), size) samples. Nothing without a project.
void LearnNoisePrint(CFFTMBFX& engine, ProjektInfo* source, ProjektInfo* signal, double seconds, int32_t mode);
// One profile pass over every channel of the source's marked range.
void LearnNoisePrintChannels(CFFTMBFX& engine, ProjektInfo* source, ProjektInfo* signal);
// Builds one channel's profile into target when the print is dirty, and
// records the settings it was learned with; 0 when the build failed (the
// settings then stay those of the last good build).
int RunNoisePrintPass(CFFTMBFX& engine, const NoiseRange& range, float* target);
void AverageNoisePrintChannels(CFFTMBFX& engine);
void CopyNoisePrintToChannels(CFFTMBFX& engine);
// Copies the first N/2 values of one denoiser print buffer (by id) into
// another; nothing when either is missing.
void CopyPrintBuffer(CFFTMBFX& engine, int32_t from, int32_t to);
// Sets the first N/2 values of curve to 0 (N the FFT length).
void ClearHalfSpectrum(const CFFTMBFX& engine, float* curve);
void UpdateNoisePrintDirty(CFFTMBFX& engine);
// The samples the averaged spectrum takes of a signal of `size` samples.
int32_t NoisePrintAnalysisLength(double seconds, int32_t sampleRate, int32_t size);
