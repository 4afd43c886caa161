/*
 * Allocates the declipper's per-channel arrays and moves samples through its rings value by value.
 * The sizes must be set before AllocDeclipBuffers, and ResetRing has to follow it, since
 * allocation sets the base but no position. The delayed reader starts separately, with a restart
 * of ReadRingDelayed.
 */
#include "restoration/DeclipRings.h"

namespace {

int32_t Values(int32_t frames, bool mono) { return mono ? frames : 2 * frames; }

// Copies n values from a read position, wrapping at the ring's length.
void CopyOut(SampleRing& ring, float*& position, float* target, int32_t n)
{
    // Advances the caller's position through the reference and wraps at once, so it never rests on
    // the end. The target must hold n values.
    for (int32_t i = 0; i < n; ++i) {
        target[i] = *position++;
        if (position == ring.base + ring.length)
            position = ring.base;
    }
}

} // namespace

void AllocDeclipBuffers(CFFTMBFX& e)
{
    DeclipBuffers& b = *e.m_pDeclipBuffers;
    for (int32_t c = 0; c < e.m_nChannels && c < kMaxStreamChannels; ++c) {
        DeclipChannelBuffers& ch = b.channels[c];
        AllocArray(ch.channel, b.width + 4);
        AllocArray(ch.work[0], b.room);
        AllocArray(ch.work[1], b.room);
        // The storage has two entries per channel, so the loop stops at these two rings. The ring
        // merely borrows the array's pointer.
        for (int r : {kDeclipInputRing, kDeclipOutputRing}) {
            SampleRing& ring = e.m_pDeclipRings->rings[c][r];
            AllocArray(e.m_pDeclipRings->storage[c][r], ring.allocLength);
            ring.base = e.m_pDeclipRings->storage[c][r].data;
        }
    }
}

void FreeDeclipBuffers(CFFTMBFX& e)
{
    // Goes through every possible channel rather than the engine's current count, so arrays from a
    // larger count are released too.
    for (int c = 0; c < kMaxStreamChannels; ++c) {
        DeclipChannelBuffers& ch = e.m_pDeclipBuffers->channels[c];
        FreeArray(ch.channel);
        FreeArray(ch.work[0]);
        FreeArray(ch.work[1]);
        for (int r : {kDeclipInputRing, kDeclipOutputRing}) {
            FreeArray(e.m_pDeclipRings->storage[c][r]);
            e.m_pDeclipRings->rings[c][r].base = nullptr;
        }
    }
}

void ResetRing(SampleRing& r)
{
    r.writePos = r.readPos = r.readStart = r.base;
    r.written = r.readCount = r.readCountBefore = 0;
}

void ReadRing(int32_t frames, float* target, bool restart, bool mono, SampleRing& r)
{
    if (restart) {
        r.readPos = r.readStart = r.base;
        r.readCount = r.readCountBefore = 0;
    }
    r.readCountBefore = r.readCount;
    // Marks where this block begins, before the copy moves readPos.
    r.readStart = r.readPos;
    if (!r.readPos)
        return;
    CopyOut(r, r.readPos, target, Values(frames, mono));
    r.readCount += frames;
}

void ReadRingDelayed(int32_t frames, float* target, bool restart, bool mono, SampleRing& r)
{
    if (restart) {
        r.delayedPos = r.base;
        r.delayedCount = 0;
    }
    if (!r.delayedPos)
        return;
    CopyOut(r, r.delayedPos, target, Values(frames, mono));
    r.delayedCount += frames;
}

void WriteRing(int32_t frames, const float* source, int32_t offset, bool restart, bool mono, SampleRing& r)
{
    if (restart) {
        r.writePos = r.base;
        r.written = 0;
    }
    const int32_t behind = mono ? offset : 2 * offset;
    const int32_t n = Values(frames, mono);
    for (int32_t i = 0; i < n; ++i) {
        // In stereo an offset of 5 frames is 10 values: from index 3 in a ring of 100, the target
        // is 3 - 10 + 100 = 93.
        float* target = r.writePos - behind;
        if (r.writePos - r.base < behind)
            target += r.length;
        *target = source[i];
        if (++r.writePos == r.base + r.length)
            r.writePos = r.base;
    }
    r.written += frames;
}
