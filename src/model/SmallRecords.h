// Small list records of the model (curve objects, peak positions, sample
// blocks, DSP markers) from the common record pool, the block split of a
// sample's memory and the length and marker upkeep of an arrangement.
#pragma once

#include "model/records/ModelRecords.h"

struct PageEntry;

// One point of a volume or effect curve.
struct RubberListEntry : ListNode {
    int32_t rb_Position;
    int32_t rb_Value; // 30000 at creation
    int32_t rb_Next;  // 0 at creation
    int32_t rb_Words[9];
    double rb_Closing; // -1.0 at creation
};

struct PeakPositionListEntry : ListNode {
    int32_t pp_Position; // 30000 at creation
    int32_t pp_Words[2];
};

struct DspMarkerEntry : ListNode {
    uint32_t dm_Status;   // 0x08 P, 0x10 H, 0x01 T, 0x02 Q, 0x04 B
    uint32_t dm_Position; // samples
};

// A holder of a curve list (an object's curves, or a free-standing curve).
struct RubberListHolder {
    ListHeader* list;
    int32_t* count;
};

int32_t BytesPerSampleFromBits(int32_t bits);
int32_t BytesPerSampleFromBitsPacked(int32_t bits);

void FreeRubberListEntry(RubberListEntry* entry);
BlockEntry* CreateBlockEntry();
void FreeBlockEntry(BlockEntry* entry);
void FreeBlockList(ListHeader* list, int32_t* count);
void FreeDspMarkerEntry(DspMarkerEntry* entry);
void FreeDspMarkerList(ListHeader* list, int32_t* count);
// The target's beat and peak markers replaced by copies of the source's.
void CopyDspMarkerList(ProjektInfo* target, ProjektInfo* source);
void FreeObjectList(ListHeader* list, int32_t* count);
bool HasSampleUsers(ProjektInfo* project);
void TrimPagePool();
bool SplitSampleDataIntoBlocks(SampleInfo* sample, int32_t bytesPerFrame, int64_t frames);
BlockEntry* FindLastBlockEntry(SampleInfo* sample);
PageEntry* FindPageOfBlock(SampleInfo* sample, BlockEntry* block);
int UpdateProjektEndAndRange(ProjektInfo* project, bool force, bool markers, bool defaultLength);
int UpdateProjektEnd(ProjektInfo* project, bool force);
bool ReduceToSingleView(ProjektInfo* project);

// Called by the audio engine's mixer channels and play buffers and by the Ogg
// marker import (not built yet).
RubberListEntry* CreateRubberListEntry(const char* file, long line);
void FreeRubberList(ListHeader* list, int32_t* count);
PeakPositionListEntry* CreatePeakPositionListEntry(const char* file, long line);
void FreePeakPositionListEntry(PeakPositionListEntry* entry);
DspMarkerEntry* CreateDspMarkerEntry(const char* file, long line);
int InsertDspMarkerSorted(ProjektInfo* project, DspMarkerEntry* entry);
