// Moving objects in an arrangement: the program-wide move state and mouse
// mode, the placement of the selected objects (whole moves, edge drags,
// ripple and linked objects), the front functions that move one object with
// its group, partners and followers, and the partner marks.
#pragma once

#include "model/records/ModelRecords.h"

// ---- move state and mouse mode ---------------------------------------------

constexpr int MOVE_STATE_SWITCHES = 9;
constexpr int MOVE_START_EDGE = 0;
constexpr int MOVE_END_EDGE = 1;
constexpr int MOVE_START_TRIM = 6;

void ClearMoveState();
void SetMoveStateSwitch(int index, int32_t value = 1);
int32_t GetMoveStateSwitch(int index);

// Mouse modes by command number and their words.
constexpr UINT MOUSE_MODE_INTELLI = 482;
constexpr UINT MOUSE_MODE_OBJECT = 483;
constexpr UINT MOUSE_MODE_RUBBER = 484;
constexpr UINT MOUSE_MODE_STRETCH = 485;
constexpr UINT MOUSE_MODE_PREVIEW = 486;
constexpr UINT MOUSE_MODE_SCRUBB = 487;
constexpr UINT MOUSE_MODE_CONTEXT = 488;

uint32_t MouseModeWordFromCommand(UINT command); // 0 for an unknown command
UINT MouseModeCommandFromWord(uint32_t word);    // 0 for an unknown word
uint32_t GetMouseModeWord();
void SetMouseModeWord(uint32_t word);
bool IsMouseModeCurrent(UINT command);

// ---- placement of the selected objects ---------------------------------------

// Placement mode bits of MoveSelectedObjects.
constexpr uint32_t PLACE_MODE_BIT0 = 0x01;
constexpr uint32_t PLACE_MODE_BIT1 = 0x02;

// Moves every selected object by (dt, dtrack), or, with a move-state edge
// switch set, moves their edges; writes back the offsets actually applied.
void MoveSelectedObjects(ProjektInfo* project, ProjektInfo* target, int32_t* dt, int32_t* dtrack,
                         PlayListEntry* anchor, int32_t extra, uint32_t mode);
void MarkRippleObjects(ProjektInfo* project, PlayListEntry* object, int32_t start, int32_t trackIndex, int32_t zero,
                       int32_t extra, uint32_t option);
void ClearLinkedSelectionMarks(ProjektInfo* project, bool redraw);
void NoteSelectedTrackBand(ProjektInfo* project);
void MarkLinkedObjects(ProjektInfo* project, PlayListEntry* object, int32_t trackIndex);
int32_t SelectMarkedLinkedObjects(ProjektInfo* project, int32_t position);
int32_t GetTrackIndexOfObject(ProjektInfo* project, PlayListEntry* object);

// ---- moves of one object -----------------------------------------------------

// Flags of MoveObjectInArrangement.
constexpr uint32_t MOA_NO_OVERLAP_MODE = 0x01;
constexpr uint32_t MOA_UPDATE_END = 0x02;
constexpr uint32_t MOA_NO_GROUP = 0x04;
constexpr uint32_t MOA_RIPPLE_OPTION = 0x08;
constexpr uint32_t MOA_OBJECT_MODE = 0x10;
constexpr uint32_t MOA_MODE_BIT1 = 0x20;

int32_t MoveObjectInArrangement(ProjektInfo* project, int32_t dt, int32_t dtrack, PlayListEntry* object,
                                int32_t extra, uint32_t flags);
int32_t MoveObjectEx(ProjektInfo* project, int32_t dt, int32_t dtrack, PlayListEntry* object, int32_t extra,
                     uint32_t flags);
int32_t MoveObject(ProjektInfo* project, int32_t dt, int32_t dtrack, PlayListEntry* object, uint32_t flags);
int32_t MoveObjectStartEdgeEx(ProjektInfo* project, int32_t dt, PlayListEntry* object, int32_t extra,
                              uint32_t flags);
int32_t MoveObjectStartEdge(ProjektInfo* project, int32_t dt, PlayListEntry* object, uint32_t flags);
int32_t ResizeObjectEndEx(ProjektInfo* project, int32_t dt, PlayListEntry* object, int32_t extra, uint32_t flags);
int32_t ResizeObjectEnd(ProjektInfo* project, int32_t dt, PlayListEntry* object, uint32_t flags);
int32_t ResizeObjectStartEx(ProjektInfo* project, int32_t dt, PlayListEntry* object, int32_t extra,
                            uint32_t flags);
int32_t ResizeObjectStart(ProjektInfo* project, int32_t dt, PlayListEntry* object, uint32_t flags);
void MarkChangedTracksForRedraw(ProjektInfo* project);
bool RippleMoveObject(ProjektInfo* project, PlayListEntry* object, int32_t dt);

// ---- partner marks -------------------------------------------------------------

void SetPartnerFlags(ProjektInfo* project, PlayListEntry* object, uint32_t bits, bool withoutTitle);
void ClearPartnerFlags(ProjektInfo* project, PlayListEntry* object, uint32_t bits, bool withoutTitle);
// Operation bits: 0x01 set, 0x02 clear, 0x04 toggle the value's bits;
// 0x08 split at the value; 0x10 remove.
bool ApplyToAudioCompanions(ProjektInfo* project, PlayListEntry* object, uint32_t operations, int32_t value);
void FitObjectToSourceEnd(PlayListEntry* object, ProjektInfo* project);
void ShiftObjectContent(ProjektInfo* project, int32_t distance, PlayListEntry* object);
