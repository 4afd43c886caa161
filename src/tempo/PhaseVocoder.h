// The phase vocoder mode: every grain is one analysis frame of the input,
// taken at an analysis hop that follows the stretch factor, folded into an
// FFT of half its length, given phases that advance by the synthesis hop,
// and written back at a fixed synthesis hop. Frames fold and unfold at
// their absolute positions, so a bin's phase counts from the run's first
// frame and only the deviation from the bin's centre is tracked. The bins
// around a spectral peak keep their phases relative to the peak's.
#pragma once

#include <complex>
#include <cstdint>
#include <vector>

class GrainEngine;
struct FactorSet;
struct ProcessSlot;

struct VocoderGeometry {
    int32_t n = 0; // FFT size
    int32_t overlap = 0;
    int32_t window = 0; // W = 2N - 1 frames per grain
    int32_t analysisHop = 0;
    int32_t synthesisHop = 0;
};
// The geometry of quality index 0..6 (others as 3) at stretch factor q.
VocoderGeometry VocoderGeometryOf(int32_t quality, double q);

// One slot's vocoder: its windows, accumulators and phase memories.
struct VocoderState {
    VocoderGeometry geometry;
    int32_t builtQuality = -1;
    double builtFactor = 0;
    std::vector<float> analysisWindow;
    std::vector<float> synthesisWindow;
    std::vector<float> accumulator[2]; // the folded frame, then its spectrum
    // The last frame's spectra in and out, whose phases the next one continues.
    std::vector<std::complex<float>> previousInput[2];
    std::vector<std::complex<float>> previousOutput[2];
    // Of the frame in hand: bin powers, the peaks' turns, the shift's turns.
    std::vector<float> power;
    std::vector<std::complex<float>> rotation;
    std::vector<std::complex<float>> shiftTurns;
    int32_t firstFrame = 1;
    int32_t firstInput = 0;
    int32_t firstOutput = 0;
    double followedFactor = 0; // the stretch taken from the automation's curve; 0: none yet

    // Builds the windows of the geometry; the phase memories restart.
    void Build(const VocoderGeometry& g);
    // A new stretch under automation: only the analysis hop depends on it,
    // so the windows and the phases stay.
    void FollowFactor(double q);
    // The stereo frame of W frames read at `inputStart`, replaced by the
    // phase-advanced frame written at `outputStart`.
    void Process(float* frames, int32_t inputStart, int32_t outputStart);
};

// Lays down the vocoder frames that start before the output block's end
// for one slot, and the end grain where its material ends. False when a
// grain could not be allocated.
bool VocoderSchedule(GrainEngine& engine, ProcessSlot& slot, const FactorSet& factors, int32_t blockEnd,
                     bool firstCall);
