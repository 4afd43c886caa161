// The drag modes of the arranger beyond moves and edge trims: where the
// grabbed edge or handle lies, the snapping of a drag offset at it, the
// fade, crossfade and volume drags of the selected objects, and the
// preparation and commit of the selection around one drag.
#pragma once

#include "model/ObjectMoves.h"

// Where a fade handle sits: beside a transition object its edge, else the
// object's start plus (end minus) the fade length shown.
int32_t GetFadeInHandlePos(PlayListEntry* object);
int32_t GetFadeOutHandlePos(PlayListEntry* object);
// The position of the grabbed edge or handle in the current drag mode.
int32_t GetDragReferencePos(PlayListEntry* object);
// Snaps reference + delta (held within 0 .. 0x7FFFFFFF) and gives back the
// snapped offset; the content shift snaps the source position, so the
// offset is negated around it.
void SnapDragDelta(ProjektInfo* project, PlayListEntry* object, int32_t* delta);

// The per-object narrowing of the drag mode: it may switch the mode off for
// this object (the caller restores the switches afterwards) and says
// whether the object moves instead, or the crossfade partner after (before)
// it takes the edit.
void UpdateDragModeForObject(bool linkedMode, PlayListEntry* object, PlayListEntry* grabbed,
                             const PlayListEntry* grabbedCopy, bool* pushNext, bool* pushPrev, bool* canMove);

// The fade, crossfade and volume drags of MoveSelectedObjects. Narrows *d
// to what every affected object allows and, unless only constraining,
// applies it; true when a limit narrowed the offset.
bool DragFadesAndVolume(ProjektInfo* project, PlayListEntry* grabbed, const PlayListEntry& grabbedCopy, int32_t* d,
                        uint32_t options, bool constrainOnly);

// Around a drag: the selected objects become drag members (with the
// transitions beside a trimmed edge, and in the Intelli mode the linked
// cluster from the grabbed object), the crossfade overlaps are marked for
// the drawing while the drag lasts and committed at its end.
void PrepareDragSelection(ProjektInfo* project, PlayListEntry* grabbed, int32_t pressPosition, int32_t trackIndex,
                          uint32_t keyFlags);
bool SkipsLinkedSearch(const PlayListEntry* object);
void MarkCrossfadeOffsets(ProjektInfo* project);
void CommitTemporaryOverlaps(ProjektInfo* project);
