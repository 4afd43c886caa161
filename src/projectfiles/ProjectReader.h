// The project reader: turns one RIFF form QOWA into a project. A header
// chunk creates the project, every later chunk adds to it; unknown chunks
// are skipped, every chunk size is checked against its parent and every
// fixed record is read over its defaults. Movie projects are read here;
// the track, object and place-holder lists and the media-file opener are
// handed to the readers registered in ProjectReaderHooks.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/mmio/Mmio.h"
#include "projectfiles/ProjectFileRecords.h"

#include <cstdint>
#include <vector>

// Load flags as the reader itself uses them (all bits go on to the track,
// object and media-file readers).
constexpr uint32_t LOAD_NO_HEADER_FILES = 0x001;     // creation flag 0x02
constexpr uint32_t LOAD_DIRECT_CREATION = 0x010;     // CreateProjekt instead of the new-window command
constexpr uint32_t LOAD_CREATION_FLAG_08 = 0x020;
constexpr uint32_t LOAD_CREATION_FLAG_20 = 0x080;
constexpr uint32_t LOAD_SKIP_VERSION_TEST = 0x100;
constexpr uint32_t LOAD_INTO_ONE_TRACK = 0x400;

constexpr uint32_t PI_EXTRA_LOADING = 0x4000000; // pi_ExtraFlags: the movie is being loaded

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
};

// Readers of the other parts of the files. A non-zero result ends the load
// with failure; an empty entry skips the chunk (no media opened, the tracks
// keep what the header gave them).
struct ProjectReaderHooks {
    // Creates a movie through the application's new-window command (a
    // document window for it); empty: created directly.
    ProjektInfo* (*CreateMovieWindow)(NewProjektParams* params) = nullptr;
    int (*LoadPhysicalFiles)(ProjektInfo* movie, std::vector<PhysicalFileRecord>& records, const char* projectPath,
                             void* mediaArgument, uint32_t loadFlags) = nullptr;
    // LIST trks: its trck lists and the master track's mtrc.
    int (*ReadTrackList)(HMMIO file, const MMCKINFO& list, ProjektInfo* movie, ProjectReadState& state) = nullptr;
    int (*ReadPlaceHolderList)(HMMIO file, const MMCKINFO& list, ProjektInfo* movie, ProjectReadState& state) = nullptr;
    int (*ReadMidiProjects)(ProjektInfo* movie, std::vector<struct MidiProjectRead>& projects) = nullptr;
    // The disc module's marker content (mcin); empty: skipped.
    int (*ReadMarkerContent)(HMMIO file, ProjektInfo* movie, MarkerListEntry* marker, const MMCKINFO& chunk) = nullptr;
    // The first undo snapshot of a loaded movie.
    void (*CreateFirstUndoSnapshot)(ProjektInfo* movie) = nullptr;
};
ProjectReaderHooks& GetProjectReaderHooks();

// Makes a MIDI project of the movie from an mprj that was read (its events,
// number and size) and appends it to pi_MidiProjects.
bool LoadMidiProject(ProjektInfo* movie, const struct MidiProjectRead& midi);

// True for the header file versions 1, 3, 9, 11, 12 and 15.
bool IsSupportedFileVersion(int32_t version);

// Reads the form QOWA of an open file; null when the file or its name is
// null, the form is missing or the load fails. A project created before a
// failure stays loaded (the caller decides).
ProjektInfo* LoadRiffProjectFromOpenFile(const char* fileName, HMMIO file, bool openWindow, int ignored,
                                         int32_t firstTrack, int32_t insertPosition, void* mediaArgument,
                                         uint32_t loadFlags, char* answer);
// Reads the sub-chunks of `parent` (the form, or a movie's LIST inside a
// disc project).
ProjektInfo* LoadRiffProjectFromFile(const char* fileName, HMMIO file, const MMCKINFO* parent, bool openWindow,
                                     int ignored, int32_t firstTrack, int32_t insertPosition, void* mediaArgument,
                                     uint32_t loadFlags, char* answer, int32_t mediaCountArgument);
// Opens the file and reads it (LoadRiffProjectFromOpenFile).
ProjektInfo* LoadRiffProjectFromPath(const char* path, uint32_t loadFlags);
