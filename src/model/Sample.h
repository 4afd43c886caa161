// Samples of the model: memory samples, paged file samples, wave files,
// data-less tracks; their sizes, wave headers, overview levels, file names
// and user counts.
#pragma once

#include "model/records/ModelRecords.h"

constexpr uint32_t OVERVIEW_CHECK_HEADER = 0x10; // CreateOverviewSamples flags
constexpr uint32_t OVERVIEW_BUILD = 0x01;        // build flags: compute the levels
constexpr uint32_t OVERVIEW_BUILD_QUIET = 0x20;

// The arranger draw-mode option word (setting "DrawModeArranger" of section
// "DrawModeOptions"); its flag DRAW_MODE_NO_OVERVIEWS turns overviews off:
// new wave projects get none and no overview is computed. 0 at start.
constexpr uint32_t DRAW_MODE_NO_OVERVIEWS = 0x4;
void SetArrangerDrawModeOptions(uint32_t options);
uint32_t GetArrangerDrawModeOptions();

void SetSampleFormat(SampleInfo* sample, int32_t bits, int32_t bytesPerValue);
SampleInfo* CreateSample(ProjektInfo* project, NewSampleParams* record, const char* fileName, bool createFiles);
bool AllocSampleMem(ProjektInfo* project, SampleInfo* sample, int64_t length, int32_t bits, const char* name,
                    uint32_t mediaFlags);
bool FileSampleInfo(ProjektInfo* project, SampleInfo* sample, int64_t length, int32_t bits, const char* name,
                    uint32_t mediaFlags, NewSampleParams* record);
bool OpenWaveSample(SampleInfo* sample, int64_t length, int32_t bits, const char* name, uint32_t mediaFlags,
                    bool openFlag, NewSampleParams* record);
// The header writes answer MMSYSERR_NOERROR or the failing mmio code (a
// failure is reported to the user).
[[nodiscard]] MMRESULT WriteWaveHeader(SampleInfo* sample, HMMIO file, const char* name);
[[nodiscard]] MMRESULT FinishWaveFile(ProjektInfo* project, SampleInfo* sample, int64_t length);
// After pages were written: the RIFF sizes and the format chunk describe the
// sample's current length and format (nothing without a wave header).
[[nodiscard]] MMRESULT UpdateSampleFileHeader(ProjektInfo* project, SampleInfo* sample);
void FreeSampleMemory(ProjektInfo* project, SampleInfo* sample);
bool SetSampleSize(ProjektInfo* project, SampleInfo* sample, int64_t size);
bool SetSampleSizeAdd(ProjektInfo* project, SampleInfo* sample, int64_t size);
bool SetSampleSizeSub(SampleInfo* sample, int64_t size);
void DeleteSample(ProjektInfo* project, SampleInfo* sample);
void DeleteOneSample(ProjektInfo* project, SampleInfo* sample);
void LockSample(SampleInfo* sample);
void UnLockSample(SampleInfo* sample);
bool CheckSampleFileLength(SampleInfo* sample, const char* headerFile, uint32_t flags);
bool CreateOverviewSamples(ProjektInfo* project, SampleInfo* sample, NewSampleParams* record, const char* headerFile,
                           uint32_t flags, uint32_t buildFlags);
bool CreateOverviewForSample(ProjektInfo* project, SampleInfo* sample);
// Recomputes both overview levels of a sample from its data.
bool BuildSampleOverviews(SampleInfo* sample);

void BuildSampleFileName(const char* path, int32_t index, char* out, uint32_t mediaFlags, int32_t count);
void BuildSampleFileNameIn(const char* folder, const char* projectName, int32_t index, char* out, uint32_t mediaFlags,
                           int32_t count, const char* extension, const char* fullName);
void BuildHeaderFilePath(const char* folder, const char* projectName, int32_t index, char* out, bool degree);
void BuildHeaderFileName(const char* path, int32_t index, char* out, bool degree);

// Called by playback and the wave project commands (not built yet).
void* GetTrackMixRecord(SampleInfo* track, bool create);
void SetWaveProjektLength(ProjektInfo* project, int64_t length);
bool CreateAllMissingOverviews(ProjektInfo* arrangement);
