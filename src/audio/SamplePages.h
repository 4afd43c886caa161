// The page pool of paged samples: blocks of a file-backed sample are loaded
// into a few shared page buffers on demand, written back when changed, and
// the least recently used free page is reused when the pool is full.
#pragma once

#include "model/records/ModelRecords.h"

struct VPointer;

struct PageEntry : ListNode {
    void* pe_Data;
    int32_t pe_Size;
    SampleInfo* pe_SampleInfo; // null: the page is free
    uint32_t pe_Flags;         // 0x1 read, 0x2 written (dirty), 0x4 overview upkeep
    int32_t pe_Users;
    int32_t pe_FirstSample;
    int32_t pe_EndSample;
    uint32_t pe_LastUse;
    BlockEntry* pe_BlockEntry;
    int64_t pe_PhysStart;
    int64_t pe_PhysEnd;
};

// The module the sample memory's internal errors name.
constexpr const char* kPrimModule = "PRIM";
constexpr int32_t PAGE_SIZE = MEM_BLOCK_SIZE;
constexpr int32_t INITIAL_MAX_PAGES = 8;
constexpr uint32_t VP_READ = 0x1;
constexpr uint32_t VP_WRITE = 0x2;
constexpr uint32_t VP_OVERVIEW = 0x4;
constexpr uint32_t PAGE_DIRTY = VP_WRITE;

PageEntry* NewPageEntry(bool force);
void FreePageEntry(PageEntry* page);
PageEntry* FindthisPage(VPointer* pointer);
PageEntry* FindFreePage();
PageEntry* FindLeastRecentPage();
PageEntry* GetPage();
int AllocPage(VPointer* pointer);
void FreePage(VPointer* pointer);
int WritePage(PageEntry* page);
int WritePageRun(PageEntry* page);
int FreeAllPagesForSI(SampleInfo* sample);
int WriteAllPagesForSI(ProjektInfo* project, SampleInfo* sample);
void WriteAllPagesForProject(ProjektInfo* project);
void MarkPagesDirty(SampleInfo* sample, int32_t first, int32_t end);
void MarkPagesDirtyForProject(ProjektInfo* project, int32_t first, int32_t end);
int MovePosition(SampleInfo* sample, void* buffer, int32_t length, int64_t position, int direction, int flag);
int32_t ReadSampleData(SampleInfo* sample, void* buffer, int64_t position, int32_t length, bool report);
int32_t WriteSampleData(SampleInfo* sample, const void* buffer, int64_t position, int32_t length, bool report);
int ReadPosition(SampleInfo* sample, void* buffer, int32_t length, int64_t position, bool report);
int WritePosition(SampleInfo* sample, void* buffer, int32_t length, int64_t position, bool convert);

// The block that holds value index `index` (the first with an end above it).
BlockEntry* FindBlockEntry(SampleInfo* sample, int64_t index);
// True when the sample's data lives in a file (paged) rather than in memory.
bool IsPagedSample(const SampleInfo* sample);
// Frees pages from the head of the pool until at most `keep` remain.
void ShrinkPagePool(int32_t keep);
