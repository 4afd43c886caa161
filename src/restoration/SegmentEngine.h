// ProcessSegments: the weighted overlap-add loop of the restoration
// effects. The stream is cut into overlapping windowed segments; a window
// longer than the FFT is folded (time-aliased) onto its N points, each
// segment goes through the denoiser and dehisser pass, and the synthesis
// spreads the inverse transform periodically over a window of the same
// length. An overlap gain measured at set-up divides the sum, so a pass
// that leaves the spectrum as it is gives the input back, delayed by the
// engine's latency (GetLatency).
#pragma once

#include "restoration/FFTEngine.h"

// The shape of a window mode for FFT length N.
struct WindowShape {
    int32_t L = 0; // window length
    float F = 0;   // overlap
    int32_t hop = 0;
    int32_t R = 0; // ring factor: rings of R x N floats
    bool folded = true;
};
// False for a mode the engine does not know.
bool GetWindowShape(uint32_t mode, int32_t N, WindowShape* shape);
// floor(n x F / L) - 1: the segments of a range of n samples.
int32_t SegmentCount(const WindowShape& shape, int32_t n);

// Hamming times a sinc of period `period` over 2 half + 1 taps: scaled to
// sum 2 when scale is 0 (the analysis window), else by scale / 2 (the
// synthesis window, scale being the analysis sum). Returns the sum before
// scaling.
double BuildSincWindow(EngineArray& table, int32_t half, int32_t period, double scale);

// Processes `frames` frames of the stream bound in the stream state (the
// first float or 16-bit channel table entry, interleaved when the engine
// is stereo) in place. With no buffer bound the frames are silence and no
// output is written: the pre-range after a set-up. True when the loop ran
// to its end.
bool ProcessSegments(CFFTMBFX& engine, int32_t frames);
