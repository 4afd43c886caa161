// Copies of objects: clipped copies of a time span into another track,
// copies shifted in time, moves between tracks, the object clipboard (copy,
// cut and paste of the selected objects through the clipboard arrangement)
// and duplicates of the selected objects.
#pragma once

#include <cstdint>

struct ProjektInfo;
struct SampleInfo;
struct PlayListEntry;

PlayListEntry* CopyClippedObject(SampleInfo* source, SampleInfo* target, PlayListEntry* object, PlayListEntry* after,
                                 int32_t from, int32_t to, uint32_t mode);
PlayListEntry* InsertObjectCopy(SampleInfo* target, PlayListEntry* object, PlayListEntry* after, int32_t shift);
PlayListEntry* InsertObjectCopyAt(SampleInfo* target, PlayListEntry* object, int32_t shift);
void InsertTrackObjectsAt(SampleInfo* source, SampleInfo* target, int32_t shift);
int InsertTrackObjectsAfter(SampleInfo* source, SampleInfo* target, int32_t from, int32_t to);
int CopyTrackRange(SampleInfo* source, SampleInfo* target, int32_t from, int32_t to, uint32_t mode);
int CopySelectedTrackObjects(SampleInfo* source, SampleInfo* target, int32_t from, int32_t to);
void MoveObjectToTrack(SampleInfo* source, SampleInfo* target, PlayListEntry* object, int32_t shift);
void MoveSelectedObjectsToTrack(SampleInfo* source, SampleInfo* target, int32_t shift);
int32_t GetSelectionBounds(SampleInfo* track, int32_t* start, int32_t* end);
int32_t GetLongestSelectedLength(ProjektInfo* project);

void CopySelectedObjectsToClipboard(ProjektInfo* arrangement);
int CutSelectedObjectsToClipboard(ProjektInfo* arrangement);
bool ClipboardOverlapsObjects(ProjektInfo* project, ProjektInfo* clipboard, int32_t position);
void PasteClipboardTracks(ProjektInfo* project, int32_t position, int32_t firstTrack, ProjektInfo* clipboard);
// flags: 1 undo snapshot, 2 redraw.
int PasteObjectsAtCursor(ProjektInfo* project, uint32_t flags);
int DuplicateObjectShifted(SampleInfo* track, PlayListEntry* object, int32_t shift);
int DuplicateSelectedObjects(ProjektInfo* project);

// The play cursor of a project snapped in its current view (rounding 0.0,
// mode 6).
int32_t GetSnappedPlayCursor(ProjektInfo* project);
// A position snapped in the project's current view (rounding 0.0, mode 6).
int32_t SnapInCurrentView(ProjektInfo* project, int32_t position);
