// The look-ahead limiter at the end of the declipper: a peak envelope
// follower reads the signal a few milliseconds ahead, a 256-entry table
// turns the envelope level into a gain, the gain is smoothed, and a ceiling
// stage scales each channel ahead of a peak so that no output sample
// exceeds the ceiling; a final clamp makes that certain. Samples are floats
// in 16-bit units (full scale 32767). Only the limiter curve and the peak
// detector are built: nothing sets up another curve or detector.
#pragma once

#include <cstdint>

constexpr int kLimiterMaxChannels = 32;
constexpr int kLimiterTableSize = 256;
// flags: the ceiling stage runs.
constexpr int32_t kLimiterCeilingStage = 4;

struct LimiterChannel {
    float correction, correctionTarget;
    float heldPeak;    // 16-bit units
    float holdCounter; // samples since the held peak
    bool limiting;
    int32_t ceilingWrite; // index into the channel's ceiling buffer
};

struct DynamicsRecord {
    float attack, release;              // ms
    float threshold, threshold2;        // dB
    float gateLevel;                    // dB; -100 or less: no gate
    float ceiling;                      // dB relative to full scale
    float gainTable[kLimiterTableSize]; // gain for an input level of -0.4 * i dB
    float gainTableCopy[kLimiterTableSize];
    float gateLevelCopy, floorLevel;
    float curvePoints[6]; // corners of the static curve, (input, output) dB pairs
    float ceilingStart, ceilingLevel;
    int32_t flags;
    float attackCoef, releaseCoef;
    float correctionFallCoef, correctionRiseCoef;
    float firstBlock; // -1 after a reset, 0 once the delays are primed
    int32_t leadSamples;
    float makeup; // dB added to the whole table
    float gainRiseCoef, gainFallCoef;
    int32_t decimation, decimationCounter; // the table is read every decimation + 1 samples
    float gain, envelope, smoothedGain, lastTableGain;
    LimiterChannel channels[kLimiterMaxChannels];
};

// The signal the limiter reads: per channel a circular buffer and the
// position of the next output sample; one common length and the delay the
// buffer was configured with, in samples.
struct DelayLine {
    float* base[kLimiterMaxChannels];
    float* current[kLimiterMaxChannels];
    int32_t length;
    int32_t delay;
};

// The gain table's index for an envelope level (linear, 1.0 full scale):
// -50 log10(level) truncated, 0 to 255, 255 for a level that is not above
// 0. The first answers from a table made once, the second is the formula.
int LimiterLevelIndex(float envelope);
int LimiterLevelIndexByLog(float envelope);

// The declipper's fixed settings: 15 ms attack, 30 ms release, no gate,
// ceiling -0.1 dB, the ceiling stage on; then set up for the rate and reset.
void ConfigureDeclipLimiter(DynamicsRecord& record, int32_t sampleRate);
// Coefficients from the times and the rate, then the gain table.
void DynamicsSetUp(DynamicsRecord& record, int32_t sampleRate);
void DynamicsBuildGainTable(DynamicsRecord& record);
void DynamicsReset(DynamicsRecord& record);
// Limits `count` samples of each channel from the delay line into outputs.
// Each channel's ceiling buffer holds at least lookahead + 1 samples
// (lookahead is at most maxDelay). mono: one signal per channel buffer;
// else interleaved pairs, which doubles every length in samples. A channel
// without a delay-line position leaves everything unchanged.
void DynamicsProcess(DynamicsRecord& record, float* const* outputs, int32_t count, int channels, int32_t maxDelay,
                     bool mono, const DelayLine& line, float* const* ceilingBuffers, int32_t sampleRate);
