// Cutting the objects of an arrangement at a time ("Taglia scene"),
// removing a scene's start or end at the play cursor with the gap closed,
// and the ripple delete of the first track's selected objects.
#pragma once

#include "model/records/ModelRecords.h"

// Flags of SplitObjectsAt: which pieces lose their selection afterwards.
constexpr uint32_t SPLIT_DESELECT_LEFT = 1;
constexpr uint32_t SPLIT_DESELECT_RIGHT = 2;

// The first object, in track order, with start <= time <= temporary end
// (and selected for FindSelectedObjectAt); its track when asked.
PlayListEntry* FindObjectAt(ProjektInfo* project, int32_t time, SampleInfo** track = nullptr);
PlayListEntry* FindSelectedObjectAt(ProjektInfo* project, int32_t time, SampleInfo** track = nullptr);

// Splits the selected objects strictly spanning the time, or every such
// object when none of them is selected; the pieces right of the cut form
// groups of their own. True when anything was split.
bool SplitObjectsAt(ProjektInfo* project, int32_t time, uint32_t flags);
bool SplitObjectsAtCursor(ProjektInfo* project, uint32_t flags);
// 1, or 0 at the first split that fails.
int SplitSelectedObjectsAt(ProjektInfo* project, int32_t time);

// Splits at the time and removes the scene's part before it (keepRight
// false) or after it, closing the gap. False when nothing was split.
int TrimSceneAt(ProjektInfo* project, int32_t time, bool keepRight);
int TrimSceneStart(ProjektInfo* project, int32_t time);
int TrimSceneEnd(ProjektInfo* project, int32_t time);

// Removes the object and moves everything behind it left by the gap up
// to the next object's start (its own end when it is the last).
void RemoveObjectAndCloseGap(PlayListEntry* object, PlayListEntry** next, int32_t* remaining, SampleInfo* track,
                             ProjektInfo* project);
// Removes the selected objects (or the first track's object at the play
// cursor with its group): the first track's close their gaps, the other
// tracks' leave theirs.
int RippleDeleteSelected(ProjektInfo* project);

// The document's commands: the cut and the trims at the snapped play
// cursor, and the ripple delete, each followed by a redraw and one undo
// snapshot. False for another command.
constexpr int32_t ID_CUT_SCENE = 33482;
constexpr int32_t ID_TRIM_SCENE_START = 33483;
constexpr int32_t ID_TRIM_SCENE_END = 33484;
constexpr int32_t ID_RIPPLE_DELETE = 35210;
bool RunSceneCutCommand(ProjektInfo* project, int32_t command);
