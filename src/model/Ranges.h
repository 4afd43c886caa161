// Named ranges of a project (pi_RangeList, at most 16, ascending by index),
// each tied to one key of the program-wide range key table.
#pragma once

#include "model/records/ModelRecords.h"

#include <string>
#include <vector>

constexpr int32_t RANGE_KEY_COUNT = 17; // entry 0 "stop" is no range key
constexpr int32_t MAX_RANGES = 16;

// The bounds and names a range is set from.
struct RangeDescription {
    int32_t rd_Start;
    int32_t rd_End;
    const char* rd_LongName;
    const char* rd_ShortName;
};

// The timeline's range colours: font, 16 ranges, upper and lower frame,
// and the top and bottom of the range band.
struct TimelineRangeColors {
    COLORREF trc_Font;
    COLORREF trc_Range[16];
    COLORREF trc_UpperFrame;
    COLORREF trc_LowerFrame;
    int32_t trc_Top;
    int32_t trc_Bottom;
};

// Updates the range of the short name's key or adds one at the lowest free
// index; null for a short name that names no key.
RangeListEntry* SetRangeListEntry(ProjektInfo* project, const RangeDescription* description);
// A new range at the lowest free index, tied to no key (a take's range);
// null when all 16 are used.
RangeListEntry* AddRangeEntry(ProjektInfo* project, const RangeDescription* description);
RangeListEntry* AddRangeFromMarkers(ProjektInfo* project);
// The marked range stored as the range of key entry n (1..16); null for an
// empty range or an entry that is no range key.
RangeListEntry* StoreMarkedRange(ProjektInfo* project, int32_t entry);
RangeListEntry* AllocRangeEntry(const char* file, long line);
void FreeRangeEntry(RangeListEntry* range);
void FreeRangeList(ListHeader* list, int32_t* count);
RangeListEntry* FindRangeByShortName(ProjektInfo* project, const char* shortName);
// Whether a range of the project has this short name, in any case.
bool RangeNameExists(ProjektInfo* project, const char* name);
// The name itself when the project has no range of that short name (in any
// case); else
// the name cut before its first character that is not a letter, with " 2"
// ... " 99" until no range has it (the last one tried when all are taken).
std::string MakeUniqueRangeName(ProjektInfo* project, const char* name);
RangeListEntry* FindRangeByIndex(ProjektInfo* project, int32_t index);
RangeListEntry* FindRangeOfKey(ProjektInfo* project, int32_t keyEntry);
int32_t FindRangeKeyIndex(const char* shortName);
const char* GetRangeKeyShortName(int32_t entry);
const char* GetRangeKeyLongName(int32_t entry);
double GetSamplesPerBeat(ProjektInfo* project);
int32_t SnapToBeat(ProjektInfo* project, int32_t position);
int32_t GetSnappedStartMarkerPosition(ProjektInfo* project);
int32_t GetSnappedEndMarkerPosition(ProjektInfo* project);
std::vector<int32_t> GetRangeIndexesByStart(ProjektInfo* project);
bool GetTimelineRangeColors(TimelineRangeColors* colors);
void ResetTimelineRangeColorCache();
// Copies the ranges starting in [from, to] (shifted by -from) into the
// target as they are, indexes and all (clipboards and undo copies).
void CopyRangesInRange(ProjektInfo* source, ProjektInfo* target, int32_t from, int32_t to);
// The ranges lying wholly in [from, to], moved by shift, each with a short
// name the target does not have yet and its musical positions in the target.
void CopyRangesShifted(ProjektInfo* source, ProjektInfo* target, int32_t from, int32_t to, int32_t shift);

// Called by the keys of the arrangement window (not built yet).
UINT GetRangeKeyCode(int32_t entry);
