// Placing a style's entries on the objects of a run: which objects take
// inserts and combined effects, positioned entries bound to objects,
// lengths fitted to an entry, marks on linked objects, bar and beat
// markers, the stretch that brings the run to a length, and the search of
// the transition folders for a file.
#pragma once

#include "model/records/ModelRecords.h"
#include "stylewizard/VideoStyles.h"

#include <cstdint>
#include <string>

// Marker types of bars and quarter beats.
constexpr int32_t MARKER_TYPE_BAR = 7;
constexpr int32_t MARKER_TYPE_QUARTER = 8;

// Nonzero when the object can take the entry, its length brought to the
// entry's range where it may change; *substitute receives another ready
// entry the run should take instead (null when none).
int FitObjectToEntry(VideoStyleListEntry* style, VideoStyleEffectEntry* entry, ProjektInfo* project,
                     PlayListEntry* object, bool noSubstitute, VideoStyleEffectEntry** substitute);
// Binds each positioned entry of the type to one object drawn from its
// position window of the track's styled objects.
void AssignPositionedEntries(SampleInfo* track, VideoStyleListEntry* style, int32_t type);
// Marks the objects that take insert effects and combined effects.
void PlanInsertAndCombiEffects(ProjektInfo* project, VideoStyleListEntry* style, bool firstAllowed, bool lastAllowed,
                               bool noCombiLimit);
// ORs the marks into every object sharing the object's link key, or into
// the object itself when none does.
void MarkLinkedObjects(ProjektInfo* project, PlayListEntry* object, uint32_t marks);

// The bar (or, with withQuarters, the nearer of bar and quarter) marker
// nearest to pos inside [from, to] (to -1: no end); -1 without one.
int32_t FindNearestBeatMarker(ProjektInfo* project, int32_t pos, int32_t from, int32_t to, bool withQuarters);
// The n-th (from 1) marker of the type (-1 any) inside [from, to].
int32_t GetNthMarkerPosition(ProjektInfo* project, int32_t from, int32_t to, int32_t n, int32_t type);
// Quarter markers between the first two bar markers of the material.
int32_t CountBeatsInFirstBar(ProjektInfo* project, ProjektInfo* material);
// The running average distance of the bars of the object's material at the
// object's speed; two seconds without bars; -1 without material.
int32_t GetAverageBarLength(ProjektInfo* project, PlayListEntry* object);
// The bar and quarter markers of the project from the music file's
// comments (an Ogg Vorbis file) or else from its beat markers.
void RebuildBeatMarkers(ProjektInfo* project, const char* audioFile);
// The factor that scales the free objects of the run to targetLength.
double ComputeStyleStretchFactor(ProjektInfo* project, int32_t targetLength);

// Depth first in name order, entering no directory link: the folder below
// `folder` holding a file called `name` (without regard to case).
bool FindFileInTree(const std::string& folder, const char* name, std::string* foundFolder);
