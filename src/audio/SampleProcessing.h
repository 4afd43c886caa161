// Destructive work on the values of samples: the peak of a range, scaling
// to a common peak, reversing a range, the anti-phase mono signal and the
// two-pole resonator. Written through sample pointers with the overview
// kept up to date; values are clamped to the sample's bounds, never wrapped.
#pragma once

#include <cstdint>
#include <vector>

struct SampleInfo;

// Values [from, from + count) in the sample's own scale (empty when the
// sample cannot be read), and values written back rounded, the overview
// following.
std::vector<float> ReadSampleValues(SampleInfo* sample, int64_t from, int64_t count);
bool WriteSampleValues(SampleInfo* sample, int64_t from, const std::vector<float>& values);

// 2 for a stereo sample, 1 for a mono one or none.
int ChannelsOf(const SampleInfo* sample);

// Channel selection of GetRangePeakLevel (stereo samples only): bit 0 the
// right values, bit 1 the left ones.
constexpr uint32_t PEAK_RIGHT = 0x1;
constexpr uint32_t PEAK_LEFT = 0x2;
// Ranges longer than this many frames take the overview's block peaks
// between their ends.
constexpr int64_t PEAK_OVERVIEW_FRAMES = 32000;

// The highest magnitude in frames [start, end). With `scale` 8 and 16-bit
// results come as 0..1; without it 24 and 32-bit results are in 24-bit units.
float GetRangePeakLevel(SampleInfo* sample, int64_t start, int64_t end, uint32_t channels, bool scale);
// The same for the two channels of a stereo sample; false for a missing
// sample or output, a mono sample or end < start.
bool GetRangeStereoPeaks(SampleInfo* sample, int64_t start, int64_t end, float* left, float* right, bool scale);

// The largest magnitude over all values, as NormalizeSamples counts it:
// 16-bit -32768 counts as 32767, float peaks are truncated to integers.
int32_t FindSampleMaximum(SampleInfo* sample);
// Scales every 8 and 16-bit sample by the factor that brings the common
// peak to `percent` of 32512 (127 for 8-bit data). False when all are
// silent or none could be read.
bool NormalizeSamples(const std::vector<SampleInfo*>& samples, int32_t percent);
// Reverses frames [from, to) in place, channels kept (8 and 16-bit data).
bool ReverseSampleRange(SampleInfo* sample, int64_t from, int64_t to);
// Two mono samples become m = (L + R) / 2 and -m; one 16-bit stereo sample
// keeps its left channel and gets its negation on the right.
bool MakeAntiPhase(SampleInfo* left, SampleInfo* right);

// The two-pole resonator.
struct Resonator {
    double frequency;
    double bandwidth;
    double a0;
    double c1;
    double c2;
};
struct ResonatorChannelState {
    double y1;
    double y2;
};
void InitResonator(Resonator* resonator, int32_t sampleRate, double frequency, double bandwidth);
// One value through the resonator (below 1e-200 the output is exactly 0).
double RunResonator(const Resonator& resonator, ResonatorChannelState& state, double x);
// The centre and width the byte filter takes, and its two channel states.
void SetResonatorBand(double frequency, double bandwidth);
void ResetResonators();
// Filters frames [start, end) of an 8-bit sample in place, each channel
// with its own state, the output times `gain`.
bool FilterByteRange(SampleInfo* sample, int64_t start, int64_t end, int progressPart, int progressParts,
                     int32_t sampleRate, double gain);
