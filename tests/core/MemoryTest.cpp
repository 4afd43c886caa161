/*
 * Exercises the accounting allocator, its failure and statistics reports, the copy and clear
 * routines and the large-page advice. The allocator's counters are process-wide, so tests take a
 * reading first and compare against it after freeing, with the same size and category they
 * allocated. Misuse is observed in three places: the last-error variable, the boxes collected by a
 * headless sink, and the log. The copy and clear tests switch a global SSE setting and put it
 * back, and the statistics test does the same with the report sources.
 */
#include "tests/support/GlobalLogCapture.h"

#include "core/HeadlessUiSink.h"
#include "core/Memory.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <cstring>
#include <numeric>
#include <thread>
#include <vector>

using tev::test::GlobalLogCapture;

namespace {

// Copies the counters one by one into a plain array, so that two moments can be compared as a
// whole with a single equality check.
std::array<LONG, ALLOC_CATEGORY_COUNT> CategorySnapshot()
{
    std::array<LONG, ALLOC_CATEGORY_COUNT> values{};
    for (int i = 0; i < ALLOC_CATEGORY_COUNT; ++i)
        values[i] = g_AllocCategoryBytes[i];
    return values;
}

// Asks twice: the call without a buffer only yields the length, the second fills the text. That
// length includes the terminator, so the string is cut back to its first null before it is
// returned.
std::string Report(int flags)
{
    LONG length = 0;
    GetMemoryStatisticsText(nullptr, &length, flags);
    std::string text(static_cast<size_t>(length), '\0');
    GetMemoryStatisticsText(text.data(), &length, flags);
    text.resize(std::strlen(text.c_str()));
    return text;
}

} // namespace

TEST(MemoryTest, AllocationsAreCountedInTheirCategory)
{
    HeadlessUiSink sink;
    UiSinkScope scope(sink);
    // Blocks held elsewhere in the process may already be counted here, so the checks below use
    // differences rather than absolute values.
    LONG before = g_AllocCategoryBytes[8];
    LONG blocks = g_AllocLiveBlocks;
    auto* block = static_cast<unsigned char*>(AllocMem(100, 8));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::count(block, block + 100, 0), 100); // category 8 is zero-filled
    EXPECT_EQ(g_AllocCategoryBytes[8], before + 100);
    EXPECT_EQ(g_AllocLiveBlocks, blocks + 1);
    FreeMem(block, 100, 8);
    EXPECT_EQ(g_AllocCategoryBytes[8], before);
    EXPECT_EQ(g_AllocLiveBlocks, blocks);
    EXPECT_TRUE(sink.Events().empty());
}

TEST(MemoryTest, MisusesAreReportedAndLeaveTheCounters)
{
    HeadlessUiSink sink;
    UiSinkScope scope(sink);
    auto counters = CategorySnapshot();

    // Both the allocation and the release with category 56 raise a box, which accounts for the
    // first two expected entries.
    void* block = AllocMem(100, 56); // no such category: reported, block still given
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(g_AllocLastError, ALLOCATION_ERROR_BAD_MEMTYPE);
    EXPECT_EQ(CategorySnapshot(), counters);
    FreeMem(block, 100, 56);

    struct Case {
        LONG size;
        LONG error;
    } allocs[] = {{0, ALLOCATION_ERROR_ZERO_SIZE}, {-5, ALLOCATION_ERROR_NEGATIVE_SIZE}};
    // Refused sizes return null, so there is nothing to free; each adds one allocation box.
    for (const Case& c : allocs) {
        EXPECT_EQ(AllocMem(c.size, 12), nullptr);
        EXPECT_EQ(g_AllocLastError, c.error);
    }

    void* kept = AllocMem(64, 12);
    // A refused release leaves the block with its owner. It has to stay writable, and it still
    // needs the correct FreeMem further down to bring the counters back to the snapshot.
    FreeMem(kept, -1, 12); // nothing released
    EXPECT_EQ(g_AllocLastError, ALLOCATION_ERROR_NEGATIVE_SIZE);
    std::memset(kept, 1, 64); // still ours
    FreeMem(nullptr, 64, 12);
    EXPECT_EQ(g_AllocLastError, ALLOCATION_ERROR_NULL_POINTER);
    FreeMem(kept, 64, 12);
    EXPECT_EQ(CategorySnapshot(), counters);

    auto boxes = sink.Events(UiEventKind::Box);
    // Two boxes come from category 56, two from the refused sizes, and two from the releases with
    // a negative size and a null pointer. The final, valid FreeMem adds none.
    ASSERT_EQ(boxes.size(), 6u);
    const std::string allocText =
        "Richiesta di allocazione memoria non riuscita.È possibile che non ci sia memoria "
        "disponibile o che si sia verificato un errore interno.";
    const std::string freeText =
        "De-allocazione della memoria non riuscita. È possibile che il sistema sia a corto "
        "di risorse o che si sia verificato un errore interno.";
    std::vector<std::string> expected = {allocText, freeText, allocText, allocText, freeText, freeText};
    for (size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].text, expected[i]) << i;
        EXPECT_EQ(boxes[i].boxKind, UiBoxKind::Skinned);
    }
}

TEST(MemoryTest, FailureReportGoesToTheLogWithStackDump)
{
    GlobalLogCapture log;
    HeadlessUiSink sink;
    UiSinkScope scope(sink);
    // Lines still queued by earlier tests may land in this file too: look
    // only behind a marker of our own.
    LogPrintf(5, "memory test start");
    EXPECT_EQ(AllocMem(0, 12), nullptr);
    // Log lines are queued, so a closing marker is written after the failure and waited for before
    // the text is read.
    LogPrintf(5, "memory test allocated");
    ASSERT_TRUE(log.WaitFor("memory test allocated"));
    std::string text = log.Text();
    text = text.substr(text.find("memory test start"));
    std::vector<std::string> inOrder = {
        "****** ALLOCATION FAILURE ******\r\n",
        "Len:\t\t0\r\nType:\t\t12(Temporary)\r\n",
        "Error: ALLOCATION_ERROR_ZERO_SIZE\r\n",
        "\r\nBase:\t\t",
        "Sum:\t\t",
        "Call stack:\r\n\t",
        "****** ALLOCATION FAILURE END ******",
    };
    // Each search starts behind the previous match, so the parts must appear in this order, though
    // other text may stand between them.
    size_t at = 0;
    for (const std::string& part : inOrder) {
        size_t found = text.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << "\n" << text;
        at = found + part.size();
    }
    // The failure lines carry no time stamp: they follow straight on a line end.
    EXPECT_NE(text.find("\r\nLen:\t\t0"), std::string::npos);

    // Category 77 has no name, so the report must fall back to the placeholder while still
    // printing the number.
    FreeMem(nullptr, 8, 77);
    LogPrintf(5, "memory test freed");
    ASSERT_TRUE(log.WaitFor("memory test freed"));
    text = log.Text();
    text = text.substr(text.find("memory test allocated"));
    EXPECT_NE(text.find("****** DEALLOCATION FAILURE ******\r\n"), std::string::npos);
    EXPECT_NE(text.find("Type:\t\t77(name n.a.)\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Error: ALLOCATION_ERROR_NULL_POINTER"), std::string::npos);
}

TEST(MemoryTest, CategoryNames)
{
    // Category 16 lies among named ones yet has no name itself. The last two values are far
    // outside the range and must give the placeholder without an out-of-bounds table access.
    struct Case {
        int category;
        const char* name;
    } cases[] = {{0, "Base"},         {12, "Temporary"}, {36, "malloc/free"}, {39, "Memory GF Zero_Dyn"},
                 {47, "Frame Cache"}, {16, "name n.a."}, {-1, "name n.a."},   {2147483647, "name n.a."}};
    for (const Case& c : cases) {
        char buffer[64];
        GetAllocCategoryName(c.category, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.name) << c.category;
    }
    // A 63-byte buffer is refused and left untouched although "Base" would need only 5 bytes,
    // while the 64-byte one above is accepted. The limit is therefore on the buffer, not on the
    // length of the name.
    char small[63] = "untouched";
    GetAllocCategoryName(0, small, sizeof small);
    EXPECT_STREQ(small, "untouched");
    GetAllocCategoryName(0, nullptr, 64);
}

TEST(MemoryTest, StatisticsReport)
{
    // The sources supply fixed numbers that can be searched for in the report: 1234567 and 4096
    // must come out as "(1.234.567/4.096)", with dots between the thousands.
    MemoryReportSources sources{};
    sources.videoFrameBytes = [] { return int64_t{1234567}; };
    sources.videoFrameBytesInUse = [] { return int64_t{4096}; };
    sources.frameCacheCount = [] { return LONG{12}; };
    sources.guiAllocatedBytes = [] { return int64_t{1000}; };
    SetMemoryReportSources(sources);
    // This block gives the Bitmap row a known value of 2.500.000, so it has to stay allocated
    // until the last report that looks for it.
    void* bitmap = AllocMem(2500000, 52);

    std::string full = Report(MEMSTAT_NAMES | MEMSTAT_VALUES);
    EXPECT_EQ(full.rfind("Base:\t\t", 0), 0u) << full;
    for (const char* part : {"\r\nPages:\t\t", "\r\n\r\nPI:\t\t", "\r\nTemporary:\t", "\r\nVideo:\t\t",
                             "(1.234.567/4.096)\r\n", "\r\nVideo Cache:\t", "(12)\r\n", "\r\nBitmap:\t\t2.500.000\r\n",
                             "\r\nFrame Cache:\t", "\r\n\r\nTLS:\t\t", "\r\nZQGUI:\t\t1.000\r\nSum:\t\t"})
        EXPECT_NE(full.find(part), std::string::npos) << part << "\n" << full;
    EXPECT_EQ(full.substr(full.size() - 2), "\r\n");
    // Starts from the 1000 bytes of the GUI source. Together with the 2500000 bytes of the bitmap
    // the sum must reach at least 2501000; other live blocks can only raise it.
    int64_t total = 1000;
    for (const auto& bytes : g_AllocCategoryBytes)
        total += bytes;
    EXPECT_GE(total, 2501000);

    // A buffer of the length asked for takes the whole text; a shorter one
    // leaves rows out but stays terminated inside it.
    LONG length = 0;
    GetMemoryStatisticsText(nullptr, &length, 3);
    std::vector<char> buffer(static_cast<size_t>(length), 'x');
    EXPECT_EQ(GetMemoryStatisticsText(buffer.data(), &length, 3), 1);
    EXPECT_EQ(std::strlen(buffer.data()), static_cast<size_t>(length - 1));
    // The buffer is really 50 bytes long but announced as 40, so a write past the announced length
    // shows up at index 45 without leaving the vector.
    LONG shortLength = 40;
    std::vector<char> small(50, 'x');
    GetMemoryStatisticsText(small.data(), &shortLength, 3);
    EXPECT_LT(std::strlen(small.data()), 40u);
    EXPECT_EQ(small[45], 'x');

    std::string names = Report(MEMSTAT_NAMES);
    EXPECT_EQ(names.rfind("Base:\r\nPE:\r\n", 0), 0u) << names;
    // The ending is 14 characters long: two labels of four characters and three line ends of two.
    EXPECT_EQ(names.substr(names.size() - 14), "\r\nTLS:\r\nSum:\r\n");
    std::string values = Report(MEMSTAT_VALUES);
    EXPECT_EQ(values.find(':'), std::string::npos);
    EXPECT_NE(values.find("2.500.000\r\n"), std::string::npos);

    FreeMem(bitmap, 2500000, 52);
    // The sources are global, so they are reset here for later tests. Without them the Video row
    // must show zeros instead of failing on an empty source.
    SetMemoryReportSources(MemoryReportSources{});
    EXPECT_NE(Report(3).find("\r\nVideo:\t\t0(0/0)\r\n"), std::string::npos);
}

TEST(MemoryTest, FreeTlsSlotsAreCounted)
{
    int free = CountFreeTlsSlots();
    EXPECT_GT(free, 0);
    EXPECT_LE(free, 2000);
}

TEST(MemoryTest, AccountingHoldsUnderSeveralThreads)
{
    LONG before = g_AllocCategoryBytes[47];
    LONG blocks = g_AllocLiveBlocks;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            // Every block is freed with the size it was allocated with, so each thread's net
            // change is zero. An update lost between threads would leave a counter off its
            // starting value after the joins.
            for (int i = 1; i <= 2000; ++i) {
                void* block = AllocMem(i, 47);
                FreeMem(block, i, 47);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(g_AllocCategoryBytes[47], before);
    EXPECT_EQ(g_AllocLiveBlocks, blocks);
}

TEST(MemoryTest, AShrunkBlockKeepsItsBytesAndIsFreedWithItsNewSize)
{
    // A heap block and a large one (a mapping of its own).
    for (const LONG size : {LONG{4000}, LONG{3 << 20}}) {
        const LONG before = g_AllocCategoryBytes[46];
        const LONG blocks = g_AllocLiveBlocks;
        auto* block = static_cast<unsigned char*>(AllocMemUncleared(size, 46));
        ASSERT_NE(block, nullptr);
        // The pattern takes 256 different byte values before it repeats, so neighbouring bytes
        // differ and most misplaced copies would be noticed.
        for (LONG i = 0; i < size; ++i)
            block[i] = static_cast<unsigned char>(i * 7);
        // For 4000 bytes this keeps 1333, and for 3145728 it keeps 1048576. From here on the block
        // is counted, and must be freed, with that smaller size.
        const LONG kept = size / 3;
        // The result may lie at another address, so only the returned pointer is used afterwards.
        auto* shrunk = static_cast<unsigned char*>(ShrinkMem(block, size, kept, 46));
        ASSERT_NE(shrunk, nullptr) << size;
        EXPECT_EQ(g_AllocCategoryBytes[46], before + kept) << size;
        bool same = true;
        for (LONG i = 0; i < kept; ++i)
            same = same && shrunk[i] == static_cast<unsigned char>(i * 7);
        EXPECT_TRUE(same) << size;
        EXPECT_EQ(ShrinkMem(shrunk, kept, kept, 46), shrunk) << "no smaller size leaves it";
        FreeMem(shrunk, kept, 46);
        EXPECT_EQ(g_AllocCategoryBytes[46], before) << size;
        EXPECT_EQ(g_AllocLiveBlocks, blocks) << size;

        block = static_cast<unsigned char*>(AllocMemUncleared(size, 46));
        // The null result here means the block is gone, not that shrinking failed; freeing it
        // again would be a double release.
        EXPECT_EQ(ShrinkMem(block, size, 0, 46), nullptr) << "cut to nothing, it is freed";
        EXPECT_EQ(g_AllocCategoryBytes[46], before) << size;
        EXPECT_EQ(g_AllocLiveBlocks, blocks) << size;
    }
}

namespace {

// Copies with the routine into a guarded target and checks every byte: the
// copied ones equal the source, the rest (guards and any uncopied tail)
// keep their fill.
void CheckCopy(void (*copy)(void*, const void*, size_t), size_t n, size_t targetOffset, size_t sourceOffset,
               size_t expectCopied)
{
    // The target has 32 guard bytes in front and, with the largest offset of 7, still 89 behind
    // the n bytes. The extra 64 source bytes leave room for the source offset.
    std::vector<unsigned char> source(n + 64), target(n + 128, 0xEE);
    std::iota(source.begin(), source.end(), static_cast<unsigned char>(7));
    copy(target.data() + 32 + targetOffset, source.data() + sourceOffset, n);
    for (size_t i = 0; i < target.size(); ++i) {
        bool inside = i >= 32 + targetOffset && i < 32 + targetOffset + expectCopied;
        unsigned char want = inside ? source[sourceOffset + i - 32 - targetOffset] : 0xEE;
        if (target[i] != want) {
            ADD_FAILURE() << "n " << n << " target offset " << targetOffset << " source offset " << sourceOffset
                          << ": byte " << i << " is " << int(target[i]) << ", want " << int(want);
            // Stopping at the first wrong byte keeps a broken routine from reporting a failure for
            // each of thousands of bytes.
            return;
        }
    }
}

} // namespace

TEST(MemoryTest, CopyRoutinesCopyEveryByteAndNoMore)
{
    // clang-format off
    const size_t sizes[] = {0, 1, 15, 16, 17, 63, 64, 255, 4096 * 3 + 5, 32 * 1024 + 8, 64 * 1024,
                            64 * 1024 + 72, 0x40000, 0x40000 + 37, 3152 * 64 + 100};
    // clang-format on
    for (bool sse : {true, false}) {
        // The setting is global and the loop ends with it off, so it is switched on again after
        // the loops.
        SetMemCopySseEnabled(sse);
        for (size_t n : sizes)
            for (size_t to : {0, 1, 7})
                for (size_t from : {0, 3}) {
                    CheckCopy(CopyMem, n, to, from, n);
                    CheckCopy(CopyMemAmd, n, to, from, n);
                    CheckCopy(CopyMemSse, n, to, from, n);
                    // Whole 16-byte blocks only: 40 bytes copy 32.
                    CheckCopy(CopyMemMmxNoCache, n, to, from, n / 16 * 16);
                    CheckCopy(CopyMemMmxNoCachePrefetch, n, to, from, n / 16 * 16);
                }
    }
    SetMemCopySseEnabled(true);
    CheckCopy(CopyMemMmxNoCache, 40, 0, 0, 32);
}

TEST(MemoryTest, ClearZeroesExactlyTheBlock)
{
    for (bool sse : {true, false}) {
        SetMemCopySseEnabled(sse);
        for (size_t n : {size_t{0}, size_t{1}, size_t{33}, size_t{0x40000}, size_t{0x40000 + 4096 + 19}})
            for (size_t offset : {0, 5}) {
                // 16 guard bytes precede the cleared range and at least 43 follow it, so a write
                // slightly too early or too long changes a 0xEE.
                std::vector<unsigned char> buffer(n + 64, 0xEE);
                ClearMem(buffer.data() + 16 + offset, n);
                for (size_t i = 0; i < buffer.size(); ++i) {
                    bool inside = i >= 16 + offset && i < 16 + offset + n;
                    ASSERT_EQ(buffer[i], inside ? 0 : 0xEE) << "n " << n << " byte " << i;
                }
            }
    }
    SetMemCopySseEnabled(true);
    // A null block must be tolerated even with a length other than zero.
    ClearMem(nullptr, 100);
}

// The advice for large pages covers the whole large pages inside the block
// and nothing past its ends (the kernel marks the advised part's mapping).
TEST(MemoryTest, LargePagesAreAskedForOnlyInsideTheBlock)
{
    constexpr size_t kMb = size_t{1} << 20, kArea = 16 * kMb;
    void* area = mmap(nullptr, kArea, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(area, MAP_FAILED);
    // Rounds up to a 2 MB boundary by adding one byte less than 2 MB and clearing the low bits: an
    // address ending in 0x300000 becomes one ending in 0x400000. The 16 MB area leaves enough room
    // behind the boundary for the whole block.
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(area) + 2 * kMb - 1) & ~(2 * kMb - 1);
    // Tells whether the kernel accepts this kind of advice at all. It also marks the first 2 MB
    // with the opposite advice, so they cannot share a mapping with the part advised below.
    if (madvise(reinterpret_cast<void*>(aligned), 2 * kMb, MADV_NOHUGEPAGE) != 0) {
        munmap(area, kArea);
        GTEST_SKIP() << "no large-page advice on this system";
    }
    // From 1 MB past a boundary to 1234 bytes past the third boundary after it.
    PreferLargePages(reinterpret_cast<void*>(aligned + kMb), 5 * kMb + 1234);
    // The list has to be read while the area is still mapped, since unmapping removes its entries.
    std::ifstream maps("/proc/self/smaps");
    std::string line;
    uintptr_t start = 0, end = 0;
    std::vector<std::pair<uintptr_t, uintptr_t>> advised;
    while (std::getline(maps, line)) {
        unsigned long a = 0, b = 0;
        // The address range stands on a mapping's first line and its flags on a later one, so the
        // range is remembered until the flags arrive. The flag "hg" marks a mapping advised to use
        // large pages.
        if (std::sscanf(line.c_str(), "%lx-%lx ", &a, &b) == 2) // a mapping's first line
            start = a, end = b;
        else if (line.rfind("VmFlags:", 0) == 0 && line.find(" hg") != std::string::npos)
            advised.emplace_back(start, end);
    }
    munmap(area, kArea);
    const std::pair<uintptr_t, uintptr_t> inside{aligned + 2 * kMb, aligned + 6 * kMb};
    EXPECT_NE(std::find(advised.begin(), advised.end(), inside), advised.end());
    // Other parts of the process may be advised too, so foreign ranges are accepted if they lie
    // fully before or after the block. One that touches the block must match the expected range
    // exactly.
    for (const auto& [from, to] : advised)
        EXPECT_TRUE(to <= aligned + kMb || from >= aligned + 6 * kMb + 1234 ||
                    (from == inside.first && to == inside.second))
            << std::hex << from << "-" << to;
}

TEST(MemoryTest, DebugAllocationHelpers)
{
    void* block = DebugAlloc(100);
    ASSERT_NE(block, nullptr);
    // The usable size may be larger than the 100 bytes requested, so only the lower bound is
    // checked.
    EXPECT_GE(GetBlockSize(block), 100u);
    DebugFree(block);
    EXPECT_EQ(GetBlockSize(nullptr), 0u);
}
