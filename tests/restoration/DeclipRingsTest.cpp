/*
 * Checks that the declipper engine allocates its buffers from the sizes set beforehand and returns
 * all of them when freed, and that the ring functions which take the ring as last argument read,
 * wrap and count correctly. The allocation test works on a real engine and a global byte counter;
 * the ring tests need only a small ring over a local vector.
 */
#include "restoration/DeclipRings.h"

#include "core/Memory.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <vector>

namespace {

// Lets the unique_ptr free the engine at the end of the inner scope, before the byte counter is
// compared for the last time.
struct EngineFree {
    void operator()(CFFTMBFX* e) const { CFFTMBFX_Free(e); }
};

// A ring of ten values over its own storage.
struct RingFixture : ::testing::Test {
    RingFixture()
    {
        ring.base = storage.data();
        ring.length = 10;
        ring.allocLength = 14;
        ResetRing(ring);
    }
    std::vector<float> storage = std::vector<float>(14, 0.0f);
    SampleRing ring;
};

} // namespace

TEST(DeclipRings, TheDeclipperEngineGetsItsBuffersAndGivesThemBack)
{
    // The counter is global, so the test compares against its value at the start instead of zero.
    const LONG before = g_AllocCategoryBytes[37].load();
    {
        std::unique_ptr<CFFTMBFX, EngineFree> e(CFFTMBFX_Create(kEngineDeclip, 1, 0, 2048));
        ASSERT_TRUE(e->m_pDeclipBuffers && e->m_pDeclipRings);
        e->m_pDeclipBuffers->room = 100;
        e->m_pDeclipBuffers->width = 50;
        e->m_pDeclipRings->rings[0][kDeclipInputRing].allocLength = 204;
        e->m_pDeclipRings->rings[0][kDeclipOutputRing].allocLength = 104;
        // Takes its sizes from the fields set above, which therefore come first: a width of 50
        // gives a channel buffer of 54 floats, and a room of 100 gives work buffers of 100.
        AllocDeclipBuffers(*e);
        EXPECT_EQ(MyGetMemSize(e->m_pDeclipBuffers->channels[0].channel), 54 * 4);
        EXPECT_EQ(MyGetMemSize(e->m_pDeclipBuffers->channels[0].work[1]), 100 * 4);
        EXPECT_NE(e->m_pDeclipRings->rings[0][kDeclipInputRing].base, nullptr);
        EXPECT_FALSE(e->m_pDeclipBuffers->channels[1].channel); // one channel only
        // 54 for the channel, 200 for the work buffers and 204 and 104 for the two rings make 562
        // floats, or 2248 bytes.
        EXPECT_EQ(g_AllocCategoryBytes[37].load() - before, (54 + 200 + 204 + 104) * 4);
    }
    EXPECT_EQ(g_AllocCategoryBytes[37].load(), before);
}

TEST_F(RingFixture, AStereoReadCopiesPairsAndCountsFrames)
{
    std::iota(storage.begin(), storage.begin() + 10, 0.0f);
    std::vector<float> target(8);
    ReadRing(4, target.data(), false, false, ring);
    EXPECT_EQ(target, (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(ring.readCount, 4);
    // Four stereo frames left the position at 8, so two more take the values 8, 9, 0 and 1.
    ReadRing(2, target.data(), false, false, ring); // wraps after value 9
    EXPECT_EQ(target[0], 8);
    EXPECT_EQ(target[2], 0);
    EXPECT_EQ(ring.readCountBefore, 4);
    EXPECT_EQ(ring.readStart, ring.base + 8);
    // The delayed position reads on its own.
    ReadRingDelayed(3, target.data(), true, true, ring);
    EXPECT_EQ(target[2], 2);
    EXPECT_EQ(ring.delayedCount, 3);
    EXPECT_EQ(ring.readCount, 6);
}

TEST_F(RingFixture, WritesBehindThePositionWrapBackwardsOverTheStart)
{
    const float source[4] = {1, 2, 3, 4};
    // Offset 2 on stereo data: each value lands four places behind.
    WriteRing(2, source, 2, true, false, ring);
    EXPECT_EQ(storage[6], 1);
    EXPECT_EQ(storage[7], 2);
    EXPECT_EQ(storage[8], 3);
    EXPECT_EQ(storage[9], 4);
    EXPECT_EQ(ring.writePos, ring.base + 4);
    EXPECT_EQ(ring.written, 2);
    WriteRing(1, source, 0, false, true, ring);
    EXPECT_EQ(storage[4], 1);
    EXPECT_EQ(ring.written, 3);
}

TEST(DeclipRingsRead, NothingWithoutAReadPosition)
{
    SampleRing ring;
    float target[2] = {7, 7};
    ReadRing(1, target, false, true, ring);
    ReadRingDelayed(1, target, false, true, ring);
    EXPECT_EQ(target[0], 7);
    EXPECT_EQ(ring.readCount, 0);
}
