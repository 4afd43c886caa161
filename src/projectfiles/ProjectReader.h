// The project reader: turns one RIFF form QOWA into a project. A header
// chunk creates the project, every later chunk adds to it; unknown chunks
// are skipped, every chunk size is checked against its parent and every
// fixed record is read over its defaults. Movie projects are read here;
// the track, object and place-holder lists and the media-file opener are
// handed to the readers of the project files' service table
// (ProjectFileServices).
#pragma once

#include "model/OldDataConversion.h"
#include "model/records/ModelRecords.h"
#include "platform/mmio/RiffChunks.h"
#include "projectfiles/ProjectFileRecords.h"
#include "model/records/MediaLoad.h"

#include <cstdint>
#include <map>
#include <vector>

// Load flags as the reader itself uses them (all bits go on to the track,
// object and media-file readers).
constexpr uint32_t LOAD_NO_HEADER_FILES = 0x001; // creation flag 0x02
constexpr uint32_t LOAD_DIRECT_CREATION = 0x010; // CreateProjekt instead of the new-window command
constexpr uint32_t LOAD_CREATION_FLAG_08 = 0x020;
constexpr uint32_t LOAD_CREATION_FLAG_20 = 0x080;
constexpr uint32_t LOAD_SKIP_VERSION_TEST = 0x100;
constexpr uint32_t LOAD_INTO_ONE_TRACK = 0x400;
constexpr uint32_t LOAD_UNATTENDED = 0x20000; // no questions and no messages

// What the readers of one call share: the header's version block, the group
// number of grouped objects, the track counter.
struct ProjectReadState {
    const char* fileName = nullptr;
    uint32_t loadFlags = 0;
    int32_t fileVersion = 0;
    uint32_t versionRecord[13] = {};
    int32_t saveDate = 0;
    int32_t groupNumber = 0;
    int32_t firstTrack = 0;
    int32_t insertPosition = ENDLESS;
    int32_t trackCounter = 0;
    void* mediaArgument = nullptr;
    // Place-holder descriptions made during this load, by the file's ids.
    std::map<int32_t, PlaceHolderRecord*> placeHolderIds;
};

// The writer of the file being read, for the conversions of old data: the
// header's file version (15 without a header) and the version record.
FileVersionInfo FileVersionOf(const ProjectReadState& state);

// Header chunks of the other file kinds of the form: sample, range, effect,
// title-effect, clip-effect and object files.
constexpr FOURCC CK_SHDP = mmioFOURCC('S', 'H', 'D', 'P');
constexpr FOURCC CK_SRAP = mmioFOURCC('S', 'R', 'A', 'P');
constexpr FOURCC CK_SIFX = mmioFOURCC('S', 'I', 'F', 'X');
constexpr FOURCC CK_SAFX = mmioFOURCC('S', 'A', 'F', 'X');
constexpr FOURCC CK_S3FX = mmioFOURCC('S', '3', 'F', 'X');
constexpr FOURCC CK_STFX = mmioFOURCC('S', 'T', 'F', 'X');
constexpr FOURCC CK_SCFX = mmioFOURCC('S', 'C', 'F', 'X');
constexpr FOURCC CK_SOBJ = mmioFOURCC('S', 'O', 'B', 'J');
constexpr FOURCC CK_SCOI = mmioFOURCC('S', 'C', 'O', 'I');
constexpr FOURCC CK_HOVN = mmioFOURCC('H', 'O', 'V', 'N');
constexpr FOURCC CK_MP3T = mmioFOURCC('m', 'p', '3', 't');
constexpr FOURCC CK_TMBI = mmioFOURCC('t', 'm', 'b', 'i');
constexpr FOURCC CK_TMBD = mmioFOURCC('t', 'm', 'b', 'd');
constexpr FOURCC CK_TMPD = mmioFOURCC('t', 'm', 'p', 'd');
constexpr FOURCC CK_DATA = mmioFOURCC('d', 'a', 't', 'a');

constexpr int32_t THUMBNAIL_HEADER_SIZE = 40;    // tmbi: a bitmap information header
constexpr int32_t THUMBNAIL_POSITION_SIZE = 280; // tmpd

struct ObjectGroupBlock;

// Makes a MIDI project of the movie from an mprj that was read (its events,
// number and size) and appends it to pi_MidiProjects.
bool LoadMidiProject(ProjektInfo* movie, const struct MidiProjectRead& midi);

// True for the header file versions 1, 3, 9, 11, 12 and 15.
bool IsSupportedFileVersion(int32_t version);

// Finds room for a block of objects (the SCOI record of an object file):
// lowers *firstTrack so that the block's tracks fit the project (not below
// 0), then moves *position right past every object of the covered tracks
// that overlaps the block; ENDLESS means after the last object's end there.
// True when either value changed.
bool FindFreeBlockPosition(ProjektInfo* project, const ObjectGroupBlock& block, int32_t* firstTrack, int32_t* position);

// tmpd: the thumbnail's position, value and file name go into the
// project's thumbnail record, whose picture is then still to be made.
// Damaged for a null argument or a short read.
[[nodiscard]] ChunkRead ReadThumbnailPosition(const char* fileName, HMMIO file, const MMCKINFO& chunk,
                                              ProjektInfo* project);
// tmbd with the tmbi header read before: the picture (header and pixel
// rows) is kept on the project. Damaged when there is no picture.
[[nodiscard]] ChunkRead ReadThumbnailImage(const char* fileName, HMMIO file, const MMCKINFO& chunk,
                                           const uint8_t* header, ProjektInfo* project);

// Reads the form QOWA of an open file; null when the file or its name is
// null, the form is missing or the load fails. A failed load leaves no
// project behind; a damaged file is reported to the user by name.
ProjektInfo* LoadRiffProjectFromOpenFile(const char* fileName, HMMIO file, bool openWindow, int ignored,
                                         int32_t firstTrack, int32_t insertPosition, void* mediaArgument,
                                         uint32_t loadFlags, char* answer);
// Reads the sub-chunks of `parent` (the form, or a movie's LIST inside a
// disc project). On failure null; a project made before the failure stays
// loaded (the caller decides).
ProjektInfo* LoadRiffProjectFromFile(const char* fileName, HMMIO file, const MMCKINFO* parent, bool openWindow,
                                     int ignored, int32_t firstTrack, int32_t insertPosition, void* mediaArgument,
                                     uint32_t loadFlags, char* answer, int32_t mediaCountArgument);
// Opens the file and reads it (LoadRiffProjectFromOpenFile).
ProjektInfo* LoadRiffProjectFromPath(const char* path, uint32_t loadFlags);
// The sample-project loader of the import layer: a ".HDP" file read by
// this reader.
ProjektInfo* LoadSampleProjectWithReader(HMMIO file, const char* path, ProjektInfo* parent, DWORD loadFlags);
