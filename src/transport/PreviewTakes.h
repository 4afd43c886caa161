// While a media file is previewed in the video monitor: its in and out
// points (remembered per file for the run, so re-arming a file returns to
// its in point), jumping to them, playing the range between them, saving
// the range as a take file (".tak") or inserting it into the arrangement.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>
#include <string>

struct TakeRecording;

// The in/out cache: the newest entry last; paths compare whole, ignoring case.
bool FindInOutPointCacheEntry(const char* path, int32_t* in, int32_t* out, int32_t* third);
// Replaces the entry of the path (null values keep the old ones) and moves it to the end.
void StoreInOutPointCacheEntry(const char* path, const int32_t* in, const int32_t* out, const int32_t* third);
void ClearInOutPointCache();
size_t GetInOutPointCacheSize();

// The preview project's points; the out point is the project's length until set.
int32_t GetPreviewInPoint(const ProjektInfo* project);
int32_t GetPreviewOutPoint(const ProjektInfo* project);
void SetPreviewInPoint(ProjektInfo* project, int32_t position);
void SetPreviewOutPoint(ProjektInfo* project, int32_t position);
void ForgetPreviewPoints(const ProjektInfo* project);
// Swaps the points when the out point lies before the in point.
void NormalizePreviewInOut(ProjektInfo* project);

// The take commands; each is done (true) only while a preview runs in the monitor.
bool SetPreviewInPointHere();
bool SetPreviewOutPointHere();
bool GoToPreviewInPoint();
bool GoToPreviewOutPoint();
bool PlayPreviewInOutRange();
// Writes the range as a take file into `folder` (empty: where the user chooses).
bool SaveTake(const char* folder = nullptr);
bool InsertTakeIntoArrangement();
bool CanTakePreviewRange();
bool FillPreviewTakeRecord(TakeRecording* record, ProjektInfo* project);
