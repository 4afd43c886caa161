#include "restoration/Declip.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

bool SameSign(float a, float b) { return (a > 0 && b > 0) || (a < 0 && b < 0); }

// What the trackers read of the state while a block runs, and a channel's
// buffers. Kept apart from the tracker, which the block copies into a local
// record: no store into a run buffer or the output ring can touch it then,
// and the compiler keeps its fields in registers.
struct RunRules {
    float clipLevel;
    int32_t smoothWindow, minRun;
    bool testA, testB;
};

struct RunBuffers {
    float* run;
    float* window;
    float* curve;
};

// The run buffer is written from its start at the next run, and only its
// filled part is read.
void ClearRun(ClipTracker& t, const RunBuffers& b)
{
    std::fill(b.window, b.window + kDeclipMaxWindow + 1, 0.0f);
    t.fill = 0;
    t.state = kTrackerIdle;
}

} // namespace

namespace {

// The largest magnitude of the run, over four running maxima that do not
// wait for each other: a maximum does not depend on the order it is taken in.
float PeakOf(const float* run, int fill)
{
    constexpr int kLanes = 4;
    float lanes[kLanes] = {};
    int i = 0;
#ifdef __SSE2__
    // The lanes as one register: maxps keeps the running value where the
    // new one is not greater, as std::max does, NaN included.
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    __m128 running = _mm_setzero_ps();
    for (; i + kLanes <= fill; i += kLanes)
        running = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(run + i), magnitude), running);
    _mm_storeu_ps(lanes, running);
#endif
    for (; i + kLanes <= fill; i += kLanes)
        for (int k = 0; k < kLanes; ++k)
            lanes[k] = std::max(lanes[k], std::fabs(run[i + k]));
    float peak = 0;
    for (const float lane : lanes)
        peak = std::max(peak, lane);
    for (; i < fill; ++i)
        peak = std::max(peak, std::fabs(run[i]));
    return peak;
}

} // namespace

bool RunLooksClipped(const float* run, int fill, int32_t length, float level, bool testA, bool testB)
{
    if (!testA && !testB)
        return true;
    // Test B counts the values within 1 % of the peak, test A those within
    // 2 and 4; test B comes first, as it alone decides a clipped run with
    // both tests on.
    const float peak = PeakOf(run, fill);
    const float percent = 0.01f * peak;
    int k1 = 0;
    for (int i = 0; i < fill; ++i)
        k1 += peak - std::fabs(run[i]) <= percent;
    const float q1 = static_cast<float>(k1) / length;
    const bool fullScale = peak >= 32767, nearLevel = !fullScale && std::fabs(peak - level) <= 50;
    const bool b = fullScale ? !(q1 <= 0.4f) : nearLevel ? !(q1 <= 0.5f && k1 < 5) : !(q1 <= 0.6f && k1 < 4);
    if (testA && b)
        return true;
    int k2 = 0, k4 = 0;
    for (int i = 0; i < fill; ++i) {
        const float below = peak - std::fabs(run[i]);
        k2 += below <= 2;
        k4 += below <= 4;
    }
    const float q4 = static_cast<float>(k4) / length;
    if (fullScale)
        return !(q4 <= 0.6f && k1 < 4 && k2 < 2 && k4 < 3);
    return !(k2 < 3 && q4 <= (nearLevel ? 0.8f : 0.7f) && k4 < 4);
}

namespace {

// Replaces the run before `current` by the cubic through the two samples
// before it and the end of the monotony window.
void RepairRun(const ClipTracker& t, const RunRules& rules, const RunBuffers& b, float sample, const SampleRing& output,
               float* current, int stride, float gain)
{
    const int32_t length = t.endPos - t.startPos;
    // The cubic needs four distinct points: a run shorter than the window
    // ended by a change of sign, and it stays as it is.
    if (length < rules.smoothWindow)
        return;
    CubicThrough(b.curve, length, -3, t.prev3, -1, t.last, static_cast<float>(length - rules.smoothWindow), b.window[0],
                 static_cast<float>(length), sample);
    std::ptrdiff_t place = current - output.base - static_cast<std::ptrdiff_t>(stride) * length;
    if (place < 0)
        place += output.length;
    // Up to the ring's end, then from its start.
    const auto before = static_cast<int32_t>(
        std::min<std::ptrdiff_t>(length, (output.length - place + stride - 1) / stride));
    for (int32_t i = 0; i < before; ++i)
        output.base[place + stride * i] = b.curve[i] * gain;
    place += static_cast<std::ptrdiff_t>(stride) * before - output.length;
    for (int32_t i = before; i < length; ++i)
        output.base[place + stride * (i - before)] = b.curve[i] * gain;
}

void CollectRun(ClipTracker& t, const RunRules& rules, const RunBuffers& b, float s, const SampleRing& output,
                float* current, int stride, float gain)
{
    if (t.fill < kDeclipRunLength)
        b.run[t.fill++] = s;
    const bool leaves = std::fabs(s) < rules.clipLevel && IsMonotonic(s, t.last, b.window, rules.smoothWindow);
    if (!leaves && SameSign(s, t.lastSample) && t.fill < kDeclipRunLength)
        return;
    t.endSample = s;
    t.endPos = t.position;
    if (t.fill >= kDeclipRunLength) {
        t.startPos = t.endPos;
    } else if (RunLooksClipped(b.run, t.fill, t.endPos - t.startPos, rules.clipLevel, rules.testA, rules.testB)) {
        RepairRun(t, rules, b, s, output, current, stride, gain);
    }
    ClearRun(t, b);
}

// One sample through one tracker; `current` is the sample's place in the
// output ring, which holds the channel's values every `stride` values.
void TrackClipRun(ClipTracker& t, const RunRules& rules, const RunBuffers& b, float s, const SampleRing& output,
                  float* current, int stride, float gain)
{
    const bool within = -rules.clipLevel <= s && s <= rules.clipLevel;
    switch (t.state) {
    case kTrackerIdle:
        if (within || !SameSign(s, t.last)) {
            t.prev3 = t.prev2;
            t.prev2 = t.last;
            t.last = s;
        } else {
            t.startPos = t.position;
            t.runCount = 1;
            t.state = kTrackerRunStarted;
            b.run[0] = t.last;
            b.run[1] = s;
            t.fill = 2;
        }
        break;
    case kTrackerRunStarted:
        if (within || !SameSign(s, t.lastSample)) {
            ClearRun(t, b);
        } else {
            if (++t.runCount >= rules.minRun)
                t.state = kTrackerCollecting;
            b.run[t.fill++] = s;
        }
        break;
    default: CollectRun(t, rules, b, s, output, current, stride, gain); break;
    }
    t.lastSample = s;
}

// The channel's values compared one by one before the scan goes four at a
// time: noise about the level makes short stretches, and they end there.
constexpr int kScalarLead = 4;

// The first of the channel's values from `from` on that lies outside
// [lo, hi] (NaN lies outside), or the channel's first place from `end` on.
// Past the first few, four values are compared at once; a channel of
// interleaved pairs holds every other one of them. Inlined, so that its
// set-up leaves the trackers' loops.
[[gnu::always_inline]] inline int32_t FirstOutside(const float* values, int32_t from, int32_t end, int stride, float lo,
                                                   float hi)
{
    const auto inRange = [&](int32_t at) { return lo <= values[at] && values[at] <= hi; };
    for (int k = 0; k < kScalarLead && from < end; ++k, from += stride)
        if (!inRange(from))
            return from;
#ifdef __SSE2__
    const __m128 low = _mm_set1_ps(lo), high = _mm_set1_ps(hi);
    const auto inside = [&](int32_t at) {
        const __m128 v = _mm_loadu_ps(values + at);
        return _mm_movemask_ps(_mm_and_ps(_mm_cmple_ps(low, v), _mm_cmple_ps(v, high)));
    };
    // Eight values a step while they last.
    const int channel8 = stride == 1 ? 0xFF : 0x55;
    for (; from + 8 <= end; from += 8)
        if (const int outside = ~(inside(from) | inside(from + 4) << 4) & channel8)
            return from + std::countr_zero(static_cast<unsigned>(outside));
    if (from + 4 <= end) {
        if (const int outside = ~inside(from) & channel8 & 0xF)
            return from + std::countr_zero(static_cast<unsigned>(outside));
        from += 4;
    }
#endif
    while (from < end && inRange(from))
        from += stride;
    return from;
}

// Values within the level move an idle tracker's history on and nothing
// else: the tracker as after each of them in turn.
void PassIdle(ClipTracker& t, const float* values, int32_t from, int32_t end, int stride)
{
    const int32_t count = (end - from) / stride;
    t.position += count;
    // Only the last three values stay in the history.
    for (int32_t j = std::max(from, end - 3 * stride); j < end; j += stride) {
        t.prev3 = t.prev2;
        t.prev2 = t.last;
        t.last = values[j];
    }
    t.lastSample = values[end - stride];
}

// A collecting tracker takes the values beyond the level with the run's
// sign into the run and nothing else, while the run has room for more than
// one; the first value of the channel it did not take. A collecting
// tracker's last sample has the run's sign, and beyond the level on its side
// is at or above the level, or at or below its negative.
int32_t PassClipped(ClipTracker& t, float* run, const float* values, int32_t from, int32_t end, int stride, float level)
{
    const bool above = t.lastSample > 0;
    const int32_t room = kDeclipRunLength - 1 - t.fill;
    const int32_t to = FirstOutside(values, from, std::min(end, from + room * stride), stride,
                                    above ? level : -std::numeric_limits<float>::infinity(),
                                    above ? std::numeric_limits<float>::infinity() : -level);
    const int32_t taken = (to - from) / stride;
    if (taken == 0)
        return from;
    float* target = run + t.fill;
    int32_t k = 0;
#ifdef __SSE2__
    // Every other value of interleaved pairs: the even places of two registers.
    if (stride == 2)
        for (; k + 4 < taken; k += 4) {
            const float* pairs = values + from + 2 * k;
            _mm_storeu_ps(target + k,
                          _mm_shuffle_ps(_mm_loadu_ps(pairs), _mm_loadu_ps(pairs + 4), _MM_SHUFFLE(2, 0, 2, 0)));
        }
#endif
    for (; k < taken; ++k)
        target[k] = values[from + k * stride];
    t.fill += taken;
    t.position += taken;
    t.lastSample = values[to - stride];
    return to;
}

} // namespace

bool IsMonotonic(float sample, float previous, float* window, int length)
{
    window[length] = sample;
    bool monotonic = true;
    for (int i = 0; i < length && monotonic; ++i)
        monotonic = previous > 0 ? window[i] > window[i + 1] : previous < 0 ? window[i] < window[i + 1] : true;
    if (!monotonic)
        std::copy(window + 1, window + length + 1, window);
    return monotonic;
}

void CubicThrough(float* values, int count, float x0, float y0, float x1, float y1, float x2, float y2, float x3,
                  float y3)
{
    const float t = (y0 - y1) / (x0 - x1);
    const float m = (y1 - y2) / (x1 - x2);
    const float v = (t - m) / (x0 - x2);
    const float f = (v - (m - (y2 - y3) / (x2 - x3)) / (x1 - x3)) / (x0 - x3);
    for (int i = 0; i < count; ++i) {
        const float x = static_cast<float>(i);
        values[i] = y0 + (t + (v + f * (x - x2)) * (x - x1)) * (x - x0);
    }
}

void DeclipChannelBlock(SampleRing& input, SampleRing& output, int32_t frames, DeclipState& st, bool reset, bool mono,
                        float gain)
{
    if (reset) {
        st.trackerLeft = st.trackerRight = {};
        std::fill(std::begin(st.windowLeft), std::end(st.windowLeft), 0.0f);
        std::fill(std::begin(st.windowRight), std::end(st.windowRight), 0.0f);
        input.readPos = input.base;
        output.writePos = output.base;
    }
    const RunRules rules{st.clipLevel, st.smoothWindow, st.minRun, st.detectMode == 2,
                         st.detectMode == 1 || st.detectMode == 2};
    const int stride = mono ? 1 : 2;
    const int32_t values = frames * stride;
    for (int32_t i = 0; i < values;) {
        // Up to the next wrap of either ring the positions simply advance;
        // a channel's values go through its tracker in turn.
        const int32_t n = std::min({values - i, static_cast<int32_t>(input.base + input.length - input.readPos),
                                    static_cast<int32_t>(output.base + output.length - output.writePos)});
        // Every value goes out as it came first; a tracker then overwrites
        // only the values of a run it repairs, all before its current one.
        const float* in = input.readPos;
        float* out = output.writePos;
        for (int32_t j = 0; j < n; ++j)
            out[j] = in[j] * gain;
        for (int lane = 0; lane < stride; ++lane) {
            const bool right = stride == 2 && lane == 1;
            ClipTracker& tracker = right ? st.trackerRight : st.trackerLeft;
            const RunBuffers buffers = right ? RunBuffers{st.runRight, st.windowRight, st.curve}
                                             : RunBuffers{st.runLeft, st.windowLeft, st.curve};
            ClipTracker t = tracker;
            // The first value of this channel: the block's values alternate from its start.
            for (int32_t j = (i + lane) & (stride - 1); j < n;) {
                if (t.state == kTrackerIdle) {
                    const int32_t end = FirstOutside(in, j, n, stride, -rules.clipLevel, rules.clipLevel);
                    if (end > j) {
                        PassIdle(t, in, j, end, stride);
                        j = end;
                        continue;
                    }
                } else if (t.state == kTrackerCollecting) {
                    const int32_t end = PassClipped(t, buffers.run, in, j, n, stride, rules.clipLevel);
                    if (end > j) {
                        j = end;
                        continue;
                    }
                }
                ++t.position;
                TrackClipRun(t, rules, buffers, in[j], output, out + j, stride, gain);
                j += stride;
            }
            tracker = t;
        }
        input.readPos = NextInRing(input, input.readPos + n - 1);
        output.writePos = NextInRing(output, output.writePos + n - 1);
        i += n;
    }
    input.readCount += frames;
    output.written += frames;
}
