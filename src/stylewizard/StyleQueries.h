// What the steps of a style run ask about the chosen style, its entries and
// the objects of the run: choice of the style, the styled objects of the
// first track, counts and averages over entries, and random choices of
// entries and objects.
#pragma once

#include "model/ObjectMoves.h"
#include "model/records/ModelRecords.h"
#include "stylewizard/VideoStyles.h"

#include <cstdint>
#include <vector>

// The style run lies on the first track, its music on the fifth.
constexpr int32_t STYLE_RUN_TRACK = 0;
constexpr int32_t STYLE_MUSIC_TRACK = 4;

// How the run places objects: added files as mode 2; moved and resized
// objects alone (not with their group), as objects.
constexpr int32_t kAddFileMode = 2;
constexpr uint32_t kMoveFlags = MOA_NO_GROUP | MOA_OBJECT_MODE;
// The most objects linked to one the run moves.
constexpr int32_t kMaxLinkedObjects = 256;
// The "OK" button of the wizard's messages.
constexpr UINT IDS_OK = 2719;

// ---- one object ----------------------------------------------------------------

inline uint32_t MediaOf(const PlayListEntry* object)
{
    return object && object->ple_SI ? object->ple_SI->si_MediaFlags : 0;
}
// Parked on the run's track while the run places the others.
inline bool IsAuxiliary(const PlayListEntry* object) { return (object->ple_Flags2 & PLE2_PARKED) != 0; }
inline bool InRun(const PlayListEntry* object)
{
    return (object->ple_StyleFlags & (STYLE_MARK_STYLED | STYLE_MARK_INSERT)) != 0;
}
inline int32_t LengthOf(const PlayListEntry* object) { return object->ple_EndZeit - object->ple_StartZeit; }

// ---- the style list ----------------------------------------------------------

// The first style marked current, else the first style; null without styles.
VideoStyleListEntry* GetChosenStyle();
// Marks the first style of that exact name current (no style for an empty
// name, and then 1); 0 when no style has the name.
int ChooseStyleByName(const char* name);
void ClearStyleFlags(uint32_t bits);
void ClearEntryFlags(VideoStyleListEntry* style, uint32_t bits);
void FreeStyleEntries(VideoStyleListEntry* style);
// Removes the style from the list and frees it.
void FreeStyle(VideoStyleListEntry* style);
void FreeAllStyles();

// ---- styled objects ------------------------------------------------------------

PlayListEntry* GetFirstStyledObject(ProjektInfo* project);
PlayListEntry* GetLastStyledObject(ProjektInfo* project);
PlayListEntry* FindStyledObjectAt(ProjektInfo* project, int32_t position);
PlayListEntry* GetFirstStyledAudioObject(ProjektInfo* project);
PlayListEntry* GetLastStyledAudioObject(ProjektInfo* project);
// The objects of the run: from the first styled one, in track order, while
// they are styled or inserted.
std::vector<PlayListEntry*> GetStyledRun(ProjektInfo* project);
// The objects of the run from the first styled one while they are styled or
// inserted; those of the media mask (-1: all) are counted, their lengths
// summed into totalLength when given.
int32_t CountStyledObjects(ProjektInfo* project, int32_t mediaMask, int32_t* totalLength = nullptr);
// The most effects one run places: the style's intensity share of the
// styled objects, at least 1 (0 without styled objects).
int32_t GetEffectObjectCount(ProjektInfo* project, VideoStyleListEntry* style);

// ---- entries -------------------------------------------------------------------

// Active, not positioned, and of the type (-1 any), use level (-1 any) and
// frequency (0 any).
bool EntryMatches(const VideoStyleEffectEntry* entry, int32_t type, int32_t useCount, int32_t frequency);
VideoStyleEffectEntry* FindEntryOfType(VideoStyleListEntry* style, int32_t type);
VideoStyleEffectEntry* FindEntryInUse(VideoStyleListEntry* style);
int32_t CountEntriesOfType(VideoStyleListEntry* style, int32_t type);
int32_t CountEntriesMatching(VideoStyleListEntry* style, int32_t type, int32_t frequency);
// Matching entries of that use level that belong to no first or last object.
int32_t CountEntriesAtUseLevel(VideoStyleListEntry* style, int32_t type, int32_t useCount, int32_t frequency);
// The first use level 1..3 with entries (level left at 3 when none has any)
// and its count.
int32_t FindLowestUseLevel(VideoStyleListEntry* style, int32_t type, int32_t* level, int32_t frequency);
int32_t GetAverageMinLength(VideoStyleListEntry* style, int32_t type, int32_t frequency, int32_t fallback);
// 0 as soon as one matching entry has no maximum.
int32_t GetAverageMaxLength(VideoStyleListEntry* style, int32_t type, int32_t frequency);
int32_t SumMinLengthOfFlagged(VideoStyleListEntry* style, uint32_t flagMask, int32_t fallback);
bool IsEntryReady(const VideoStyleEffectEntry* entry, int32_t length, int32_t type, int32_t useCount, bool checkLength);
// A ready entry drawn at random at the lowest use level that has one.
VideoStyleEffectEntry* PickRandomEntry(VideoStyleListEntry* style, int32_t length, int32_t type, bool checkLength);
void ResetStyleEntries(VideoStyleListEntry* style);
void RaiseEntryWeights(VideoStyleListEntry* style);
// A whole number of seconds between the entry's minimum and maximum length.
int32_t RandomEntryLength(ProjektInfo* project, const VideoStyleEffectEntry* entry);

// ---- random choice of objects ----------------------------------------------------

// Mode 1: no first, last or inserted object; mode 2: no object chosen for
// an effect.
constexpr int32_t PICK_INNER_OBJECTS = 1;
constexpr int32_t PICK_FREE_OF_EFFECTS = 2;

// Up to count distinct styled objects of the track (the run's track when
// null) drawn at random.
std::vector<PlayListEntry*> PickStyledObjects(ProjektInfo* project, SampleInfo* track, int32_t mode, int32_t mediaMask,
                                              int32_t maxLength, int32_t count);
PlayListEntry* PickOneRandomObject(ProjektInfo* project, SampleInfo* track, int32_t mode, int32_t mediaMask,
                                   int32_t maxLength);
