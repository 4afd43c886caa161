/*
 * Mixes, aligns and resynthesises stretches of sound, and clips a line to a rectangle, in
 * functions that stand apart from one another. The float and 16-bit variants share templates, so a
 * change there alters both. The overlap search and the vocoder frame go the same way: a forward
 * transform in place, work on the (re, im) pairs, an inverse transform. That destroys the buffers
 * they are given, so what is needed later must be saved first. The only state that lasts between
 * calls is the vocoder's phase arrays, which the caller owns and passes in again frame by frame,
 * in order.
 */
#include "dsp/TimeStretchKernels.h"

#include "core/Memory.h"
#include "dsp/RealFft.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>

double SemitonesToFactor(double semitones)
{
    // A whole octave returns its exact factor, free of the rounding of the nested powers below.
    // Other intervals go through them: 7 semitones give 1 / 1.498, about 0.667.
    if (semitones == 12.0)
        return 0.5;
    if (semitones == -12.0)
        return 2.0;
    return 1.0 / std::pow(std::pow(2.0, 1.0 / 12.0), semitones);
}

namespace {

// The shared walk of both crossfade variants; `mix` stores d + w * s.
template <typename Sample, typename Mix>
void CrossfadeSegment(const Sample* src, Sample* dst, SegmentCopy copy, Mix mix)
{
    // Fades longer than the segment are both dropped and the whole segment is copied plainly: 100
    // frames with fades of 60 and 60 leave -20, so the middle becomes 100.
    auto middle = static_cast<int32_t>(static_cast<float>(copy.segmentLength) - (copy.fadeIn + copy.fadeOut));
    if (middle < 0) {
        copy.fadeIn = copy.fadeOut = 0;
        middle = copy.segmentLength;
    }
    // The offset survives only if the shifted segment ends more than half a fade-in before the end
    // of the source: with 1000 frames and a fade-in of 100, it must end below frame 950. Otherwise
    // the segment is taken from srcStart itself, whose range is not checked here and is up to the
    // caller.
    if (!(2.0f * copy.srcLength - copy.fadeIn > 2.0f * (copy.srcStart + copy.segmentLength + copy.offset)) ||
        copy.srcStart + copy.offset < 0)
        copy.offset = 0;
    if (copy.mode == 1)
        return;
    const Sample* s = src + 2 * static_cast<ptrdiff_t>(copy.srcStart + copy.offset);
    Sample* d = dst + 2 * static_cast<ptrdiff_t>(copy.dstStart);
    // A fade-in of 4 weighs 0, 0.25, 0.5, 0.75 and a fade-out of 4 weighs 1, 0.75, 0.5, 0.25, so
    // the two laid over each other add up to 1 in each frame. A fade of 0 skips its loop and with
    // it the division.
    for (float v = 0; v < copy.fadeIn; v += 1.0f, s += 2, d += 2) {
        const float w = v / copy.fadeIn;
        mix(d[0], w, s[0]);
        mix(d[1], w, s[1]);
    }
    // The middle overwrites the output while the fades add to it, so the output under a fade must
    // already hold the neighbouring segment's part or zeros.
    for (int32_t i = 0; i < middle; ++i, s += 2, d += 2) {
        d[0] = s[0];
        d[1] = s[1];
    }
    for (float v = 0; v < copy.fadeOut; v += 1.0f, s += 2, d += 2) {
        const float w = (copy.fadeOut - v) / copy.fadeOut;
        mix(d[0], w, s[0]);
        mix(d[1], w, s[1]);
    }
}

} // namespace

void CrossfadeSegmentFloat(const float* src, float* dst, SegmentCopy copy)
{
    CrossfadeSegment(src, dst, copy, [](float& d, float w, float s) { d += w * s; });
}

void CrossfadeSegment16(const int16_t* src, int16_t* dst, SegmentCopy copy)
{
    CrossfadeSegment(src, dst, copy,
                     [](int16_t& d, float w, int16_t s) { d = static_cast<int16_t>(static_cast<float>(d) + w * s); });
}

namespace {

// A zero-filled float block of the time-stretch category, freed with its size.
class StretchBlock {
public:
    explicit StretchBlock(int32_t count)
        : m_count(std::max(count, 1)), m_data(static_cast<float*>(AllocMem(m_count * 4, kCategory)))
    {
    }
    ~StretchBlock() { FreeMem(m_data, m_count * 4, kCategory); }
    // A copy would free the same block a second time.
    StretchBlock(const StretchBlock&) = delete;
    StretchBlock& operator=(const StretchBlock&) = delete;
    float* Data() const { return m_data; }
    std::span<float> Span() const { return {m_data, static_cast<size_t>(m_count)}; }

private:
    static constexpr int kCategory = 39;
    // Must stay declared before m_data, whose initialiser computes its byte size from it.
    int32_t m_count;
    float* m_data;
};

// The mono sums left + right of `length` frames from `pos`.
template <typename Sample>
void SumToMono(const Sample* src, int32_t pos, int32_t length, float* target)
{
    for (int32_t i = 0; i < length; ++i)
        target[i] = static_cast<float>(src[2 * (pos + i)]) + static_cast<float>(src[2 * (pos + i) + 1]);
}

// Compares the summed lengths of both vectors with the length of their sum. Equal segments give d
// = 0.5 and so 0; uncorrelated ones of equal energy give d = 0.707 and so about 0.83. The division
// by 65535 cancels out in the ratio, and so does a plain difference in level. Silence or an empty
// range counts as 0.
double Similarity(const float* a, const float* b, int32_t m)
{
    double s = 0, p = 0, q = 0;
    for (int32_t i = 0; i < m; ++i) {
        const double x = a[i] / 65535.0, y = b[i] / 65535.0;
        s += (x + y) * (x + y);
        p += y * y;
        q += x * x;
    }
    const double d = s == 0 || m < 1 ? 0.5 : (std::sqrt(p) + std::sqrt(q)) / (2.0 * std::sqrt(s));
    return 4.0 * d - 2.0;
}

} // namespace

int32_t FindBestOverlap(const OverlapSearch& q)
{
    if (q.posA < 0 || q.posB < 0)
        return 0;
    // The margin is a fixed 1024 frames after each position, so q.length must not exceed that for
    // the check to cover what SumToMono reads. A refusal leaves *q.similarity unset.
    const bool fromSource = q.srcFloat || q.src16;
    if (fromSource && (2 * q.posA + 2048 > 2 * q.srcLength || 2 * q.posB + 2048 > 2 * q.srcLength))
        return 0;
    const int32_t n = q.n;
    // The blocks start zeroed, so the frames past q.length act as padding for the circular
    // correlation. With caller frames they are unused and shrink to one float.
    StretchBlock ownA(fromSource ? 2 * n : 1), ownB(fromSource ? 2 * n : 1);
    float* a = fromSource ? ownA.Data() : q.frameA;
    float* b = fromSource ? ownB.Data() : q.frameB;
    if (q.srcFloat) {
        SumToMono(q.srcFloat, q.posA, q.length, a);
        SumToMono(q.srcFloat, q.posB, q.length, b);
    } else if (q.src16) {
        SumToMono(q.src16, q.posA, q.length, a);
        SumToMono(q.src16, q.posB, q.length, b);
    }
    // The transforms below overwrite a and b, and the similarity at the end needs the samples
    // themselves.
    StretchBlock copyB(q.copyLengthB), copyA(q.copyLengthA);
    std::copy_n(b, q.copyLengthB, copyB.Data());
    std::copy_n(a, q.copyLengthA, copyA.Data());
    const auto room = static_cast<size_t>(n) + 2;
    RealFftInPlace({a, room}, n);
    RealFftInPlace({b, room}, n);
    // Multiplies A by the conjugate of B, so that after the inverse b[k] is the sum of A[j + k] *
    // B[j]. Bins beyond lastBin, or not reached when the flag is cleared, keep B's own spectrum;
    // the function still goes on and returns a lag.
    for (int32_t k = 0; k <= q.lastBin && (!q.runFlag || q.runFlag->load() != 0); ++k) {
        const float ar = a[2 * k], ai = a[2 * k + 1], br = b[2 * k], bi = b[2 * k + 1];
        b[2 * k] = ar * br + ai * bi;
        b[2 * k + 1] = ai * br - ar * bi;
    }
    InverseRealFftInPlace({b, room}, n);
    const int32_t half = q.length / 2;
    float best = b[0];
    int32_t lag = 0;
    // On a plateau only the first value counts as a peak.
    auto isPeak = [b](int32_t k) { return b[k - 1] < b[k] && b[k + 1] <= b[k]; };
    // The weight favours small shifts: with n = 2048, lag 512 counts 0.75. Lag 0 is the starting
    // best at full weight, and an equal score does not replace it.
    for (int32_t k = 1; k < half; ++k)
        if (isPeak(k) && (1.0f - static_cast<float>(k) / n) * b[k] > best) {
            best = (1.0f - static_cast<float>(k) / n) * b[k];
            lag = k;
        }
    // Negative lags wrap to the end of the buffer, k standing for k - n, and k / n is the same
    // weight as above: k = 1536 is lag -512 at 0.75. The loop stops at n - 2 because the peak test
    // reads b[k + 1].
    for (int32_t k = std::max(1, n - half); k <= n - 2; ++k)
        if (isPeak(k) && (static_cast<float>(k) / n) * b[k] > best) {
            best = (static_cast<float>(k) / n) * b[k];
            lag = k - n;
        }
    lag = std::clamp(lag, -half, half);
    // Truncates toward zero, so with a scale of 2 both 101 and -101 lose their half: 50 and -50.
    const auto result = static_cast<int32_t>(lag / q.scale);
    if (q.similarity) {
        // A positive result skips the start of A, a negative one the start of B, matching the sign
        // of the correlation.
        const int32_t shiftA = std::max(result, 0), shiftB = std::max(-result, 0);
        // Both copies are read only within what was copied, also when the
        // shift passes the end of one of them.
        const int32_t copied = std::max(0, std::min(q.copyLengthB - shiftB, q.copyLengthA - shiftA));
        const int32_t m = std::clamp(q.length - std::abs(result), 0, copied);
        *q.similarity = Similarity(copyA.Data() + shiftA, copyB.Data() + shiftB, m);
    }
    return result;
}

void FindTransientEdges(const float* frames, int32_t firstHalf, int32_t secondStart, int32_t secondEnd, bool skip,
                        int32_t* edgeBefore, int32_t* onsetAfter)
{
    // A block is 200 floats, or 100 stereo frames. Distances before the middle are counted from
    // the end of the tenth block, which is the middle itself when firstHalf is 1000.
    constexpr int kBlocks = 10;
    constexpr int32_t kBlockFloats = 200;
    float peakBefore[kBlocks] = {}, peakAfter[kBlocks] = {};
    int32_t crossings[kBlocks] = {};
    // Skipping leaves all peaks at 0; the last block then reads as silent and both results come
    // out as 0.
    if (!skip) {
        const int32_t before = std::min(kBlocks, 2 * firstHalf / kBlockFloats);
        float previous = 0;
        for (int32_t k = 0; k < before; ++k)
            for (int32_t i = k * kBlockFloats; i < (k + 1) * kBlockFloats; ++i) {
                peakBefore[k] = std::max(peakBefore[k], std::fabs(frames[i]));
                // Signs are compared float by float through the interleaved channels, and across
                // block borders; an exact zero adds no crossing.
                crossings[k] += frames[i] * previous < 0 ? 1 : 0;
                previous = frames[i];
            }
        const float* second = frames + 2 * firstHalf;
        const int32_t after = std::min(kBlocks, 2 * (secondEnd - secondStart) / kBlockFloats);
        for (int32_t k = 0; k < after; ++k)
            for (int32_t i = k * kBlockFloats; i < (k + 1) * kBlockFloats; ++i)
                peakAfter[k] = std::max(peakAfter[k], std::fabs(second[i]));
    }
    int silence = -1, zeroCrossing = -1, quiet = -1;
    // Each search runs backwards to find the block nearest the middle. The limit of 5 is in sample
    // units, so samples scaled to -1..1 would all pass as silent.
    for (int k = kBlocks - 1; k >= 0 && silence < 0; --k)
        if (peakBefore[k] < 5.0f)
            silence = k;
    // Looks for a jump of more than 40 crossings between neighbouring blocks, one of them nearly
    // without any.
    for (int k = kBlocks - 1; k >= 1 && zeroCrossing < 0; --k)
        if (std::abs(crossings[k] - crossings[k - 1]) > 40 && (crossings[k] < 4 || crossings[k - 1] < 4))
            zeroCrossing = k + 1;
    const float level = (peakBefore[kBlocks - 1] + peakAfter[0]) / 2;
    for (int k = kBlocks - 1; k >= 1 && quiet < 0; --k)
        if (peakBefore[k] < 0.1f * level)
            quiet = k;
    *onsetAfter = 0;
    // The threshold rises with distance up to 10 times the level: at level 1000, block 3 must
    // exceed 5000. Block 0 can never qualify, as twice the level already includes its own peak, so
    // an onset of 0 means none.
    for (int k = 0; k < kBlocks; ++k)
        if (peakAfter[k] > (k + 2) * level || peakAfter[k] > 10 * level) {
            *onsetAfter = 100 * k;
            break;
        }
    // Silence outranks the crossing jump, which outranks the merely quiet block. Block 7 gives 200
    // frames; block 9 gives 0, the same as finding nothing.
    const int edge = silence >= 0 ? silence : zeroCrossing >= 0 ? zeroCrossing : quiet;
    *edgeBefore = edge >= 0 ? 100 * (kBlocks - 1 - edge) : 0;
}

void PhaseVocoderFrame(float* in, float* out, float* phaseSum, float* lastPhase, const VocoderFrame& f)
{
    RealFftInPlace({in, static_cast<size_t>(f.n) + 2}, f.n);
    for (int32_t k = 0; k <= f.lastAnalysisBin; ++k) {
        const float re = in[2 * k], im = in[2 * k + 1];
        const float magnitude = std::sqrt(re * re + im * im);
        float step = 0;
        // A bin without magnitude has no phase, so its last known one is kept for the next frame.
        if (magnitude != 0) {
            const float phase = std::atan2(im, re);
            step = phase - lastPhase[k];
            lastPhase[k] = phase;
            // Two phases differ by at most a full turn, so one correction is enough with the
            // default limits: from 3.0 to -3.0 is -6.0, which becomes about 0.28.
            if (step > f.wrapLimit)
                step -= f.wrapPeriod;
            else if (step < -f.wrapLimit)
                step += f.wrapPeriod;
        }
        in[2 * k] = magnitude;
        // From here the pairs hold magnitude and scaled phase step instead of real and imaginary
        // parts, until the synthesis loop turns them back.
        in[2 * k + 1] = step * f.analysisScale;
    }
    std::copy_n(in, std::min(f.n, f.outFloats) + 2, out);
    if (f.outFloats > f.n)
        std::fill(out + f.n + 2, out + f.outFloats + 2, 0.0f);
    for (int32_t k = 0; k <= f.lastSynthesisBin; ++k) {
        // Adding up the steps keeps each bin's phase continuous from frame to frame. With both
        // scales at 1 and zeroed arrays, the first frame gets its own phases back.
        phaseSum[k] += out[2 * k + 1];
        const float theta = phaseSum[k] * f.synthesisScale;
        const float magnitude = out[2 * k];
        out[2 * k] = magnitude * std::cos(theta);
        out[2 * k + 1] = magnitude * std::sin(theta);
    }
    if (f.gainSwitch != 1)
        for (int32_t i = 0; i < f.outFloats + 2; ++i)
            out[i] *= f.gain;
    InverseRealFftInPlace({out, static_cast<size_t>(f.n) + 2}, f.n);
}

namespace {

bool Inside(const ClipRect& r, const ClipPoint& p)
{
    return r.left <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.bottom;
}

// Moves the outside end of a segment with one end inside onto the rectangle.
void ClipOutsideEnd(const ClipRect& r, ClipPoint& outside, bool isSecond, const ClipPoint& inside, float slope, float c)
{
    // The end keeps its x here, as a vertical line has no usable slope.
    if (outside.x == inside.x) {
        outside.y = outside.y < r.top ? r.top : r.bottom;
        return;
    }
    // The segment runs left to right, so the second end can only pass the right border and the
    // first only the left. With a 0..100 square, slope 2 and c = -50, an end at (150, 250) first
    // moves to (100, 150), then to y = 100 and x = 75.
    const float x = isSecond ? std::min<float>(static_cast<float>(outside.x), static_cast<float>(r.right))
                             : std::max<float>(static_cast<float>(outside.x), static_cast<float>(r.left));
    outside.x = static_cast<int32_t>(x);
    outside.y = static_cast<int32_t>(slope * x + c);
    if (outside.y < r.top || outside.y > r.bottom) {
        outside.y = outside.y < r.top ? r.top : r.bottom;
        if (slope != 0)
            outside.x = static_cast<int32_t>((static_cast<float>(outside.y) - c) / slope);
    }
}

} // namespace

int ClipSegmentToRect(ClipRect r, float x1, float y1, float x2, float y2, ClipPoint* p1, ClipPoint* p2)
{
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    *p1 = {static_cast<int32_t>(x1), static_cast<int32_t>(y1)};
    *p2 = {static_cast<int32_t>(x2), static_cast<int32_t>(y2)};
    const bool in1 = Inside(r, *p1), in2 = Inside(r, *p2);
    // Tested before the order check below, so a segment wholly inside is accepted in either
    // direction.
    if (in1 && in2)
        return 1;
    // Anything that needs clipping must run left to right. A return of 0 still leaves the
    // truncated ends in p1 and p2.
    if (r.left >= r.right || r.top >= r.bottom || p1->x > p2->x)
        return 0;
    // Judged on the truncated ends: if these differ in x, so do the floats, and the division is by
    // a nonzero value.
    const bool vertical = p1->x == p2->x;
    const float slope = vertical ? 0.0f : (y2 - y1) / (x2 - x1);
    const float c = y2 - slope * x2;
    if (in1 || in2) {
        if (in1)
            ClipOutsideEnd(r, *p2, true, *p1, slope, c);
        else
            ClipOutsideEnd(r, *p1, false, *p2, slope, c);
        return 1;
    }
    // Past this test the ends differ in both x and y, so the divisions by slope below are not by
    // zero.
    if ((p1->y < r.top && p2->y < r.top) || (p1->y > r.bottom && p2->y > r.bottom) ||
        (p1->x < r.left && p2->x < r.left) || (p1->x > r.right && p2->x > r.right) || vertical || p1->y == p2->y)
        return 0;
    ClipPoint found[2];
    int count = 0;
    // A line through a corner meets two edges at one point, which is kept once.
    auto collect = [&](ClipPoint p) {
        if (count < 2 && (count == 0 || found[0].x != p.x || found[0].y != p.y))
            found[count++] = p;
    };
    for (int32_t edge : {r.top, r.bottom})
        if (const float x = (static_cast<float>(edge) - c) / slope; r.left <= x && x <= r.right)
            collect({static_cast<int32_t>(x), edge});
    for (int32_t edge : {r.left, r.right})
        if (const float y = slope * static_cast<float>(edge) + c; r.top <= y && y <= r.bottom)
            collect({edge, static_cast<int32_t>(y)});
    // A line that only touches a corner yields a single point and counts as not visible.
    if (count != 2)
        return 0;
    const bool firstIsLeft = found[0].x < found[1].x;
    *p1 = firstIsLeft ? found[0] : found[1];
    *p2 = firstIsLeft ? found[1] : found[0];
    return 1;
}
