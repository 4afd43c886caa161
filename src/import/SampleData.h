// Raw audio between an open file and the samples of a wave project: the
// sample-format codes of files, reading a file's audio into a new wave
// project with the conversion each code needs, and writing a wave project
// back out as a RIFF WAVE file.
#pragma once

#include "platform/mmio/Mmio.h"
#include "platform/win32/Types.h"

struct ProjektInfo;
struct SampleInfo;

// Sample-format codes (IFI format codes of PCM audio).
constexpr int SDF_STORED_2 = 2;
constexpr int SDF_STORED_6 = 6;
constexpr int SDF_CHANNELS_APART = 7; // the whole first channel, then the second
constexpr int SDF_STEREO16 = 10;      // interleaved
constexpr int SDF_MONO16 = 11;
constexpr int SDF_STEREO8_SIGNED = 12; // interleaved, split into two samples
constexpr int SDF_STORED_13 = 13;
constexpr int SDF_STEREO16_BE = 14; // interleaved big-endian, split
constexpr int SDF_MONO16_BE = 15;
constexpr int SDF_STEREO8_UNSIGNED = 16;
constexpr int SDF_MONO8_UNSIGNED = 17;
constexpr int SDF_STEREO_FLOAT = 18;
constexpr int SDF_MONO_FLOAT = 19;
constexpr int SDF_STEREO24 = 27;
constexpr int SDF_MONO24 = 28;
constexpr int SDF_STEREO20 = 29; // 20-bit values in 24-bit containers
constexpr int SDF_MONO20 = 30;

// Conversions of the block reader and writer.
constexpr int SDC_NONE = 0;
constexpr int SDC_SIGN8 = 1;  // subtract 128 from each byte
constexpr int SDC_SWAP16 = 2; // swap the bytes of each 16-bit word

// How reading a file's audio into samples ended.
enum class SampleRead {
    Read,
    Failed,  // no sample or work buffer, a short read of 24-bit or big-endian audio, a code not read
    Stopped, // the user stopped a split read
};

// Reads the sample's whole data from the file's position, block by block;
// Failed only when no work buffer can be had.
[[nodiscard]] SampleRead ReadSampleData(SampleInfo* sample, HMMIO file, const char* path, int conversion);
// The reverse: MMSYSERR_NOERROR, MMIOERR_OUTOFMEMORY without a work buffer or
// MMIOERR_CANNOTWRITE on a short write or a block without data.
[[nodiscard]] MMRESULT WriteSampleData(SampleInfo* sample, HMMIO file, const char* path, int conversion);
// 24-bit little-endian audio (bits 24) or 20-bit audio in 24-bit containers
// (bits 20) into a float sample.
[[nodiscard]] SampleRead ReadSample24(SampleInfo* sample, HMMIO file, const char* path, int bits);
[[nodiscard]] SampleRead ReadSampleDataByFormat(ProjektInfo* project, HMMIO file, int formatCode, const char* path);
// MMSYSERR_NOERROR also after reporting a code it does not write.
[[nodiscard]] MMRESULT WriteSampleDataByFormat(ProjektInfo* project, HMMIO file, int formatCode, const char* path);
// Writes a wave project as RIFF WAVE into an open, empty file:
// MMSYSERR_NOERROR or the failing mmio code.
[[nodiscard]] MMRESULT WriteWaveFile(ProjektInfo* project, HMMIO file, const char* path);
// Creates the file and writes it; MMSYSERR_INVALPARAM without a path or
// project, MMIOERR_CANNOTOPEN when the file cannot be created.
[[nodiscard]] MMRESULT SaveProjectAsWave(const char* path, ProjektInfo* project);
// The first sample must be 8 or 16 bits (else message 1483, 0). Without a
// given name nothing is written (there is no file requester yet) and the
// answer is 1, as when the user cancels.
int ExportWaveProjectAsWav(ProjektInfo* project, const char* path, DWORD flags, bool haveName);

// The float that a 24-bit value (three little-endian bytes) reads as.
float Sample24ToFloat(const BYTE* bytes);
