// Markers (cursor entries) of a project: named positions in pi_CursorList,
// ascending by position. The start marker is the play cursor (mirrored in
// ri_Left), the end marker closes the marked block (ri_Right).
#pragma once

#include "model/records/ModelRecords.h"

// Marker types (mle_Type).
enum : int32_t {
    MARKER_GENERAL = 0,
    MARKER_START = 1,
    MARKER_END = 2,
    MARKER_SCRIPT = 3,
    MARKER_SCENE = 4,
    MARKER_POSITION = 5,
    MARKER_CHAPTER = 6,
    MARKER_BPM_BAR = 7,
    MARKER_BPM_QUARTER = 8,
    MARKER_COMM_START = 9,
    MARKER_COMM_END = 10,
    MARKER_COMM_MID = 11,
    MARKER_THRUB_START = 12,
    MARKER_THRUB_END = 13,
    MARKER_SMOOTH_START = 14,
    MARKER_SMOOTH_END = 15,
    MARKER_PLAY = 16,
    MARKER_BEAT = 17,
    MARKER_HARMONY = 18,
    MARKER_EMOTION = 20,
    MARKER_ANY = 23, // search wildcard: every type above 0
};

// Move flags of MoveCursorEntry.
constexpr uint32_t MCE_STOP_IF_NEEDED = 0x01;
constexpr uint32_t MCE_MAY_EXTEND = 0x02;
constexpr uint32_t MCE_PIN_AT_END = 0x04;
constexpr uint32_t MCE_NO_REDRAW = 0x08;
constexpr uint32_t MCE_NO_VIDEO_FRAME = 0x10;
constexpr uint32_t MCE_NO_GROUP_FOLLOW = 0x20;
constexpr uint32_t MCE_NO_PIN_CHECK = 0x40;
constexpr uint32_t MCE_KEEP_START_TARGET = 0x80;
constexpr uint32_t MCE_PASS_POSITION = 0x200;
constexpr uint32_t MCE_CACHED_FRAME = 0x800;

// Where a new marker goes: its position (twice), two bounds and its name.
struct MarkerPlacement {
    int32_t mp_Position = 0;
    int32_t mp_Position2 = 0;
    int32_t mp_Upper = 0x7fff;
    int32_t mp_Lower = -0x8000;
    const char* mp_Name = nullptr;
};

// A record that follows the start and end markers (for instance a loop
// region of the transport): start and end become ri_Left and ri_Right, the
// two time words shift by the same amounts.
struct MarkerFollower {
    int32_t mf_Start;
    int32_t mf_End;
    int32_t mf_Time[2];
};

MarkerListEntry* AllocCursorEntry(const char* file, long line);
void FreeCursorEntry(MarkerListEntry* marker);
void FreeCursorList(ListHeader* list, int32_t* count);
MarkerListEntry* NewCursorEntry(ProjektInfo* project, int32_t type, const MarkerPlacement* placement,
                                const MarkerListEntry* templateMarker);
void DeleteCursorEntry(ProjektInfo* project, MarkerListEntry* marker);
void DeleteCursorEntriesInRange(ProjektInfo* project, int32_t from, int32_t to, const char* namePart, bool redraw);
// The scene markers (type 4) lying in [from, to].
void DeleteSceneMarkersInRange(ProjektInfo* project, int32_t from, int32_t to, bool redraw);
void CopyCursorEntry(MarkerListEntry* target, const MarkerListEntry* source);
void InsertCursorEntrySorted(ProjektInfo* project, MarkerListEntry* marker);
void ResortCursorEntry(ProjektInfo* project, MarkerListEntry* marker);

MarkerListEntry* FindCursorEntry(ProjektInfo* project, int32_t type, const char* name);
int32_t FindAdjacentMarkerPosition(ProjektInfo* project, int32_t position, int direction, int32_t type,
                                   int32_t secondType);
MarkerListEntry* FindAdjacentCursorEntry(ProjektInfo* project, int32_t position, int direction, int32_t type,
                                         int32_t secondType);
int32_t DistanceToPrevMarker(ProjektInfo* project, int32_t position, int mode);
MarkerListEntry* FindStartMarker(ProjektInfo* project);
MarkerListEntry* FindEndMarker(ProjektInfo* project);
int32_t GetStartMarkerPosition(ProjektInfo* project);
int32_t GetEndMarkerPosition(ProjektInfo* project);
bool IsStartMarker(const MarkerListEntry* marker);
bool IsPositionMarker(const MarkerListEntry* marker);
bool IsRangeBorderMarker(ProjektInfo* project, const MarkerListEntry* marker);
bool IsClickableMarker(const MarkerListEntry* marker);

MarkerListEntry* SetCursorEntry(ProjektInfo* project, const char* name, int32_t type, int32_t position,
                                uint32_t extraFlags);
void MoveCursorEntry(ProjektInfo* project, MarkerListEntry* marker, int32_t position, int32_t margin, uint32_t flags,
                     MarkerFollower* follower);
void MoveCursorEntryBy(ProjektInfo* project, MarkerListEntry* marker, int32_t count, double step, int32_t margin,
                       uint32_t flags);
int SetStartEndMarkers(ProjektInfo* project, int32_t start, int32_t end);
void NormalizeStartEndMarkers(ProjektInfo* project, MarkerListEntry* moved);
void CheckEndMarkerAtProjektEnd(ProjektInfo* project, MarkerListEntry* end);
void EnsureCursorEntryGroup(MarkerListEntry* marker, MarkerListEntry* partner);
void CopyMarkersInRange(ProjektInfo* source, ProjektInfo* target, int32_t from, int32_t to);
void CopyMarkersShifted(ProjektInfo* source, ProjektInfo* target, int32_t shift, int32_t extra);

// Play cursor and position-marker commands: the transport and the keys and
// menus of the arrangement window will call them (not built yet).
void GoToPositionMarker(ProjektInfo* project, int32_t number);
void SetPositionMarker(ProjektInfo* project, int32_t number, bool atPlayPosition);
void DeleteNumberedPositionMarkers(ProjektInfo* project);
void SpreadPositionMarkers(ProjektInfo* project);
void SetPlayCursorPosition(ProjektInfo* project, int32_t position, bool scrollOnly);
void LocatePlayCursor(ProjektInfo* project, int32_t position);
void LocatePlayCursorToStart(ProjektInfo* project);
void MoveEndMarkerToProjektEnd(ProjektInfo* project);
// Key flags: 0x4000 auto-repeat; modifier state passed by the caller.
constexpr uint32_t NUDGE_SHIFT = 0x01;
constexpr uint32_t NUDGE_CTRL = 0x02;
constexpr uint32_t NUDGE_REPEAT = 0x4000;
void NudgePlayCursor(ProjektInfo* project, UINT key, int32_t repeat, uint32_t keyFlags, int32_t margin,
                     ProjektInfo* baseProject);
void StepPlayCursorBack(ProjektInfo* project);
void StepPlayCursorForward(ProjektInfo* project);
double GetNudgeStep(ProjektInfo* project, bool large);
double GetMarkerStep(ProjektInfo* project, int kind);
double GetSnapStep(ProjektInfo* project);
void MoveCursorEntryByFrames(ProjektInfo* project, MarkerListEntry* marker, int32_t count, int32_t margin);
void MoveCursorEntryBySteps(ProjektInfo* project, MarkerListEntry* marker, int32_t count, int32_t margin);
void MoveStartMarkerByFrames(ProjektInfo* project, int32_t count, int32_t margin);
void MoveStartMarkerBySteps(ProjektInfo* project, int32_t count, int32_t margin);
COLORREF GetCursorColor();
void ResetCursorColorCache();
const char* GetCursorTypeShortName(int32_t type);
// The type's name as the model inspection shows it; "(unknown)" otherwise.
const char* GetCursorTypeName(int32_t type);
bool IsPlayCursorVisible(ProjektInfo* project);

// Marker searches: the views' range mouse and zoom, the audio cleaning and the
// tempo tools will call them (not built yet).
void ClearCursorEntryGroup(MarkerListEntry* marker);
void CreateMarkersFromRange(ProjektInfo* project);
int32_t DistanceToNextMarker(ProjektInfo* project, int32_t position, int mode);
MarkerListEntry* FindCursorEntryByName(ProjektInfo* project, const char* name);
MarkerListEntry* FindEndMarkerOf(ProjektInfo* project, MarkerListEntry* marker);
MarkerListEntry* FindNextCursorEntryOfType(MarkerListEntry* marker, int32_t type);
MarkerListEntry* FindStartMarkerOf(ProjektInfo* project, MarkerListEntry* marker);
int32_t GetFirstEndMarkerPosition(ProjektInfo* project);
int32_t GetLastStartMarkerPosition(ProjektInfo* project);
