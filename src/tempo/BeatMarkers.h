// Beat markers: the beats the analysis found or the user set. A project
// keeps them as markers of type 17 named "Beat" in its marker list, or,
// when its time-stretch word asks for it, as DSP markers with status bit 2.
// Here they are added, counted, copied into the markers that travel with
// an object's audio, deleted, checked for the regularity the beat-based
// stretch needs and moved after a stretch.
#pragma once

#include "audio/MixHooks.h"
#include "model/records/ModelRecords.h"

#include <cstdint>
#include <vector>

// The caller's flag that allows the marker list.
constexpr uint32_t kBeatsInMarkerList = 0x4;
constexpr uint32_t kDspBeatBit = 0x2;

// "Beat" in any case, as the whole name.
bool IsBeatMarkerName(const char* name);
// Whether the project's beats go to its marker list for a caller's flags.
bool KeepsBeatsInMarkerList(const ProjektInfo* project, uint32_t flags);

// A marker of the beat type with the given name.
bool AddNamedMarker(ProjektInfo* project, int32_t position, const char* name);
// A "Beat" marker, or a DSP marker with the flags as its status (4 when 0).
bool AddProjectBeatMarker(ProjektInfo* project, int32_t position, uint32_t flags);
// The markers in [from, to] whose name holds "Beat" as written (by name,
// in the marker list), else the DSP markers that share a status bit with `flags`.
void DeleteBeatMarkers(ProjektInfo* project, int32_t from, int32_t to, bool byName, uint32_t flags);
// Mode 1 counts none.
int32_t CountBeatMarkers(ProjektInfo* project, int mode);
bool HasBeatMarkers(ProjektInfo* project, int32_t n, int mode);
int32_t CountDspBeatMarkers(ProjektInfo* project);
bool HasDspBeatMarkers(ProjektInfo* project, int32_t n);

// A marker appended to the list that travels with a stretch's audio:
// "Beat" unless named, a name of 30 or more characters cut to 29 (noted in
// `nameWasCut`). A second position of -2 makes it an information marker
// whose name the engine reads (tempo, length, data end); any other value
// below 0 leaves the marker without one.
StreamMarker& AddBeatMarker(std::vector<StreamMarker>& markers, int64_t position, const char* name, int32_t second,
                            bool& nameWasCut);
// The project's beat markers in [from, from + length) appended to
// `markers` at offset + (position - from); nothing unless the flags allow
// the marker list and the project keeps its beats there.
void CopyBeatMarkers(std::vector<StreamMarker>& markers, ProjektInfo* project, int64_t from, int64_t length,
                     int64_t offset, uint32_t flags);

// Whether the target's markers are regular enough to drive the beat-based
// stretch of the source: no gap above 50000 frames, and more than one
// (two when strict) but at most 15 in every 100000 frames.
bool CheckRegularBeatMarkers(const ProjektInfo* source, ProjektInfo* target, bool strict);

// The target's marker positions kept across a stretch run; false without
// a target, with no markers or with more than 100000.
bool SaveMarkerPositions(ProjektInfo* target, std::vector<int32_t>& saved);
// The target's markers within the source length replaced by "Beat"
// markers at the saved positions.
void RestoreBeatMarkers(ProjektInfo* target, int32_t sourceLength, const std::vector<int32_t>& saved);
// The positions the engine slices at: the target's markers from 0 below
// the source length (at most 15000), then the length, and the length
// once more three entries on when that fits; 0 entries without a target.
std::vector<int32_t> MarkerPositionsForEngine(ProjektInfo* target, int32_t sourceLength);
// Whether the target's markers can drive a beat stretch of the pass kind:
// always for kinds 1 to 3, else when a marker lies inside the source and
// no gap (the first from 0) exceeds 100000 frames.
bool MarkersUsable(ProjektInfo* target, int32_t sourceLength, int32_t passKind);

// After a stretch by `factor`: the target's markers become "Beat" markers
// at their stretched places, and DSP markers without status bit 4 move too.
void TransferBeatMarkersAfterStretch(ProjektInfo* target, double factor, int32_t offset);
