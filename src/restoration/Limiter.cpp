#include "restoration/Limiter.h"

#include "core/Rounding.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>

namespace {

constexpr float kLimiterFullScale = 32767.0f;
constexpr float kPerFullScale = 1.0f / kLimiterFullScale;
// The factor of the coefficient formulas that the declipper's set-up selects.
constexpr double kFactor = 2.0;

float DbToGain(double db) { return static_cast<float>(std::pow(10.0, db / 20.0)); }

float CeilingAmplitude(const DynamicsRecord& r) { return DbToGain(r.ceiling) * kLimiterFullScale; }

float* Wrap(float* p, const DelayLine& line, int channel)
{
    return p >= line.base[channel] + line.length ? p - line.length : p;
}

// The table index of an envelope level by its float bits, without a
// logarithm per call. From 2^-17 (index 255) up to 1 (index 0) the levels
// fall into ranges of one exponent and five leading mantissa bits; the
// widest, at the start of an octave, spans 15.05 log2(33 / 32) = 0.67
// indices, so a range holds at most one place where the index steps down:
// it keeps its first index and that place.
class LevelIndexTable {
public:
    LevelIndexTable()
    {
        for (uint32_t b = 0; b < kBuckets; ++b) {
            const uint32_t first = kFirstBits + (b << kShift), end = first + (1u << kShift);
            first_[b] = static_cast<int16_t>(LimiterLevelIndexByLog(std::bit_cast<float>(first)));
            // The first bits whose index is below the range's first.
            uint32_t lo = first, hi = end;
            while (lo < hi) {
                const uint32_t mid = lo + (hi - lo) / 2;
                if (LimiterLevelIndexByLog(std::bit_cast<float>(mid)) < first_[b])
                    hi = mid;
                else
                    lo = mid + 1;
            }
            step_[b] = lo;
        }
    }
    int Of(float envelope) const
    {
        if (!(envelope > kLowest))
            return kLimiterTableSize - 1;
        if (envelope >= 1)
            return 0;
        const uint32_t bits = std::bit_cast<uint32_t>(envelope);
        const uint32_t b = (bits - kFirstBits) >> kShift;
        return first_[b] - (bits >= step_[b]);
    }

private:
    static constexpr int kShift = 18; // 23 mantissa bits less the five kept
    static constexpr float kLowest = 0x1p-17f;
    static constexpr uint32_t kFirstBits = std::bit_cast<uint32_t>(kLowest);
    static constexpr uint32_t kBuckets = (std::bit_cast<uint32_t>(1.0f) - kFirstBits) >> kShift;
    int16_t first_[kBuckets];
    uint32_t step_[kBuckets];
};

const LevelIndexTable& LevelIndices()
{
    static const LevelIndexTable table;
    return table;
}

// The record's running values while a block runs: taken out of the record
// so that no store of an output sample can touch them, which lets the
// compiler keep them in registers.
struct Follower {
    float envelope, gain, smoothedGain, lastTableGain;
    int32_t counter;
    const LevelIndexTable& levels;

    // Step a for one channel's sample at the detector: the envelope moves
    // by x times the attack coefficient when the sample is above it, by x
    // times the release coefficient when not. Of the two products that one
    // is the larger when attack is the larger coefficient and the smaller
    // when it is not (rounding keeps their order), so a maximum or minimum
    // chooses it: no branch on the sign of x, which mispredicts as often as
    // noise crosses the envelope, and no comparison on the serial chain.
    void Follow(const DynamicsRecord& r, float sample)
    {
        const float x = std::fabs(sample) * kPerFullScale - envelope;
        const float rise = x * r.attackCoef, fall = x * r.releaseCoef;
        envelope += r.attackCoef >= r.releaseCoef ? std::max(rise, fall) : std::min(rise, fall);
    }
    // Step b once every channel followed: the table gain, when due.
    void Tick(const DynamicsRecord& r)
    {
        if (counter != 0) {
            --counter;
            return;
        }
        counter = r.decimation;
        const float g = r.gainTable[levels.Of(envelope)];
        const float c = g > lastTableGain ? r.gainRiseCoef : r.gainFallCoef;
        lastTableGain = g;
        smoothedGain = c * g + (1 - c) * smoothedGain;
        if (smoothedGain < 1e-10f)
            smoothedGain = 0;
        gain = smoothedGain;
    }
};

// The ceiling stage's running values of each channel while a block runs,
// one array per field: kept apart so that the compiler gives each value a
// register of its own rather than packing a channel's values into one
// vector register that every step must unpack.
template <int kRoom>
struct CeilingLanes {
    float correction[kRoom], target[kRoom], heldPeak[kRoom], holdCounter[kRoom];
    bool limiting[kRoom];
    // The correction reached the value its update keeps for this target:
    // it stays there until the target changes.
    bool settled[kRoom];
    int32_t write[kRoom];

    void Load(const LimiterChannel* channels, int count)
    {
        for (int c = 0; c < count; ++c) {
            const LimiterChannel& ch = channels[c];
            correction[c] = ch.correction;
            target[c] = ch.correctionTarget;
            heldPeak[c] = ch.heldPeak;
            holdCounter[c] = ch.holdCounter;
            limiting[c] = ch.limiting;
            settled[c] = false;
            write[c] = ch.ceilingWrite;
        }
    }
    void Store(LimiterChannel* channels, int count) const
    {
        for (int c = 0; c < count; ++c)
            channels[c] = {correction[c], target[c], heldPeak[c], holdCounter[c], limiting[c], write[c]};
    }
    // A peak at or above the held one sets the correction that brings it
    // down to the ceiling; the peak is held for lookahead samples.
    void HoldPeak(int c, float p, float ceiling)
    {
        if (p >= heldPeak[c]) {
            target[c] = ceiling / p;
            settled[c] = false;
            holdCounter[c] = 0;
            heldPeak[c] = p;
            limiting[c] = true;
        }
    }
    void EndHold(int c, float ceiling)
    {
        target[c] = 1;
        settled[c] = false;
        holdCounter[c] = 0;
        heldPeak[c] = ceiling;
        limiting[c] = false;
    }
    // The correction moves towards its target, rising slowly and falling
    // fast; once a step leaves it unchanged, every further step would.
    void Approach(int c, const DynamicsRecord& r)
    {
        if (settled[c])
            return;
        const float delta = target[c] - correction[c];
        const float next = correction[c] +
                           (delta > 0 ? r.correctionRiseCoef * delta * 0.1f : r.correctionFallCoef * delta);
        settled[c] = next == correction[c];
        correction[c] = next;
    }
};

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

// n places on from p, which lies in the channel's buffer.
float* Advance(float* p, int32_t n, const DelayLine& line, int channel)
{
    return line.base[channel] + (p - line.base[channel] + n) % line.length;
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
    Follower f{r.envelope < 1e-10f ? 0 : r.envelope,
               r.gain,
               r.smoothedGain,
               r.lastTableGain,
               r.decimationCounter,
               LevelIndices()};
    // The hold counter counts in floats; so does its limit.
    const auto hold = static_cast<float>(d.lookahead);
    CeilingLanes<kRoom> lanes;
    lanes.Load(r.channels, channels);
    float* detector[kRoom];
    float* gained[kRoom];
    float* out[kRoom];
    for (int c = 0; c < channels; ++c) {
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
            lanes.write[c] = 0;
        }
        for (int32_t k = 0; k < d.lead + d.lookahead; ++k) {
            for (int c = 0; c < channels; ++c)
                f.Follow(r, *detect[c]);
            f.Tick(r);
            for (int c = 0; c < channels; ++c) {
                detect[c] = Wrap(detect[c] + 1, line, c);
                if (k < d.lead)
                    continue;
                const float y = f.gain * *primed[c];
                lanes.HoldPeak(c, std::fabs(y), ceiling);
                ceilingBuffers[c][lanes.write[c]++] = y;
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
                if (lanes.holdCounter[c] > hold)
                    lanes.EndHold(c, ceiling);
                lanes.HoldPeak(c, std::fabs(y), ceiling);
                lanes.Approach(c, r);
                float* buffer = ceilingBuffers[c];
                const int32_t write = lanes.write[c];
                buffer[write] = y;
                // The read position trails the write position by lookahead samples.
                const int32_t read = write + 1 == ring ? 0 : write + 1;
                out[c][i] = std::clamp(buffer[read] * lanes.correction[c], -ceiling, ceiling);
                lanes.write[c] = read;
                lanes.holdCounter[c] += 1;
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
    lanes.Store(r.channels, channels);
}

} // namespace

int LimiterLevelIndexByLog(float envelope)
{
    if (!(envelope > 0))
        return kLimiterTableSize - 1;
    return std::clamp(static_cast<int>(static_cast<int16_t>(-50.0 * std::log10(envelope))), 0, kLimiterTableSize - 1);
}

int LimiterLevelIndex(float envelope) { return LevelIndices().Of(envelope); }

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
