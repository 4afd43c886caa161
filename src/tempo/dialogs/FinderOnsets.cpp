/*
 * Compares the peaks of neighbouring blocks to find rises in level. Both searches take one
 * threshold at their starting position and keep it for the whole walk, carrying the last peak
 * along so the walk reads each block once. A rise above the threshold counts when FinderQuietFrom
 * finds no other in the span before it; that check takes its own threshold there and opens the
 * channel again.
 */
#include "tempo/dialogs/FinderOnsets.h"

#include "tempo/LastChannel.h"

#include <algorithm>

namespace {

constexpr int32_t kBlock = 50;
constexpr int32_t kQuietBlocks = 40;
constexpr int32_t kQuietSpan = 2000;

int32_t OnsetRateOf(const ProjektInfo* source)
{
    return std::max(1, source->pi_Periods > 0 ? source->pi_Periods : 44100);
}

int32_t BlockPeak(LastChannel& values, int32_t from) { return std::max(0, values.Peak(from, kBlock)); }

} // namespace

int32_t FinderOnsetThreshold(ProjektInfo* source, SampleInfo* sample, int32_t position)
{
    LastChannel values(sample, 0);
    if (!values.Open())
        return 0;
    const int32_t second = OnsetRateOf(source);
    // With 100000 frames at 44100 and position 80000, 20000 frames remain, so the window starts at
    // 55900 instead.
    const int32_t from = source->pi_Size - position < second ? std::max(0, source->pi_Size - second) : position;
    return std::max(0, values.Peak(from, second)) / 3;
}

bool FinderQuietFrom(ProjektInfo* source, SampleInfo* sample, int32_t position)
{
    const int32_t threshold = FinderOnsetThreshold(source, sample, position);
    LastChannel values(sample, 0);
    if (!values.Open())
        return true;
    int32_t previous = BlockPeak(values, position);
    for (int32_t k = 1; k < kQuietBlocks; ++k) {
        const int32_t peak = BlockPeak(values, position + k * kBlock);
        if (peak - previous > threshold)
            return false;
        previous = peak;
    }
    return true;
}

int32_t FindNextOnset(ProjektInfo* source, SampleInfo* sample, int32_t position)
{
    if (source->pi_Size <= 0)
        return 0;
    LastChannel values(sample, 0);
    if (!values.Open())
        return 0;
    const int32_t threshold = FinderOnsetThreshold(source, sample, position);
    if (threshold == 0)
        return -1;
    if (position + 2 * kBlock >= source->pi_Size)
        return source->pi_Size;
    // The first block after the position is the baseline, so the earliest frame that can be
    // returned is two blocks on.
    int32_t previous = BlockPeak(values, position + kBlock);
    for (int32_t h = position + 2 * kBlock; h < source->pi_Size; h += kBlock) {
        const int32_t peak = BlockPeak(values, h);
        const int32_t rise = peak - previous;
        previous = peak;
        if (rise < threshold)
            continue;
        // The quiet span ends just before h, so the rise itself is not counted against it. Up to
        // frame 2000 there is no room for a full span, and the test is skipped.
        if (rise == threshold || h <= kQuietSpan || FinderQuietFrom(source, sample, h - kQuietSpan))
            return h;
    }
    return source->pi_Size;
}

int32_t FindPrevOnset(ProjektInfo* source, SampleInfo* sample, int32_t position)
{
    if (source->pi_Size <= 0 || position < kBlock)
        return 0;
    LastChannel values(sample, 0);
    if (!values.Open())
        return 0;
    if (position >= source->pi_Size)
        position = source->pi_Size - 1;
    const int32_t threshold = FinderOnsetThreshold(source, sample, position);
    if (threshold == 0)
        return -1;
    int32_t later = BlockPeak(values, position - kBlock);
    for (int32_t start = position - 2 * kBlock; start >= 0; start -= kBlock) {
        const int32_t peak = BlockPeak(values, start);
        const int32_t rise = later - peak;
        later = peak;
        if (rise < threshold)
            continue;
        // A quiet block at 5000 gives 4999, and the span checked starts at 2999.
        const int32_t h = start - 1;
        if (rise == threshold)
            return h;
        if (h <= kQuietSpan)
            return 0;
        if (FinderQuietFrom(source, sample, h - kQuietSpan))
            return h;
    }
    return -1;
}
