// Making room in an arrangement for inserted material: flagging the objects
// that take part (from a position on, ending at a position, per track, per
// group or per chain of linked objects), splitting the objects that span
// the position, moving the flagged objects as one selection (restoring the
// user's selection afterwards), and moving the objects of a scratch
// arrangement into a real one.
#pragma once

#include "platform/win32/Errors.h"
#include "platform/win32/Types.h"

#include <cstdint>

struct ProjektInfo;
struct SampleInfo;
struct PlayListEntry;

// First and last track index; a first index below 0 counts as 0, a last
// one below 0 or beyond the tracks as the last track.
struct TrackRange {
    int32_t first = 0;
    int32_t last = -1;
};
constexpr TrackRange ALL_TRACKS{0, -1};

PlayListEntry* FindLastObjectFrom(SampleInfo* track, int32_t position);
PlayListEntry* FindObjectFromInTracks(ProjektInfo* project, int32_t position, TrackRange range);
HRESULT FlagObjectOrGroupFrom(ProjektInfo* project, PlayListEntry* object, int32_t position, uint32_t bits);
HRESULT FlagTrackObjectsFrom(SampleInfo* track, int32_t position, uint32_t bits, bool partners);
HRESULT FlagObjectsFromAllTracks(ProjektInfo* project, int32_t position, uint32_t bits);
HRESULT FlagObjectsFromTracks(ProjektInfo* project, int32_t position, uint32_t bits, TrackRange range);
HRESULT FlagObjectOrGroupEndingAt(ProjektInfo* project, PlayListEntry* object, int32_t position, uint32_t bits);
HRESULT FlagTrackObjectsEndingAt(SampleInfo* track, int32_t position, uint32_t bits, bool groupAware);
HRESULT FlagObjectsEndingAt(ProjektInfo* project, int32_t position, uint32_t bits, TrackRange range);
int32_t SelectLinkedObjectsFrom(ProjektInfo* project, int32_t position, int32_t track);
void SelectLinkedTracksFrom(ProjektInfo* project, int32_t position, int32_t track);
void RestoreSelectionAfterMove(ProjektInfo* project);
// 0; 1 when the length is 0; E_INVALIDARG.
HRESULT MoveObjectsFrom(ProjektInfo* project, int32_t position, int32_t length, bool linked, TrackRange range);
HRESULT ResizeEndingObjectsAndMove(ProjektInfo* project, int32_t position, int32_t length, bool followers,
                                   int32_t track, int32_t followFrom, int32_t secondTrack, TrackRange range);
// 0 split, 1 nothing to split, E_FAIL a split failed.
HRESULT SplitGroupAt(int32_t group, ProjektInfo* project, int32_t position);
HRESULT SplitObjectOrGroupAt(PlayListEntry* object, SampleInfo* track, ProjektInfo* project, int32_t position);
HRESULT SplitTrackObjectsAt(SampleInfo* track, ProjektInfo* project, int32_t position);
HRESULT SplitTracksAt(ProjektInfo* project, int32_t position, TrackRange range);
HRESULT RegroupObjectsFrom(ProjektInfo* project, int32_t position);
HRESULT SplitTrackAtPosition(SampleInfo* track, ProjektInfo* project, int32_t position);
HRESULT SplitTracksAtPosition(ProjektInfo* project, int32_t position, TrackRange range);
HRESULT MakeRoom(ProjektInfo* project, int32_t position, int32_t length, TrackRange range, bool linked);
HRESULT ClearTracksRange(ProjektInfo* project, int32_t position, int32_t length, TrackRange range);
void MoveObjectToTrackSorted(SampleInfo* source, SampleInfo* target, PlayListEntry* object, int32_t shift);
void MoveTrackObjectsSorted(SampleInfo* source, SampleInfo* target, int32_t shift);
// Moves the clip's objects into the target from the first track on, so
// that the clip's first object lands on the position; the clip is emptied.
void MoveClipTracksInto(ProjektInfo* target, int32_t position, int32_t firstTrack, ProjektInfo* clip);
