/*
 * Moves blocks of samples in and out of a wrapping ring in contiguous runs. Positions advance by
 * values, counters by frames. Nothing here compares reader and writer, so the caller must write
 * enough before it reads.
 */
#include "restoration/DeclipRing.h"

#include <algorithm>

namespace {

// Copies n values from p on, wrapping (none without a target); returns
// the position after them.
float* CopyOut(const SampleRing& ring, float* p, float* target, int32_t n)
{
    // With length 10, a start at index 8 and n = 5, the runs are 2 and 3 values and the returned
    // index is 3.
    float* const end = ring.base + ring.length;
    while (n > 0) {
        const auto run = std::min<int32_t>(n, static_cast<int32_t>(end - p));
        if (target)
            target = std::copy_n(p, run, target);
        n -= run;
        p += run;
        if (p == end)
            p = ring.base;
    }
    return p;
}

} // namespace

// The delayed position and its count stay; ReadRingDelayed rewinds them through its own restart.
void ResetRing(SampleRing& ring)
{
    ring.writePos = ring.readPos = ring.readStart = ring.base;
    ring.written = ring.readCount = ring.readCountBefore = 0;
}

void ReadRing(SampleRing& ring, int32_t frames, float* target, bool restart, bool mono)
{
    if (restart) {
        ring.readPos = ring.readStart = ring.base;
        ring.readCount = ring.readCountBefore = 0;
    }
    ring.readCountBefore = ring.readCount;
    // Kept so that the limiter can find the block again after readPos has moved on.
    ring.readStart = ring.readPos;
    if (!ring.readPos)
        return;
    ring.readPos = CopyOut(ring, ring.readPos, target, FrameValues(frames, mono));
    ring.readCount += frames;
}

void ReadRingDelayed(SampleRing& ring, int32_t frames, float* target, bool restart, bool mono)
{
    if (restart) {
        ring.delayedPos = ring.base;
        ring.delayedCount = 0;
    }
    if (!ring.delayedPos)
        return;
    ring.delayedPos = CopyOut(ring, ring.delayedPos, target, FrameValues(frames, mono));
    ring.delayedCount += frames;
}

void WriteRing(SampleRing& ring, int32_t frames, const float* source, int32_t offset, bool restart, bool mono)
{
    if (restart) {
        ring.writePos = ring.base;
        ring.written = 0;
    }
    int32_t n = FrameValues(frames, mono);
    const int32_t behind = mono ? offset : 2 * offset;
    auto at = static_cast<int32_t>(ring.writePos - ring.base);
    auto target = at - behind;
    // One correction is enough while the offset spans at most the ring: with length 10, write
    // index 2 and 5 values behind, -3 becomes 7.
    if (target < 0)
        target += ring.length;
    while (n > 0) {
        // Up to the next wrap of the write or the target position.
        const int32_t run = std::min({n, ring.length - at, ring.length - target});
        std::copy_n(source, run, ring.base + target);
        source += run;
        n -= run;
        at += run;
        target += run;
        if (at == ring.length)
            at = 0;
        if (target == ring.length)
            target = 0;
    }
    ring.writePos = ring.base + at;
    ring.written += frames;
}
