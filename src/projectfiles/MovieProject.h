// The frame of a movie project file: a RIFF file of form QOWA whose
// top-level chunks are the header SVIP, the media list LIST phys, the MIDI
// projects, the tracks, the named ranges, the markers, the place holders,
// the settings PROI and the project's remaining blocks, in that order.
// Writing fills each record from the project; reading walks the chunks
// with every size checked against its parent and every count against its
// chunk, so a damaged file ends with an error, never a crash.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/mmio/RiffChunks.h"
#include "projectfiles/ProjectFileRecords.h"

#include <cstdint>
#include <string>
#include <vector>

// Save flags.
constexpr uint32_t SAVE_FILE_POINTS_AT_SOURCE = 0x1;
constexpr uint32_t SAVE_NO_MEDIA_LIST = 0x4;
constexpr uint32_t SAVE_NO_FOLDERS = 0x8;

struct MidiProjectRead;

// The writer's hand-over points for the chunks other parts of the writer
// produce. An empty entry writes an empty LIST trks, no LIST phol and no
// mcin. A writer answers MMSYSERR_NOERROR or the failing mmio code; a
// failure fails the save as a write failure (MMIOERR_CANNOTWRITE).
struct MovieFrameWriters {
    // saveFlags: the writer's save flags (4 writes the track layout only).
    MMRESULT (*WriteTracks)(HMMIO file, ProjektInfo* movie, uint32_t saveFlags, void* context) = nullptr;
    // Whether the movie has place-holder objects, and writing them.
    bool (*HasPlaceHolders)(ProjektInfo* movie, void* context) = nullptr;
    MMRESULT (*WritePlaceHolders)(HMMIO file, ProjektInfo* movie, void* context) = nullptr;
    // Chapter data of a marker; null when the marker has none.
    bool (*HasChapterData)(MarkerListEntry* marker, void* context) = nullptr;
    MMRESULT (*WriteChapterData)(HMMIO file, MarkerListEntry* marker, void* context) = nullptr;
    // The marker's two link words; hcin follows its crsr when the first is not 0.
    void (*GetMarkerLinks)(MarkerListEntry* marker, int32_t links[2], void* context) = nullptr;
    // The movie's MIDI projects that objects use (headers numbered 1..n over
    // all of them, with their events); mpli is written when there are any.
    void (*GetUsedMidiProjects)(ProjektInfo* movie, std::vector<MidiProjectRead>* out, void* context) = nullptr;
    void* context = nullptr;
};
// The writers a save uses when it names none (filled at start-up).
MovieFrameWriters& GetDefaultMovieFrameWriters();

// Record filling from a project and applying to a project.
void FillFileProjectInfo(ProjektInfo* project, FileProjectInfo* record, const SYSTEMTIME* now = nullptr);
// The project's header record written as chunk `id` (SVIP, SIFX, trns...).
[[nodiscard]] MMRESULT WriteFileProjectInfoChunk(HMMIO file, ProjektInfo* project, FOURCC id);
void ApplyFileProjectInfo(ProjektInfo* project, const FileProjectInfo& record, bool replaceMarker);
void FillProjectInfoChunk(ProjektInfo* project, ProjectInfoChunk* record, int32_t saveTime);
bool ApplyProjectInfoChunk(ProjektInfo* project, const ProjectInfoChunk& record);
void FillPhysicalFileRecord(ProjektInfo* media, uint32_t saveFlags, PhysicalFileRecord* record);
void FillRangeRecord(const RangeListEntry* range, RangeRecord* record);
void FillMarkerRecord(const MarkerListEntry* marker, MarkerRecord* record);
// The program's fixed version record (52 bytes) of this build.
void GetProgramFixedVersionRecord(uint8_t* bytes);

// Numbers the movie's MIDI projects 1..n (pi_MidiProjectNumber) and lists
// those an object plays, with their events, for mpli.
void CollectUsedMidiProjects(ProjektInfo* movie, std::vector<MidiProjectRead>* out);

// The media projects the movie's objects use, in the order of the loaded
// sample projects; the position is each one's file number in the file.
std::vector<ProjektInfo*> CollectUsedMediaProjects(ProjektInfo* movie);

// Writes the chunk sequence of one movie from SVIP on into an open file
// (inside a RIFF form or a disc project's LIST). Media file numbers count
// from 0, or on from *counter when one is given. 0 or the failing mmio code.
MMRESULT SaveVIPInFile(HMMIO file, ProjektInfo* movie, uint32_t saveFlags, const MovieFrameWriters* writers,
                       int32_t saveTime = 0, int32_t* counter = nullptr);
// The chunks of SaveVIPInFile, each 0 or the failing mmio code: LIST phys
// with the media file numbers, mpli with one mprj per MIDI project objects
// play, LIST phol when the movie has place-holder objects.
MMRESULT SavePhysicalFilesInFile(HMMIO file, ProjektInfo* movie, uint32_t saveFlags, int32_t* counter);
MMRESULT SaveMidiProjectChunk(HMMIO file, MidiProjectRead& project);
MMRESULT SaveMediaPlayListInFile(HMMIO file, ProjektInfo* movie, const MovieFrameWriters& writers);
MMRESULT SavePlaceholdersInFile(HMMIO file, ProjektInfo* movie, const MovieFrameWriters& writers);
// The local date as yyyymmdd (of `now` when given; the day of a fixed save
// time while one is set).
int32_t GetDateNumber(const SYSTEMTIME* now = nullptr);
// Writes the frame into an open file: the RIFF QOWA chunk with all
// top-level chunks. 0 on success, else the first failing mmio code.
MMRESULT SaveProjectToRiffFile(HMMIO file, ProjektInfo* movie, uint32_t saveFlags, const MovieFrameWriters* writers,
                               int32_t saveTime = 0);
MMRESULT SaveMovieFrameToFile(const char* path, ProjektInfo* movie, uint32_t saveFlags,
                              const MovieFrameWriters* writers);

// Reading.
enum class ProjectFileError {
    None,
    CannotOpen,
    NotRiff,        // not a RIFF file of form QOWA
    ChunkOverrun,   // a chunk claims more bytes than its parent holds
    ShortRead,      // the file ends inside a record
    TooManyEntries, // a list holds more entries than any project has
};
const char* DescribeProjectFileError(ProjectFileError error);

struct MarkerRead {
    MarkerRecord record;
    bool hasChapterChunk = false;
    int32_t links[2] = {0, 0};
};

struct MidiProjectRead {
    MidiProjectHeader header;
    std::vector<MidiEventRecord> events;
};

struct MovieFrameContents {
    bool haveHeader = false;
    FileProjectInfo header;
    bool haveSettings = false;
    ProjectInfoChunk settings;
    std::vector<PhysicalFileRecord> files;
    std::vector<MidiProjectRead> midiProjects;
    std::vector<RangeRecord> ranges;
    std::vector<MarkerRead> markers;
    bool haveBaseFileName = false;
    char baseFileName[MODEL_NAME_LEN] = {};
    bool auxUsed[PI_AUX_SLOTS] = {};
    uint8_t aux[PI_AUX_SLOTS][PI_AUX_RECORD_SIZE] = {};
    bool haveAtcr = false;
    int32_t atcr[PI_ATCR_WORDS] = {};
    bool haveBackupWord = false;
    int32_t backupWord = 0;
    bool haveProjectDate = false;
    ProjectDateInfo projectDate = kNoProjectDate;
    bool haveMasterEffects = false;
    uint8_t masterEffects[PI_MASTER_EFFECT_BLOCK_SIZE] = {};
    // Where the chunks read by the track and place-holder readers lie.
    bool haveTracks = false;
    MMCKINFO tracks{};
    bool havePlaceHolders = false;
    MMCKINFO placeHolders{};
    std::vector<FOURCC> order; // top-level chunk ids (list types for LISTs) in file order
};

// Reads every top-level chunk of the frame. On an error `reason` (when
// given) says where; what was read before stays in `out`.
ProjectFileError ReadMovieFrame(HMMIO file, MovieFrameContents* out, std::string* reason = nullptr);
ProjectFileError ReadMovieFrameFromFile(const char* path, MovieFrameContents* out, std::string* reason = nullptr);
// Reads one top-level chunk (its descriptor from mmioDescend, checked to lie
// within its parent) into `out`, as ReadMovieFrame does.
ProjectFileError ReadMovieFrameChunk(HMMIO file, const MMCKINFO& chunk, MovieFrameContents* out,
                                     std::string* reason = nullptr);
// Tells the user that a project file cannot be read (string 19950).
void ReportDamagedProjectFile(const char* path);
// String-table text `id` with its "%s" replaced by `argument`.
std::string FormatProjectFileText(UINT id, const char* argument);
// Shows string-table text `id` with its "%s" replaced by `argument`.
void ShowProjectFileMessage(UINT id, const char* argument);
// Applies the header, settings and blocks that were read to a project.
void ApplyMovieFrame(ProjektInfo* project, const MovieFrameContents& contents, bool replaceMarker);

// Shows the text of an mmio error code ("MIOERROR: ..."); returns 0.
int GetMmioErrorText(MMRESULT code);
const char* MmioErrorText(MMRESULT code);
