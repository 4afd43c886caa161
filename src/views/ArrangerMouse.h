// The arranger's mouse on an arrangement: a press picks an object and the
// handle under it (or starts a lasso or a scrub), every move turns the
// mouse movement into a snapped offset for the drag engine, and the release
// commits the edit with one undo step. One gesture at a time in the whole
// program.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/mfc/DC.h"
#include "views/MouseHandler.h"
#include "views/TemporaryPlayback.h"

#include <cstdint>

// Alt held during a move (the content shift).
constexpr uint32_t MOUSE_KEY_ALT = 0x20;
// Ctrl drags copy only beyond this many pixels from the press.
constexpr int32_t kCopyThresholdPixels = 5;
// Objects narrower than this can only be moved.
constexpr int32_t kMinimumTrimWidthPixels = 12;

struct ArrangerMouseEvent {
    ProjektInfo* project = nullptr;
    int32_t x = 0, y = 0;
    uint32_t keyFlags = 0;
    bool leftDown = true;
    bool rightDown = false;
};

// The program-wide object editing switch (on from the start): off, the
// presses on an arrangement's tracks work its cursor range.
bool IsObjectEditingOn();
void SetObjectEditing(bool on);

void OnArrangerMouseDown(CDC* dc, ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags, bool rightClick);
void OnArrangerMouseMove(const ArrangerMouseEvent& event);
void OnArrangerMouseUp(const ArrangerMouseEvent& event);
// Fade handles lose their fade, the volume handle resets the volume; one
// undo step. False when nothing was under the point.
bool OnObjectDoubleClick(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags);

// The object the press grabbed, null outside a drag; whether a lasso or a
// ruler scroll runs.
PlayListEntry* GetGrabbedObject();
bool IsLassoActive();
bool IsRulerScrollActive();

// Tempo factor 1.0 keeping the pitch, one undo step in its arrangement.
void ResetObjectTempo(PlayListEntry* object, bool redraw);

// The object a press (or a double click) at the point grabs: the last one
// on the track under the point that the point lies on; null off the objects.
PlayListEntry* FindPressedObject(ProjektInfo* project, int32_t x, int32_t y, bool forDoubleClick = false);
// The press lies on the object: strictly inside its displayed extent and
// within the track's height, or in the storyboard on the slide's transition
// areas. A double click in an overlap goes to the generated transition
// between the objects: it is on the transition, not on the object after it.
bool IsPointOnObject(PlayListEntry* object, const TrackViewRect* viewTrack, ProjektInfo* project, SampleInfo* track,
                     int32_t x, int32_t y, bool forDoubleClick = false);
// The point of the project's view lies over the media explorer's pane.
bool IsPointOverExplorer(ProjektInfo* project, int32_t x, int32_t y);
// Shift click: every object inside the bounding box of the selection and
// the clicked object is selected.
void SelectObjectRange(ProjektInfo* project, PlayListEntry* object, int32_t trackIndex);
void MarkTracksWithSelection(ProjektInfo* project);
void RedrawChangedTracks(ProjektInfo* project);

// The lasso in the active view, drawn with a dotted NOT-XOR pen: drawing
// it twice erases it.
void DrawLasso(ProjektInfo* project);
void SelectObjectsInLasso(ProjektInfo* project);

// The handler an object's curves take the press with (kept for the
// program's run once made).
IMouseHandler* GetObjectCurveMouseHandler();
