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

class CTransitionInfo;

// Marker types of bars and quarter beats.
constexpr int32_t MARKER_TYPE_BAR = 7;
constexpr int32_t MARKER_TYPE_QUARTER = 8;

// Nonzero when the object can take the entry, its length brought to the
// entry's range where it may change; *substitute receives another ready
// entry the run should take instead (null when none).
int FitObjectToEntry(VideoStyleListEntry* style, VideoStyleEffectEntry* entry, ProjektInfo* project,
                     PlayListEntry* object, bool noSubstitute, VideoStyleEffectEntry** substitute);
// ApplyStyleEntry options.
constexpr uint32_t APPLY_ENTRY_NO_SUBSTITUTE = 0x1;
constexpr uint32_t APPLY_ENTRY_AUTOMATIC = 0x2;

// The transition of a style.ini name: 0 a plain cut (also for null and any
// name holding "cut"), 1 a cross-fade, 2 through black, -1 random, 10 a
// transition file.
constexpr int32_t TRANSITION_RANDOM = -1;
constexpr int32_t TRANSITION_FILE = 10;
int32_t TransitionKeyword(const char* name);
// The transition the name gives, set up in `transition`: a file found in the
// transitions folder, or a built-in one; false for a file not found.
bool BuildStyleTransition(const char* name, CTransitionInfo* transition);
// Lays the transition built by BuildStyleTransition after the object, with
// `length` (< 0: the transition's own length); false when nothing was laid.
bool ApplyStyleTransition(ProjektInfo* project, PlayListEntry* object, CTransitionInfo& transition, int32_t length);

// Puts the entry on the object: a transition after it, an effect file laid
// over it, an insert behind it or a file at its start. The object the
// entry's first file made, or null.
PlayListEntry* ApplyStyleEntry(ProjektInfo* project, PlayListEntry* object, VideoStyleListEntry* style,
                               VideoStyleEffectEntry* entry, uint32_t options);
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
// `folder` holding a file called `name` (without regard to case), and the
// file's name as it is stored.
bool FindFileInTree(const std::string& folder, const char* name, std::string* foundFolder,
                    std::string* foundName = nullptr);
