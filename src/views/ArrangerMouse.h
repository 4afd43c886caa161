// The arranger's mouse on an arrangement: a press picks an object and the
// handle under it (or starts a lasso or a scrub), every move turns the
// mouse movement into a snapped offset for the drag engine, and the release
// commits the edit with one undo step. One gesture at a time in the whole
// program.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/mfc/DC.h"
#include "views/MouseHandler.h"

#include <cstdint>

// Alt held during a move (the content shift).
constexpr uint32_t MOUSE_KEY_ALT = 0x20;
// Ctrl drags copy only beyond this many pixels from the press.
constexpr int32_t kCopyThresholdPixels = 5;
// Objects narrower than this can only be moved.
constexpr int32_t kMinimumTrimWidthPixels = 12;
// The length a scrub plays from the mouse.
constexpr int32_t kScrubLength = 10000;

struct ArrangerMouseEvent {
    ProjektInfo* project = nullptr;
    int32_t x = 0, y = 0;
    uint32_t keyFlags = 0;
    bool leftDown = true;
    bool rightDown = false;
};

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

// The press lies on the object: strictly inside its displayed extent and
// within the track's height.
bool IsPointOnObject(PlayListEntry* object, const TrackViewRect* viewTrack, ProjektInfo* project, SampleInfo* track,
                     int32_t x, int32_t y);
// Shift click: every object inside the bounding box of the selection and
// the clicked object is selected.
void SelectObjectRange(ProjektInfo* project, PlayListEntry* object, int32_t trackIndex);
void MarkTracksWithSelection(ProjektInfo* project);
void RedrawChangedTracks(ProjektInfo* project);

// The lasso in the active view, drawn with a dotted NOT-XOR pen: drawing
// it twice erases it.
void DrawLasso(ProjektInfo* project);
void SelectObjectsInLasso(ProjektInfo* project);

// Flags of the edit info: preview the frame of a move (0x1), the info of a
// drag step (0x6).
constexpr uint32_t kEditInfoPreview = 0x1;
constexpr uint32_t kEditInfoAfterMove = 0x6;

// The edit info of an object by kind (0 volume, 1 start, 2 end, 3 fade-in,
// 4 fade-out, 5 move): "V: %ld dB" (0xFFFF is 0 dB) and the positions in
// the project's time unit, and the frame at the edited position shown (at
// the play cursor instead while that option is on). Nothing while playing.
void ShowObjectEditInfo(ProjektInfo* project, PlayListEntry* object, int kind, uint32_t flags);
// The edit info of the drag mode; a move previews only on the press.
void ShowDragInfo(ProjektInfo* project, PlayListEntry* object, bool pressed, uint32_t extra);
const char* GetEditInfoText();
bool IsEditPreviewAtCursor();
bool PreviewAtPlayCursor(ProjektInfo* project, PlayListEntry* object);

// The position snapped to the snap targets of classFlags on the track;
// true when one of them matched. Unchanged with snapping off.
bool SnapWithClass(ProjektInfo* project, SampleInfo* track, const TrackViewRect* viewTrack, int32_t position,
                   uint32_t classFlags, int32_t* result);
// The snapped target of a drag in this view: the play cursor, the object
// edges of the grabbed object's track, then of the tracks outwards from it
// (the nearer edge of a pair wins), then the grid.
int32_t SnapDragTarget(ProjektInfo* project, SampleInfo* track, const TrackViewRect* viewTrack, int32_t position);

// The scrub: plays the range [position, position + length] while the mouse
// moves, and gives the range and the start marker back at the end.
void StartTemporaryPlayback(ProjektInfo* project, int32_t length, int32_t position);
void UpdateTemporaryPlayback(ProjektInfo* project, int32_t position);
bool EndTemporaryPlayback(ProjektInfo* project);
bool IsTemporaryPlaybackActive();
PlayListEntry* FindFirstSoundObject(ProjektInfo* project);

// The handler an object's curves take the press with (kept for the
// program's run once made).
IMouseHandler* GetObjectCurveMouseHandler();
