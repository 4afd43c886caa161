/*
 * Reworks gain curves bin by bin and measures block peaks, all in arrays the caller owns. The
 * isolated-bin closer and both block smoothers write just part of dst, so what it held before the
 * call can show through. The two block smoothers run one common walk, then take the lowest bins
 * from src again. Memory between frames lives solely in the state array handed to the time
 * smoother, and the harmonic mask builds on whatever the mask already holds.
 */
#include "restoration/SpectralKernels.h"

#include <algorithm>
#include <cmath>

namespace {
// A value between the two limits is neither closed nor open, so such a bin also keeps its
// neighbours from counting as isolated.
constexpr float kClosed = 1e-5f;
constexpr double kOpen = 2e-5;
} // namespace

void CloseIsolatedGainBins(const float* src, float* dst, int32_t n, int32_t levelLimit, const float* reference)
{
    const int32_t start = 2 * (n / 128);
    // For n = 4096 bins 64 to 2045 are tested; stopping there keeps the src[k + 2] read within bin
    // 2047.
    const int32_t end = n / 2 - 2;
    for (int32_t k = 0; k < start; ++k)
        dst[k] = src[k];
    // The open singles and pairs between closed bins are found first, a
    // block at a time in a loop without branches that vectorises; only
    // those few then take the level test.
    constexpr int32_t kBlock = 256;
    for (int32_t from = std::max(start, 1); from < end; from += kBlock) {
        const int32_t to = std::min(end, from + kBlock);
        bool isolated[kBlock];
        for (int32_t k = from; k < to; ++k) {
            const bool openHere = (src[k - 1] <= kClosed) & (src[k] > kOpen);
            const bool pair = (src[k + 1] > kOpen) & (src[k + 2] <= kClosed);
            isolated[k - from] = openHere & (pair | (src[k + 1] <= kClosed));
        }
        for (int32_t k = from; k < to; ++k) {
            if (!isolated[k - from])
                continue;
            if (src[k + 1] > kOpen) {
                // With levelLimit -60 a pair closes below 25 dB, a weighted sum under about 17.8,
                // and a single bin below 30 dB, about 31.6. A zero reference gives minus infinity
                // and closes too.
                if (levelLimit + 85 > 20.0 * std::log10(reference[k] + 0.5 * reference[k + 1]))
                    dst[k] = dst[k + 1] = kClosed;
            } else if (levelLimit + 90 > 20.0 * std::log10(reference[k])) {
                dst[k] = kClosed;
            }
        }
    }
    dst[end] = src[end];
    dst[end + 1] = src[end + 1];
}

namespace {

// The walk both block smoothers share: blocks of `size` bins (the first one
// bin longer), the mean written at each block's centre and the bins between
// two centres interpolated; with `shared` a block's last bin also starts the
// next block.
void SmoothBlocks(const float* src, float* dst, int32_t n, int32_t size, int32_t centreBack, int32_t firstCentre,
                  bool shared)
{
    double sum = 0;
    int32_t count = 0;
    // The mean before the first block counts as 0: if that block's centre lies beyond firstCentre,
    // the bins between climb from 0, otherwise the first interpolation writes nothing.
    int32_t j = firstCentre;
    float d = 0;
    for (int32_t i = 0; i <= n / 2; ++i) {
        sum += src[i];
        if (count == size) {
            const auto mean = static_cast<float>(sum / size);
            const int32_t c = i - centreBack;
            dst[c] = mean;
            for (int32_t m = j + 1; m < c; ++m)
                dst[m] = d + static_cast<float>(m - j) * (mean - d) / static_cast<float>(c - j);
            j = c;
            d = mean;
            // The count restarts as if the step had gone on: the next block
            // completes after `size` more bins (its first one shared).
            sum = shared ? src[i] : 0;
            // A shared bin is already in the sum, hence 2. With size 8, shared blocks complete at
            // bins 8, 15 and 22, disjoint ones at 8, 16 and 24. Bins past the last centre are not
            // written.
            count = shared ? 2 : 1;
        } else {
            ++count;
        }
    }
}

} // namespace

void SmoothBinsByBlocks(const float* src, float* dst, int32_t n, int32_t w)
{
    SmoothBlocks(src, dst, n, 2 * w, w / 2 + 1, 10, true);
    // Needs dst separate from src: in place, the unsmoothed low bins would already be overwritten.
    for (int32_t i = 0; i <= n / 128; ++i)
        dst[i] = src[i];
}

void SmoothBinsByDisjointBlocks(const float* src, float* dst, int32_t n, int32_t w)
{
    // The first centre, w - w / 2 - 1, never exceeds w - 1, so no ramp from 0 appears here.
    SmoothBlocks(src, dst, n, w, w / 2 + 1, w - 1, false);
    for (int32_t i = 0; i <= n / 64; ++i)
        dst[i] = src[i];
}

void SmoothGainsOverTime(const float* src, float* dst, int32_t n, float* state, int32_t riseSmoothing,
                         int32_t fallSmoothing)
{
    const float c = static_cast<float>(fallSmoothing) * 0.01f;
    const float e = static_cast<float>(riseSmoothing) * 0.009803922f;
    for (int32_t i = 0; i < n / 2; ++i) {
        // The weight chosen first, so that the loop has no branch and vectorises.
        const float w = src[i] >= state[i] ? e : c;
        // With state 0.2, input 1.0 and riseSmoothing 51 the weight is 0.5 and the result 0.6,
        // which the next call starts from.
        const float v = w * state[i] + (1 - w) * src[i];
        dst[i] = v;
        state[i] = v;
    }
}

void BuildHarmonicMask(const float* spectrum, int32_t a, float* mask, int32_t b, const float* threshold,
                       int32_t sampleRate)
{
    const int32_t lo = std::max(0, static_cast<int32_t>(std::floor(2000.0 * b / sampleRate)));
    const int32_t hi = std::min(b, static_cast<int32_t>(std::ceil(40000.0 * b / sampleRate)));
    const double ratio = static_cast<double>(a) / b;
    static constexpr float kWidths[7] = {200, 500, 700, 850, 900, 1000, 1400};
    static constexpr float kWeights[7] = {1.0f, 0.5f, 0.4f, 0.3f, 0.25f, 0.2f, 0.15f};
    int32_t skipLimit = 0;
    float previousF = 0;
    for (int32_t i = 1; i < a / 2; ++i) {
        const float f = spectrum[i] / (2.0f * a);
        const bool peak = f > *threshold && spectrum[i] > spectrum[i - 1] && spectrum[i] > spectrum[i + 1] &&
                          (i > skipLimit || f > 2 * previousF);
        // Updated before the peak test can skip the bin, so it is the level of the bin just
        // before, not of the last peak.
        previousF = f;
        if (!peak)
            continue;
        // After a peak at bin 40, bins 41 to 45 count only if they exceed twice the bin before.
        skipLimit = i + std::max(5, static_cast<int32_t>(std::ceil(10.0 * i / a)));
        for (int h = 1; h <= 7; ++h) {
            const int32_t y = std::min(static_cast<int32_t>(std::floor(h * i * ratio)), b);
            if (y <= lo || y >= hi)
                continue;
            // Stronger peaks get wider bumps. A threshold of zero or more keeps f, and so the
            // divisor sigma, above zero.
            const double sigma = std::sqrt(f) * kWidths[h - 1] * 10.0 * b / sampleRate;
            const auto reach = static_cast<int32_t>(std::ceil(2 * sigma));
            for (int32_t t = std::max(lo, y - reach); t <= std::min(hi, y + reach); ++t) {
                const auto bump = static_cast<float>(kWeights[h - 1] *
                                                     std::exp(-(double(y - t) * (y - t)) / (sigma * sigma)));
                // Overlapping bumps keep the larger value instead of summing. Index b can be
                // reached, so the mask needs b + 1 entries.
                mask[t] = std::max(mask[t], bump);
            }
        }
    }
}

float MaxAbs(const float* values, int32_t n)
{
    float m = 0;
    for (int32_t i = 0; i < n; ++i)
        m = std::max(m, std::fabs(values[i]));
    return m;
}

float MeasurePeakLevels(const float* single, int32_t n, uint32_t flags, float gain, int32_t channels,
                        const float* const* channelBuffers, PeakLevels* levels)
{
    const float maxLevel = (flags & 1) ? 0.0f : 2.0f;
    // Silence gives minus infinity, clamped to -140; a gained peak of 16383.5 gives about -6 dB.
    auto dbfs = [&](float e) { return std::clamp(20.0f * std::log10(gain * e / 32767.0f), -140.0f, maxLevel); };
    float e = 0;
    if (channelBuffers && channels > 0) {
        e = MaxAbs(channelBuffers[0], n);
        if (levels)
            levels->channels[0] = dbfs(e);
    } else if (single) {
        e = MaxAbs(single, n);
    } else {
        // Leaves levels untouched.
        return -100.0f;
    }
    const float overall = dbfs(e);
    if (levels)
        levels->overall = overall;
    return overall;
}
