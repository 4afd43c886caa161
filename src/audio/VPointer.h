// Virtual sample pointers: the one way to read or write the values of a
// sample value by value across its blocks and pages, keeping its overview
// up to date on the way when asked.
#pragma once

#include "audio/SamplePages.h"

struct VPointer : ListNode {
    SampleInfo* vp_SampleInfo;
    BlockEntry* vp_BlockEntry;
    int32_t vp_SampleSize;
    uint8_t* vp_Current;
    uint8_t* vp_PageStart;
    uint8_t* vp_PageEnd;
    uint32_t vp_Mode;
    int64_t vp_ProgressFrom;
    int64_t vp_ProgressTo;
    int32_t vp_ProgressOn;
    int32_t vp_Overruns;
    ProjektInfo* vp_Project;
    int64_t vp_ProgressLast;
};

constexpr int32_t VP_OVERRUN_LIMIT = 200;

VPointer* CreateVPointer(SampleInfo* sample, int64_t index, uint32_t mode, int32_t size, const char* file, long line);
VPointer* CreateBytePointer(SampleInfo* sample, int64_t index, uint32_t mode, const char* file, long line);
VPointer* CreateShortPointer(SampleInfo* sample, int64_t index, uint32_t mode, const char* file, long line);
VPointer* CreateFloatPointer(SampleInfo* sample, int64_t index, uint32_t mode, const char* file, long line);
VPointer* CreateVPointerForSample(SampleInfo* sample, int64_t index, uint32_t mode, const char* file, long line);
void FreeVPointer(VPointer* pointer, const char* file, long line);

int NextPage(VPointer* pointer);
int PrevPage(VPointer* pointer);
int MovePointer(VPointer* pointer, int64_t index);

float ReadSampleAsFloat(VPointer* pointer);
int32_t ReadSampleAsShort(VPointer* pointer);
void WriteSampleFromFloat(VPointer* pointer, float value);
void WriteSampleFromFloatRounded(VPointer* pointer, float value);

int BuildSubSampleForPage(VPointer* pointer);

void StartProgress(VPointer* pointer, int64_t from, int64_t to, const char* text, int index, int total, int kind);
void StartProgressRes(VPointer* pointer, int64_t from, int64_t to, UINT textId, int index, int total, int kind);
void EndProgress();
void PumpPaintMessages();

// Called by the sample effects that skip the other channel of interleaved data
// (not built yet).
void AdvanceVPointer(VPointer* pointer);

// The program-wide progress display of long operations; a cancel there
// answers nonzero and clears g_nRunFlag, which a start sets again.
void StartGlobalProgress(int64_t from, int64_t to, const char* text, int index, int total, int kind);
void StartGlobalProgressRes(int64_t from, int64_t to, UINT textId, int index, int total, int kind);
int UpdateProgress(int64_t position, bool pump);
