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

// The table gain for an envelope level (linear, 1.0 full scale).
float TableGain(const DynamicsRecord& r, float envelope)
{
    int index = kLimiterTableSize - 1;
    if (envelope > 0)
        index = std::clamp(static_cast<int>(static_cast<int16_t>(-50.0 * std::log10(envelope))), 0,
                           kLimiterTableSize - 1);
    return r.gainTable[index];
}

// The record's running values while a block runs: taken out of the record
// so that no store of an output sample can touch them, which lets the
// compiler keep them in registers.
struct Follower {
    float envelope, gain, smoothedGain, lastTableGain;
    int32_t counter;

    // Step a for one channel's sample at the detector.
    void Follow(const DynamicsRecord& r, float sample)
    {
        const float x = std::fabs(sample) * kPerFullScale - envelope;
        envelope += x * (x > 0 ? r.attackCoef : r.releaseCoef);
    }
    // Step b once every channel followed: the table gain, when due.
    void Tick(const DynamicsRecord& r)
    {
        if (counter != 0) {
            --counter;
            return;
        }
        counter = r.decimation;
        const float g = TableGain(r, envelope);
        const float c = g > lastTableGain ? r.gainRiseCoef : r.gainFallCoef;
        lastTableGain = g;
        smoothedGain = c * g + (1 - c) * smoothedGain;
        if (smoothedGain < 1e-10f)
            smoothedGain = 0;
        gain = smoothedGain;
    }
};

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

// The block's delays in samples, shortened to what the delay line holds.
struct Delays {
    int32_t lookahead, lead;
};

Delays DelaysFor(const DynamicsRecord& r, int32_t maxDelay, bool mono, const DelayLine& line, int32_t sampleRate)
{
    const int32_t f = mono ? 1 : 2;
    Delays d{sampleRate * f * 50 / 44100, r.leadSamples * f};
    const int32_t total = std::min(f * line.delay, maxDelay);
    if (d.lead + d.lookahead > total) {
        d.lead = total - d.lookahead;
        if (d.lead < 0) {
            d.lead = 0;
            d.lookahead = std::min(d.lookahead, total);
        }
    }
    return d;
}

float* Advance(float* p, int32_t n, const DelayLine& line, int channel)
{
    for (int32_t k = 0; k < n; ++k)
        p = Wrap(p + 1, line, channel);
    return p;
}

// The block for a channel count known when compiled (`kFixed`, the engine's
// one channel), or, with kFixed 0, for `channelCount` channels.
template <int kFixed>
void ProcessChannels(DynamicsRecord& r, float* const* outputs, int32_t count, int channelCount, Delays d,
                     const DelayLine& line, float* const* ceilingBuffers)
{
    constexpr int kRoom = kFixed ? kFixed : kLimiterMaxChannels;
    const int channels = kFixed ? kFixed : channelCount;
    const float ceiling = CeilingAmplitude(r);
    Follower f{r.envelope < 1e-10f ? 0 : r.envelope, r.gain, r.smoothedGain, r.lastTableGain, r.decimationCounter};
    // The hold counter counts in floats; so does its limit.
    const auto hold = static_cast<float>(d.lookahead);
    LimiterChannel state[kRoom];
    float* detector[kRoom];
    float* gained[kRoom];
    float* out[kRoom];
    for (int c = 0; c < channels; ++c) {
        state[c] = r.channels[c];
        out[c] = outputs[c];
        gained[c] = Advance(line.current[c], d.lookahead, line, c);
        detector[c] = Advance(gained[c], d.lead, line, c);
    }

    const int32_t ring = d.lookahead + 1;
    if (r.firstBlock == -1.0f) {
        // Prime the envelope and the gain over the samples ahead, and fill
        // the ceiling buffer with the gained samples up to the first output.
        f.smoothedGain = 1;
        r.firstBlock = 0;
        float* primed[kRoom];
        float* detect[kRoom];
        for (int c = 0; c < channels; ++c) {
            primed[c] = detect[c] = line.current[c];
            state[c].ceilingWrite = 0;
        }
        for (int32_t k = 0; k < d.lead + d.lookahead; ++k) {
            for (int c = 0; c < channels; ++c)
                f.Follow(r, *detect[c]);
            f.Tick(r);
            for (int c = 0; c < channels; ++c) {
                detect[c] = Wrap(detect[c] + 1, line, c);
                if (k < d.lead)
                    continue;
                LimiterChannel& ch = state[c];
                const float y = f.gain * *primed[c];
                HoldPeak(ch, std::fabs(y), ceiling);
                ceilingBuffers[c][ch.ceilingWrite++] = y;
                primed[c] = Wrap(primed[c] + 1, line, c);
            }
        }
    }

    const bool ceilingStage = r.flags & kLimiterCeilingStage;
    for (int32_t i = 0; i < count;) {
        // Up to the first wrap of a read position the positions simply advance.
        int32_t run = count - i;
        for (int c = 0; c < channels; ++c)
            run = std::min({run, static_cast<int32_t>(line.base[c] + line.length - gained[c]),
                            static_cast<int32_t>(line.base[c] + line.length - detector[c])});
        for (const int32_t end = i + run; i < end; ++i) {
            for (int c = 0; c < channels; ++c)
                f.Follow(r, *detector[c]++);
            f.Tick(r);
            for (int c = 0; c < channels; ++c) {
                const float y = f.gain * *gained[c]++;
                if (!ceilingStage) {
                    out[c][i] = y;
                    continue;
                }
                LimiterChannel& ch = state[c];
                if (ch.holdCounter > hold) {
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
                out[c][i] = std::clamp(buffer[read] * ch.correction, -ceiling, ceiling);
                ch.ceilingWrite = read;
                ch.holdCounter += 1;
            }
        }
        for (int c = 0; c < channels; ++c) {
            gained[c] = Wrap(gained[c], line, c);
            detector[c] = Wrap(detector[c], line, c);
        }
    }

    r.envelope = f.envelope;
    r.gain = f.gain;
    r.smoothedGain = f.smoothedGain;
    r.lastTableGain = f.lastTableGain;
    r.decimationCounter = f.counter;
    for (int c = 0; c < channels; ++c)
        r.channels[c] = state[c];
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

void DynamicsProcess(DynamicsRecord& record, float* const* outputs, int32_t count, int channels, int32_t maxDelay,
                     bool mono, const DelayLine& line, float* const* ceilingBuffers, int32_t sampleRate)
{
    for (int c = 0; c < channels; ++c)
        if (!line.current[c])
            return;
    const Delays d = DelaysFor(record, maxDelay, mono, line, sampleRate);
    if (channels == 1)
        ProcessChannels<1>(record, outputs, count, channels, d, line, ceilingBuffers);
    else
        ProcessChannels<0>(record, outputs, count, channels, d, line, ceilingBuffers);
}
