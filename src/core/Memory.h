// Accounted memory: large and long-lived blocks are allocated in one of 56
// categories so the memory report shows where memory goes; every misuse or
// failure produces a report (message box and log). Also the block copy and
// clear used everywhere, and alternative copy routines for comparison.
#pragma once

#include "platform/win32/Types.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

constexpr int ALLOC_CATEGORY_COUNT = 56;

// Error codes, bit values.
constexpr LONG ALLOCATION_ERROR_BAD_MEMTYPE = 1;  // category outside 0..55
constexpr LONG ALLOCATION_ERROR_NULL_POINTER = 2; // no block from the heap, or a null block freed
constexpr LONG ALLOCATION_ERROR_ZERO_SIZE = 4;
constexpr LONG ALLOCATION_ERROR_NEGATIVE_SIZE = 8;

// Accounting values, read directly by the memory display.
extern std::atomic<LONG> g_AllocCategoryBytes[ALLOC_CATEGORY_COUNT];
extern std::atomic<LONG> g_AllocLiveBlocks;
extern std::atomic<LONG> g_AllocLastError; // 0 until a failure

// A block of size bytes in the category (zero-filled for categories 0, 5,
// 7, 8, 9, 10, 16, 33, 37 and 39); null for a size of 0 or below or when the
// heap has none. A category outside 0..55 is reported but the block is
// still returned.
void* AllocMem(LONG size, int category);
// The same block left as the heap hands it out, whatever the category: for
// a caller that writes every byte itself. Blocks of 1 MB and more are large
// blocks (core/LargeBlocks.h): aligned to 2 MB, taken as they are from the
// last ones freed while one fits.
void* AllocMemUncleared(LONG size, int category);
// Asks the system to back the whole 2 MB pages inside the block with large
// pages: a large block written from end to end at once is then mapped in a
// few steps instead of one for every 4 KB. For a large block the advice
// covers its whole mapping. Only a hint.
void PreferLargePages(void* block, size_t size);
// Releases a block; the caller passes the size and category it allocated.
void FreeMem(void* block, LONG size, int category);
// The block, allocated with `size` bytes, cut to its first `newSize` ones:
// from then on it is freed with `newSize`. A large block keeps its mapping
// (the pages past the part written were never touched); a heap block may
// move. Null, with the block freed, for a `newSize` of 0 or less; a
// `newSize` of `size` or more leaves the block as it is.
void* ShrinkMem(void* block, LONG size, LONG newSize, int category);

// A standard allocator over the blocks of one category, for buffers each
// element of which is written before it is read: the blocks are uncleared
// (large pages asked for), and an element made without a value is left as
// it is, so that growing a buffer to read into it clears nothing.
template <typename T, int Category>
struct UnclearedAllocator {
    using value_type = T;
    template <typename U>
    struct rebind {
        using other = UnclearedAllocator<U, Category>;
    };
    UnclearedAllocator() = default;
    template <typename U>
    UnclearedAllocator(const UnclearedAllocator<U, Category>&)
    {
    }
    T* allocate(size_t n)
    {
        if (n > static_cast<size_t>(INT32_MAX) / sizeof(T))
            throw std::bad_alloc();
        void* block = AllocMemUncleared(static_cast<LONG>(n * sizeof(T)), Category);
        if (!block)
            throw std::bad_alloc();
        PreferLargePages(block, n * sizeof(T));
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t n) { FreeMem(block, static_cast<LONG>(n * sizeof(T)), Category); }
    template <typename U>
    void construct(U* at)
    {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
    friend bool operator==(const UnclearedAllocator&, const UnclearedAllocator&) { return true; }
};

// Copies n bytes; the regions must not overlap.
void CopyMem(void* target, const void* source, size_t n);
// Fills n bytes with zero; a null target is left alone.
void ClearMem(void* target, size_t n);

// Alternative copy routines, offered for comparison. The two "MMX NoCache"
// routines copy whole 16-byte blocks only: n mod 16 trailing bytes stay.
void CopyMemAmd(void* target, const void* source, size_t n);
void CopyMemMmxNoCache(void* target, const void* source, size_t n);
void CopyMemMmxNoCachePrefetch(void* target, const void* source, size_t n);
void CopyMemSse(void* target, const void* source, size_t n);

// The fast copy and clear use SSE non-temporal stores for blocks of 256 KB
// and more while this is on (on by default when the processor has SSE2;
// the program setting "usekatmai" = 0 turns it off).
void SetMemCopySseEnabled(bool enabled);

// The category's name ("name n.a." for categories the report does not
// list); nothing for a null buffer or a size below 64.
void GetAllocCategoryName(int category, char* buffer, int size);

constexpr int MEMSTAT_NAMES = 1;
constexpr int MEMSTAT_VALUES = 2;

// The memory report. With a null buffer, *length receives the bytes needed
// (terminator included); with a buffer of *length bytes, the text (rows that
// do not fit are left out). Returns 1.
int GetMemoryStatisticsText(char* buffer, LONG* length, int flags);

// Figures of other subsystems that the memory report shows; each may be
// null (shown as 0). Installed by the subsystems that own them.
struct MemoryReportSources {
    int64_t (*videoFrameBytes)();      // bytes of all video frames created
    int64_t (*videoFrameBytesInUse)(); // bytes of the frames handed out
    LONG (*frameCacheCount)();         // frames in the frame cache
    int64_t (*guiAllocatedBytes)();    // GUI library allocations minus releases
};
void SetMemoryReportSources(const MemoryReportSources& sources);

// Free thread-local storage slots: allocates slots one by one (at most
// 2000) until it fails, frees them and answers how many it got before the
// failure (0 when all 2000 succeeded).
int CountFreeTlsSlots();

// The detail lines of a failure report.
void LogAllocFailure(LONG error, int category, LONG size);
// Writes the text held for the clipboard to the log and empties it. There
// is no clipboard yet: the failure report's stack dump is held here.
void LogClipboardText();

// Plain heap allocation outside the accounting.
void* DebugAlloc(size_t size);
void DebugFree(void* block);
size_t GetBlockSize(void* block); // usable size; 0 for null
