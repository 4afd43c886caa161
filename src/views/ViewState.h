// Which view slot of a project is current, and the first view's window kept
// per draw-mode family: leaving the arranger for the storyboard (or back)
// saves the window of the mode left and brings back that of the mode entered.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

// Saved view state slots: the arranger modes, the storyboard window's modes
// and the multi-line storyboard's modes.
constexpr int32_t VIEW_STATE_ARRANGER = 0;
constexpr int32_t VIEW_STATE_STORYBOARD = 1;
constexpr int32_t VIEW_STATE_MULTILINE = 2;

// Marks on every track's records which view slot is the current one.
void SetViewTrackSelection(ProjektInfo* project);
// Keeps view 0's window and visible tracks of the first track in the slot.
void SaveViewState(ProjektInfo* project, int32_t slot);
// Applies a saved window to view 0 of every track (the arranger slot also
// its visible tracks, growing the project when the window reaches past its
// end); false for an empty slot.
bool RestoreViewState(ProjektInfo* project, int32_t slot);
// Called once pi_DrawMode holds the new mode.
void OnDrawModeChanged(ProjektInfo* project, int32_t oldMode);
