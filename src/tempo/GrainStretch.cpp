#include "tempo/GrainStretch.h"

#include "dsp/TimeStretchKernels.h"
#include "tempo/StretchDiagnostics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <type_traits>

namespace {

// Longer grains align each segment to the one before it.
constexpr int32_t kAlignedAbove = 2048;
constexpr int32_t kAlignmentFft = 2048;
constexpr int32_t kAlignmentReach = 1024;

// How far the segment starting at `next` moves so that it best continues
// the material the previous segment plays at the crossfade (`playing`).
// The search runs around a point half its reach earlier, so that the
// segment mostly moves back and the last one still ends inside the grain.
template <typename Sample>
int32_t AlignedOffset(const Sample* in, int32_t length, int32_t playing, int32_t next)
{
    const int32_t around = std::max(next - kAlignmentReach / 2, 0);
    // Near the grain's end both windows move back alike, which keeps the lag.
    const int32_t back = std::min(std::max(playing + kAlignmentReach - length, 0), around);
    OverlapSearch search;
    if constexpr (std::is_same_v<Sample, int16_t>)
        search.src16 = in;
    else
        search.srcFloat = in;
    search.srcLength = length;
    search.posA = playing - back;
    search.posB = around - back;
    search.n = kAlignmentFft;
    search.lastBin = kAlignmentReach;
    search.length = search.copyLengthA = search.copyLengthB = kAlignmentReach;
    // The lag is how far the searched start lies after the best one.
    return around - std::clamp(FindBestOverlap(search), -kAlignmentReach, kAlignmentReach) - next;
}

template <typename Sample>
void AddSegment(const Sample* in, Sample* out, const SegmentCopy& segment)
{
    if constexpr (std::is_same_v<Sample, int16_t>)
        CrossfadeSegment16(in, out, segment);
    else
        CrossfadeSegmentFloat(in, out, segment);
}

template <typename Sample>
int32_t StretchGrainSamples(int32_t a, const Sample* in, Sample* out, double factor, int32_t crossfade)
{
    if (a < 1 || !(factor > 0))
        return 0;
    const auto l = static_cast<int32_t>(a * factor);
    const int32_t c = std::max(crossfade, 1);
    const int32_t difference = std::abs(l - a);
    if (difference == 0) {
        std::copy_n(in, 2 * static_cast<ptrdiff_t>(a), out);
        return l;
    }
    // Each boundary between segments takes an even share of the difference.
    const int32_t boundaries = std::max(difference / c, 1);
    const int32_t s = a / (boundaries + 1);
    if (s < 2 * c)
        EmitStretchDiagnostic("Grainlänge zu klein");
    const double step = s + (l > a ? 1.0 : -1.0) * difference / boundaries;
    const auto placed = [step](int32_t k) { return static_cast<int32_t>(std::lround(k * step)); };
    int32_t playedFrom = 0; // source frame the previous segment starts at
    for (int32_t k = 0; k <= boundaries; ++k) {
        const bool last = k == boundaries;
        SegmentCopy segment;
        segment.srcLength = a;
        segment.srcStart = k * s;
        segment.dstStart = placed(k);
        segment.fadeIn = k > 0 ? static_cast<float>(c) : 0.0f;
        segment.fadeOut = last ? 0.0f : static_cast<float>(c);
        const int32_t wanted = last ? l - segment.dstStart : placed(k + 1) - segment.dstStart + c;
        const int32_t offset = k > 0 && a > kAlignedAbove
                                   ? AlignedOffset(in, a, playedFrom + segment.dstStart - placed(k - 1), k * s)
                                   : 0;
        // The alignment only holds where the whole segment stays inside the grain.
        if (k * s + offset >= 0 && k * s + offset + wanted <= a)
            segment.srcStart += offset;
        segment.segmentLength = std::min(wanted, a - segment.srcStart);
        playedFrom = segment.srcStart;
        AddSegment(in, out, segment);
    }
    return l;
}

} // namespace

int32_t StretchGrainFloat(int32_t length, const float* in, float* out, double factor, int32_t crossfade)
{
    return StretchGrainSamples(length, in, out, factor, crossfade);
}

int32_t StretchGrain16(int32_t length, const int16_t* in, int16_t* out, double factor, int32_t crossfade)
{
    return StretchGrainSamples(length, in, out, factor, crossfade);
}
