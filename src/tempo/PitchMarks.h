// Pitch-mark analysis: the start of every period of (mostly monophonic)
// input, for the pitch-synchronous multi-voice mode. The input is band
// reduced, the fundamental is found in the spectrum of short frames and a
// narrow band around it kept; the positive-going zero crossings of that
// near-sinusoid give the marks, each classified as voiced or unvoiced.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

struct PitchMark {
    int32_t position = 0; // input samples, absolute
    float fraction = 0;   // the part of the position below one sample
    float strength = 0;   // 0 unvoiced, 0.5 the first voiced mark after unvoiced ones, 1 voiced
};

struct PitchMarkSettings {
    // Bits 0 and 1 together: full-rate analysis frames; bit 1: the lower gate
    // thresholds; bit 2: the quiet-passage normaliser.
    uint32_t flags = 0;
    int32_t sampleRate = 44100;
    int32_t pdaVersion = 0;
};

// The settings of an offline run at `sampleRate`: mode 1, or 3 (full-rate
// frames and the lower gates) when `fine`.
PitchMarkSettings OfflinePitchMarkSettings(bool fine, int32_t sampleRate);

class PitchMarkAnalysis {
public:
    static constexpr int32_t kRing = 4000;

    explicit PitchMarkAnalysis(const PitchMarkSettings& settings);

    // Appends one block of frames (16-bit scale, interleaved when stereo)
    // and adds the marks found; positions count from `basePosition`.
    void Analyse(std::span<const float> values, int32_t frames, bool mono, int32_t basePosition);

    int32_t bandFrame() const { return m_l; }
    int32_t analysisFrame() const { return m_n; }
    int32_t reduction() const { return m_r; }
    int32_t hop() const { return m_h; }
    int32_t markCount() const { return m_markCount; }
    // The accepted marks, oldest first (at most the ring's size).
    std::vector<PitchMark> Marks() const;

    // Keeps the narrow band around the fundamental of one analysis frame's
    // spectrum `x` (N values, bin b at 2b and 2b + 1) and clears the rest;
    // `shifted` gives the spectrum of the frame one value later.
    using ShiftedSpectrum = std::function<const std::vector<float>&()>;
    void SelectHarmonicBand(std::vector<float>& x, const ShiftedSpectrum& shifted);
    // The fundamental's bin tracked from frame to frame (0: none) and the
    // count of frames it has stood.
    int32_t trackedBin() const { return m_g; }
    int32_t stability() const { return m_c; }

private:
    void ReduceFrame(const float* values);
    void AnalyseFrames();
    int StrongestPeakNear(const std::vector<float>& w, int k) const;
    void TakeOutput(float y, int32_t basePosition);
    bool ClassifyMark(float previousHalfPeriod);
    void NormaliseQuietInput(std::vector<float>& values);
    void AddMark(float strength, int32_t basePosition, float previousHalf);

    PitchMarkSettings m_settings;
    int32_t m_l, m_n, m_r, m_h;
    std::vector<float> m_window;
    std::vector<float> m_history; // channel 0 of every appended value
    int64_t m_historyStart = 0;   // the absolute index of m_history[0]
    int64_t m_reducedStart = 0;   // the next band-reduction frame, in history values
    std::vector<float> m_reduced; // the reduced-rate signal, overlap-added
    int64_t m_frameStart = 0;     // the next analysis frame, in reduced values
    std::vector<float> m_output;  // the band around the fundamental, overlap-added
    int64_t m_outputTaken = 0;    // output values consumed
    float m_previousOutput = 0;
    int32_t m_pendingBase = 0;
    // Mark state.
    float m_t = 0, m_p = 0, m_half = 0;
    int32_t m_countdown = -1;
    int32_t m_markCount = 0;
    int32_t m_g = 0, m_c = 0;
    std::array<bool, 8> m_voiced{};
    int32_t m_voicedAt = 0;
    int64_t m_classifiedUpTo = 0;
    PitchMark m_previousAccepted{};
    bool m_anyAccepted = false;
    std::array<PitchMark, kRing> m_ring{};
    int32_t m_write = 0;
    // The quiet-passage normaliser.
    double m_thr1, m_thr2, m_aUp, m_aDown;
    double m_power = 0, m_previousTarget = 0, m_gain = 1.0;
    int64_t m_quietCounter = 0, m_hold;
    bool m_quiet = true, m_firstBlock = true;
};
