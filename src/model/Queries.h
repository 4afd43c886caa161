// Read-only searches and counts over projects, tracks and objects: where an
// object lies, what covers a time, partners on neighbouring tracks, the
// project's extent and the distances used for snapping.
#pragma once

#include "model/records/ModelRecords.h"

// FindObjectOnNextTrack / FindObjectOnPrevTrack flags.
constexpr uint32_t PARTNER_SAME_GROUP = 0x01;
constexpr uint32_t PARTNER_OVERLAP = 0x02;
constexpr uint32_t PARTNER_VISUAL = 0x04;
constexpr uint32_t PARTNER_POSITION = 0x08;

bool IsHiddenObject(const PlayListEntry* object);
bool IsParkedObject(const PlayListEntry* object);
uint32_t ObjectMediaFlags(const PlayListEntry* object);

int32_t GetFirstObjectStart(ProjektInfo* project);
int32_t GetProjektEnd(ProjektInfo* project, bool withSize);

ProjektInfo* FindVIPOfObject(PlayListEntry* object);
ProjektInfo* FindVIPOfObjectEx(PlayListEntry* object, SampleInfo** track);
ProjektInfo* FindVIPAndTrackOfObject(PlayListEntry* object, SampleInfo** track);
ProjektInfo* FindVIPOfTrack(SampleInfo* track);
ProjektInfo* FindVIPUsingProjekt(ProjektInfo* project);
ProjektInfo* FindVIPUsingProjektAnywhere(ProjektInfo* project, int* place);
PlayListEntry* FindNextObjectUsingProjekt(ProjektInfo* project, PlayListEntry* after);
SampleInfo* FindTrackOfObject(PlayListEntry* object);
SampleInfo* FindTrackOfObjectInProjekt(ProjektInfo* project, PlayListEntry* object);
SampleInfo* GetProjektTrackAt(ProjektInfo* project, int32_t index);
PlayListEntry* FindObjectById(ProjektInfo* project, int64_t id);
void CopyObjectIds(PlayListEntry* target, const PlayListEntry* source);

PlayListEntry* FindObjectAtTimeWithFlags(ProjektInfo* arrangement, int32_t position, uint32_t mask);
PlayListEntry* FindObjectAtTimeOnTrack(ProjektInfo* project, int32_t position, int32_t index);
PlayListEntry* FindObjectNearestStart(SampleInfo* track, int32_t position, bool skipParked, int64_t mask);
PlayListEntry* FindFirstVisibleObjectIn(SampleInfo* track, int32_t from, int32_t to);
PlayListEntry* FindObjectWithLargestOverlap(SampleInfo* track, int32_t from, int32_t to, uint32_t mask);
PlayListEntry* FindFirstObjectEndingAfter(ProjektInfo* project, SampleInfo* track, int32_t position);
PlayListEntry* FindAudioObjectOverlapping(SampleInfo* track, int32_t from, int32_t to);
PlayListEntry* FindObjectByName(SampleInfo* track, const char* name);
PlayListEntry* FindObjectByNameInProjekt(ProjektInfo* project, const char* name);
PlayListEntry* GetFirstObjectAnyTrack(ProjektInfo* project, SampleInfo** track);
PlayListEntry* FindFirstSelectedObjectOnTrack(SampleInfo* track);
PlayListEntry* FindFirstSelectedObjectAndTrack(ProjektInfo* project, SampleInfo** track);
PlayListEntry* FindCurrentObject(ProjektInfo* project, SampleInfo** track);
PlayListEntry* GetCurrentOrFirstSelectedObject(ProjektInfo* project, SampleInfo** track = nullptr);
PlayListEntry* FindFirstAudioObject(ProjektInfo* project);
PlayListEntry* FindFirstVideoObject(ProjektInfo* project);
PlayListEntry* FindFirstPictureObject(ProjektInfo* project);
PlayListEntry* FindFirstVisualObject(ProjektInfo* project);
PlayListEntry* FindFirstSelectedAudioObject(ProjektInfo* project);
PlayListEntry* FindFirstSelectedMidiObject(ProjektInfo* project);
PlayListEntry* FindAudioObjectBeforeFirstSelected(ProjektInfo* project);
bool CanProcessSelectedAudio(ProjektInfo* project);
bool IsObjectInMarkedRange(ProjektInfo* project, PlayListEntry* object);
bool IsObjectMuted(PlayListEntry* object);

PlayListEntry* FindObjectOnNextTrack(PlayListEntry* object, SampleInfo* track, uint32_t flags, int32_t position);
PlayListEntry* FindObjectOnPrevTrack(PlayListEntry* object, SampleInfo* track, uint32_t flags, int32_t position);
PlayListEntry* FindAudioPartnerBelow(ProjektInfo* project, PlayListEntry* object);
PlayListEntry* FindVisualPartnerAbove(ProjektInfo* project, PlayListEntry* object);
PlayListEntry* FindNextObjectOnTrackBySample(PlayListEntry* object, SampleInfo* track);
PlayListEntry* FindObjectOnNextTrackAny(PlayListEntry* object, SampleInfo* track);
PlayListEntry* FindObjectOnPrevTrackAny(PlayListEntry* object, SampleInfo* track);
PlayListEntry* FindNextOverlappingObjectOnTrack(PlayListEntry* object, SampleInfo* track);
PlayListEntry* FindPrevOverlappingObjectOnTrack(PlayListEntry* object, SampleInfo* track);
bool IsPartnerObject(PlayListEntry* first, PlayListEntry* second);

int32_t CountObjects(ProjektInfo* arrangement);
int32_t CountPlainVideoObjects(ProjektInfo* arrangement);
int32_t CountVideoObjectsAt(ProjektInfo* project, int32_t position);
int32_t CountObjectsAt(ProjektInfo* arrangement, int32_t position);
int32_t CountSelectedObjectsAt(ProjektInfo* arrangement, int32_t position, bool strict);

int32_t GetSnapDistanceOnTrack(ProjektInfo* project, SampleInfo* track, int32_t position, int32_t bound,
                               uint32_t exclusion);
int32_t GetSnapDistance(ProjektInfo* project, int32_t position, uint32_t exclusion);
int32_t DistanceToNextObjectEdge(SampleInfo* track, int32_t position);
int32_t DistanceToNextObjectEdge(ProjektInfo* project, int32_t position);
int32_t DistanceToPrevObjectEdge(SampleInfo* track, int32_t position);
int32_t DistanceToPrevObjectEdge(ProjektInfo* project, int32_t position);

int32_t CountTempoObjects(ProjektInfo* arrangement);
int32_t CountFirstTrackPictureObjects(ProjektInfo* arrangement);
PlayListEntry* FindFirstSelectedObjectOfCurrentProjekt();
PlayListEntry* GetFirstVisualObjectIfShown(ProjektInfo* arrangement);
PlayListEntry* FindOverlappingVisualObject(PlayListEntry* object, SampleInfo* track, uint32_t mask, uint32_t flags);
PlayListEntry* FindFirstTitleObject(ProjektInfo* arrangement);
PlayListEntry* FindTitleOfGroup(ProjektInfo* arrangement, int32_t group);
PlayListEntry* GetNextObjectWithFlags(PlayListEntry* object, uint32_t mask, bool backward);
PlayListEntry* GetCurrentAudioObject(ProjektInfo* project);
PlayListEntry* FindOverlayPictureForObject(PlayListEntry* object, SampleInfo* track);
// The partner and its audio companions; the caller frees the array with delete[].
int32_t CollectAudioCompanions(ProjektInfo* project, PlayListEntry* object, PlayListEntry* partner,
                               PlayListEntry*** out);
