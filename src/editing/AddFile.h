// The one entry through which a media file of any kind enters an
// arrangement: transitions and effect files are applied to the object at the
// position, project files insert their objects, every other file is loaded
// as a wave project whose samples become objects (a video paired with its
// sound, a picture with a spoken comment beside it).
#pragma once

#include <cstdint>

struct ProjektInfo;
struct PlayListEntry;

// Insert flags of AddFileToArrangement (handed on to the placement).
constexpr uint32_t ADD_NO_REDRAW = 0x1;
constexpr uint32_t ADD_NO_CURSOR = 0x4;
constexpr uint32_t ADD_NO_EXPLORER_MARKS = 0x20;
constexpr uint32_t ADD_KEEP_TITLE_TARGET = 0x80;
constexpr uint32_t ADD_NO_TITLE_EDITOR = 0x100;
constexpr uint32_t ADD_NO_VIDEO_SOUND_SEARCH = 0x200;
constexpr uint32_t ADD_NO_DISC_FILL = 0x400;
constexpr uint32_t ADD_ANSWER_YES = 0x2000;
constexpr uint32_t ADD_STORYBOARD_INDEX = 0x4000;
constexpr uint32_t ADD_NO_VIDEO_SOUND = 0x8000;
constexpr uint32_t ADD_AT_END = 0x10000;
constexpr uint32_t ADD_KEEP_TRACK = 0x100000;
constexpr uint32_t ADD_NO_REVEAL = 0x800000;
constexpr uint32_t ADD_NO_FORMAT_ADAPT = 0x4000000;

// Insert flags for pictures placed as a series (a slideshow, a restored
// disc): with the program option 0x10000000 they also get ADD_NO_VIDEO_SOUND.
uint32_t SeriesInsertFlags(uint32_t insertFlags);
// Insert flags for a sound file added beside what is there (a spoken
// comment, a kept recording): 0x1000, with ADD_NO_VIDEO_SOUND under the
// program flag 0x10000000.
uint32_t AddedSoundInsertFlags();
// A batch export's media file into its placeholder project, on its first
// track: the disc fill level is left alone, and under the program option
// 0x10000000 a video comes without its sound.
PlayListEntry* ImportFileAsBatchItem(const char* path, ProjektInfo* project);

struct AddWaveProjektRecord {
    int32_t trackIndex = 0;
    int32_t position = 0;
    ProjektInfo* arrangement = nullptr;
    uint32_t insertOptions = 0;
    uint32_t flags2 = 0;
    uint32_t insertFlags = 0;
};

PlayListEntry* AddFileToArrangement(const char* path, const char* secondPath, int32_t trackIndex, int32_t position,
                                    ProjektInfo* arrangement, uint32_t insertOptions, int searchFlag, uint32_t flags2,
                                    uint32_t insertFlags, int channel);
// AddFileToArrangement in two steps, for a caller that must know the file
// reads before it asks where the file goes. Whether the file is taken as
// media (not a transition, effect or project file, which take their own roads);
// its wave project as AddFileToArrangement reads it, null when the loader
// could not read it (and has told the user why); the wave project placed
// (the caller has marked the arrangement changed).
bool IsReadAsMediaFile(const char* path);
ProjektInfo* ReadFileForArrangement(const char* path, ProjektInfo* arrangement, int searchFlag, uint32_t insertFlags,
                                    int channel);
PlayListEntry* PlaceReadFile(ProjektInfo* wave, const char* path, const char* secondPath, int32_t trackIndex,
                             int32_t position, ProjektInfo* arrangement, uint32_t insertOptions, uint32_t flags2,
                             uint32_t insertFlags);
PlayListEntry* AddFileToProjekt(ProjektInfo* wave, int32_t trackIndex, int32_t position, ProjektInfo* arrangement,
                                uint32_t insertOptions, uint32_t flags2, uint32_t insertFlags);
PlayListEntry* AddWaveProjektToArrangement(const AddWaveProjektRecord& record);
ProjektInfo* LoadFileAsWaveProjekt(const char* path, ProjektInfo* arrangement, int searchFlag, int channel,
                                   uint32_t loadFlags);

bool IsInsertableFileType(int32_t code);
uint32_t GetStyleFileInsertFlags(const char* path);
PlayListEntry* FindObjectForEffectDrop(ProjektInfo* arrangement, int32_t position, int32_t trackIndex, bool* afterLast,
                                       uint32_t insertFlags);
PlayListEntry* FindAudioObjectForEffectDrop(ProjektInfo* arrangement, int32_t position, int32_t trackIndex,
                                            bool* afterLast);
int32_t GetDefaultAppendPosition(ProjektInfo* arrangement, int32_t trackIndex, uint32_t insertFlags);
void GetCompanionObjectColors(uint32_t* foreground, uint32_t* background);
