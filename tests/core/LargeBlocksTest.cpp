/*
 * Exercises how the allocator treats large blocks: a freed block can stay mapped and be handed out
 * again instead of going back to the system. The tests fill blocks with known bytes, free them,
 * compare addresses, kept counts and kept bytes, and ask the kernel through smaps, mincore and
 * msync what is really mapped. Kept blocks and the g_Alloc counters belong to the whole process,
 * so the fixture empties the keep around each test, and the counters are compared with values read
 * at its start.
 */
#include "core/LargeBlocks.h"
#include "core/Memory.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr LONG kMb = LONG{1} << 20;
constexpr int kMidiArray = 16; // zero-filled
constexpr int kTemporary = 12; // left as it is

// The mask keeps the address bits below one large page, which tests alignment only while
// kLargePageBytes is a power of two.
bool OnLargePageBoundary(const void* block)
{
    return (reinterpret_cast<uintptr_t>(block) & (kLargePageBytes - 1)) == 0;
}

bool AllBytesAre(const void* block, size_t size, unsigned char value)
{
    const auto* bytes = static_cast<const unsigned char*>(block);
    return std::all_of(bytes, bytes + size, [value](unsigned char b) { return b == value; });
}

// Whether /proc/self/smaps shows large-page advice over exactly [from, to).
bool AdvisedExactly(uintptr_t from, uintptr_t to)
{
    // In smaps a mapping's address line comes before its VmFlags line, so start and end hold the
    // range the next flags belong to. The first advised mapping that covers the range decides: a
    // larger one gives false, and a range split over two mappings is covered by neither.
    std::ifstream maps("/proc/self/smaps");
    std::string line;
    unsigned long start = 0, end = 0;
    while (std::getline(maps, line)) {
        unsigned long a = 0, b = 0;
        // Only address lines yield two conversions. A field such as AnonHugePages also starts with
        // a hex digit but has no dash after it, so sscanf stops at 1.
        if (std::sscanf(line.c_str(), "%lx-%lx ", &a, &b) == 2)
            start = a, end = b;
        else if (line.rfind("VmFlags:", 0) == 0 && line.find(" hg") != std::string::npos && start <= from && end >= to)
            return start == from && end == to;
    }
    return false;
}

// mincore fails on an unmapped page, so success means mapped, whether or not the page is in
// memory. The address must be page aligned.
bool Mapped(void* page)
{
    unsigned char resident = 0;
    return mincore(page, 4096, &resident) == 0;
}

class LargeBlocksTest : public testing::Test {
protected:
    void SetUp() override { ReleaseKeptLargeBlocks(); }
    void TearDown() override { ReleaseKeptLargeBlocks(); }
};

TEST_F(LargeBlocksTest, AFreedUnclearedBlockIsHandedOutAgainAndClearedBlocksStayZeroed)
{
    const LONG blocks = g_AllocLiveBlocks, bytes = g_AllocCategoryBytes[kMidiArray];
    auto* first = static_cast<unsigned char*>(AllocMemUncleared(3 * kMb, kMidiArray));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(OnLargePageBoundary(first));
    EXPECT_EQ(GetBlockSize(first), 4u * kMb); // the whole mapping is the caller's
    // The category is charged with the 3 MB asked for, not with the 4 MB mapped.
    EXPECT_EQ(g_AllocCategoryBytes[kMidiArray], bytes + 3 * kMb);
    // The pattern marks these pages, so that the later checks can tell them from fresh zeroed
    // ones.
    std::fill(first, first + 3 * kMb, 0xAB);
    FreeMem(first, 3 * kMb, kMidiArray);
    EXPECT_EQ(KeptLargeBlockCount(), 1);
    EXPECT_EQ(KeptLargeBlockBytes(), 4u * kMb); // whole large pages
    EXPECT_EQ(g_AllocLiveBlocks, blocks);
    EXPECT_EQ(g_AllocCategoryBytes[kMidiArray], bytes);

    // A cleared block of the zero-filled category never gets the kept pages.
    auto* cleared = static_cast<unsigned char*>(AllocMem(3 * kMb, kMidiArray));
    ASSERT_NE(cleared, nullptr);
    EXPECT_EQ(KeptLargeBlockCount(), 1);
    EXPECT_TRUE(AllBytesAre(cleared, 3 * kMb, 0));
    FreeMem(cleared, 3 * kMb, kMidiArray);
    EXPECT_EQ(KeptLargeBlockCount(), 1);

    // The same pages again, as they are, for any size they hold.
    auto* again = static_cast<unsigned char*>(AllocMemUncleared(4 * kMb, kTemporary));
    EXPECT_EQ(again, first);
    EXPECT_EQ(KeptLargeBlockCount(), 0);
    EXPECT_TRUE(AllBytesAre(again, 3 * kMb, 0xAB) || AllBytesAre(again, 3 * kMb, 0)) // 0: the system took them
        << "the pages come back as they were left";
    std::fill(again, again + 4 * kMb, 0x11); // every byte is ours to write
    FreeMem(again, 4 * kMb, kTemporary);
    EXPECT_EQ(g_AllocLiveBlocks, blocks);
}

TEST_F(LargeBlocksTest, ASmallerBlockTakesTheSmallestKeptOneAndGivesBackItsRest)
{
    // In whole 2 MB pages these take 10 MB and 6 MB, hence the 16 MB kept once both are freed.
    void* big = AllocMemUncleared(9 * kMb, kTemporary);
    void* middle = AllocMemUncleared(5 * kMb, kTemporary);
    ASSERT_TRUE(big && middle);
    FreeMem(big, 9 * kMb, kTemporary);
    FreeMem(middle, 5 * kMb, kTemporary);
    EXPECT_EQ(KeptLargeBlockBytes(), 16u * kMb);
    // 3 MB needs 4 MB. Both kept mappings would do, and the 6 MB one wins as the smaller, which
    // leaves the 10 MB one.
    void* small = AllocMemUncleared(3 * kMb, kTemporary);
    EXPECT_EQ(small, middle);
    EXPECT_EQ(KeptLargeBlockBytes(), 10u * kMb);
    EXPECT_FALSE(Mapped(static_cast<unsigned char*>(small) + 4 * kMb)) << "the 6 MB mapping gave back its last 2 MB";
    void* larger = AllocMemUncleared(7 * kMb, kTemporary);
    EXPECT_EQ(larger, big);
    // Nothing kept fits: a fresh mapping.
    void* fresh = AllocMemUncleared(2 * kMb, kTemporary);
    EXPECT_TRUE(OnLargePageBoundary(fresh));
    EXPECT_NE(fresh, small);
    for (auto [block, size] : {std::pair{small, 3 * kMb}, std::pair{larger, 7 * kMb}, std::pair{fresh, 2 * kMb}})
        FreeMem(block, size, kTemporary);
}

TEST_F(LargeBlocksTest, TheKeptBlocksStayBounded)
{
    std::vector<void*> blocks;
    for (int i = 0; i < kKeptLargeBlocks + 2; ++i)
        blocks.push_back(AllocMemUncleared(2 * kMb, kTemporary));
    for (void* block : blocks)
        FreeMem(block, 2 * kMb, kTemporary);
    EXPECT_EQ(KeptLargeBlockCount(), kKeptLargeBlocks);
    // The oldest went back to the system: their pages are no longer mapped.
    for (int i = 0; i < 2; ++i)
        EXPECT_NE(msync(blocks[size_t(i)], 4096, MS_ASYNC), 0) << i;
    // The newest are kept.
    void* again = AllocMemUncleared(2 * kMb, kTemporary);
    EXPECT_NE(std::find(blocks.end() - kKeptLargeBlocks, blocks.end(), again), blocks.end());
    // Freed again so that the keep is full when the size limits are tried.
    FreeMem(again, 2 * kMb, kTemporary);

    // A block larger than all that may be kept is unmapped; one that fits
    // pushes out the oldest until the bytes kept stay within bounds.
    const auto huge = static_cast<LONG>(kKeptLargeBytes + kMb);
    void* block = AllocMemUncleared(huge, kTemporary);
    ASSERT_NE(block, nullptr);
    FreeMem(block, huge, kTemporary);
    EXPECT_EQ(KeptLargeBlockCount(), kKeptLargeBlocks);
    // With this block kept there is room for just 2 MB more, so the 2 MB blocks are pushed out
    // until one is left: two blocks that together reach the limit exactly.
    const auto most = static_cast<LONG>(kKeptLargeBytes - 2 * kMb);
    block = AllocMemUncleared(most, kTemporary);
    FreeMem(block, most, kTemporary);
    EXPECT_EQ(KeptLargeBlockCount(), 2);
    EXPECT_EQ(KeptLargeBlockBytes(), kKeptLargeBytes);
    ReleaseKeptLargeBlocks();
    EXPECT_EQ(KeptLargeBlockCount(), 0);
    EXPECT_EQ(KeptLargeBlockBytes(), 0u);
}

TEST_F(LargeBlocksTest, LargePagesCoverTheWholeMappingOfALargeBlock)
{
    auto* block = static_cast<unsigned char*>(AllocMemUncleared(5 * kMb + 100, kTemporary));
    ASSERT_NE(block, nullptr);
    // The advice is asked for 5 MB + 100 bytes, but has to reach the end of the 6 MB mapping.
    PreferLargePages(block, 5 * kMb + 100);
    const auto start = reinterpret_cast<uintptr_t>(block);
    EXPECT_TRUE(AdvisedExactly(start, start + 6 * kMb));
    FreeMem(block, 5 * kMb + 100, kTemporary);
    // Blocks below the size stay with the heap.
    void* small = AllocMemUncleared(kMb - 64, kTemporary);
    // The one kept block is the 6 MB one freed above. The small block neither takes it nor joins
    // it when freed.
    EXPECT_EQ(KeptLargeBlockCount(), 1);
    FreeMem(small, kMb - 64, kTemporary);
    EXPECT_EQ(KeptLargeBlockCount(), 1);
}

TEST_F(LargeBlocksTest, SeveralThreadsTakeAndGiveBlocks)
{
    const LONG blocks = g_AllocLiveBlocks, bytes = g_AllocCategoryBytes[kTemporary];
    std::vector<std::thread> threads;
    // One slot for each thread, sized before they start, so the threads write separate elements
    // without a lock.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &wrong] {
            // Bytes 1 to 4, so a thread's fill differs from the others' and from zeroed pages.
            const auto mine = static_cast<unsigned char>(t + 1);
            for (int i = 0; i < 40; ++i) {
                // The sizes cycle through 1, 2 and 3 MB plus 17 bytes. The 17 bytes push 2 MB into
                // a 4 MB mapping, so blocks of two mapping sizes compete for the keep.
                const LONG size = (1 + (i + t) % 3) * kMb + 17;
                auto* block = static_cast<unsigned char*>(AllocMemUncleared(size, kTemporary));
                if (!block || !OnLargePageBoundary(block)) {
                    ++wrong[t];
                    continue;
                }
                std::fill(block, block + size, mine);
                // Gives the other threads a chance to write here between the fill and the check,
                // should they hold the same block.
                std::this_thread::yield();
                if (!AllBytesAre(block, static_cast<size_t>(size), mine)) // handed to another thread as well
                    ++wrong[t];
                FreeMem(block, size, kTemporary);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
    EXPECT_EQ(g_AllocLiveBlocks, blocks);
    EXPECT_EQ(g_AllocCategoryBytes[kTemporary], bytes);
    EXPECT_LE(KeptLargeBlockCount(), kKeptLargeBlocks);
}

} // namespace
