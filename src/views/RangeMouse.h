// The mouse of the range view: a press in the marker strip picks and drags
// the START and END markers (with Ctrl the vertical movement zooms), a
// press on a track selects the cursor range (with Shift it extends it), a
// drag past the left or right edge scrolls the view on every tick of the
// main frame's 20 ms timer. In an arrangement every press on the tracks,
// its moves, its release and a double click go to the arranger's object
// handling instead (objects, lasso, ruler scroll), unless object editing is
// off or the mouse mode works the range alone. One gesture at a time in the
// whole program.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/win32/Types.h"

#include <cstdint>

// Mouse flags of the handlers.
constexpr UINT RANGE_MOUSE_LBUTTON = 0x1;
constexpr UINT RANGE_MOUSE_SHIFT = 0x4;
constexpr UINT RANGE_MOUSE_CONTROL = 0x8;

// The marker strip above the first visible track of each view.
constexpr int32_t kMarkerStripHeight = 20;
// A press released sooner jumps a playing cursor to the mouse.
constexpr DWORD kQuickClickMs = 500;
// Drag zoom: the first 30 pixels up or down change nothing.
constexpr int32_t kDragZoomDeadZone = 30;

void BeginMarkerDrag(ProjektInfo* project, int x, int y, UINT mouseFlags, bool noMarkerPick);
void TrackMarkerDrag(ProjektInfo* project, int x, int y, UINT mouseFlags);
void EndMarkerDrag(ProjektInfo* project, int x, int y, UINT mouseFlags, DWORD heldMilliseconds);
// Inside the cursor range the view zooms to it (and the range closes);
// elsewhere on a track it zooms out. On a scroll gadget the gadget's own.
void OnRangeViewLButtonDblClk(ProjektInfo* project, int x, int y, UINT mouseFlags);
// On a horizontal gadget the view goes to the object edge before or after
// its knob.
// In an arrangement a press on the tracks goes to the arranger, which
// OnRangeViewRButtonUp releases.
void OnRangeViewRButtonDown(ProjektInfo* project, int x, int y, UINT mouseFlags);
void OnRangeViewRButtonUp(ProjektInfo* project, int x, int y, UINT mouseFlags);

// The marker-strip record of the view that holds the point, with the
// START or END marker under it made current; null when no strip holds it.
TrackViewRect* HandleMarkerAreaClick(ProjektInfo* project, int x, int y, bool pick);
// 0 within 30 pixels of the press (the last value); else -4 per 4 pixels
// below it and +4 per 4 pixels above.
int32_t ZoomStepsForY(int y);
// A window of the length around the position, keeping its place in the window.
void SetViewRangeAround(ProjektInfo* project, TrackViewRect* view, int64_t length, int64_t position);
void RestoreDragZoom(ProjektInfo* project, int64_t position);

// A marker or cursor-range drag runs (from BeginMarkerDrag to EndMarkerDrag).
bool IsMarkerDragActive();
// A cursor-range selection by the mouse runs.
bool IsRangeDragActive();

void BeginRangeViewCapture(ProjektInfo* project, TrackViewRect* view, bool inMarkerArea);
void EndRangeViewCapture();
// One auto-scroll step at the mouse position in the view window.
void AutoScrollTick();
