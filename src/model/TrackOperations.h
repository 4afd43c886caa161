// Per-track operations over the objects of an arrangement (TrackObjectOp),
// removal of objects, the selection commands, object colours and hot spots,
// and the helpers that set or clear state bits of many objects.
#pragma once

#include "model/records/ModelRecords.h"

// Modes of TrackObjectOp.
enum : int {
    TOP_REMOVE_SELECTED = 1,
    TOP_SELECT_OVERLAPPING = 2,
    TOP_DESELECT_OVERLAPPING = 3,
    TOP_TOGGLE_SELECTION = 4,
    TOP_SET_AUDIO_MARK = 5,
    TOP_CLEAR_AUDIO_MARK = 6,
    TOP_SET_HOTSPOT = 8,
    TOP_REMOVE_UNSELECTED = 9,
    TOP_DUPLICATE_SELECTED = 10,
    TOP_GROUP_SELECTED = 11,
    // The selected objects take back the group they had before the last
    // grouping, and leave the selection.
    TOP_RESTORE_GROUP_SELECTED = 12,
    TOP_SELECT_GROUP = 13,
    TOP_SET_BG_COLOR = 14,
    TOP_SET_FG_COLOR = 18,
    TOP_DUPLICATE_MARKED = 20,
};

int TrackObjectOp(ProjektInfo* project, SampleInfo* track, int32_t value, int32_t position, int mode);
void RemovePlayListEntry(SampleInfo* track, PlayListEntry* object);
void RemoveObjectWithFollower(SampleInfo* track, PlayListEntry* object, PlayListEntry** next, int32_t* remaining);
int RemoveObjectsBySelection(ProjektInfo* project, int which);
int DeselectObjectsInRange(ProjektInfo* project, int32_t from, int32_t to);
void SelectAllObjects(ProjektInfo* project);
void InvertSelection(ProjektInfo* project);
void SetAudioMarkOnSelection(ProjektInfo* project);
void ClearAudioMarkOnSelection(ProjektInfo* project);
void ApplyTrackObjectOp(ProjektInfo* project, int mode, bool takeUndo);
void SetObjectAttributeOnSelection(ProjektInfo* project, int32_t value, int mode);
int ChooseObjectBGColor(ProjektInfo* project);
int ChooseObjectFGColor(ProjektInfo* project);
void SetHotSpotAtCursor(ProjektInfo* project);
PlayListEntry* FindFirstSelectedObject(ProjektInfo* project);
// Mutes the selected audio and MIDI objects, or plays them again (each is
// switched); the project is marked changed and redrawn.
void ToggleSelectedAudioObjectFlag(ProjektInfo* project);
void MuteAllTracksSaving(ProjektInfo* project);
void RestoreTrackMutes(ProjektInfo* project);

// State helpers.
void SetTrackObjectFlagsWhere(SampleInfo* track, uint32_t bits, uint32_t mask);
void SetObjectFlagsWhere(ProjektInfo* project, uint32_t bits, uint32_t mask);
// Clear bits of one flag word (ple_Flags3, ple_Flags4) of every object of a
// track, an arrangement or (ple_Flags3) every arrangement; with mark, objects
// that had any of them are redrawn.
void ClearTrackObjectBits(SampleInfo* track, uint32_t PlayListEntry::*word, uint32_t bits, bool mark);
void ClearProjektObjectBits(ProjektInfo* project, uint32_t PlayListEntry::*word, uint32_t bits, bool mark);
void ClearObjectFlagsInAllVIPs(uint32_t bits, bool mark);

// State helpers the editing commands and the effect pages will call (not built
// yet).
void SetTrackObjectFlags(SampleInfo* track, uint32_t bits);
void SetProjektObjectFlags(ProjektInfo* project, uint32_t bits);
void ClearTrackObjectFlags(SampleInfo* track, uint32_t bits);
void ClearObjectFlagsInProjekt(ProjektInfo* project, uint32_t bits);
void SetAllProjektStateFlags(uint32_t bits);
void ClearAllProjektStateFlags(uint32_t bits);
void ClearWaveProjektStateFlags(ProjektInfo* arrangement, uint32_t bits);
PlayListEntry* FindObjectBySourceFlags(ProjektInfo* project, uint32_t flags);
