// Vorbis comments of Ogg files read three ways: as media texts (album,
// title, artist), as markers and music-arrangement values of a project, and
// as the INFO texts and private "pako" chunk of a wave file the Ogg file is
// decoded into. Also the small wave-file writer the decoding uses.
#pragma once

#include "platform/media/WaveFormat.h"
#include "platform/mmio/Mmio.h"
#include "platform/win32/Types.h"

struct ProjektInfo;

// Tag record filled from the comments (cleared first).
struct OggTagRecord {
    char title[32];
    char artist[32];
    char album[32];
    char date[6];
    char description[32];
    BYTE genre;
    DWORD startOffset;
    DWORD lengthSamples;
    DWORD lengthMillis;
    DWORD inMarker;
    DWORD outMarker;
    float tempo;
};

// The music-arrangement record of the private wave chunk "pako" (176 bytes,
// little-endian u32 numbers, zero-terminated texts in fixed fields).
struct PakoChunkRecord {
    DWORD pako_Version;
    DWORD pako_BG;
    DWORD pako_FG;
    DWORD pako_TextColor;
    DWORD pako_BPM_Integer;
    DWORD pako_BPM_Fraction; // fraction x 100 000 000
    DWORD pako_BarMeasures[2];
    WORD pako_IconNumber;
    char pako_Harmony[30];
    char pako_InstGroup[30];
    char pako_InstSubGroup[30];
    DWORD pako_TsAlgoInfo;
    DWORD pako_BPM_Int_Patch_Ovx;
    DWORD pako_BPM_Frc_Patch_Ovx;
    char pako_HarmonyPatchOvx[32];
    DWORD pako_BPM_Int_Patch_Auto;
    DWORD pako_BPM_Frc_Patch_Auto;
};
static_assert(sizeof(PakoChunkRecord) == 176);

// Splits "name=value"; false without "=". Each part is cut to size - 1.
bool SplitOggComment(const char* comment, int length, char* name, int nameSize, char* value, int valueSize);
// The comments of an open decoder into the tag record (cleared first).
void FillOggTagRecord(OggTagRecord* tag, char** comments, const int* lengths, int count);
// Stores value when name is one of the "_ZQPAKO_" keys; non-zero then.
int ParsePakoComment(PakoChunkRecord* record, const char* name, const char* value);

// The value of the last comment matching key, in a new buffer of size bytes
// (free it with std::free), or null.
char* GetOggComment(const char* fileName, const char* key, int size);
char* GetOggAlbum(const char* fileName);
char* GetOggTitle(const char* fileName);
char* GetOggArtist(const char* fileName);

// Beat-marker status from its text, a word and "$" with up to four
// hexadecimal digits: keeps the bits 0xF0000FE0 of status, sets P 0x8,
// H 0x10, T 0x1, Q 0x2, B 0x4 for the letters anywhere in the word (of any
// length) and the number << 12. A text that does not start with a word
// leaves status as it is.
DWORD ApplyBeatMarkerStatusText(DWORD status, const char* text);

// What reading the marker comments of an Ogg file came to.
enum class OggMarkerRead {
    Created,    // at least one marker was created
    NoMarkers,  // none was created
    Unreadable, // no project or file name, or the file does not open
};
[[nodiscard]] OggMarkerRead ReadOggMarkers(ProjektInfo* project, const char* fileName);

// ---- the wave writer ----------------------------------------------------------
struct WaveWriter {
    char ww_Name[260];
    HMMIO ww_File;
    MMCKINFO ww_Riff;
    MMCKINFO ww_Chunk;
};
// Each step answers MMSYSERR_NOERROR or the failing mmio code.
[[nodiscard]] MMRESULT CreateWaveFile(const char* name, const WAVEFORMATEX* format, WaveWriter* writer);
[[nodiscard]] MMRESULT BeginDataChunk(WaveWriter* writer);
[[nodiscard]] MMRESULT WriteWaveData(WaveWriter* writer, const void* data, DWORD count);
[[nodiscard]] MMRESULT EndDataChunk(WaveWriter* writer);
[[nodiscard]] MMRESULT WriteInfoAndPakoChunks(WaveWriter* writer, const OggTagRecord* tag);
void CloseWaveFile(WaveWriter* writer);

constexpr DWORD OGG_CONVERT_NO_PROGRESS = 0x200;
// Decodes source into a 16-bit wave file: MMSYSERR_NOERROR,
// MMIOERR_CANNOTOPEN when source does not open as Ogg Vorbis,
// MMIOERR_INVALIDFILE for a stream without usable channels or rate, or
// MMIOERR_CANNOTWRITE when the wave file cannot be written.
[[nodiscard]] MMRESULT ConvertOggToWave(const char* target, const char* source, DWORD flags);

// Decodes source into a wave file named like target with the extension
// ".WAV" and loads it as a sample; its owner (project files) supplies the
// loader. Null when anything fails.
struct OggSampleLoader {
    ProjektInfo* (*LoadWaveAsSample)(const char* waveName, const char* oggName) = nullptr;
};
void SetOggSampleLoader(const OggSampleLoader& loader);

// Called by the import of Ogg files as wave projects (not built yet).
ProjektInfo* LoadOggAsSample(const char* source, const char* target, DWORD flags);
