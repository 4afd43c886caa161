// The fixed records of a movie project file (RIFF form QOWA) and their
// byte layouts. Each record has a plain struct for the program and an
// explicit little-endian encoding at the offsets of the file format, so a
// record reads the same on any machine. Decoding always terminates every
// text field inside its field: whatever a file holds, no text runs on.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/mmio/Mmio.h"
#include "core/RecordFields.h"

#include <cstdint>

constexpr FOURCC FORM_QOWA = mmioFOURCC('Q', 'O', 'W', 'A');
constexpr FOURCC CK_SVIP = mmioFOURCC('S', 'V', 'I', 'P');
constexpr FOURCC CK_PROI = mmioFOURCC('P', 'R', 'O', 'I');
constexpr FOURCC LIST_PHYS = mmioFOURCC('p', 'h', 'y', 's');
constexpr FOURCC CK_FILE = mmioFOURCC('f', 'i', 'l', 'e');
// The checksum of a media file's start, in its file entry.
constexpr FOURCC CK_MCSO = mmioFOURCC('m', 'c', 's', 'o');
constexpr FOURCC CK_MPLI = mmioFOURCC('m', 'p', 'l', 'i');
constexpr FOURCC CK_MPRJ = mmioFOURCC('m', 'p', 'r', 'j');
constexpr FOURCC CK_MPHD = mmioFOURCC('m', 'p', 'h', 'd');
constexpr FOURCC CK_MEVT = mmioFOURCC('m', 'e', 'v', 't');
constexpr FOURCC LIST_TRKS = mmioFOURCC('t', 'r', 'k', 's');
constexpr FOURCC LIST_BRCS = mmioFOURCC('b', 'r', 'c', 's');
constexpr FOURCC CK_BRCH = mmioFOURCC('b', 'r', 'c', 'h');
constexpr FOURCC LIST_CRSS = mmioFOURCC('c', 'r', 's', 's');
constexpr FOURCC CK_CRSR = mmioFOURCC('c', 'r', 's', 'r');
constexpr FOURCC CK_MCIN = mmioFOURCC('m', 'c', 'i', 'n');
constexpr FOURCC CK_HCIN = mmioFOURCC('h', 'c', 'i', 'n');
constexpr FOURCC LIST_PHOL = mmioFOURCC('p', 'h', 'o', 'l');
constexpr FOURCC CK_OFNM = mmioFOURCC('o', 'f', 'n', 'm');
constexpr FOURCC CK_MPRI = mmioFOURCC('m', 'p', 'r', 'i');
constexpr FOURCC CK_ATCR = mmioFOURCC('a', 't', 'c', 'r');
constexpr FOURCC CK_BAUP = mmioFOURCC('b', 'a', 'u', 'p');
// The project date: ticks (64-bit), the text as typed (128 bytes), flags and
// a reserved word; written only for a project that has a date or a text.
constexpr FOURCC CK_PDAT = mmioFOURCC('p', 'd', 'a', 't');
constexpr int PROJECT_DATE_CHUNK_SIZE = 8 + PROJECT_DATE_TEXT_LEN + 4 + 4;
constexpr FOURCC CK_COMP = mmioFOURCC('c', 'o', 'm', 'p');
constexpr FOURCC CK_MDRX = mmioFOURCC('m', 'd', 'r', 'x');
constexpr FOURCC CK_Q1DX = mmioFOURCC('q', '1', 'd', 'x');
constexpr FOURCC CK_Q2DX = mmioFOURCC('q', '2', 'd', 'x');
inline FOURCC TeqChunkId(int band) { return mmioFOURCC('t', 'e', 'q', static_cast<char>('1' + band)); }
inline FOURCC TpqChunkId(int band) { return mmioFOURCC('t', 'p', 'q', static_cast<char>('1' + band)); }

constexpr int32_t PROJECT_FILE_VERSION = 15;

// Record sizes in the file.
constexpr int32_t FILE_PROJECT_INFO_SIZE = 1804;
constexpr int32_t PROJECT_INFO_CHUNK_SIZE = 848;
constexpr int32_t PHYSICAL_FILE_RECORD_SIZE = 2296;
constexpr int32_t RANGE_RECORD_SIZE = 292;
constexpr int32_t MARKER_RECORD_SIZE = 128;
constexpr int32_t MIDI_PROJECT_HEADER_SIZE = 296;
constexpr int32_t MIDI_EVENT_RECORD_SIZE = 32;
constexpr int32_t SAMPLE_HEADER_SIZE = 824; // SHDP and SRAP
// Media flags word of SHDP: the first sample played through its
// compressed-audio reader (MF_NO_OWN_FILE).
constexpr uint32_t SHDP_COMPRESSED_READER = 0x40000000;
constexpr int32_t MASTER_EQ_BANDS = 5;
constexpr int32_t MASTER_EQ_ENTRY_SIZE = 16;
constexpr int32_t MASTER_PARAMETRIC_ENTRY_SIZE = 60;
constexpr int32_t MASTER_COMPRESSOR_SIZE = 116;
constexpr int32_t MASTER_COMPRESSOR_OFFSET = 80;
constexpr int32_t MASTER_PARAMETRIC_OFFSET = 304;

// SVIP: the movie header.
struct FileProjectInfo {
    int64_t size;
    int32_t trackCount;
    int32_t newProjectKind;
    int32_t sampleRate;
    int32_t fileVersion;
    double frameRate;
    float bpm;
    int32_t wordA;
    uint8_t versionInfo[52]; // the writing program's fixed version record
    int32_t saveDate;        // year * 10000 + month * 100 + day
    int32_t width;
    int32_t height;
    double aspectRatio;
    int32_t trackCount2;
    uint32_t discEntryFlags;
    DiscEntryRecord discEntry;
    char fileName[256];
};

// PROI: the project settings.
struct ProjectInfoViewRecord {
    int32_t value1;
    int32_t value2;
    int64_t rangeStart;
    int64_t rangeEnd;
};

struct ProjectInfoChunk {
    int32_t viewCount;
    int32_t activeView;
    int32_t drawMode;
    int32_t viewWord1;
    int32_t viewWord2;
    int32_t sampleRate;
    int32_t constant4; // always 4, not read
    int32_t wordB;
    float bpm;
    int32_t timeResolution;
    int32_t valueC;
    int32_t wordD;
    int16_t rasterOn;
    int16_t wordE;
    int32_t wordF;
    int32_t timeUnit;
    int32_t wordG;
    ProjectInfoViewRecord views[3];
    uint32_t flags;
    float bpmRaster;
    int32_t wordH;
    int32_t saveTime;
    int32_t shiftBits;
    uint32_t levelFlags;
    float level1;
    float level2;
    float level3;
    float level4;
    int32_t wordK;
    char text1[16];
    char text2[128];
    int32_t firstTrackView0;
    int32_t lastTrackView0;
    int32_t settings[6];
    double frameRate;
    double bpmInitial;
    int32_t wordI;
    uint32_t stateFlags;
    int32_t wordJ;
    int32_t barNumerator;
    int32_t barDenominator;
};

// file (in LIST phys): one media file of the movie.
struct PhysicalFileRecord {
    char shortFolder[130];
    char shortName[98];
    char shortVolume[30];
    int16_t mediaKind; // 0 sample project, 1 audio, 2 MIDI, 3 video, 4 picture, 5 title
    char sourceFolder[260];
    char sourceName[260];
    int16_t loadedMark;
    double videoValue;
    double bpmAdaptRealtime;
    double playbackTempo;
    double bpmMultipleToVip;
    double bpmInitial;
    double bpm;
    uint32_t flags; // 0x1 parent video path follows, 0x2 state bit 0x80
    char parentVideoPath[260];
    char dirName[260];
    char fileName[256];
    char volumeName[260];
};

// brch (in LIST brcs): one named range.
struct RangeRecord {
    int32_t start;
    int32_t end;
    int16_t startBar, startBeat, startTick, startTrack;
    int16_t endBar, endBeat, endTick, endTrack;
    char shortText[8];
    char name[256];
    int32_t word;
};

// crsr (in LIST crss): one marker.
struct MarkerRecord {
    int64_t position;
    int32_t word1;
    char name[30];
    char secondText[22];
    int32_t type;
    uint8_t parameters[48];
    int32_t group;
    int32_t number;
};

// mphd / mevt (in mpli/mprj): a MIDI project and its events.
struct MidiProjectHeader {
    int32_t number;
    char fileName[260];
    int32_t barNumerator;
    int32_t barDenominator;
    double bpm;
    int32_t timeResolution;
    int32_t eventCount;
    int32_t size;
};

struct MidiEventRecord {
    int32_t words[4];
    double time; // seconds
    double secondTime;
};

// Encoding into and decoding from the file's bytes; `bytes` holds the
// record's file size.
void EncodeFileProjectInfo(const FileProjectInfo& r, uint8_t* bytes);
void DecodeFileProjectInfo(const uint8_t* bytes, FileProjectInfo* r);
// The reader's pre-fill (also what a writer puts where it has no project
// value). `ntsc`: the user's country uses NTSC.
void InitFileProjectInfoDefaults(FileProjectInfo* r, bool ntsc);

void EncodeProjectInfoChunk(const ProjectInfoChunk& r, uint8_t* bytes);
void DecodeProjectInfoChunk(const uint8_t* bytes, ProjectInfoChunk* r);

void EncodePhysicalFileRecord(const PhysicalFileRecord& r, uint8_t* bytes);
void DecodePhysicalFileRecord(const uint8_t* bytes, PhysicalFileRecord* r);

void EncodeRangeRecord(const RangeRecord& r, uint8_t* bytes);
void DecodeRangeRecord(const uint8_t* bytes, RangeRecord* r);

// pdat: the date of the event a movie shows (PROJECT_DATE_CHUNK_SIZE bytes).
void EncodeProjectDate(const ProjectDateInfo& r, uint8_t* bytes);
void DecodeProjectDate(const uint8_t* bytes, ProjectDateInfo* r);

void EncodeMarkerRecord(const MarkerRecord& r, uint8_t* bytes);
void DecodeMarkerRecord(const uint8_t* bytes, MarkerRecord* r);

void EncodeMidiProjectHeader(const MidiProjectHeader& r, uint8_t* bytes);
void DecodeMidiProjectHeader(const uint8_t* bytes, MidiProjectHeader* r);
void EncodeMidiEventRecord(const MidiEventRecord& r, uint8_t* bytes);
void DecodeMidiEventRecord(const uint8_t* bytes, MidiEventRecord* r);
