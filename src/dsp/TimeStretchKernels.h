// Kernels the time-stretch engine shares with the restoration DSP: pitch
// intervals as stretch factors, cross-faded segment copies, the overlap
// search by cross-correlation, transient edges, one phase-vocoder frame and
// the clipping of a line to a rectangle. Stereo buffers are interleaved
// left/right frames; positions and lengths count frames.
#pragma once

#include <atomic>
#include <cstdint>

// 1 / (2^(1/12))^s: the factor that shifts by s semitones.
double SemitonesToFactor(double semitones);

// Where a segment of the source goes in the output and how it fades.
struct SegmentCopy {
    int32_t srcLength = 0; // frames in the source
    int mode = 0;          // 1: only the offset checks, nothing copied
    int32_t srcStart = 0;  // first source frame
    int32_t segmentLength = 0;
    float fadeIn = 0;     // frames of the linear fade-in
    float fadeOut = 0;    // frames of the linear fade-out
    int32_t dstStart = 0; // first output frame
    int32_t offset = 0;   // added to srcStart when it stays inside the source
};

// Adds the faded segment into dst (fades) and copies its middle.
void CrossfadeSegmentFloat(const float* src, float* dst, SegmentCopy copy);
// The same on 16-bit frames; each mixed value truncated toward zero.
void CrossfadeSegment16(const int16_t* src, int16_t* dst, SegmentCopy copy);

// The overlap search between two stretches of a source (srcFloat or src16)
// or two caller frames (frameA, frameB: n floats with room for n + 2, both
// transformed in place).
struct OverlapSearch {
    const float* srcFloat = nullptr;
    const int16_t* src16 = nullptr;
    float* frameA = nullptr;
    float* frameB = nullptr;
    int32_t srcLength = 0;
    int32_t posA = 0, copyLengthB = 0, posB = 0, copyLengthA = 0;
    int32_t n = 0;       // FFT length
    int32_t lastBin = 0; // last bin of the cross spectrum
    int32_t length = 0;  // frames compared
    double scale = 1.0;
    double* similarity = nullptr;                  // 0 for equal segments; left alone when null
    const std::atomic<int32_t>* runFlag = nullptr; // a cleared flag ends the cross spectrum early
};

// The lag in frames by which B best continues A (0 when refused).
int32_t FindBestOverlap(const OverlapSearch& search);

// The quiet edge before and the onset after the middle of `frames` (float
// stereo), in frames from that middle; 0 when none.
void FindTransientEdges(const float* frames, int32_t firstHalf, int32_t secondStart, int32_t secondEnd, bool skip,
                        int32_t* edgeBefore, int32_t* onsetAfter);

// The settings of one phase-vocoder frame.
struct VocoderFrame {
    int32_t n = 0;
    int32_t lastAnalysisBin = 0;
    int32_t outFloats = 0;
    int32_t lastSynthesisBin = 0;
    float analysisScale = 1, synthesisScale = 1;
    float gain = 1;
    int gainSwitch = 1; // other than 1: out scaled by gain
    float wrapLimit = 3.14159f, wrapPeriod = 6.28318f;
};

// Analyses `in` (n + 2 floats, overwritten), advances the phases and
// resynthesises into `out` (outFloats + 2 floats).
void PhaseVocoderFrame(float* in, float* out, float* phaseSum, float* lastPhase, const VocoderFrame& frame);

struct ClipRect {
    int32_t left, top, right, bottom;
};
struct ClipPoint {
    int32_t x, y;
};

// The visible part of the segment (x1, y1)-(x2, y2) in rect, into p1 and
// p2; 1 when there is one, else 0.
int ClipSegmentToRect(ClipRect rect, float x1, float y1, float x2, float y2, ClipPoint* p1, ClipPoint* p2);
