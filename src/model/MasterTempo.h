// A movie's master tempo changed with its objects kept on their beats: each
// object remembers where it starts at the movie's first tempo (its tempo
// reference), so repeated changes come back to the same positions; sounds
// are stretched, pictures and video play longer or shorter.
#pragma once

#include "model/records/ModelRecords.h"

// The object's start at the movie's first tempo, computed anew.
bool ComputeObjectTempoReference(ProjektInfo* movie, PlayListEntry* object);
// The stored reference kept while it still fits the object's start.
bool EnsureObjectTempoReference(ProjektInfo* movie, PlayListEntry* object);
// Every object but `except` moved and stretched to the new tempo.
bool AdaptObjectsToMasterTempo(ProjektInfo* movie, double tempo, PlayListEntry* except);
// The movie at the new tempo (the master's tempo factor taken for a factor
// of 0): 0 when changed, 1 when nothing had to change, E_FAIL without a
// movie, for a tempo of 0 (nothing changes) or a failed adaptation. The
// caller puts the master's tempo and pitch back to 1.
int32_t SetProjektMasterTempo(ProjektInfo* movie, double tempo, double factor, PlayListEntry* except);
