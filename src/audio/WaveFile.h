// The extra chunks of wave files (form WAVE) and sample files (.HDP, form
// QOWA) beside the sound data: markers (`cue `, `LIST adtl` with `labl`),
// the loop range (`smpl`), the descriptive texts (`LIST INFO`), the music
// information (`pako`) and the beat markers (`dspm`). The writer appends
// them after the caller's `fmt ` and `data` chunks; the reader takes them
// back into a project. Every count and size read from a file is bounded by
// its chunk before it is used.
#pragma once

#include "audio/MixHooks.h"
#include "model/records/ModelRecords.h"
#include "platform/mmio/Mmio.h"
#include "platform/mmio/RiffChunks.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr FOURCC FOURCC_WAVE = mmioFOURCC('W', 'A', 'V', 'E');
constexpr FOURCC FOURCC_QOWA = mmioFOURCC('Q', 'O', 'W', 'A');

constexpr int PAKO_INFO_SIZE = 176;
constexpr int PAKO_INFO_OLD_SIZE = 124;
constexpr int WAVE_TEXT_MAX = 400;
constexpr int INFO_TEXT_COUNT = 9;

// The music information of a sample, as the 176-byte `pako` chunk holds it.
struct PakoInfo {
    int32_t pako_Version;
    uint32_t pako_BG; // RGB, red lowest; 0xFFFFFFFF none
    uint32_t pako_FG;
    uint32_t pako_TextColor;
    int32_t pako_BPM_Integer;
    int32_t pako_BPM_Fraction; // 1e-8 units
    int32_t pako_BarMeasures[2];
    uint16_t pako_IconNumber;
    char pako_Harmony[30];
    char pako_InstGroup[30];
    char pako_InstSubGroup[30];
    uint32_t pako_TsAlgoInfo;
    int32_t pako_BPM_Int_Patch_Ovx;
    int32_t pako_BPM_Frc_Patch_Ovx;
    char pako_Harmony_Patch_Ovx[32];
    int32_t pako_BPM_Int_Patch_Auto;
    int32_t pako_BPM_Frc_Patch_Auto;
};

void ResetPakoInfoTail(PakoInfo* block);
// Little-endian file form; the reader takes the first `bytes` (<= 176).
void PakoInfoToBytes(const PakoInfo& block, uint8_t out[PAKO_INFO_SIZE]);
void PakoInfoFromBytes(PakoInfo& block, const uint8_t* data, int bytes);
// The project record's block and this file block.
void PakoInfoFromProject(PakoInfo& block, const ProjektInfo* project);
void PakoInfoToProject(const PakoInfo& block, ProjektInfo* project);

// Tempo values: integer + fraction x 1e-8.
double FixedToTempo(int32_t integer, int32_t fraction);
void TempoToFixed(double tempo, int32_t* integer, int32_t* fraction);
double GetSampleTempo(const PakoInfo* block, int type);
bool HasValidSampleTempo(const PakoInfo* block, int type);
bool SetSampleTempo(PakoInfo* block, double tempo, bool keepPatch);

// Everything the extra chunks carry, independent of the project record.
struct WaveMarker {
    int32_t position = 0;
    std::string name;
    int32_t cueId = -1;
};

struct WaveExtraData {
    std::vector<WaveMarker> markers;
    std::string texts[INFO_TEXT_COUNT]; // INAM ICMT ISBJ IKEY ISFT IENG ITCH ICOP IART
    PakoInfo pako{};
    bool hasPako = false;
    uint8_t samplerHeader[36]{};
    int32_t rangeLeft = 0;
    int32_t rangeRight = 0;
    bool hasLoop = false;
    int32_t size = 0; // pi_Size: the loop end when the right mark is 0
    int32_t barMeasures[2]{4, 4};
    std::vector<BeatMarkerValue> dspMarkers;
    bool hasDspMarkers = false;
};

extern const FOURCC kInfoTextIds[INFO_TEXT_COUNT];

// Writes chunks 1 to 6 (the marker chunks only with `markers`):
// MMSYSERR_NOERROR or the failing mmio code.
[[nodiscard]] MMRESULT WriteWaveExtraChunks(const WaveExtraData& data, HMMIO file, bool markers);
// Reads the chunks of an open WAVE or QOWA file: Applied, or NotMine for
// another form.
[[nodiscard]] ChunkRead ReadWaveExtraChunks(WaveExtraData& data, HMMIO file);

// The same on a project (MMSYSERR_INVALPARAM for a null project); reading
// answers Applied, or NotMine for another form or a null project. Writing
// numbers the markers' mle_CueId 0, 1, 2 ...
[[nodiscard]] MMRESULT WriteWaveExtraChunks(ProjektInfo* project, HMMIO file, const char* path, bool markers);
[[nodiscard]] ChunkRead ReadWaveExtraChunks(ProjektInfo* project, HMMIO file, const char* path);
// The first marker of the project whose cue id is `id`, or null.
MarkerListEntry* FindMarkerByCueId(ProjektInfo* project, int32_t id);
// Applies a read block to a project (patch tempo upkeep, harmony key, shift
// and variant from the file name).
void ApplyPakoInfo(ProjektInfo* project, PakoInfo block, const char* path);

// Reads every pako chunk of a WAVE or QOWA form into the block; the last
// decides: Applied when it was whole, Damaged when short, NotMine without one.
[[nodiscard]] ChunkRead ReadPakoChunk(HMMIO file, const char* path, PakoInfo* block);
double ReadFileTempoFromOpenFile(HMMIO file, const char* path);
double ReadFileTempo(const char* path);
// One dspm chunk of an open file into the project's DSP markers.
[[nodiscard]] ChunkRead ReadDspMarkerChunk(ProjektInfo* project, HMMIO file, const MMCKINFO& chunk);
// The dspm chunks of a project's .hdp file: Applied when one was read,
// NotMine for another file kind or none, Damaged when the file does not open.
[[nodiscard]] ChunkRead ReadHdpDspMarkers(ProjektInfo* project, bool errorBox);
std::string ReadProjectTextChunk(const char* path, FOURCC id, int index);

// Texts for the wave information dialog.
struct WaveFileInfoTexts {
    std::string format, name, copyright, software, comment, harmony, tempo, length;
};
// Applied, or NotMine without texts or file or for another form.
[[nodiscard]] ChunkRead ReadWaveFileInfo(WaveFileInfoTexts* info, HMMIO file, const char* path);

void SetupMixdownInfo(ProjektInfo* project, bool tempoFlag);
void FreeInfoText(char** text);
void DupStringMem(char** target, const char* text);

// The name of an mmio error ("MIOERROR: ..."), also traced.
const char* MmioErrorName(MMRESULT error);

// Called by the tempo requester and the wave-project commands (not built yet).
double GetEffectiveSampleTempo(const ProjektInfo* project, double defaultTempo);
bool SetSampleTempoFloat(PakoInfo* block, float tempo, bool keepPatch);
bool CopyTempoToAutoPatch(PakoInfo* block);
void CopyInfoTexts(ProjektInfo* target, ProjektInfo* source);
