// Lookups of a project's tracks, view records and objects by index, for the
// views, the drawing code and the effect-file writer, and a few questions
// about a whole project (shown track numbers, track ends, link slots).
#pragma once

#include "model/records/ModelRecords.h"

// Slots 0..2; the first track shown in a view slot and its view record.
SampleInfo* GetFirstShownTrack(ProjektInfo* project, int32_t slot);
TrackViewRect* GetTrackViewData(ProjektInfo* project, int32_t slot);
TrackViewRect* GetCurrentTrackViewData(ProjektInfo* project);
// Null for a track that is not linked into a list.
TrackViewRect* GetViewRecordOfTrack(SampleInfo* track, int32_t slot);
TrackViewRect* GetActiveViewRecordOfTrack(ProjektInfo* project, SampleInfo* track);
TrackViewRect* GetTrackViewRecordsAt(ProjektInfo* project, int32_t index);
// The number of tracks with a height in the slot before the track; -1 when
// the track is absent or has no height there.
int32_t GetShownTrackNumber(ProjektInfo* project, SampleInfo* track, int32_t slot);
int32_t FindTrackIndexInAllVIPs(PlayListEntry* object);
// The end of the track's last object, or of the one before it when the last
// is a smart-preview object; 0 for an empty track.
int32_t GetTrackEndBeforePreview(SampleInfo* track);
int32_t GetTrackEndTimeAt(ProjektInfo* project, int32_t index);
PlayListEntry* GetLastObjectOnTrack(ProjektInfo* project, int32_t index);
// The objects of a link slot, on every track or on one.
int32_t CountObjectsWithLinkSlot(int32_t slot, ProjektInfo* project, SampleInfo* track);
// A new array (the caller frees it with delete[]) in track and list order;
// null with nothing written when there are none.
PlayListEntry** CollectObjectsWithLinkSlot(int32_t* count, int32_t slot, ProjektInfo* project, SampleInfo* track);
bool TrackHasVisualOrPartneredAudio(SampleInfo* track);

// The project is locked (project flag 0x10).
bool IsProjektLocked(const ProjektInfo* project);
// Any project that is not locked; false for none or (after message 1584) a
// locked one.
bool CheckProjektEditable(ProjektInfo* project);
// Deselects every object of an arrangement (and clears the current-object
// mark), selects the given one, and answers the last one that was selected.
PlayListEntry* ClearSelectionGetLastSelected(ProjektInfo* project, PlayListEntry* object);
// 16 bars at 120 BPM for the three long styles, else 4 bars.
int32_t GetStylePreviewLength(const char* path);
