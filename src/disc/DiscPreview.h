// What the disc-maker module shows of the movies inside its edit tab:
// single frames drawn into its bitmaps, a played preview of a range into
// its monitor, and the chapter markers it reads and renames; and the
// notices the player sends it back (stop, chapter crossings).
#pragma once

#include "disc/module/DiscMakerRecords.h"

#include "platform/gdi/GdiTypes.h"
#include "platform/user/UserTypes.h"

#include <cstdint>

struct MarkerListEntry;
struct ProjektInfo;

extern "C" {
int CBShowFrame(void* movie, TShowFrameRequest* request);
int CBStartPreview(void* movie, TPreviewRequest* request);
int CBStopPreview();
int CBSetPlayStepMode(const TPlayStepMode* record);
int CBSetChapterMarker(void* movie, int number, const TChapterInfo* info);
int CBGetChapterInfo(void* movie, int number, TChapterInfo* info);
uint32_t CBGetChapterData(void* movie, int number);
}

// The n-th chapter marker (from 0, in list order): 0 with the marker, 1 for
// no output, 5 no such chapter or movie, 6 beyond the movie's markers.
int FindChapterMarker(ProjektInfo* movie, int number, MarkerListEntry** out);

// The main frame's play command while the disc maker is shown.
bool StartDiscMakerMonitorPlay(ProjektInfo* current);
// The play-state events of the player (5 start, 6 stop).
void NotifyDiscMakerExport(ProjektInfo* project, int event);
// Every played buffer: the chapter markers passed on the way.
void NotifyChapterCrossing(ProjektInfo* movie, int32_t newPosition, int32_t oldPosition);
int GetPlayStepMode();

// The preview's window inside the module's monitor.
bool CreateDiscMakerPreviewWindow(HWND parent, const RECT* rect, ProjektInfo* movie);
void HideDiscMakerPreviewWindow();
void DeleteDiscMakerPreview();
// Where the video output draws the preview; false while none is shown.
bool GetDiscMakerPreview(HDC* dc, RECT* rect);
bool IsDiscMakerPreviewActive();

void InstallDiscPreview();
void RemoveDiscPreview();
// The player's per-buffer positions reach the chapter crossings (from the
// disc maker's set-up, once the program's listeners exist, to its end).
void ListenForChapterCrossings(bool on);
