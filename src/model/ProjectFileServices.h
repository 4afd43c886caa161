// Services of the project files for the layers below. Each entry is
// filled by its provider at start-up; an empty entry gives the answer declared with it.
#pragma once

#include "core/ServiceCall.h"
#include "model/records/MediaLoad.h"
#include "model/records/ModelRecords.h"
#include "platform/mmio/Mmio.h"
#include "platform/mmio/RiffChunks.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <vector>

struct ObjectGroupBlock;
struct PhysicalFileRecord;
struct ProjectReadState;

struct ProjectFileServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"ProjectFileServices", 3, "project files"};

    // Empty: No project files: nothing to write counts as written, so the model goes on.
    SERVICE(SaveWaveProjektHeaderFile, bool(ProjektInfo* waveProject), true);

    // Empty: No project files: the close goes on as if saved.
    SERVICE(SaveProjectChecked, bool(ProjektInfo* project, int mode), true);

    // Whether the movie may be written to target: false when the user keeps
    // the file it was opened from, whose clips on media files skipped at
    // opening would be lost. Empty: No project files: every save goes on.
    SERVICE(ConfirmSaveOverOpenedMovie, bool(ProjektInfo* movie, const char* target), true);

    // A movie going away: what its loads kept of it (the media each record
    // loaded, the files skipped) is forgotten, so a movie made later at the
    // same address starts with none. Empty: No project files: nothing kept.
    SERVICE(ForgetMovieLoads, void(ProjektInfo* movie));

    // Empty: No sample files are deleted.
    SERVICE(DeleteSampleFiles, void(ProjektInfo* project, bool firstHadReference, const char* lastFileName));

    // Empty: No description file is read; the project keeps its defaults.
    SERVICE(LoadVideoDescriptionFile, void(ProjektInfo* project));

    // The objects that share an object's effect link (the effect search);
    // fills at most `max` entries and returns the count (0 when empty).
    // Empty: No effect search: no object shares the link.
    SERVICE(FindObjectsWithEffect,
            int32_t(ProjektInfo* project, PlayListEntry* object, PlayListEntry** out, int32_t max), 0);

    // The applied-effect-file records of an object (ple_AppliedEffectFiles):
    // freed with it, deep-copied into a copy of it.
    // Empty: No applied-effect-file records were made, none to free.
    SERVICE(FreeAppliedEffectFiles, void(PlayListEntry* object));

    // Empty: The copy gets no applied-effect-file records.
    SERVICE(CopyAppliedEffectFiles, void(PlayListEntry* target, const PlayListEntry* source));

    // The disc project reader: the movies it loads carry pi_ExtraFlags
    // 0x200000; its result is the disc project (null: none read).
    // Empty: Projectfiles' own disc reader reads it instead and its movies are collected.
    SERVICE(ReadDiscProject, ProjektInfo*(const char* path, HMMIO file, char* answer, DWORD openFlags), nullptr);

    // The media layer's pair test of an audio object and its aligned
    // partner on the track above, both of one file; default: they play the
    // same stretch of it.
    // Empty: No pairing rule: two objects are not a stereo pair.
    SERVICE(IsStereoPair, bool(PlayListEntry* upper, PlayListEntry* lower), false);

    // Empty: The object keeps the positions of the file's rate.
    SERVICE(AdaptObjectSampleRate, void(PlayListEntry* object, int32_t headerRate, int32_t position));

    // The project-file reader (movie projects and albums).
    // Empty: Not loaded, so the step answers E_PROJECT_NOT_LOADED.
    SERVICE(LoadProjectFileByType,
            ProjektInfo*(const char* path, int windowFlags, int addToDisc, char* answer, DWORD openFlags), nullptr);

    // Empty: No module, the load answers E_PROJECT_NOT_LOADED.
    SERVICE(GetTransitionModulePath, const char*(int kind), nullptr);

    // Import statistics and the one-time hint after a movie was loaded.
    // Empty: Import not counted.
    SERVICE(CountImportType, void(const char* path, DWORD loadFlags, DWORD loadOptions));

    // Empty: Place holders keep their descriptions.
    SERVICE(ApplyPlaceHolderIniFile, void(ProjektInfo* project, const char* path));

    // Copies of video off CD-ROM or removable drives (0 and the copy's path).
    // Empty: No copy made, the file loads from where it is.
    SERVICE(CopyFromRemovableDrive, HRESULT(const char* path, char* copy, DWORD loadOptions), E_FAIL);

    // Empty: No copy made, the file loads from where it is.
    SERVICE(CopyFromCdrom, HRESULT(const char* path, char* copy), E_FAIL);

    // Empty: No media opened, the tracks keep what the header gave them.
    SERVICE(LoadPhysicalFiles,
            MediaLoad(ProjektInfo* movie, std::vector<PhysicalFileRecord>& records, const char* projectPath,
                      void* mediaArgument, uint32_t loadFlags),
            MediaLoad::Loaded);

    // LIST trks: its trck lists and the master track's mtrc.
    // Empty: List skipped, the load goes on.
    SERVICE(ReadTrackList, ChunkRead(HMMIO file, const MMCKINFO& list, ProjektInfo* movie, ProjectReadState& state),
            ChunkRead::NotMine);

    // Empty: List skipped, the load goes on.
    SERVICE(ReadPlaceHolderList,
            ChunkRead(HMMIO file, const MMCKINFO& list, ProjektInfo* movie, ProjectReadState& state),
            ChunkRead::NotMine);

    // One top-level LIST objs (object, title, clip-effect, effect and
    // transition files): the object read onto `track`, or null. Empty:
    // the object reader (LoadObjectChunks).
    // Empty: The object reader of project files reads it.
    SERVICE(ReadObjectList,
            PlayListEntry*(HMMIO file, const MMCKINFO& list, SampleInfo* track, ProjektInfo* project,
                           int32_t insertPosition, ProjectReadState& state, FOURCC fileKind, bool effectFileMode,
                           const ObjectGroupBlock* groupBlock),
            nullptr);

    // Empty: No projects are imported.
    SERVICE(ImportProjectsDialog, void());

    // The transition after the object written as a transition file; false.
    // Empty: No preset writer: nothing is written.
    SERVICE(SaveTransitionPreset, bool(ProjektInfo* project, PlayListEntry* object, const char* path), false);

    // Empty: No description loaded: the stream check answers -1 (nothing known).
    SERVICE(LoadVideoDescription, void*(const char* path), nullptr);

    // Empty: Nothing was loaded, so nothing is freed.
    SERVICE(FreeVideoDescription, void(void* description));
};

inline ProjectFileServices& GetProjectFileServices() { return ServiceTable<ProjectFileServices>(); }
