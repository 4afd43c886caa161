// Where a file or clip dragged over a view would land: the position on a
// track, the slot between the storyboard's slides, the drop marker drawn at
// that slot and the object under a point.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/win32/Geometry.h"

#include <climits>
#include <cstdint>

class CDC;

// No storyboard slot was found.
constexpr int32_t kNoDropSlot = INT_MAX;

// A storyboard-like draw mode: the first track is laid out as slides.
bool IsStoryboardLikeMode(const ProjektInfo* project);

// The samples the file takes in the project; -1 when unknown.
int32_t FileLengthInProject(ProjektInfo* project, const char* path);

// The time at x, moved left by half the file's length (at most a twentieth
// of the visible length) unless noCentre, snapped to the cursor, object
// edges, the grid and frames; never negative.
int32_t DropPositionForFile(ProjektInfo* project, const TrackViewRect* view, const char* path, int32_t x,
                            bool noCentre);

// On the track under the point, the first object whose span strictly holds
// the time at x and whose sample flags share a bit with mask.
PlayListEntry* FindObjectAtPoint(ProjektInfo* project, int32_t x, int32_t y, uint32_t mask);

// The object index on the track (placeholders count) a drop at x goes
// before; the object count after the last. Unless exact, a clip of a group
// stands for its group: the slot before or after the whole group, whichever
// side of it x is nearer.
int32_t DropSlotIndex(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, int32_t x, bool exact);

// The vertical line of the marker at the slot: the left edge of the object
// at it (the right edge of the last after the last), or time 0 of an empty
// track.
bool GetDropMarkerRect(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, int32_t slot, RECT* marker);

// DropSlotIndex and the marker GetDropMarkerRect places at that slot, found
// together; false when the marker has no place.
bool GetDropSlotAndMarker(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, int32_t x, bool exact,
                          int32_t* slot, RECT* marker);

// Two triangles and the line between them, interrupted by the gap (no gap:
// top == bottom); black with noColour, else the destination colour.
void DrawDropMarkerShape(CDC* dc, const RECT& marker, const RECT& gap, bool noColour);

// The colour of the destination marker of the active skin ("ARRANGER" /
// "DESTINATION_MARKER_COLOR", per skin "%s_Skin%02d"), pure red by default.
COLORREF DestinationMarkerColour();
// Forgets the colours read, so that a changed skin is read again.
void ForgetDestinationMarkerColours();

// The media a file brings by its import type: MF_VIDEO, MF_PICTURE, sound
// (MF_STEREO), MF_MIDI or MF_TITLE; 0 for anything else.
uint32_t FileMediaKind(const char* path);
// The track a file dropped on the storyboard goes to: its default track,
// moved by its media (pictures and videos to the first row, where the slides
// are; sound to the sound tracks).
int32_t StoryboardTrackForFile(ProjektInfo* project, const char* path);

// In a storyboard-like mode with track 0: the slot under the point of the
// window (client coordinates) becomes the drop position, and the file's
// default track the track; on another track than the first the slot is
// turned into the time of the slot on the first track.
void StoryboardDropPosition(const char* path, int32_t importType, POINT point, ProjektInfo* project, int32_t* position,
                            int32_t* track);
