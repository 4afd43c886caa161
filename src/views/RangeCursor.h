// The play cursor and the cursor range of a range view: the cursor is the
// START marker (ri_Left), the range runs to ri_Right; commands move the
// range or one of its ends, every change writing the whole record at once.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

// ri_Left; 0 without project.
int32_t GetPlayCursorPos(const ProjektInfo* project);
// Moves the START marker (and with it ri_Left).
void SetPlayCursorPos(ProjektInfo* project, int32_t position, int32_t margin, uint32_t moveFlags);
// Stores the range, tells who shows the cursor, and asks a playing project to stop.
void SetCursorRange(ProjektInfo* project, int32_t left, int32_t right);
// The range a range gesture or command started from: kept at each press and
// after each range command, and given back by RestoreSavedCursorRange.
void SaveCursorRange(const ProjektInfo* project);
// False when the project's range was never saved.
bool RestoreSavedCursorRange(ProjektInfo* project);

// Kinds of the range moves: both ends by the amount, one end by it or to
// it, collapse, by the range's own length, to an end of the project.
enum class RangeMove {
    BothBy = 0,
    LeftBy = 1,
    RightBy = 2,
    Collapse = 3,     // backward: the right end to the left; forward: the left to the right
    ToProjectEnd = 4, // backward: left to 0; forward: right to pi_Size
    ByLength = 5,
    BothToEnd = 6,    // backward: both 0; forward: both pi_Size
    WholeProject = 7, // forward only
    LeftTo = 9,       // backward only
};
void MoveCursorRangeBackward(ProjektInfo* project, RangeMove kind, int32_t amount);
void MoveCursorRangeForward(ProjektInfo* project, RangeMove kind, int32_t amount);
