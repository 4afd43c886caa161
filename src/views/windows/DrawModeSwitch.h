// Switching a project to another draw mode: the next mode in the cycle or a
// requested one, the two arranger modes applied to every shown arrangement
// together, and the storyboard-active flag of the current arrangement.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

// The principal arranger mode: the alternative one while bit 0 of the
// DrawModeArranger setting is on.
int32_t PrincipalArrangerMode();
// requested -1 takes the next mode of the cycle. False when nothing changed.
bool SwitchViewMode(ProjektInfo* project, int32_t requested, bool refresh);
// Inverts the DrawModeArranger choice and switches a project that is not
// in a storyboard-like mode to the new principal mode.
void ToggleViewModeOption(ProjektInfo* current, bool refresh);
// An arrangement in a storyboard-like mode sets the flag, any other mode
// clears it.
void UpdateStoryboardFlag(ProjektInfo* project);
bool IsStoryboardActive();
// While a storyboard shows, every arrangement with a view is drawn again
// from scratch (the flag is the program's, not one movie's); otherwise only
// the current movie's arrangement is repainted, with its picture.
void RefreshArrangerDisplayMode();
// The objects of the first track that are slides (no flag 0x10000).
int32_t CountStoryboardSlides(ProjektInfo* project);
// The mode most recently switched to.
int32_t GetLastDrawMode();
