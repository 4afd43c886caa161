// Objects from wave projects: on which track a file lands, where an
// appended file starts, how the objects are made from the current wave
// project of SampleBase (one per sample, one sample per track), and how a
// video object is paired with the object of its sound.
#pragma once

#include "platform/win32/Types.h"

#include <cstdint>

struct ProjektInfo;
struct SampleInfo;
struct PlayListEntry;

// The background colour that asks for the default colours of the file.
constexpr COLORREF DEFAULT_OBJECT_COLOR = 0xFFFFFFFF;
// Insert options of the object creation.
constexpr uint32_t INSERT_OPTION_REDRAW = 0x01;
constexpr uint32_t INSERT_OPTION_UPDATE_END = 0x02;
// Object flags of placed material.
constexpr uint32_t PLE_NEW_OBJECT = 0x04;

struct WaveObjectStyle {
    COLORREF background = DEFAULT_OBJECT_COLOR;
    COLORREF foreground = 0;
    uint32_t flags = 0;
    uint32_t flags2 = 0;
    const char* name = nullptr;
    const char* sourceFile = nullptr;
    uint32_t insertOptions = 0;
};

// The last object made, or null (with a message for a track beyond the
// arrangement, a project that is no arrangement, or no current wave
// project).
PlayListEntry* CreateObjectsFromWaveProjekt(ProjektInfo* arrangement, int32_t position, int32_t trackIndex,
                                            const WaveObjectStyle& style);
// Makes room (a new track above an occupied one, tracks appended up to the
// index) and places the current wave project with insert options 0xEF.
PlayListEntry* InsertWaveProjektOnTrack(ProjektInfo* arrangement, int32_t position, int32_t trackIndex,
                                        const WaveObjectStyle& style, bool useRange);
bool IsTrackRangeFree(ProjektInfo* arrangement, int32_t trackIndex, int32_t start, int32_t length);

int32_t GetDefaultTrackForFile(ProjektInfo* arrangement, const char* path);
int32_t GetDefaultTrackByType(ProjektInfo* arrangement, const char* path);
int32_t GetDefaultTrackForFileByLayout(ProjektInfo* arrangement, const char* path);
void AdjustTrackForMedia(ProjektInfo* arrangement, int32_t* track, uint32_t mediaFlags, bool force);
void AdjustTrackForEffectClass(ProjektInfo* arrangement, int32_t* track, const char* path);
// 1 border file (with the flag), 2 style file or file with a companion, 0.
int ClassifyEffectFilePath(const char* path, bool border);
SampleInfo* FindTrackForFile(ProjektInfo* arrangement, const char* path, int32_t start, int32_t end, SampleInfo* after);
SampleInfo* FindTrackForFolder(ProjektInfo* arrangement, const char* folder, int32_t start, int32_t end,
                               SampleInfo* after);

// Insert flag of the placement: keep a position before the play cursor.
constexpr uint32_t INSERT_FLAG_NO_CURSOR = 0x4;
// 1 when an ENDLESS position was resolved behind the material of the tracks.
int GetAppendPosition(ProjektInfo* arrangement, int32_t* position, int32_t* trackIndex, ProjektInfo* wave,
                      int32_t tracksNeeded, PlayListEntry* ignore, uint32_t insertFlags);
struct TrackBlock {
    int32_t trackCount;
    int32_t start;
    int32_t end;
};
bool FindFreeRangeOnTracks(ProjektInfo* arrangement, const TrackBlock& block, int32_t* trackIndex, int32_t* position);

bool IsLoopMaterial(ProjektInfo* wave);
bool IsFreeLengthObject(const PlayListEntry* object);
bool IsFreeLengthProjekt(const ProjektInfo* wave);
bool IsInSlideDirectory(const ProjektInfo* wave);
bool IsEffectOverlayFile(const char* path);
void SetObjectSourceFileName(PlayListEntry* object, const char* name);
void SetObjectFieldMode(PlayListEntry* object);
void ScrollTrackIntoView(ProjektInfo* arrangement, int32_t trackIndex);
void RevealInsertedObject(ProjektInfo* arrangement, SampleInfo* track, PlayListEntry* object, int32_t requested);
// Pairs video objects (in time order) with the object of their sound: both
// trimmed to the shorter length when asked, grouped, and the link recorded
// in the videos' wave projects. 1, or 0 when nothing could be paired.
int LinkPartnerObjects(ProjektInfo* arrangement, PlayListEntry** objects, int32_t count, PlayListEntry* partner,
                       int32_t* end, bool trim);
