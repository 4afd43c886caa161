#include "restoration/DeclipRing.h"

namespace {

int32_t Values(int32_t frames, bool mono) { return mono ? frames : 2 * frames; }

// Copies n values from p on, wrapping; returns the position after them.
float* CopyOut(const SampleRing& ring, float* p, float* target, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        target[i] = *p;
        p = NextInRing(ring, p);
    }
    return p;
}

} // namespace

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
    ring.readStart = ring.readPos;
    if (!ring.readPos)
        return;
    ring.readPos = CopyOut(ring, ring.readPos, target, Values(frames, mono));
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
    ring.delayedPos = CopyOut(ring, ring.delayedPos, target, Values(frames, mono));
    ring.delayedCount += frames;
}

void WriteRing(SampleRing& ring, int32_t frames, const float* source, int32_t offset, bool restart, bool mono)
{
    if (restart) {
        ring.writePos = ring.base;
        ring.written = 0;
    }
    const int32_t n = Values(frames, mono);
    const int32_t behind = mono ? offset : 2 * offset;
    for (int32_t i = 0; i < n; ++i) {
        const auto at = ring.writePos - ring.base - behind;
        ring.base[at < 0 ? at + ring.length : at] = source[i];
        ring.writePos = NextInRing(ring, ring.writePos);
    }
    ring.written += frames;
}
