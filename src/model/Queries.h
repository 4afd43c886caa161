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
// The first object of the master track, whose effects act on the whole
// movie; null without arrangement, master track or object.
PlayListEntry* GetFirstMasterObject(ProjektInfo* project);
int32_t GetProjektEnd(ProjektInfo* project, bool withSize);

ProjektInfo* FindVIPOfObject(PlayListEntry* object);
ProjektInfo* FindVIPAndTrackOfObject(PlayListEntry* object, SampleInfo** track);
ProjektInfo* FindVIPOfTrack(SampleInfo* track);
SampleInfo* FindTrackOfObject(PlayListEntry* object);
SampleInfo* FindTrackOfObjectInProjekt(ProjektInfo* project, PlayListEntry* object);
SampleInfo* GetProjektTrackAt(ProjektInfo* project, int32_t index);
// The index of a track (or of a sample in a wave project); -1 when the
// project does not hold it.
int32_t GetProjektTrackIndex(ProjektInfo* project, const SampleInfo* track);
PlayListEntry* FindObjectById(ProjektInfo* project, int64_t id);

PlayListEntry* FindObjectAtTimeWithFlags(ProjektInfo* arrangement, int32_t position, uint32_t mask);
PlayListEntry* FindObjectAtTimeOnTrack(ProjektInfo* project, int32_t position, int32_t index);
PlayListEntry* FindObjectNearestStart(SampleInfo* track, int32_t position, bool skipParked, int64_t mask);
PlayListEntry* FindObjectByName(SampleInfo* track, const char* name);
PlayListEntry* FindFirstSelectedObjectAndTrack(ProjektInfo* project, SampleInfo** track);
PlayListEntry* FindCurrentObject(ProjektInfo* project, SampleInfo** track);
PlayListEntry* GetCurrentOrFirstSelectedObject(ProjektInfo* project, SampleInfo** track = nullptr);
PlayListEntry* FindFirstSelectedAudioObject(ProjektInfo* project);
PlayListEntry* FindFirstMidiObject(ProjektInfo* project);
PlayListEntry* FindFirstSelectedMidiObject(ProjektInfo* project);

PlayListEntry* FindObjectOnNextTrack(PlayListEntry* object, SampleInfo* track, uint32_t flags, int32_t position);
PlayListEntry* FindObjectOnPrevTrack(PlayListEntry* object, SampleInfo* track, uint32_t flags, int32_t position);
PlayListEntry* FindAudioPartnerBelow(ProjektInfo* project, PlayListEntry* object);
PlayListEntry* FindNextOverlappingObjectOnTrack(PlayListEntry* object, SampleInfo* track);
bool IsPartnerObject(PlayListEntry* first, PlayListEntry* second);

int32_t CountObjects(ProjektInfo* arrangement);
// The objects shown in the picture: video, picture and title objects that
// are not hidden.
int32_t CountVisualObjects(ProjektInfo* arrangement);
bool HasUnhiddenObjects(ProjektInfo* arrangement); // CountObjects > 0, stopping at the first
int32_t CountObjectsAt(ProjektInfo* arrangement, int32_t position);

int32_t GetSnapDistanceOnTrack(ProjektInfo* project, SampleInfo* track, int32_t position, int32_t bound,
                               uint32_t exclusion);
int32_t GetSnapDistance(ProjektInfo* project, int32_t position, uint32_t exclusion);
int32_t DistanceToNextObjectEdge(SampleInfo* track, int32_t position);
int32_t DistanceToNextObjectEdge(ProjektInfo* project, int32_t position);
int32_t DistanceToPrevObjectEdge(SampleInfo* track, int32_t position);
int32_t DistanceToPrevObjectEdge(ProjektInfo* project, int32_t position);

int32_t CountTempoObjects(ProjektInfo* arrangement);
PlayListEntry* GetFirstVisualObjectIfShown(ProjektInfo* arrangement);
PlayListEntry* FindOverlappingVisualObject(PlayListEntry* object, SampleInfo* track, uint32_t mask, uint32_t flags);
PlayListEntry* FindOverlayPictureForObject(PlayListEntry* object, SampleInfo* track);
// The partner and its audio companions; the caller frees the array with delete[].
int32_t CollectAudioCompanions(ProjektInfo* project, PlayListEntry* object, PlayListEntry* partner,
                               PlayListEntry*** out);

// Called by the audio and video engines and the video style wizard (not built yet).
bool IsObjectMuted(PlayListEntry* object);
ProjektInfo* FindVIPOfObjectEx(PlayListEntry* object, SampleInfo** track);
PlayListEntry* FindObjectOnNextTrackAny(PlayListEntry* object, SampleInfo* track);
PlayListEntry* FindNextObjectOnTrackBySample(PlayListEntry* object, SampleInfo* track);
// The sound the audio-video offset shifts: the current or first selected
// object, or for a picture the sound aligned with it on the next track.
PlayListEntry* FindOffsetObject(ProjektInfo* project);
int32_t CountFirstTrackPictureObjects(ProjektInfo* arrangement);

// Called by the application shell's commands, the views, the video monitor, the
// recorder and the object dialogs (not built yet).
PlayListEntry* FindFirstPictureObject(ProjektInfo* project);
PlayListEntry* FindFirstSelectedObjectOfCurrentProjekt();
PlayListEntry* FindFirstTitleObject(ProjektInfo* arrangement);
PlayListEntry* FindFirstVideoObject(ProjektInfo* project);
PlayListEntry* GetFirstObjectAnyTrack(ProjektInfo* project, SampleInfo** track);
int32_t CountPlainVideoObjects(ProjektInfo* arrangement);
PlayListEntry* GetNextObjectWithFlags(PlayListEntry* object, uint32_t mask, bool backward);
PlayListEntry* GetCurrentAudioObject(ProjektInfo* project);
PlayListEntry* FindFirstAudioObject(ProjektInfo* project);

// Called by the model's editing commands: block edits, splitting, the object
// dialogs and the processing of selected audio (not built yet).
bool CanProcessSelectedAudio(ProjektInfo* project);
void CopyObjectIds(PlayListEntry* target, const PlayListEntry* source);
int32_t CountSelectedObjectsAt(ProjektInfo* arrangement, int32_t position, bool strict);
int32_t CountVideoObjectsAt(ProjektInfo* project, int32_t position);
PlayListEntry* FindAudioObjectBeforeFirstSelected(ProjektInfo* project);
PlayListEntry* FindAudioObjectOverlapping(SampleInfo* track, int32_t from, int32_t to);
// The first object of the track that overlaps [start, end).
PlayListEntry* FindObjectInTimeRange(ProjektInfo* project, SampleInfo* track, int32_t start, int32_t end);
PlayListEntry* FindFirstObjectEndingAfter(ProjektInfo* project, SampleInfo* track, int32_t position);
PlayListEntry* FindFirstSelectedObjectOnTrack(SampleInfo* track);
PlayListEntry* FindFirstVisibleObjectIn(SampleInfo* track, int32_t from, int32_t to);
PlayListEntry* FindFirstVisualObject(ProjektInfo* project);
PlayListEntry* FindNextObjectUsingProjekt(ProjektInfo* project, PlayListEntry* after);
PlayListEntry* FindObjectByNameInProjekt(ProjektInfo* project, const char* name);
PlayListEntry* FindObjectOnPrevTrackAny(PlayListEntry* object, SampleInfo* track);
PlayListEntry* FindObjectWithLargestOverlap(SampleInfo* track, int32_t from, int32_t to, uint32_t mask);
PlayListEntry* FindPrevOverlappingObjectOnTrack(PlayListEntry* object, SampleInfo* track);
PlayListEntry* FindTitleOfGroup(ProjektInfo* arrangement, int32_t group);
ProjektInfo* FindVIPUsingProjekt(ProjektInfo* project);
ProjektInfo* FindVIPUsingProjektAnywhere(ProjektInfo* project, int* place);
PlayListEntry* FindVisualPartnerAbove(ProjektInfo* project, PlayListEntry* object);
bool IsObjectInMarkedRange(ProjektInfo* project, PlayListEntry* object);
