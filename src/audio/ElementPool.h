// The common pool of small fixed-size records (block entries, markers,
// ranges, objects, timeline entries...): 56 numbered sub-pools, each a list
// of chunks and a free list. Elements begin with a list node.
#pragma once

#include <cstdint>

constexpr int COMMON_POOL_COUNT = 56;
constexpr uint32_t POOL_FIRST_CHUNK_ONLY = 0x1;
constexpr uint32_t POOL_INTERLOCKED = 0x2;

// Record kinds of the pool used by the model and the engine.
constexpr int POOL_PLAYLISTENTRY = 1;
constexpr int POOL_BLOCKENTRY = 3;
constexpr int POOL_RUBBER = 27;
constexpr int POOL_TIMELINE = 35; // also the peak position entries
constexpr int POOL_DSPMARKER = 46;
constexpr int POOL_MARKER = 51;
constexpr int POOL_RANGE = 54;
constexpr int32_t POOL_CHUNK_COUNT = 500;

void InitCommonPools();
bool CreateCommonPool(int index, int32_t elementSize, int32_t count, uint32_t flags);
void* AllocElement(int index, int32_t elementSize, const char* file, long line,
                   int32_t countPerChunk = POOL_CHUNK_COUNT, uint32_t flags = 0);
void FreeElement(void* element, int index, uint32_t flags = 0);

// Free elements and chunks of a sub-pool (for diagnostics and tests).
int32_t GetCommonPoolFreeCount(int index);
int32_t GetCommonPoolChunkCount(int index);

// Called by the program exit (not built yet).
void FreeCommonPools();
