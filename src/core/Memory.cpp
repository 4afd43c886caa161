/*
 * Allocates and frees memory while counting bytes per category, and copies or clears it by routes
 * chosen by size and processor. AllocMem and AllocMemUncleared share Allocate, which takes blocks
 * from the heap or from the large-block store; FreeMem and ShrinkMem lower the same atomic
 * counters, so callers must hand back the size and category they allocated with. A bad request
 * ends in FailureReport, which shows a message and logs the error, the statistics text and a call
 * stack. The streaming copy routines fence their stores before they return.
 */
#include "core/Memory.h"

#include "core/LargeBlocks.h"
#include "core/Logger.h"
#include "core/ServiceCall.h"
#include "core/TextFormat.h"
#include "core/UiSink.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <malloc.h>
#include <mutex>
#include <pthread.h>
#include <sys/mman.h>
#include <string>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
// Chosen at compile time: targets without these intrinsics leave out the streaming code and use
// memcpy and memset instead.
#define TEV_HAVE_SSE2 1
#else
#define TEV_HAVE_SSE2 0
#endif

// Bytes in use per category, counted by the size the caller asked for and not by what the heap
// really hands out. Relaxed updates are enough, as no other data is published through these
// counters.
std::atomic<LONG> g_AllocCategoryBytes[ALLOC_CATEGORY_COUNT];
std::atomic<LONG> g_AllocLiveBlocks{0};
// Code of the latest reported failure; a successful call leaves it as it is.
std::atomic<LONG> g_AllocLastError{0};

namespace {

// Row id that stands for an empty line in the report. Such a row has a null name, so code that
// prints names has to test for it first.
constexpr int kSeparator = 2147483647;
// 256 KiB. Below this size CopyMem and ClearMem stay with the C library.
constexpr size_t kFastThreshold = 0x40000;
constexpr UINT kAllocFailedText = 3822;
constexpr UINT kFreeFailedText = 3824;

struct CategoryRow {
    int id;
    const char* name;
    // Tabs put between the name and the value so that the values line up; shorter names need more.
    int tabs;
};

// The memory report's rows, in report order.
constexpr CategoryRow kCategoryRows[] = {
    {0, "Base", 2},
    {5, "PE", 2},
    {6, "Pages", 2},
    {kSeparator, nullptr, 0},
    {7, "PI", 2},
    {8, "SI", 2},
    {9, "FSI", 2},
    {kSeparator, nullptr, 0},
    {11, "Blocks", 2},
    {12, "Temporary", 1},
    {3, "BE", 2},
    {1, "PLE", 2},
    {4, "BE Pool", 2},
    {2, "PLE Pool", 2},
    {14, "wHdr/inst", 1},
    {17, "Bitmap Cache", 1},
    {18, "Video", 2},
    {52, "Bitmap", 2},
    {kSeparator, nullptr, 0},
    {19, "Video Cache", 1},
    {20, "SI Display Cache", 1},
    {21, "PLE Display Cache", 1},
    {kSeparator, nullptr, 0},
    {13, "Buffer", 2},
    {10, "Pointer", 2},
    {kSeparator, nullptr, 0},
    {25, "Title", 2},
    {30, "Memory GF", 2},
    {37, "Memory GF Zero", 2},
    {39, "Memory GF Zero_Dyn", 2},
    {40, "Memory GF Dyn", 2},
    {31, "Memory TT", 2},
    {32, "Audio Effect", 2},
    {35, "PPE", 2},
    {kSeparator, nullptr, 0},
    {33, "Video Monitor", 1},
    {36, "malloc/free", 1},
    {41, "DIB", 2},
    {47, "Frame Cache", 1},
};

// Categories whose blocks AllocMem hands out zeroed. A block of another category holds whatever
// the heap left in it, even when it comes from AllocMem.
bool IsZeroFilled(int category)
{
    switch (category) {
    case 0:
    case 5:
    case 7:
    case 8:
    case 9:
    case 10:
    case 16:
    case 33:
    case 37:
    case 39: return true;
    default: return false;
    }
}

bool HaveSse2()
{
#if TEV_HAVE_SSE2
    // The processor is asked once; later calls reuse the answer.
    static const bool have = __builtin_cpu_supports("sse2");
    return have;
#else
    return false;
#endif
}

// Read by UseFastPath only, so it steers CopyMem and ClearMem; the copy routines that pick
// streaming stores by themselves don't consult it.
std::atomic<bool> g_sseEnabled{true};

std::mutex g_sourcesMutex;
// Guarded by g_sourcesMutex; readers take a copy and call the sources after unlocking.
MemoryReportSources g_sources{};

// Stands in for the clipboard of the failure report until there is one.
std::mutex g_clipboardMutex;
std::string g_clipboardText;

bool UseFastPath(size_t n) { return n >= kFastThreshold && g_sseEnabled.load(std::memory_order_relaxed) && HaveSse2(); }

std::string Thousands(int64_t value)
{
    char text[32];
    FormatThousands64(value, text);
    return text;
}

const CategoryRow* FindRow(int category)
{
    for (const CategoryRow& row : kCategoryRows)
        if (row.id == category)
            return &row;
    return nullptr;
}

// A dump of the current call stack, one frame a line.
std::string StackDump()
{
    void* frames[64];
    int count = backtrace(frames, 64);
    std::string text = "Call stack:\r\n";
    // One heap block holds the array and its strings, so a single free releases it. When it is
    // null, the raw addresses are printed instead.
    char** symbols = backtrace_symbols(frames, count);
    for (int i = 1; i < count; ++i) { // frame 0 is this function
        text += "\t";
        if (symbols) {
            text += symbols[i];
        } else {
            char address[32];
            std::snprintf(address, sizeof address, "%p", frames[i]);
            text += address;
        }
        text += "\r\n";
    }
    std::free(symbols);
    return text;
}

// Logs in a fixed order between two banner lines: size, category and statistics first, then the
// call stack. It reports and returns, so the caller of AllocMem still has to deal with a null
// block.
void FailureReport(bool allocation, LONG error, int category, LONG size)
{
    ShowMessageId(allocation ? kAllocFailedText : kFreeFailedText, MB_OK | MB_ICONSTOP);
    LogPrintf(5, "%s", allocation ? "****** ALLOCATION FAILURE ******\r\n" : "****** DEALLOCATION FAILURE ******");
    LogAllocFailure(error, category, size);
    try {
        std::string dump = StackDump();
        // The lock has to end with this block, because LogClipboardText takes the same
        // non-recursive mutex below.
        std::lock_guard lock(g_clipboardMutex);
        g_clipboardText = std::move(dump);
    } catch (...) {
        // Out of memory: the report goes on without the dump.
    }
    LogClipboardText();
    LogPrintf(5, "%s", allocation ? "****** ALLOCATION FAILURE END ******" : "****** DEALLOCATION FAILURE END ******");
    g_AllocLastError = error;
}

#if TEV_HAVE_SSE2
// Bytes singly until the target is aligned to `alignment`; returns how many.
size_t AlignTarget(unsigned char*& d, const unsigned char*& s, size_t n, uintptr_t alignment)
{
    // The outer mask turns a full step into zero: with alignment 16, an address ending in 5 needs
    // 11 bytes and an aligned one needs 0, not 16. Both pointers are moved on for the caller, who
    // subtracts the returned count from n.
    size_t head = (alignment - (reinterpret_cast<uintptr_t>(d) & (alignment - 1))) & (alignment - 1);
    if (head > n)
        head = n;
    for (size_t i = 0; i < head; ++i)
        *d++ = *s++;
    return head;
}

// d must be 16-byte aligned, or the streamed store faults; s may have any alignment. The caller
// issues the fence.
void Copy32Streamed(unsigned char* d, const unsigned char* s)
{
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
    _mm_stream_si128(reinterpret_cast<__m128i*>(d), a);
    _mm_stream_si128(reinterpret_cast<__m128i*>(d + 16), b);
}

// Copies single bytes up to a 16-byte boundary of the target, then whole pages, then 32-byte
// blocks, then the rest. For an aligned target and 10,000 bytes that is 2 pages, 56 blocks and 16
// single bytes. The ranges must not overlap.
void CopyMemFast(unsigned char* d, const unsigned char* s, size_t n)
{
    n -= AlignTarget(d, s, n, 16);
    constexpr size_t page = 4096;
    while (n >= page) {
        // Touch this page and the next so the TLB walk happens before the
        // stream of prefetches.
        volatile unsigned char touch = s[0];
        // The next page is read only if the source fully covers it, so the touch never goes past
        // the end.
        if (n >= 2 * page)
            touch = s[page];
        (void)touch;
        for (size_t i = 0; i < page; i += 32)
            _mm_prefetch(reinterpret_cast<const char*>(s + i), _MM_HINT_NTA);
        for (size_t i = 0; i < page; i += 32)
            Copy32Streamed(d + i, s + i);
        d += page, s += page, n -= page;
    }
    size_t blocks = n / 32;
    for (size_t i = 0; i < blocks; ++i)
        _mm_prefetch(reinterpret_cast<const char*>(s + i * 32), _MM_HINT_NTA);
    for (size_t i = 0; i < blocks; ++i)
        Copy32Streamed(d + i * 32, s + i * 32);
    d += blocks * 32, s += blocks * 32, n -= blocks * 32;
    while (n--)
        *d++ = *s++;
    // Streamed stores are weakly ordered. Without the fence another thread could see a later
    // "ready" flag before the copied bytes.
    _mm_sfence();
}

void ClearMemFast(unsigned char* d, size_t n)
{
    // The streamed stores below need a 16-byte aligned target.
    while (n && (reinterpret_cast<uintptr_t>(d) & 15)) {
        *d++ = 0;
        --n;
    }
    const __m128i zero = _mm_setzero_si128();
    size_t blocks = n / 32; // whole pages are whole 32-byte blocks as well
    for (size_t i = 0; i < blocks; ++i) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + i * 32), zero);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + i * 32 + 16), zero);
    }
    d += blocks * 32, n -= blocks * 32;
    while (n--)
        *d++ = 0;
    _mm_sfence();
}

// 16 bytes through two 8-byte registers with non-temporal stores.
void CopyMmxNoCacheBlocks(unsigned char* d, const unsigned char* s, size_t n, bool prefetch)
{
    size_t blocks = n / 16;
    for (size_t i = 0; i < blocks; ++i) {
        // Near the end this address lies past the source; a prefetch is only a hint and doesn't
        // fault there.
        if (prefetch)
            _mm_prefetch(reinterpret_cast<const char*>(s + 768), _MM_HINT_NTA);
        long long a, b;
        // Going through memcpy allows a source of any alignment.
        std::memcpy(&a, s, 8);
        std::memcpy(&b, s + 8, 8);
        _mm_stream_si64(reinterpret_cast<long long*>(d), a);
        _mm_stream_si64(reinterpret_cast<long long*>(d + 8), b);
        d += 16, s += 16;
    }
    _mm_sfence();
}
#endif

} // namespace

namespace {

// Common path of both allocators. A size of zero or less returns null with a report. An unknown
// category is reported as well, yet the block is still returned and counted as live; only its
// bytes go uncounted. Whether a block is zeroed depends on both clear and the category.
void* Allocate(LONG size, int category, bool clear)
{
    LONG error = 0;
    void* block = nullptr;
    if (size > 0) {
        const auto bytes = static_cast<size_t>(size);
        // A large block kept from before would have to be cleared byte by
        // byte: cleared blocks come from the heap.
        block = !clear && bytes >= kLargeBlockBytes ? TakeLargeBlock(bytes) : std::malloc(bytes);
        if (!block) {
            error = ALLOCATION_ERROR_NULL_POINTER;
        } else {
            if (category >= 0 && category < ALLOC_CATEGORY_COUNT)
                g_AllocCategoryBytes[category].fetch_add(size, std::memory_order_relaxed);
            else
                error = ALLOCATION_ERROR_BAD_MEMTYPE;
            if (clear && IsZeroFilled(category))
                std::memset(block, 0, bytes);
            // Counted for an unknown category too, which matches FreeMem: it lowers this counter
            // before it looks at the category.
            g_AllocLiveBlocks.fetch_add(1, std::memory_order_relaxed);
        }
    } else {
        error = size == 0 ? ALLOCATION_ERROR_ZERO_SIZE : ALLOCATION_ERROR_NEGATIVE_SIZE;
    }
    if (error)
        FailureReport(true, error, category, size);
    return block;
}

} // namespace

void* AllocMem(LONG size, int category) { return Allocate(size, category, true); }

void* AllocMemUncleared(LONG size, int category) { return Allocate(size, category, false); }

// Asks the kernel to back a block with large pages. This is advice only, so a refusal is ignored
// and the contents stay the same.
void PreferLargePages(void* block, size_t size)
{
    constexpr uintptr_t kLargePage = kLargePageBytes;
    if (AdviseLargeBlock(block))
        return; // the whole mapping: it ends on a large-page boundary
    const auto start = reinterpret_cast<uintptr_t>(block);
    // Rounds the start up and the end down, so that only large pages lying fully inside the block
    // are advised. If they were 2 MiB, a 4 MiB block starting at 3 MiB would give the range from 4
    // to 6 MiB. A block too small to hold one gives an empty range and is skipped.
    const uintptr_t from = (start + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t to = (start + size) & ~(kLargePage - 1);
    if (block && to > from)
        (void)madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

// size must be the size the block is counted with: the one given at allocation, or newSize after
// ShrinkMem. Nothing compares it with the block, and a different value would leave the category's
// counter wrong for good. With a size of zero or less the call only reports and leaves the block
// alone.
void FreeMem(void* block, LONG size, int category)
{
    LONG error = 0;
    if (size > 0 && block) {
        // The large-block store is asked first, because a block it owns must not reach free; a
        // false result means the block came from the heap.
        if (!GiveLargeBlock(block))
            std::free(block);
        g_AllocLiveBlocks.fetch_sub(1, std::memory_order_relaxed);
        if (category >= 0 && category < ALLOC_CATEGORY_COUNT)
            g_AllocCategoryBytes[category].fetch_sub(size, std::memory_order_relaxed);
        else
            error = ALLOCATION_ERROR_BAD_MEMTYPE;
    } else if (size > 0) {
        error = ALLOCATION_ERROR_NULL_POINTER;
    } else {
        error = size == 0 ? ALLOCATION_ERROR_ZERO_SIZE : ALLOCATION_ERROR_NEGATIVE_SIZE;
    }
    if (error)
        FailureReport(false, error, category, size);
}

// Returns the block to use from now on, which may have moved, or null once newSize is zero or less
// and the block is freed. A null block or a newSize that isn't smaller changes nothing. Afterwards
// FreeMem has to be given newSize.
void* ShrinkMem(void* block, LONG size, LONG newSize, int category)
{
    if (!block || newSize >= size)
        return block;
    if (newSize <= 0) {
        FreeMem(block, size, category);
        return nullptr;
    }
    // A block from the large-block store must not go to realloc, so it keeps its memory and only
    // the counter changes.
    if (!LargeBlockBytes(block)) {
        // A heap block that cannot shrink where it is stays as it was.
        if (void* moved = std::realloc(block, static_cast<size_t>(newSize)))
            block = moved;
    }
    // Lowers the counter by the difference even if the block stayed as it was: going from 5000 to
    // 3000 bytes takes off 2000, and the later FreeMem takes off the other 3000.
    if (category >= 0 && category < ALLOC_CATEGORY_COUNT)
        g_AllocCategoryBytes[category].fetch_sub(size - newSize, std::memory_order_relaxed);
    return block;
}

void CopyMem(void* target, const void* source, size_t n)
{
    // Returns before the pointers are used, so they may be null when there is nothing to copy.
    if (n == 0)
        return;
#if TEV_HAVE_SSE2
    if (UseFastPath(n)) {
        CopyMemFast(static_cast<unsigned char*>(target), static_cast<const unsigned char*>(source), n);
        return;
    }
#endif
    std::memcpy(target, source, n);
}

void ClearMem(void* target, size_t n)
{
    if (!target || n == 0)
        return;
#if TEV_HAVE_SSE2
    if (UseFastPath(n)) {
        ClearMemFast(static_cast<unsigned char*>(target), n);
        return;
    }
#endif
    std::memset(target, 0, n);
}

// Picks its method by size. Under 64 bytes it is a plain memcpy; after that it works in 64-byte
// blocks, with ordinary stores below 1024 blocks (64 KiB), streamed stores from there, and from
// 3152 blocks (201,728 bytes) also a read-ahead of 8 KB at a time.
void CopyMemAmd(void* target, const void* source, size_t n)
{
#if TEV_HAVE_SSE2
    auto* d = static_cast<unsigned char*>(target);
    auto* s = static_cast<const unsigned char*>(source);
    if (n < 64) {
        std::memcpy(d, s, n);
        return;
    }
    // Sizes above 32 KiB and up to 64 KiB skip the alignment step. That is allowed because the
    // 8-byte stores used here accept an unaligned target; it only costs speed.
    if (!(n > 32 * 1024 && n <= 64 * 1024))
        n -= AlignTarget(d, s, n, 8);
    size_t blocks = n / 64;
    auto copyBlock = [](unsigned char* to, const unsigned char* from, bool streamed) {
        for (int i = 0; i < 64; i += 8) {
            long long v;
            std::memcpy(&v, from + i, 8);
            if (streamed)
                _mm_stream_si64(reinterpret_cast<long long*>(to + i), v);
            else
                std::memcpy(to + i, &v, 8);
        }
    };
    if (blocks < 3152) {
        bool streamed = blocks >= 1024;
        for (size_t i = 0; i < blocks; ++i) {
            _mm_prefetch(reinterpret_cast<const char*>(s + 568), _MM_HINT_NTA);
            copyBlock(d, s, streamed);
            d += 64, s += 64;
        }
    } else {
        // Large blocks: read 8 KB into the cache first (one read per 64
        // bytes, backwards), then stream it out.
        constexpr size_t chunkBlocks = 8192 / 64;
        while (blocks >= chunkBlocks) {
            volatile unsigned char sink = 0;
            // Counts from 127 down to 0. The test comes before the decrement, so the unsigned
            // index never wraps inside the loop body.
            for (size_t i = chunkBlocks; i-- > 0;)
                sink = s[i * 64];
            (void)sink;
            for (size_t i = 0; i < chunkBlocks; ++i) {
                copyBlock(d, s, true);
                d += 64, s += 64;
            }
            blocks -= chunkBlocks;
        }
        for (size_t i = 0; i < blocks; ++i) {
            copyBlock(d, s, true);
            d += 64, s += 64;
        }
    }
    // The loops move d and s but leave n alone, so n % 64 is still the length of the rest: 1000
    // bytes to an aligned target make 15 blocks and 40 bytes.
    std::memcpy(d, s, n % 64);
    _mm_sfence();
#else
    std::memcpy(target, source, n);
#endif
}

void CopyMemMmxNoCache(void* target, const void* source, size_t n)
{
#if TEV_HAVE_SSE2
    if (HaveSse2()) {
        CopyMmxNoCacheBlocks(static_cast<unsigned char*>(target), static_cast<const unsigned char*>(source), n, false);
        return;
    }
#endif
    // Reached when streaming isn't available; CopyMem then ends in memcpy.
    CopyMem(target, source, n);
}

void CopyMemMmxNoCachePrefetch(void* target, const void* source, size_t n)
{
#if TEV_HAVE_SSE2
    if (HaveSse2()) {
        CopyMmxNoCacheBlocks(static_cast<unsigned char*>(target), static_cast<const unsigned char*>(source), n, true);
        return;
    }
#endif
    CopyMem(target, source, n);
}

void CopyMemSse(void* target, const void* source, size_t n)
{
#if TEV_HAVE_SSE2
    auto* d = static_cast<unsigned char*>(target);
    auto* s = static_cast<const unsigned char*>(source);
    for (size_t i = 0; i < 320 && i < n; i += 32)
        _mm_prefetch(reinterpret_cast<const char*>(s + i), _MM_HINT_NTA);
    if (n < 64) {
        std::memcpy(d, s, n);
        return;
    }
    n -= AlignTarget(d, s, n, 16);
    // Tested only after AlignTarget has moved s. The answer holds for the whole loop because s
    // advances by 64, and it matters because the aligned load faults on an unaligned address.
    const bool sourceAligned = (reinterpret_cast<uintptr_t>(s) & 15) == 0;
    size_t blocks = n / 64;
    for (size_t b = 0; b < blocks; ++b) {
        _mm_prefetch(reinterpret_cast<const char*>(s + 320), _MM_HINT_NTA);
        for (int i = 0; i < 64; i += 16) {
            __m128i v = sourceAligned ? _mm_load_si128(reinterpret_cast<const __m128i*>(s + i))
                                      : _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            _mm_stream_si128(reinterpret_cast<__m128i*>(d + i), v);
        }
        d += 64, s += 64;
    }
    std::memcpy(d, s, n % 64);
    _mm_sfence();
#else
    std::memcpy(target, source, n);
#endif
}

// Takes effect with the next CopyMem or ClearMem; a call already running has made its choice.
void SetMemCopySseEnabled(bool enabled) { g_sseEnabled = enabled; }

// Buffers under 64 characters are left untouched. Unknown categories get the "name n.a." text.
void GetAllocCategoryName(int category, char* buffer, int size)
{
    if (!buffer || size < 64)
        return;
    std::memset(buffer, 0, static_cast<size_t>(size));
    const CategoryRow* row = FindRow(category);
    // At most 63 characters are copied into the zeroed buffer, so a terminator always follows. The
    // separator id is excluded because its row is found but has no name.
    std::strncpy(buffer, row && category != kSeparator ? row->name : "name n.a.", 63);
}

void SetMemoryReportSources(const MemoryReportSources& sources)
{
    std::lock_guard lock(g_sourcesMutex);
    g_sources = sources;
}

// Call it first with a null buffer to get the needed size, terminator included, in *length; then
// call it again with a buffer and its capacity in *length. The second call doesn't change *length,
// and the return value is 1 in every case, so it tells nothing about rows left out.
int GetMemoryStatisticsText(char* buffer, LONG* length, int flags)
{
    if (!length)
        return 1;
    MemoryReportSources sources;
    {
        // Only the copy is made under the lock. The sources run without it, so one that calls
        // SetMemoryReportSources doesn't deadlock.
        std::lock_guard lock(g_sourcesMutex);
        sources = g_sources;
    }
    const bool names = flags & MEMSTAT_NAMES;
    const bool values = flags & MEMSTAT_VALUES;

    std::vector<std::string> rows;
    for (const CategoryRow& row : kCategoryRows) {
        if (row.id == kSeparator) {
            rows.emplace_back("\r\n");
            continue;
        }
        std::string line;
        if (names)
            line = std::string(row.name) + ":";
        if (values) {
            if (names)
                line.append(static_cast<size_t>(row.tabs), '\t');
            line += Thousands(g_AllocCategoryBytes[row.id].load(std::memory_order_relaxed));
            // The figures in brackets are extra detail and aren't added to the sum.
            if (row.id == 18) {
                int64_t all = Call(sources.videoFrameBytes, 0);
                int64_t used = Call(sources.videoFrameBytesInUse, 0);
                line += "(" + Thousands(all) + "/" + Thousands(used) + ")";
            } else if (row.id == 19) {
                line += "(" + std::to_string(Call(sources.frameCacheCount, 0)) + ")";
            }
        }
        rows.push_back(line + "\r\n");
    }

    int64_t gui = Call(sources.guiAllocatedBytes, 0);
    int64_t total = gui;
    // Covers every category, including those without a row such as 16, and starts from the GUI
    // bytes. The sum can therefore be higher than the rows shown add up to.
    for (const auto& bytes : g_AllocCategoryBytes)
        total += bytes.load(std::memory_order_relaxed);
    const int tls = CountFreeTlsSlots();
    if (names && values) {
        rows.push_back("\r\nTLS:\t\t" + std::to_string(tls) + "\r\n");
        rows.push_back("ZQGUI:\t\t" + Thousands(gui) + "\r\n");
        rows.push_back("Sum:\t\t" + Thousands(total) + "\r\n");
    } else if (names) {
        rows.push_back("\r\nTLS:");
        rows.push_back("\r\nSum:\r\n");
    } else if (values) {
        rows.push_back("\r\n" + std::to_string(tls) + "\r\n");
        rows.push_back(Thousands(total) + "\r\n");
    }

    size_t needed = 1;
    for (const std::string& row : rows)
        needed += row.size();
    if (!buffer) {
        *length = static_cast<LONG>(needed);
        return 1;
    }
    if (*length <= 0)
        return 1;
    // One byte is held back for the terminator.
    const size_t room = static_cast<size_t>(*length) - 1;
    size_t used = 0;
    for (const std::string& row : rows) {
        // A shorter row further on may still fit: with room for 9 bytes, rows of 6, 8 and 2 bytes
        // leave the first and third.
        if (used + row.size() > room)
            continue; // rows that don't fit are left out
        std::memcpy(buffer + used, row.data(), row.size());
        used += row.size();
    }
    buffer[used] = '\0';
    return 1;
}

// Finds the number by creating keys until the system refuses and then deleting them all. A result
// of 0 has two meanings: no key was free, or all 2000 attempts succeeded and the limit wasn't
// reached.
int CountFreeTlsSlots()
{
    std::vector<pthread_key_t> keys;
    // Reserved up front so that push_back can't run out of memory while keys are held, which would
    // leave them undeleted.
    keys.reserve(2000);
    bool failed = false;
    for (int i = 0; i < 2000; ++i) {
        pthread_key_t key;
        if (pthread_key_create(&key, nullptr) != 0) {
            failed = true;
            break;
        }
        keys.push_back(key);
    }
    for (pthread_key_t key : keys)
        pthread_key_delete(key);
    return failed ? static_cast<int>(keys.size()) : 0;
}

void LogAllocFailure(LONG error, int category, LONG size)
{
    char name[64];
    GetAllocCategoryName(category, name, sizeof name);
    LogPrintfEx(5, LOGF_NO_TIMESTAMP, "Len:\t\t%d\r\nType:\t\t%d(%s)", static_cast<int>(size), category, name);
    // The code is tested bit by bit, so a value combining several errors would log a line for
    // each.
    if (error & ALLOCATION_ERROR_BAD_MEMTYPE)
        LogPrintfEx(5, LOGF_NO_TIMESTAMP, "%s", "Error: ALLOCATION_ERROR_BAD_MEMTYPE");
    if (error & ALLOCATION_ERROR_NULL_POINTER)
        LogPrintfEx(5, LOGF_NO_TIMESTAMP, "%s", "Error: ALLOCATION_ERROR_NULL_POINTER");
    if (error & ALLOCATION_ERROR_ZERO_SIZE)
        LogPrintfEx(5, LOGF_NO_TIMESTAMP, "%s", "Error: ALLOCATION_ERROR_ZERO_SIZE");
    if (error & ALLOCATION_ERROR_NEGATIVE_SIZE)
        LogPrintfEx(5, LOGF_NO_TIMESTAMP, "%s", "Error: ALLOCATION_ERROR_NEGATIVE_SIZE");
    try {
        LONG length = 0;
        GetMemoryStatisticsText(nullptr, &length, MEMSTAT_NAMES | MEMSTAT_VALUES);
        std::string report(static_cast<size_t>(length), '\0');
        // The counters may have grown since the size was taken. The old length still bounds the
        // writing, so a row may be missing but the string isn't overrun.
        GetMemoryStatisticsText(report.data(), &length, MEMSTAT_NAMES | MEMSTAT_VALUES);
        LogPrintfEx(5, LOGF_NO_TIMESTAMP, "\r\n%s", report.c_str());
    } catch (...) {
        // Out of memory: no report.
    }
}

// Empties the stored dump as it logs it, so a second call without a new failure logs nothing.
void LogClipboardText()
{
    std::string text;
    {
        std::lock_guard lock(g_clipboardMutex);
        // Swapped out under the lock and logged after it, so the mutex isn't held during the slow
        // part.
        text.swap(g_clipboardText);
    }
    if (text.empty())
        return;
    // A log line holds 4,095 bytes: a long dump goes in pieces cut at line
    // ends, the first after an empty line.
    constexpr size_t kPiece = 3900;
    const char* lead = "\r\n";
    size_t start = 0;
    while (start < text.size()) {
        size_t end = std::min(text.size(), start + kPiece);
        if (end < text.size()) {
            size_t lineEnd = text.rfind('\n', end - 1);
            // rfind may return a line end from before this piece; cutting there would leave end at
            // start and the loop would never finish. A single line longer than a piece is
            // therefore cut at 3900 bytes.
            if (lineEnd != std::string::npos && lineEnd > start)
                end = lineEnd + 1;
        }
        std::string piece = text.substr(start, end - start);
        while (!piece.empty() && (piece.back() == '\n' || piece.back() == '\r'))
            piece.pop_back(); // the log adds the line end
        LogPrintfEx(5, LOGF_NO_TIMESTAMP, "%s%s", lead, piece.c_str());
        lead = "";
        start = end;
    }
}

// Bypasses the categories and the live-block count, so release the block with DebugFree; FreeMem
// would subtract bytes that were never added.
void* DebugAlloc(size_t size) { return std::malloc(size); }

void DebugFree(void* block) { std::free(block); }

// Gives the usable size, which for a heap block can be more than was asked for, so it isn't the
// size to pass to FreeMem. Null gives 0 on the heap path.
size_t GetBlockSize(void* block)
{
    if (const size_t mapped = LargeBlockBytes(block))
        return mapped;
    return block ? malloc_usable_size(block) : 0;
}
