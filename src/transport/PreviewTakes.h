// While a media file is previewed in the video monitor: its in and out
// points (remembered per file for the run, so re-arming a file returns to
// its in point), jumping to them, playing the range between them, saving
// the range as a take file (".tak") or inserting it into the arrangement.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>
#include <string>

struct AddFileInfo;
struct TakeRecording;

// An insert run, started by the media explorer: every previewed range is
// added to the mixer's project one after the other from `position`.
struct PreviewInsertRun {
    ProjektInfo* target = nullptr; // null: no run
    int32_t position = 0;
    int32_t length = 0;
};
PreviewInsertRun& GetPreviewInsertRun();
constexpr UINT ID_PREVIEW_INSERT_STARTED = 35198, ID_PREVIEW_INSERT_ENDED = 35194;

// The in/out cache: the newest entry last; paths compare whole, ignoring case.
bool FindInOutPointCacheEntry(const char* path, int32_t* in, int32_t* out, int32_t* third);
// Replaces the entry of the path (null values keep the old ones) and moves it to the end.
void StoreInOutPointCacheEntry(const char* path, const int32_t* in, const int32_t* out, const int32_t* third);
void ClearInOutPointCache();
size_t GetInOutPointCacheSize();

// The preview project's points; the out point is the project's length until set.
int32_t GetPreviewInPoint(const ProjektInfo* project);
int32_t GetPreviewOutPoint(const ProjektInfo* project);
// Both snap the point to a video frame and answer the point before.
int32_t SetPreviewInPoint(ProjektInfo* project, int32_t position);
int32_t SetPreviewOutPoint(ProjektInfo* project, int32_t position);
// Where the preview stands, and a fourth value kept with the points; both
// are stored as given.
int32_t GetProjektPreviewPosition(const ProjektInfo* project);
void SetProjektPreviewPosition(ProjektInfo* project, int32_t position);
int32_t GetPreviewAuxValue(const ProjektInfo* project);
void SetPreviewAuxValue(ProjektInfo* project, int32_t value);
void ForgetPreviewPoints(const ProjektInfo* project);
// The file's cached points become the preview project's; with jump the
// cursor goes to the in point (a file armed again). False when none are cached.
bool ApplyCachedPreviewPoints(const char* path, bool jump);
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
// The insert run's step: the range goes into the gap before the next object
// of the target, shortened to fit (which ends the run); false when it was
// not the run's to take.
bool InsertPreviewRangeIntoMix(const AddFileInfo& range);
// Tells the video monitor the run ended and forgets it.
void EndPreviewInsert();
