#include "restoration/Limiter.h"

#include "core/Rounding.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr float kFullScale = 32767.0f;
constexpr float kPerFullScale = 1.0f / kFullScale;
// The factor of the coefficient formulas that the declipper's set-up selects.
constexpr double kFactor = 2.0;

float DbToGain(double db) { return static_cast<float>(std::pow(10.0, db / 20.0)); }

float CeilingAmplitude(const DynamicsRecord& r) { return DbToGain(r.ceiling) * kFullScale; }

float* Wrap(float* p, const DelayLine& line, int channel)
{
    return p >= line.base[channel] + line.length ? p - line.length : p;
}

// Step a and b of a sample: the shared envelope follows every channel's
// sample at the detector, then the table gain is re-read when due.
void Detect(DynamicsRecord& r, float* const* detector, int channels)
{
    for (int c = 0; c < channels; ++c) {
        const float x = std::fabs(*detector[c]) * kPerFullScale - r.envelope;
        r.envelope += x * (x > 0 ? r.attackCoef : r.releaseCoef);
    }
    if (r.decimationCounter != 0) {
        --r.decimationCounter;
        return;
    }
    r.decimationCounter = r.decimation;
    int index = kLimiterTableSize - 1;
    if (r.envelope > 0)
        index = std::clamp(static_cast<int>(static_cast<int16_t>(-50.0 * std::log10(r.envelope))), 0,
                           kLimiterTableSize - 1);
    const float g = r.gainTable[index];
    const float c = g > r.lastTableGain ? r.gainRiseCoef : r.gainFallCoef;
    r.lastTableGain = g;
    r.smoothedGain = c * g + (1 - c) * r.smoothedGain;
    if (r.smoothedGain < 1e-10f)
        r.smoothedGain = 0;
    r.gain = r.smoothedGain;
}

// A peak at or above the held one sets the correction that brings it down
// to the ceiling; the peak is held for lookahead samples.
void HoldPeak(LimiterChannel& ch, float p, float ceiling)
{
    if (p >= ch.heldPeak) {
        ch.correctionTarget = ceiling / p;
        ch.holdCounter = 0;
        ch.heldPeak = p;
        ch.limiting = true;
    }
}

} // namespace

void ConfigureDeclipLimiter(DynamicsRecord& record, int32_t sampleRate)
{
    record.attack = 15;
    record.release = 30;
    record.threshold = record.threshold2 = 0;
    record.gateLevel = -100;
    record.ceiling = -0.1f;
    record.makeup = 0;
    record.flags = kLimiterCeilingStage;
    DynamicsSetUp(record, sampleRate);
    DynamicsReset(record);
}

void DynamicsSetUp(DynamicsRecord& r, int32_t sampleRate)
{
    const double rate = sampleRate;
    const double h = 8.8 / (rate * kFactor);
    const double m = std::log(1 + r.attack / 1000.0);
    const double release = std::log(1 + r.release / 1000.0);
    r.attackCoef = static_cast<float>(h / m);
    r.releaseCoef = static_cast<float>(h / release);
    r.leadSamples = static_cast<int32_t>(rate * std::min(r.attack, r.release) / 1000.0);
    r.correctionFallCoef = static_cast<float>(0.04 * 44100.0 / rate);
    r.correctionRiseCoef = static_cast<float>(0.1 * h / (r.release > 1 ? release : std::log(1.001)));
    int u = 4;
    if (r.attack < 2 || r.release < 2)
        u = 1;
    else if (r.attack >= 40 && r.release >= 40)
        u = 8;
    r.decimation = static_cast<int32_t>(kFactor) * u;
    const double v = 2.2 / rate * r.decimation;
    r.gainRiseCoef = static_cast<float>(v / m);
    r.gainFallCoef = static_cast<float>(v / release);
    DynamicsBuildGainTable(r);
}

void DynamicsBuildGainTable(DynamicsRecord& r)
{
    std::fill(std::begin(r.gainTable), std::end(r.gainTable), DbToGain(r.makeup));
    if (IsNearlyEqual(r.threshold, r.threshold2, 1e-6)) {
        const float points[6] = {r.threshold,          r.threshold + r.makeup,
                                 r.threshold2,         r.threshold2 + r.makeup,
                                 r.ceiling - r.makeup, r.ceiling};
        std::copy(std::begin(points), std::end(points), r.curvePoints);
    }
    // An input at -0.4 * i dB comes out at the ceiling.
    const int w = static_cast<int>(-2.5f * (r.ceiling - r.makeup));
    for (int i = 0; i <= std::min(w, kLimiterTableSize - 1); ++i)
        r.gainTable[i] = DbToGain(0.4 * i + r.ceiling);
    r.ceilingStart = 0;
    r.ceilingLevel = r.ceiling;
    if (r.gateLevel > -100) {
        const int first = std::clamp(static_cast<int>(-2.5f * r.gateLevel), 0, kLimiterTableSize - 1);
        std::fill(r.gainTable + first, std::end(r.gainTable), 0.0f);
    }
    r.gateLevelCopy = r.gateLevel;
    r.floorLevel = -80;
    std::copy(std::begin(r.gainTable), std::end(r.gainTable), r.gainTableCopy);
}

void DynamicsReset(DynamicsRecord& r)
{
    r.envelope = r.smoothedGain = r.lastTableGain = 0;
    r.decimationCounter = 0;
    r.firstBlock = -1;
    for (LimiterChannel& ch : r.channels)
        ch = {1.0f, 1.0f, CeilingAmplitude(r), 0.0f, false, 0};
}

void DynamicsProcess(DynamicsRecord& r, float* const* outputs, int32_t count, int channels, int32_t maxDelay, bool mono,
                     const DelayLine& line, float* const* ceilingBuffers, int32_t sampleRate)
{
    for (int c = 0; c < channels; ++c)
        if (!line.current[c])
            return;
    const int32_t f = mono ? 1 : 2;
    const float ceiling = CeilingAmplitude(r);

    int32_t lookahead = sampleRate * f * 50 / 44100;
    int32_t lead = r.leadSamples * f;
    const int32_t total = std::min(f * line.delay, maxDelay);
    if (lead + lookahead > total) {
        lead = total - lookahead;
        if (lead < 0) {
            lead = 0;
            lookahead = std::min(lookahead, total);
        }
    }
    if (r.envelope < 1e-10f)
        r.envelope = 0;

    float* detector[kLimiterMaxChannels];
    float* gained[kLimiterMaxChannels];
    for (int c = 0; c < channels; ++c) {
        float* p = line.current[c];
        for (int32_t k = 0; k < lookahead; ++k)
            p = Wrap(p + 1, line, c);
        gained[c] = p;
        for (int32_t k = 0; k < lead; ++k)
            p = Wrap(p + 1, line, c);
        detector[c] = p;
    }

    const int32_t ring = lookahead + 1;
    if (r.firstBlock == -1.0f) {
        // Prime the envelope and the gain over the samples ahead, and fill
        // the ceiling buffer with the gained samples up to the first output.
        r.smoothedGain = 1;
        r.firstBlock = 0;
        float* primed[kLimiterMaxChannels];
        float* detect[kLimiterMaxChannels];
        for (int c = 0; c < channels; ++c) {
            primed[c] = detect[c] = line.current[c];
            r.channels[c].ceilingWrite = 0;
        }
        for (int32_t k = 0; k < lead + lookahead; ++k) {
            Detect(r, detect, channels);
            for (int c = 0; c < channels; ++c) {
                detect[c] = Wrap(detect[c] + 1, line, c);
                if (k < lead)
                    continue;
                LimiterChannel& ch = r.channels[c];
                const float y = r.gain * *primed[c];
                HoldPeak(ch, std::fabs(y), ceiling);
                ceilingBuffers[c][ch.ceilingWrite++] = y;
                primed[c] = Wrap(primed[c] + 1, line, c);
            }
        }
    }

    for (int32_t i = 0; i < count; ++i) {
        Detect(r, detector, channels);
        for (int c = 0; c < channels; ++c) {
            const float y = r.gain * *gained[c];
            if (r.flags & kLimiterCeilingStage) {
                LimiterChannel& ch = r.channels[c];
                if (ch.holdCounter > lookahead) {
                    ch.correctionTarget = 1;
                    ch.holdCounter = 0;
                    ch.heldPeak = ceiling;
                    ch.limiting = false;
                }
                HoldPeak(ch, std::fabs(y), ceiling);
                const float delta = ch.correctionTarget - ch.correction;
                ch.correction += delta > 0 ? r.correctionRiseCoef * delta * 0.1f : r.correctionFallCoef * delta;
                float* buffer = ceilingBuffers[c];
                buffer[ch.ceilingWrite] = y;
                // The read position trails the write position by lookahead samples.
                const int32_t read = ch.ceilingWrite + 1 == ring ? 0 : ch.ceilingWrite + 1;
                outputs[c][i] = std::clamp(buffer[read] * ch.correction, -ceiling, ceiling);
                ch.ceilingWrite = read;
                ch.holdCounter += 1;
            } else {
                outputs[c][i] = y;
            }
            gained[c] = Wrap(gained[c] + 1, line, c);
            detector[c] = Wrap(detector[c] + 1, line, c);
        }
    }
}
