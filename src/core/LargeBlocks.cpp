#include "core/LargeBlocks.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <unordered_map>

namespace {

struct Kept {
    uintptr_t start = 0;
    size_t bytes = 0;
};

// Never destroyed: blocks may still be freed while the program ends.
struct LargeBlockState {
    std::mutex mutex;
    std::unordered_map<uintptr_t, size_t> live; // start -> mapped bytes
    Kept kept[kKeptLargeBlocks];                // oldest first
    int keptCount = 0;
    size_t keptBytes = 0;
    bool keeping = true;
};

LargeBlockState& TheState()
{
    static LargeBlockState* state = new LargeBlockState;
    return *state;
}

size_t MappedBytes(size_t size) { return (size + kLargePageBytes - 1) & ~(kLargePageBytes - 1); }

void Unmap(uintptr_t start, size_t bytes)
{
    if (bytes)
        munmap(reinterpret_cast<void*>(start), bytes);
}

// `bytes` (whole large pages) at a large-page boundary; 0 when there is no room.
uintptr_t MapAligned(size_t bytes)
{
    const size_t over = bytes + kLargePageBytes;
    void* area = mmap(nullptr, over, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED)
        return 0;
    const auto from = reinterpret_cast<uintptr_t>(area);
    const uintptr_t start = (from + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
    Unmap(from, start - from);
    Unmap(start + bytes, from + over - (start + bytes));
    return start;
}

// The smallest kept block that holds `bytes`, taken off the list; its
// pages past `bytes` go back to the system.
uintptr_t TakeKept(LargeBlockState& s, size_t bytes)
{
    int best = -1;
    for (int i = 0; i < s.keptCount; ++i)
        if (s.kept[i].bytes >= bytes && (best < 0 || s.kept[i].bytes < s.kept[best].bytes))
            best = i;
    if (best < 0)
        return 0;
    const Kept found = s.kept[best];
    for (int i = best + 1; i < s.keptCount; ++i)
        s.kept[i - 1] = s.kept[i];
    --s.keptCount;
    s.keptBytes -= found.bytes;
    Unmap(found.start + bytes, found.bytes - bytes);
    return found.start;
}

// Takes every kept block off the list, for the caller to unmap outside the lock.
int TakeAllKept(LargeBlockState& s, Kept* out)
{
    const int count = s.keptCount;
    for (int i = 0; i < count; ++i)
        out[i] = s.kept[i];
    s.keptCount = 0;
    s.keptBytes = 0;
    return count;
}

struct ReleaseAtEnd {
    ~ReleaseAtEnd()
    {
        {
            std::lock_guard lock(TheState().mutex);
            TheState().keeping = false;
        }
        ReleaseKeptLargeBlocks();
    }
} g_releaseAtEnd;

} // namespace

void* TakeLargeBlock(size_t size)
{
    LargeBlockState& s = TheState();
    const size_t bytes = MappedBytes(size);
    if (bytes < size)
        return nullptr;
    uintptr_t start = 0;
    {
        std::lock_guard lock(s.mutex);
        start = TakeKept(s, bytes);
    }
    if (!start) {
        start = MapAligned(bytes);
        if (!start) {
            // Short of memory: what is kept goes back first.
            ReleaseKeptLargeBlocks();
            start = MapAligned(bytes);
        }
        if (!start)
            return nullptr;
    }
    try {
        std::lock_guard lock(s.mutex);
        s.live.emplace(start, bytes);
    } catch (const std::bad_alloc&) {
        Unmap(start, bytes);
        return nullptr;
    }
    return reinterpret_cast<void*>(start);
}

bool GiveLargeBlock(void* block)
{
    const auto start = reinterpret_cast<uintptr_t>(block);
    if (!block || (start & (kLargePageBytes - 1)))
        return false; // ours start on a large-page boundary
    LargeBlockState& s = TheState();
    Kept evicted[kKeptLargeBlocks + 1];
    int evictedCount = 0;
    {
        std::lock_guard lock(s.mutex);
        const auto found = s.live.find(start);
        if (found == s.live.end())
            return false;
        const size_t bytes = found->second;
        s.live.erase(found);
        if (!s.keeping || bytes > kKeptLargeBytes) {
            evicted[evictedCount++] = {start, bytes};
        } else {
            while (s.keptCount == kKeptLargeBlocks || s.keptBytes + bytes > kKeptLargeBytes) {
                evicted[evictedCount++] = s.kept[0];
                s.keptBytes -= s.kept[0].bytes;
                for (int i = 1; i < s.keptCount; ++i)
                    s.kept[i - 1] = s.kept[i];
                --s.keptCount;
            }
            // Lent back: the system takes the pages only when it runs short.
            madvise(block, bytes, MADV_FREE);
            s.kept[s.keptCount++] = {start, bytes};
            s.keptBytes += bytes;
        }
    }
    for (int i = 0; i < evictedCount; ++i)
        Unmap(evicted[i].start, evicted[i].bytes);
    return true;
}

bool AdviseLargeBlock(void* block)
{
    const auto start = reinterpret_cast<uintptr_t>(block);
    if (!block || (start & (kLargePageBytes - 1)))
        return false;
    LargeBlockState& s = TheState();
    size_t bytes = 0;
    {
        std::lock_guard lock(s.mutex);
        const auto found = s.live.find(start);
        if (found == s.live.end())
            return false;
        bytes = found->second;
    }
    (void)madvise(block, bytes, MADV_HUGEPAGE);
    return true;
}

size_t LargeBlockBytes(const void* block)
{
    const auto start = reinterpret_cast<uintptr_t>(block);
    if (!block || (start & (kLargePageBytes - 1)))
        return 0;
    std::lock_guard lock(TheState().mutex);
    const auto found = TheState().live.find(start);
    return found == TheState().live.end() ? 0 : found->second;
}

void ReleaseKeptLargeBlocks()
{
    LargeBlockState& s = TheState();
    Kept all[kKeptLargeBlocks];
    int count = 0;
    {
        std::lock_guard lock(s.mutex);
        count = TakeAllKept(s, all);
    }
    for (int i = 0; i < count; ++i)
        Unmap(all[i].start, all[i].bytes);
}

int KeptLargeBlockCount()
{
    std::lock_guard lock(TheState().mutex);
    return TheState().keptCount;
}

size_t KeptLargeBlockBytes()
{
    std::lock_guard lock(TheState().mutex);
    return TheState().keptBytes;
}
