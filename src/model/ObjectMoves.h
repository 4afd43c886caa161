// Moving objects in an arrangement: the program-wide move state and mouse
// mode, the placement of the selected objects (whole moves, edge drags,
// ripple and linked objects), the front functions that move one object with
// its group, partners and followers, and the partner marks.
#pragma once

#include "audio/MouseModes.h"
#include "model/records/ModelRecords.h"

#include <array>
#include <vector>

// ---- move state ---------------------------------------------

// The drag modes of the arranger are move-state switches; at most one is
// set, and none set is a plain move. Switches 2 and 3 are the ripple
// variants of the two edges (MarkRippleObjects turns them into 0 and 1).
constexpr int MOVE_STATE_SWITCHES = 9;
constexpr int MOVE_START_EDGE = 0; // trim the start edge
constexpr int MOVE_END_EDGE = 1;   // trim the end edge
constexpr int MOVE_FADE_IN = 4;    // the fade-in handle (on a crossfade: the previous object's end)
constexpr int MOVE_FADE_OUT = 5;   // the fade-out handle (on a crossfade: the next object's start)
constexpr int MOVE_START_TRIM = 6; // shift the content: end time by d, head sample by -d
constexpr int MOVE_VOLUME = 7;     // the volume handle

enum class DragMode { Move, TrimStart, TrimEnd, FadeIn, FadeOut, Volume, ShiftContent };
DragMode CurrentDragMode();
// Clears the switches and sets the one of the mode.
void SetDragMode(DragMode mode);

void ClearMoveState();
inline void ResetDragModes() { ClearMoveState(); }
// The switches around a per-object narrowing of the mode.
using MoveStateSnapshot = std::array<int32_t, MOVE_STATE_SWITCHES>;
MoveStateSnapshot SaveMoveState();
void RestoreMoveState(const MoveStateSnapshot& saved);
void SetMoveStateSwitch(int index, int32_t value = 1);
int32_t GetMoveStateSwitch(int index);

// ---- placement of the selected objects ---------------------------------------

// Placement mode bits of MoveSelectedObjects: ignore the program option
// word (marked objects take part in every edit), only measure the offsets
// the objects allow (nothing changes), and leave the crossfade marks and
// transitions as they are (the caller refreshes them itself).
constexpr uint32_t PLACE_IGNORE_OPTIONS = 0x01;
constexpr uint32_t PLACE_CONSTRAIN_ONLY = 0x02;
constexpr uint32_t PLACE_KEEP_CROSSFADES = 0x04;

// Bits of the program option word: an object with the audio mark (0x04) is
// left out of moves, or of edge drags and trims, while they are set.
constexpr uint32_t OPTION_KEEP_MARKED_IN_MOVES = 0x8000;
constexpr uint32_t OPTION_KEEP_MARKED_IN_VOLUME = 0x10000;
constexpr uint32_t OPTION_KEEP_MARKED_IN_FADES = 0x20000;
constexpr uint32_t OPTION_KEEP_MARKED_IN_TRIMS = 0x40000;

// Object bits of a drag: ple_SelectFlags 0x2 moves with the selection, 0x4
// starts no linked-cluster search; ple_Flags2 0x80000 (also the style
// wizard's mark) follows the link partner of an object with a link slot.
constexpr uint32_t SELECT_MOVES_WITH_SELECTION = 0x2;
constexpr uint32_t SELECT_NO_LINKED_SEARCH = 0x4;
constexpr uint32_t PLE2_FOLLOWS_LINK_PARTNER = PLE2_STYLE_WIZARD;

// A marked object stays out of the edits whose option bit is set.
bool IsKeptFromDrag(const PlayListEntry* object, uint32_t options, uint32_t bit);
// Narrows a wanted offset to what one object allows: never larger, never
// of the other sign.
void NarrowDelta(int32_t* delta, int32_t allowed);

// Moves every selected object by (dt, dtrack), or, with a drag mode set,
// their edges, fades, volume or content; writes back the offsets actually
// applied. The time offset is first snapped at the anchor's reference
// position. Overlaps left by the move become crossfades, with transitions
// refitted.
void MoveSelectedObjects(ProjektInfo* project, ProjektInfo* target, int32_t* dt, int32_t* dtrack, PlayListEntry* anchor,
                         int32_t extra, uint32_t mode);
// The ripple step of the Intelli mode. During an edge drag (switches 0..3)
// the parked objects (transitions) directly beside a marked object are
// selected as well, so that they travel with the edge.
void MarkRippleObjects(ProjektInfo* project, PlayListEntry* object, int32_t start, int32_t trackIndex, int32_t zero,
                       int32_t extra, uint32_t option);
// After a drag the drag members stay selected and every other object loses
// the selection the drag gave it.
void EndDragSelection(ProjektInfo* project, bool redraw);
// The first and last track holding a selected object (in the Intelli mode a
// drag member) into ri_FirstTrack and ri_LastTrack; -1 when none.
void FindSelectedTrackRange(ProjektInfo* project);
// The linked cluster: objects touching the object within one frame on the
// tracks beside it (track 4 never), and on from them.
void MarkLinkedObjects(ProjektInfo* project, PlayListEntry* object, int32_t trackIndex);
// Selects the marked objects that start at or after the position, with
// their groups; the largest end among them.
int32_t SelectMarkedObjectsFrom(ProjektInfo* project, int32_t position);
int32_t GetTrackIndexOfObject(ProjektInfo* project, PlayListEntry* object);

// ---- moves of one object -----------------------------------------------------

// Flags of MoveObjectInArrangement.
// 0x01 keeps marked objects in place as the option word says (without it
// the placement ignores the option word); 0x20 only measures the move.
constexpr uint32_t MOA_KEEP_MARKED = 0x01;
constexpr uint32_t MOA_UPDATE_END = 0x02;
constexpr uint32_t MOA_NO_GROUP = 0x04;
constexpr uint32_t MOA_RIPPLE_OPTION = 0x08;
constexpr uint32_t MOA_OBJECT_MODE = 0x10;
constexpr uint32_t MOA_MEASURE_ONLY = 0x20;

int32_t MoveObjectInArrangement(ProjektInfo* project, int32_t dt, int32_t dtrack, PlayListEntry* object, int32_t extra,
                                uint32_t flags);
int32_t MoveObjectEx(ProjektInfo* project, int32_t dt, int32_t dtrack, PlayListEntry* object, int32_t extra,
                     uint32_t flags);
int32_t MoveObject(ProjektInfo* project, int32_t dt, int32_t dtrack, PlayListEntry* object, uint32_t flags);
// MoveObject of each object in turn by the same offset, every move snapped
// and held as it would be alone, with the arrangement walked and the views
// told once for the whole list.
void MoveObjectsInTurn(ProjektInfo* project, const std::vector<PlayListEntry*>& objects, int32_t dt, uint32_t flags);
// MoveObjectsInTurn of each list in turn, with the arrangement walked and
// the views told once for all of them (their redraw marks aside, the
// arrangement ends as after the calls one by one).
struct ObjectsMovedBy {
    const std::vector<PlayListEntry*>* objects;
    int32_t dt;
};
void MoveListsInTurn(ProjektInfo* project, const std::vector<ObjectsMovedBy>& lists, uint32_t flags);
int32_t MoveObjectStartEdgeEx(ProjektInfo* project, int32_t dt, PlayListEntry* object, int32_t extra, uint32_t flags);
int32_t MoveObjectStartEdge(ProjektInfo* project, int32_t dt, PlayListEntry* object, uint32_t flags);
int32_t MoveObjectInTimeEx(ProjektInfo* project, int32_t dt, PlayListEntry* object, int32_t extra, uint32_t flags);
int32_t MoveObjectInTime(ProjektInfo* project, int32_t dt, PlayListEntry* object, uint32_t flags);
int32_t ResizeObjectStartEx(ProjektInfo* project, int32_t dt, PlayListEntry* object, int32_t extra, uint32_t flags);
int32_t ResizeObjectStart(ProjektInfo* project, int32_t dt, PlayListEntry* object, uint32_t flags);
void MarkChangedTracksForRedraw(ProjektInfo* project);
bool RippleMoveObject(ProjektInfo* project, PlayListEntry* object, int32_t dt);

// ---- partner marks -------------------------------------------------------------

void SetPartnerFlags(ProjektInfo* project, PlayListEntry* object, uint32_t bits, bool withoutTitle);
void ClearPartnerFlags(ProjektInfo* project, PlayListEntry* object, uint32_t bits, bool withoutTitle);
// Operation bits: 0x01 set, 0x02 clear, 0x04 toggle the value's bits;
// 0x08 split at the value; 0x10 remove.
bool ApplyToAudioCompanions(ProjektInfo* project, PlayListEntry* object, uint32_t operations, int32_t value);
void ShiftObjectContent(ProjektInfo* project, int32_t distance, PlayListEntry* object);

// Called by the arranger's mouse handling (not built yet).
void FitObjectToSourceEnd(PlayListEntry* object, ProjektInfo* project);
