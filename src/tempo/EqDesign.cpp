/*
 * Turns equaliser settings into filter blocks in two stages: a band's coefficients are computed
 * first, then its filter is run on an impulse and the spectrum yields the scale that brings its
 * reference level to unity. The design must come before the measurement, and both before the
 * blocks are written. The effect path works on a temporary set, the track path on a set kept in a
 * global; both copy the existing blocks in first so that the filter history survives the update. A
 * response for drawing is measured separately with a longer impulse.
 */
#include "tempo/EqDesign.h"

#include "audio/Playback.h"
#include "tempo/AccountedArray.h"
#include "tempo/EqResponsePlot.h"
#include "tempo/StretchDiagnostics.h"

#include "dsp/RealFft.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

namespace {

constexpr float kFilterTwoPi = 6.28318f;
constexpr float kFilterPi = 3.14159f;
constexpr float kImpulse = 10000.0f;
constexpr int kMeasureCategory = 12;
constexpr int32_t kDesignLength = 256;
constexpr int32_t kPlotLength = 4096;
constexpr int32_t kFirstHistoryWord = 6, kLastHistoryWord = 13;

bool g_firstUse = true;

// Values under 1e-34, still well above the denormal range of a float, become 0, so a decaying
// feedback loop ends in silence instead of running on in slow denormals.
float Flush(float y) { return std::fabs(y) < 1e-34f ? 0.0f : y; }

bool IsPeak(int32_t type) { return type == kEqPeak || type == kEqPeakTangent; }

// Second-order Butterworth by the bilinear transform; the tangent makes the cutoff land on f0
// despite the transform's frequency warping. Both kinds share a1 and a2, and the gain is 1 at DC
// for the low-pass and at Nyquist for the high-pass.
EqBiquad Butterworth(float f0, float fs, bool highPass)
{
    const float k = std::tan(kFilterPi * f0 / fs), k2 = k * k, root2 = std::sqrt(2.0f);
    const float n = k2 + root2 * k + 1.0f;
    const float a1 = 2.0f * (k2 - 1.0f) / n, a2 = (k2 + 1.0f - root2 * k) / n;
    if (highPass)
        return {1.0f / n, -2.0f / n, 1.0f / n, a1, a2};
    return {k2 / n, 2.0f * k2 / n, k2 / n, a1, a2};
}

// The shelf coefficient for a boost, or for a cut of the given side.
float ShelfCoefficient(float t, float v, float gain, bool high)
{
    // A cut works v into the coefficient so that its curve mirrors the boost. With t = 0.1 and v =
    // 0.5 a low shelf gets -0.4 / 0.6 = -0.667, where a boost gets -0.9 / 1.1 = -0.818. At 0 dB v
    // is 1 and all three formulas agree.
    if (gain > 0.0f)
        return (t - 1.0f) / (t + 1.0f);
    return high ? (v * t - 1.0f) / (v * t + 1.0f) : (t - v) / (t + v);
}

void DesignBand(EqBandSet& set, int b, float fs)
{
    EqBandParams& p = set.params[b];
    const float v = std::pow(10.0f, p.gain / 20.0f);
    // PeakMix gives 2m where the allpass passes x unchanged and 2(1 - m) where it inverts it, at
    // f0. Their ratio is v: for v = 2, m is 1/3 and the gains are 2/3 and 4/3. The measured scale,
    // here 1.5, then lifts the outer level to 1.
    p.m = 1.0f / (v + 1.0f);
    switch (set.types[b]) {
    case kEqPeak:
        p.k = -std::cos(kFilterTwoPi * p.f0 / fs);
        p.c = std::exp(-kFilterTwoPi * p.bandwidth / fs);
        break;
    case kEqPeakTangent: {
        // The cap is written back to the set, so Reference later judges the band by the lowered
        // frequency. At 44100 Hz it is 19845 Hz.
        p.f0 = std::min(p.f0, 0.45f * fs);
        p.k = -std::cos(kFilterTwoPi * p.f0 / fs);
        // EqBandwidth doubles the bandwidth unless the gain is positive, and the halving for a cut
        // undoes that: at 1000 Hz and Q 2, 1000 Hz becomes 500 Hz again.
        const float t = p.gain > 0.0f ? std::tan(kFilterPi * p.bandwidth / fs)
                                      : std::tan(kFilterPi * p.bandwidth / (2.0f * fs));
        p.c = p.gain > 0.0f ? (1.0f - t) / (1.0f + t) : (v - t) / (v + t);
        break;
    }
    case kEqLowShelf:
    case kEqHighShelf: {
        p.f0 = std::min(p.f0, 0.45f * fs);
        const float t = std::tan(kFilterPi * p.f0 / fs);
        p.k = ShelfCoefficient(t, v, p.gain, set.types[b] == kEqHighShelf);
        // The shelf filters add this times half of x plus or minus an allpass, so 0 dB gives 0 and
        // the signal passes unchanged.
        p.c = v - 1.0f;
        break;
    }
    case kEqLowPass:
    case kEqHighPass: set.pass[b] = Butterworth(p.f0, fs, set.types[b] == kEqHighPass); break;
    default: break;
    }
}

// The band's answer to an impulse of 10000 at sample 0 over n samples.
void FilterImpulse(const EqBandSet& set, int b, float* out, int32_t n)
{
    const EqBandParams& p = set.params[b];
    EqFilterState s{};
    for (int32_t i = 0; i < n; ++i) {
        const float x = i == 0 ? kImpulse : 0.0f;
        switch (set.types[b]) {
        case kEqLowShelf: out[i] = LowShelfFilter(s, i, x, p.k, p.c); break;
        case kEqHighShelf: out[i] = HighShelfFilter(s, i, x, p.k, p.c); break;
        case kEqLowPass:
        case kEqHighPass: out[i] = BiquadDirectForm2(s, i, x, set.pass[b]); break;
        default: out[i] = PeakMix(x, AllpassSecondOrder(s, i, x, p.k, p.c), p.m); break;
        }
    }
}

// The magnitude a band is normalised by: a flat reference for shelves and
// passes, the response far from f0 (near Nyquist or at DC) for peaks.
float Reference(const EqBandSet& set, int b, const float* magnitudes, int32_t n, float fs, float flat)
{
    if (!IsPeak(set.types[b]))
        return flat;
    // The end of the spectrum farther from the peak is read, where the band should have no effect.
    // At 44100 Hz the border is 5512.5 Hz: a 1000 Hz band reads the bin below Nyquist, an 8000 Hz
    // band reads DC.
    return set.params[b].f0 < fs / 8.0f ? magnitudes[n / 2 - 1] : magnitudes[0];
}

// Measures band b with an n-sample impulse; returns the scale that makes the
// band's reference magnitude unity (0 when the buffer was refused).
float MeasureBand(const EqBandSet& set, int b, AccountedArray<float>& buffer, int32_t n, float fs, float flat)
{
    FilterImpulse(set, b, buffer.Data(), n);
    if (!RealFftMagnitude(buffer.Data(), n))
        return 0.0f;
    // The impulse height and the length cancel out. A reference gain of 2 at n = 256 measures
    // 20000 / 256 = 78.125, and 10000 / 78.125 / 256 gives 0.5.
    return kImpulse / Reference(set, b, buffer.Data(), n, fs, flat) / static_cast<float>(n);
}

int32_t PlayedRate(int32_t fallback)
{
    const ProjektInfo* played = GetPlayingProject();
    return played && played->pi_Periods > 0 ? played->pi_Periods : fallback;
}

} // namespace

float EqBandwidth(float f0, float q, float gain) { return gain > 0.0f ? f0 / q : 2.0f * f0 / q; }

// The gain is 1 at every frequency and only the phase turns: the output equals x at DC and Nyquist
// and is -x at f0. k places f0 and c sets how narrow the turn is, narrower as c nears 1. PeakMix
// makes the peak out of this difference.
float AllpassSecondOrder(EqFilterState& s, int32_t index, float x, float k, float c)
{
    if (index == 0)
        s = {};
    const float kc = k * (1.0f + c);
    const float y = Flush(c * x + kc * s.x1 + s.x2 - kc * s.y1 - c * s.y2);
    s = {x, s.x1, y, s.y1};
    return y;
}

// x1 and x2 hold the inner value w here, not past inputs, and y1 and y2 stay unused, so the state
// cannot be passed on to one of the other filters.
float BiquadDirectForm2(EqFilterState& s, int32_t index, float x, const EqBiquad& q)
{
    if (index == 0)
        s = {};
    const float w = Flush(x - q.a1 * s.x1 - q.a2 * s.x2);
    const float y = q.b0 * w + q.b1 * s.x1 + q.b2 * s.x2;
    s.x2 = s.x1;
    s.x1 = w;
    return y;
}

// Equals x + h/2 (x - A), A being a first-order allpass with coefficient c. A is x at DC and -x at
// Nyquist, so the gain runs from 1 up to 1 + h, which is v.
float HighShelfFilter(EqFilterState& s, int32_t index, float x, float c, float h)
{
    if (index == 0)
        s = {};
    const float y = Flush((c + (c - 1.0f) * h / 2.0f) * s.x1 + (h * (1.0f - c) / 2.0f + 1.0f) * x - c * s.y1);
    s.x1 = x;
    s.y1 = y;
    return y;
}

// The mirror of the high shelf, x + h/2 (x + A): with c = -0.8 and h = 1, d is 0.1 and the DC gain
// is (-0.7 + 1.1) / 0.2 = 2, while Nyquist keeps gain 1.
float LowShelfFilter(EqFilterState& s, int32_t index, float x, float c, float h)
{
    if (index == 0)
        s = {};
    const float d = (c + 1.0f) * h / 2.0f;
    const float y = Flush((c + d) * s.x1 + (d + 1.0f) * x - c * s.y1);
    s.x1 = x;
    s.y1 = y;
    return y;
}

bool RealFftMagnitude(float* buffer, int32_t n)
{
    // Magnitudes only: the lock-free transform, whose imaginary signs differ, serves.
    if (!FastRealFft(std::span<float>(buffer, static_cast<size_t>(n) + 2), n))
        return false;
    // Packs in place: entry i is written after entries 2i and 2i + 1 are read, so going upwards
    // never overwrites an unread pair. Entries above n/2 do not hold magnitudes afterwards.
    for (int32_t i = 0; i <= n / 2; ++i) {
        const float re = buffer[2 * i], im = buffer[2 * i + 1];
        buffer[i] = std::sqrt(re * re + im * im) / static_cast<float>(n);
    }
    return true;
}

void ComplexFftMagnitude(float* re, float* im, int order, float pi)
{
    const int32_t n = 1 << order;
    // Decimation in frequency: the butterflies first, the bit reversal after.
    for (int32_t span = n / 2; span >= 1; span /= 2) {
        const float step = pi / static_cast<float>(span);
        for (int32_t j = 0; j < span; ++j) {
            const float wr = std::cos(step * j), wi = -std::sin(step * j);
            for (int32_t i = j; i < n; i += 2 * span) {
                const int32_t l = i + span;
                const float dr = re[i] - re[l], di = im[i] - im[l];
                re[i] += re[l];
                im[i] += im[l];
                re[l] = dr * wr - di * wi;
                im[l] = dr * wi + di * wr;
            }
        }
    }
    // j follows i with its bits reversed; for n = 8, i = 1 pairs with j = 4. Swapping only when i
    // < j exchanges a pair once, as a second swap would undo the first.
    for (int32_t i = 1, j = 0; i < n; ++i) {
        int32_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j |= bit;
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    for (int32_t i = 0; i < n; ++i)
        re[i] = std::sqrt(re[i] * re[i] + im[i] * im[i]) / static_cast<float>(n);
}

void ToDecibels4096(float* values, float reference, float floor)
{
    bool traced = false;
    for (int i = 0; i < 4096; ++i) {
        values[i] = std::max(values[i], floor);
        const float q = values[i] / reference;
        // Written as a negation so that a NaN is caught as well as zero and negative quotients.
        if (!(q > 0.0f) && !traced) {
            EmitStretchDiagnostic("Float");
            traced = true;
        }
        values[i] = 20.0f * std::log10(q);
    }
}

void DesignEqBands(EqBandSet& set, bool skipDesign, int32_t sampleRate, EqPlotView* view)
{
    const auto fs = static_cast<float>(sampleRate);
    const int count = std::clamp(set.count, 0, kEqBandsPerSet);
    if (!skipDesign) {
        AccountedArray<float> buffer;
        // When the buffer is refused the set keeps the values its caller put there.
        if (!buffer.Alloc(kDesignLength + 4, kMeasureCategory))
            return;
        for (int b = 0; b < count; ++b) {
            DesignBand(set, b, fs);
            set.params[b].scale = MeasureBand(set, b, buffer, kDesignLength, fs, 40.0f);
        }
    }
    if (!view || !view->window)
        return;
    AccountedArray<float> sum;
    if (sum.Alloc(kPlotLength, kMeasureCategory) && MeasureEqResponse(set, sampleRate, sum.Data()))
        PlotEqResponse(set, sum.Data(), kPlotLength / 2, 20.0f, sampleRate, view);
}

bool MeasureEqResponse(EqBandSet& set, int32_t sampleRate, float* decibels)
{
    const auto fs = static_cast<float>(sampleRate);
    AccountedArray<float> buffer;
    if (!buffer.Alloc(kPlotLength + 4, kMeasureCategory))
        return false;
    std::fill(decibels, decibels + kPlotLength / 2 + 1, 0.0f);
    for (int b = 0; b < std::clamp(set.count, 0, kEqBandsPerSet); ++b) {
        float* r = buffer.Data();
        FilterImpulse(set, b, r, kPlotLength);
        if (!RealFftMagnitude(r, kPlotLength))
            return false;
        // 2.5 here and the 40 in DesignEqBands are one flat reference at two lengths: 10000 / 2.5
        // / 4096 and 10000 / 40 / 256 both give 0.9766.
        const float gain = kImpulse / Reference(set, b, r, kPlotLength, fs, 2.5f) / kPlotLength;
        std::fill(r + kPlotLength / 2 + 1, r + kPlotLength, kImpulse / kPlotLength); // 0 dB past Nyquist
        for (int32_t i = 0; i <= kPlotLength / 2; ++i)
            r[i] *= gain;
        // The floor keeps the logarithm finite: 0.01 against 10000 / 4096 = 2.44 limits a band to
        // about -47.8 dB.
        ToDecibels4096(r, kImpulse / kPlotLength, 0.01f);
        // Adding decibels multiplies the magnitudes, as for filters run one after another.
        for (int32_t i = 0; i <= kPlotLength / 2; ++i)
            decibels[i] += r[i];
    }
    return true;
}

void UpdateEqFilterBlocks(EqBandSet& set, bool reset)
{
    const bool clear = reset || g_firstUse;
    g_firstUse = false;
    for (int b = 0; b < std::clamp(set.count, 0, kEqBandsPerSet); ++b) {
        float* w = set.blocks[b].w;
        const EqBandParams& p = set.params[b];
        // Words 4 and 5 mean different things for pass bands and the rest, so a block can only be
        // read together with its band type.
        if (set.types[b] == kEqLowPass || set.types[b] == kEqHighPass) {
            const EqBiquad& q = set.pass[b];
            w[0] = q.b0;
            w[1] = q.b1;
            w[2] = q.b2;
            w[4] = q.a1;
            w[5] = q.a2;
        } else {
            w[0] = p.scale;
            w[1] = p.k;
            w[2] = p.c;
            // The allpass factor kc, worked out once here instead of for each sample.
            w[3] = (p.c + 1.0f) * p.k;
            w[4] = p.m;
            w[5] = 1.0f - p.m;
        }
        if (clear)
            std::fill(w + kFirstHistoryWord, w + kLastHistoryWord + 1, 0.0f);
    }
}

void ComputeEqBlocksAt(const EqBandSetting* settings, EqFilterBlock* blocks, int count, int32_t sampleRate)
{
    // Larger counts are split recursively: 12 bands are designed as 5, 5 and 2.
    if (count > kEqBandsPerSet) {
        ComputeEqBlocksAt(settings, blocks, kEqBandsPerSet, sampleRate);
        ComputeEqBlocksAt(settings + kEqBandsPerSet, blocks + kEqBandsPerSet, count - kEqBandsPerSet, sampleRate);
        return;
    }
    if (count <= 0)
        return;
    EqBandSet set{};
    set.count = count;
    for (int b = 0; b < count; ++b) {
        const EqBandSetting& s = settings[b];
        // Neutral start values: with m at 0.5 PeakMix returns x, so a peak band whose design could
        // not run passes the signal unchanged.
        set.params[b] = {s.frequency, EqBandwidth(s.frequency, s.q, s.gain), s.gain, 1.0f, 0.0f, 0.0f, 0.5f};
        set.types[b] = s.type;
        set.blocks[b] = blocks[b];
    }
    DesignEqBands(set, false, sampleRate, nullptr);
    UpdateEqFilterBlocks(set, false);
    std::copy(set.blocks, set.blocks + count, blocks);
}

void ComputeEqBlocks(const EqBandSetting* settings, EqFilterBlock* blocks, int count)
{
    ComputeEqBlocksAt(settings, blocks, count, PlayedRate(44100));
}

namespace {

// The track equaliser's bands, kept for the program's run as the mixer
// console changes them one at a time.
EqBandSet g_trackBands;

EqBandSetting TrackBand(const SampleInfo* track, int b)
{
    EqBandSetting s{};
    // The copy is bytewise between two types, so their sizes must agree.
    static_assert(sizeof s == sizeof track->si_EqBands[b]);
    std::memcpy(&s, track->si_EqBands[b], sizeof s);
    s.type = kEqPeak; // the track's bands are always peak bands
    return s;
}

// The track bands are peak bands normalised with a 512-point complex FFT.
void MeasureTrackEqBands(EqBandSet& set, float fs)
{
    constexpr int kOrder = 9;
    constexpr int32_t n = 1 << kOrder;
    AccountedArray<float> re, im;
    if (!re.Alloc(n + 4, kMeasureCategory) || !im.Alloc(n + 4, kMeasureCategory))
        return;
    for (int b = 0; b < set.count; ++b) {
        // Set before Reference is called, which then reads a measured bin and never uses the 0
        // passed as its flat level, by which the scale would otherwise be divided.
        set.types[b] = kEqPeak;
        DesignBand(set, b, fs);
        FilterImpulse(set, b, re.Data(), n);
        std::fill(im.Data(), im.Data() + n, 0.0f);
        ComplexFftMagnitude(re.Data(), im.Data(), kOrder, kFilterPi);
        set.params[b].scale = kImpulse / Reference(set, b, re.Data(), n, fs, 0.0f) / n;
    }
}

} // namespace

void ComputeTrackEqBlocks(SampleInfo* track)
{
    if (!track)
        return;
    MixTrack& mix = *GetTrackMixState(track)->mixTrack;
    EqBandSet& set = g_trackBands;
    set.count = 0;
    for (int b = 0; b < 3; ++b) {
        const EqBandSetting s = TrackBand(track, b);
        // Takes the whole block, history included, because the whole block is written back below.
        set.blocks[b] = mix.mt_Sections[b];
        set.params[b] = {s.frequency, EqBandwidth(s.frequency, s.q, s.gain), s.gain, 1.0f, 0.0f, 0.0f, 0.5f};
        set.types[b] = kEqPeak;
        set.count = b + 1;
    }
    const ProjektInfo* played = GetPlayingProject();
    if (!played || played->pi_Periods <= 0)
        return;
    MeasureTrackEqBands(set, static_cast<float>(played->pi_Periods));
    UpdateEqFilterBlocks(set, false);
    for (int b = 0; b < 3; ++b) {
        mix.mt_Sections[b] = set.blocks[b];
        // Stored along with the blocks so that the recorded settings match the coefficients just
        // designed.
        mix.mt_Bands[b] = TrackBand(track, b);
    }
}
