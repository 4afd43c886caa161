/*
 * Moves a few numbered values through a ring of ten floats and checks where they land and how the
 * counters advance. Normal and delayed reads keep separate positions and counts over the same
 * storage. Counts are in frames while positions move by values, so a stereo frame advances a
 * position by two.
 */
#include "restoration/DeclipRing.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

// A ring of ten values over its own storage.
struct RingFixture : ::testing::Test {
    // The ring wraps at `length`, 10, and not at `allocLength`, so the last four floats of the
    // storage lie past its end. It keeps a raw pointer, so `storage` must not be resized.
    RingFixture()
    {
        ring.base = storage.data();
        ring.length = 10;
        ring.allocLength = 14;
        ResetRing(ring);
    }
    std::vector<float> storage = std::vector<float>(14, 0.0f);
    SampleRing ring{};
};

TEST_F(RingFixture, AStereoReadCopiesPairsAndCountsFrames)
{
    std::iota(storage.begin(), storage.begin() + 10, 0.0f);
    std::vector<float> target(8);
    ReadRing(ring, 4, target.data(), false, false);
    EXPECT_EQ(target, (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(ring.readCount, 4);
    ReadRing(ring, 2, target.data(), false, false); // wraps after value 9
    EXPECT_EQ(target[0], 8);
    EXPECT_EQ(target[2], 0);
    EXPECT_EQ(ring.readCountBefore, 4);
    EXPECT_EQ(ring.readStart, ring.base + 8);
    // The delayed position reads on its own.
    ReadRingDelayed(ring, 3, target.data(), true, true);
    EXPECT_EQ(target[2], 2);
    EXPECT_EQ(ring.delayedCount, 3);
    EXPECT_EQ(ring.readCount, 6);
    // Without a target it only moves on.
    ReadRingDelayed(ring, 2, nullptr, false, true);
    EXPECT_EQ(ring.delayedCount, 5);
    ReadRingDelayed(ring, 1, target.data(), false, true);
    EXPECT_EQ(target[0], 5);
}

TEST_F(RingFixture, WritesBehindThePositionWrapBackwardsOverTheStart)
{
    const float source[4] = {1, 2, 3, 4};
    // Offset 2 on stereo data: each value lands four places behind.
    WriteRing(ring, 2, source, 2, true, false);
    EXPECT_EQ(storage[6], 1);
    EXPECT_EQ(storage[7], 2);
    EXPECT_EQ(storage[8], 3);
    EXPECT_EQ(storage[9], 4);
    EXPECT_EQ(ring.writePos, ring.base + 4);
    EXPECT_EQ(ring.written, 2);
    // The first write moved the position from 0 to 4 whatever its offset, so a mono write without
    // offset lands in place 4.
    WriteRing(ring, 1, source, 0, false, true);
    EXPECT_EQ(storage[4], 1);
    EXPECT_EQ(ring.written, 3);
}

TEST(DeclipRingRead, NothingWithoutAReadPosition)
{
    SampleRing ring{};
    float target[2] = {7, 7};
    ReadRing(ring, 1, target, false, true);
    ReadRingDelayed(ring, 1, target, false, true);
    EXPECT_EQ(target[0], 7);
    EXPECT_EQ(ring.readCount, 0);
}

} // namespace
