// Moving objects in an arrangement: the program-wide move state and mouse
// mode, the placement of the selected objects (whole moves, edge drags,
// ripple and linked objects), the front functions that move one object with
// its group, partners and followers, and the partner marks.
#pragma once

#include "audio/MouseModes.h"
#include "model/records/ModelRecords.h"

// ---- move state ---------------------------------------------

constexpr int MOVE_STATE_SWITCHES = 9;
constexpr int MOVE_START_EDGE = 0;
constexpr int MOVE_END_EDGE = 1;
constexpr int MOVE_START_TRIM = 6;

void ClearMoveState();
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
constexpr uint32_t OPTION_KEEP_MARKED_IN_TRIMS = 0x40000;

// Moves every selected object by (dt, dtrack), or, with a move-state edge
// switch set, moves their edges; writes back the offsets actually applied.
// Overlaps left by the move become crossfades, with transitions refitted.
void MoveSelectedObjects(ProjektInfo* project, ProjektInfo* target, int32_t* dt, int32_t* dtrack, PlayListEntry* anchor,
                         int32_t extra, uint32_t mode);
// The ripple step of the Intelli mode. During an edge drag (switches 0..3)
// the parked objects (transitions) directly beside a marked object are
// selected as well, so that they travel with the edge.
void MarkRippleObjects(ProjektInfo* project, PlayListEntry* object, int32_t start, int32_t trackIndex, int32_t zero,
                       int32_t extra, uint32_t option);
void ClearLinkedSelectionMarks(ProjektInfo* project, bool redraw);
void NoteSelectedTrackBand(ProjektInfo* project);
void MarkLinkedObjects(ProjektInfo* project, PlayListEntry* object, int32_t trackIndex);
int32_t SelectMarkedLinkedObjects(ProjektInfo* project, int32_t position);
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
int32_t MoveObjectStartEdgeEx(ProjektInfo* project, int32_t dt, PlayListEntry* object, int32_t extra, uint32_t flags);
int32_t MoveObjectStartEdge(ProjektInfo* project, int32_t dt, PlayListEntry* object, uint32_t flags);
int32_t ResizeObjectEndEx(ProjektInfo* project, int32_t dt, PlayListEntry* object, int32_t extra, uint32_t flags);
int32_t ResizeObjectEnd(ProjektInfo* project, int32_t dt, PlayListEntry* object, uint32_t flags);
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
