/*
 * Hands out fixed-size elements from numbered sub-pools. AllocElement takes the head of a
 * sub-pool's free list and has CreateCommonPool add a chunk when the list is empty; FreeElement
 * puts the element back on that list, not on the heap. A free element's own first bytes serve as
 * its list node, so an element must be at least as large as a ListNode. Chunk memory goes back in
 * FreeCommonPools, which ends the life of elements still in use.
 */
#include "audio/ElementPool.h"

#include "core/Messages.h"
#include "core/List.h"
#include "core/Memory.h"

#include <cstring>

namespace {

// Kept apart from the elements' memory; size, count and index are stored because FreeCommonPools
// must release that memory with the byte size and category it was allocated with.
struct PoolChunk : ListNode {
    uint8_t* pc_Memory;
    uint8_t* pc_End;
    int32_t pc_ElementSize;
    int32_t pc_Index;
    int32_t pc_Count;
};

constexpr int CHUNK_CATEGORY = 4;

struct SubPool {
    ListHeader chunks;
    int32_t chunkCount;
    ListHeader freeList;
    int32_t freeCount;
};

SubPool& Pool(int index)
{
    // Built on first use so that static records of other units may allocate
    // during their own construction.
    static SubPool* table = [] {
        static SubPool t[COMMON_POOL_COUNT];
        for (SubPool& s : t) {
            NewList(&s.chunks, &s.chunkCount);
            NewList(&s.freeList, &s.freeCount);
        }
        return t;
    }();
    return table[index];
}

} // namespace

void InitCommonPools()
{
    for (int i = 0; i < COMMON_POOL_COUNT; ++i)
        (void)Pool(i);
}

bool CreateCommonPool(int index, int32_t elementSize, int32_t count, uint32_t flags)
{
    if (index < 0 || index >= COMMON_POOL_COUNT || count <= 0 || elementSize <= 0)
        return false;
    SubPool& pool = Pool(index);
    if ((flags & POOL_FIRST_CHUNK_ONLY) && pool.chunkCount > 0)
        return false;
    auto* chunk = static_cast<PoolChunk*>(AllocMem(sizeof(PoolChunk), CHUNK_CATEGORY));
    if (!chunk)
        return false;
    std::memset(chunk, 0, sizeof *chunk);
    const int32_t bytes = elementSize * count;
    chunk->pc_Memory = static_cast<uint8_t*>(AllocMem(bytes, index));
    if (!chunk->pc_Memory) {
        FreeMem(chunk, sizeof(PoolChunk), CHUNK_CATEGORY);
        return false;
    }
    chunk->pc_End = chunk->pc_Memory + bytes;
    chunk->pc_ElementSize = elementSize;
    chunk->pc_Index = index;
    chunk->pc_Count = count;
    AddTailNode(&pool.chunks, chunk, &pool.chunkCount, 0);
    for (int32_t i = 0; i < count; ++i)
        AddTailNode(&pool.freeList, reinterpret_cast<ListNode*>(chunk->pc_Memory + i * elementSize), &pool.freeCount,
                    0);
    return true;
}

void* AllocElement(int index, int32_t elementSize, const char* file, long line, int32_t countPerChunk, uint32_t flags)
{
    if (index < 0 || index >= COMMON_POOL_COUNT)
        return nullptr;
    SubPool& pool = Pool(index);
    if (pool.freeCount <= 0) {
        if (!CreateCommonPool(index, elementSize, countPerChunk, flags & POOL_FIRST_CHUNK_ONLY)) {
            // Being refused a second chunk under POOL_FIRST_CHUNK_ONLY is an expected answer and
            // stays silent; other failures are reported.
            if (!((flags & POOL_FIRST_CHUNK_ONLY) && pool.chunkCount > 0))
                ShowInternalError("Error in CreateCommonPool", file, line);
            return nullptr;
        }
    }
    // The last free element is never handed out here, so the head taken is not also the tail that
    // an interlocked FreeElement appends to. One free element also skips the growth above: a
    // single chunk of 500 yields 499.
    if ((flags & POOL_INTERLOCKED) && pool.freeCount < 2)
        return nullptr;
    ListNode* node = RemoveHeadNode(&pool.freeList, &pool.freeCount, (flags & POOL_INTERLOCKED) ? -1 : 0);
    if (!node) {
        ShowInternalError("List error in AllocElement", file, line);
        return nullptr;
    }
    // Clears the old links and contents. The size must be the one the sub-pool's chunks were made
    // with, as a larger one would overwrite the next element.
    std::memset(static_cast<void*>(node), 0, static_cast<size_t>(elementSize));
    return node;
}

void FreeElement(void* element, int index, uint32_t flags)
{
    if (!element || index < 0 || index >= COMMON_POOL_COUNT)
        return;
    SubPool& pool = Pool(index);
    auto* node = static_cast<ListNode*>(element);
    if (flags & POOL_INTERLOCKED)
        AddTailNode(&pool.freeList, node, &pool.freeCount, -1);
    else
        AddHeadNode(&pool.freeList, node, &pool.freeCount, 0);
}

void FreeCommonPools()
{
    for (int i = 0; i < COMMON_POOL_COUNT; ++i) {
        SubPool& pool = Pool(i);
        while (ListNode* n = RemoveHeadNode(&pool.chunks, &pool.chunkCount, 0)) {
            auto* chunk = static_cast<PoolChunk*>(n);
            FreeMem(chunk->pc_Memory, chunk->pc_ElementSize * chunk->pc_Count, chunk->pc_Index);
            FreeMem(chunk, sizeof(PoolChunk), CHUNK_CATEGORY);
        }
        // The free nodes lay inside the chunks just released, so the list is reset without being
        // walked.
        NewList(&pool.freeList, &pool.freeCount);
    }
}

int32_t GetCommonPoolFreeCount(int index)
{
    return index >= 0 && index < COMMON_POOL_COUNT ? Pool(index).freeCount : 0;
}
int32_t GetCommonPoolChunkCount(int index)
{
    return index >= 0 && index < COMMON_POOL_COUNT ? Pool(index).chunkCount : 0;
}
