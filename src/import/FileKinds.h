// What a file on disk is: the kind code and the import module that claims
// it, asked through a one-entry cache in front of the import controller, and
// the identification routines of the internal modules for the program's own
// RIFF files (projects, effect files) and plain WAVE files.
#pragma once

#include "platform/com/Com.h"
#include "platform/mmio/Mmio.h"
#include "platform/win32/Types.h"

// ImportFileKindCode values.
constexpr int IFK_MISSING = -3;
constexpr int IFK_EMPTY = -2;
constexpr int IFK_NONE = 0;
constexpr int IFK_WAVE = 40;
constexpr int IFK_ACCEPTED = 45;
constexpr int IFK_MIDI = 48;
constexpr int IFK_PICTURE = 51;
constexpr int IFK_MULTI_AUDIO = 53;
constexpr int IFK_MOVIE_PROJECT = 100;
constexpr int IFK_SAMPLE_PROJECT = 101;
constexpr int IFK_RANGE_PROJECT = 102;
constexpr int IFK_OBJECT_FILE = 103;
constexpr int IFK_VIDEO_EFFECT = 104;
constexpr int IFK_AIFF = 105;
constexpr int IFK_TITLE = 111;
constexpr int IFK_CD_TRACK = 117;
constexpr int IFK_OGG = 124;
constexpr int IFK_ALBUM = 126;
constexpr int IFK_DIP_UNKNOWN = 127;
constexpr int IFK_AUDIO_EFFECT = 200;
constexpr int IFK_IMAGE_EFFECT = 201;
constexpr int IFK_TITLE_EFFECT = 202;
constexpr int IFK_3D_EFFECT = 203;
constexpr int IFK_TRANSITION = 204;
constexpr int IFK_3D_OBJECT = 206;
constexpr int IFK_3D_TITLE = 207;
constexpr int IFK_DISC_PROJECT = 208;

// The file information record of a media file (IFI; GetIFI and SetIFI keep
// one per file).
struct MediaFileInfo {
    int32_t ifi_FormatCode;
    int32_t ifi_Bits;
    int32_t ifi_Bytes; // per sample
    int32_t ifi_Mode;  // channels
    int32_t ifi_Length;
    int32_t ifi_Rate;
    uint32_t ifi_MediaFlags;
};

constexpr DWORD IFI_QUICK = 0x1;
constexpr DWORD IFI_NEXT_MODULE = 0x4;

// The kind code; info (may be null) receives the module id when positive.
// sourceFile and line name the caller for diagnostics only.
int GetImportFileInfo(const char* path, const char* sourceFile, int line, GUID* info, DWORD flags);
int GetImportFileInfoEx(const char* path, const char* sourceFile, int line, GUID* info, DWORD flags);
int GetImportFileInfoAt(const char* path, const char* sourceFile, int line, GUID* info);
int GetImportFileType(const char* path, const char* sourceFile, int line);
int GetImportFileTypeEx(const char* path, const char* sourceFile, int line);
// The controller in quick mode, past the cache; 0 without a controller.
int QueryImportFileInfo(const char* path, GUID* info);
int QueryImportFileType(const char* path);
// Whether the module is one of the audio group (IPI_CAP_AUDIO_GROUP).
bool ImportModuleIsInAudioGroup(REFGUID moduleId);
// Forgets the cached query (tests, and after a file was rewritten).
void ClearImportFileInfoCache();

// The first recognised chunk id of the file's form "QOWA", 0 otherwise.
FOURCC GetProjectFileChunkKind(const char* path);
int IdentifyProjectFile(HMMIO file, const char* path);
int IdentifyWaveFile(HMMIO file, const char* path);
// Whether the open file is a RIFF WAVE form with a "data" chunk.
[[nodiscard]] bool HasWaveDataChunk(HMMIO file);

// What reading the header of a wave file came to.
enum class WaveHeaderRead {
    Read,       // PCM, float or extensible audio with a non-empty data chunk
    Unreadable, // no file, not a RIFF WAVE form, or fmt or data missing or short (a message says which)
    OtherCodec, // compressed audio
};
// format16 receives the first 16 bytes of "fmt ".
[[nodiscard]] WaveHeaderRead ReadWaveFormatAndDataSize(const char* path, BYTE format16[16], DWORD* dataSize);
// Unreadable also without `ifi`.
[[nodiscard]] WaveHeaderRead GetWaveFileInfo(const char* path, MediaFileInfo* ifi);

// ---- loaded wave projects and arrangements ------------------------------------
struct ProjektInfo;

// Whether an object of the arrangement (on a track or in its effect
// objects) plays the wave project.
bool ProjectUsesSample(ProjektInfo* vip, ProjektInfo* waveProject);
// Redraws every loaded arrangement that plays the wave project and, when
// asked, marks it changed. Only for wave projects.
void RefreshProjectsUsingSample(ProjektInfo* waveProject, bool markChanged);
// flags 1: the wave projects, 2: the arrangements (wave projects first).
constexpr int FIND_WAVE_PROJECTS = 1;
constexpr int FIND_ARRANGEMENTS = 2;
ProjektInfo* FindSampleOrProjectByName(const char* name, int flags);
// A loaded wave project of the file; without a name, folder is a full path.
// A ".WAV" name also finds the ".HDP" project of the same title.
ProjektInfo* FindSampleInfoByFile(const char* fileName, const char* folder);

// The clipboard projects: kind 1 the wave project "Clip", 2 the
// arrangement "VirtClip".
ProjektInfo* GetClipboardProject(int kind);
ProjektInfo* CreateClipboardProject(ProjektInfo* project, int32_t length);

// The noise-print wave project of the restoration tools.
constexpr DWORD NOISE_SAMPLE_EXTERN = 0x1;
const char* GetNoiseSampleName(DWORD flags);
ProjektInfo* FindExternNoiseSample();
ProjektInfo* FindNoiseSample(DWORD flags);
