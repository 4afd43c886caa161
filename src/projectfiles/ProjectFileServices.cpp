#include "projectfiles/ProjectFileServices.h"

#include "projectfiles/AppliedEffectFiles.h"
#include "projectfiles/DiscProjectReader.h"
#include "projectfiles/DvdCopies.h"
#include "projectfiles/LoadedProjects.h"
#include "projectfiles/MovieProject.h"
#include "projectfiles/ObjectChunks.h"
#include "projectfiles/ProjectEntryPoints.h"
#include "projectfiles/ProjectLoader.h"
#include "projectfiles/ProjectReader.h"
#include "projectfiles/ProjectWriter.h"
#include "projectfiles/SampleRateAdaptation.h"
#include "projectfiles/VideoDescription.h"

#include "core/Logger.h"
#include "core/PathNames.h"
#include "import/AudioExtraction.h"
#include "import/CompressedAudio.h"
#include "import/FileKinds.h"
#include "import/ReaderFrameBuffer.h"
#include "import/WaveProjects.h"
#include "model/ModelServices.h"
#include "model/Queries.h"
#include "audio/ImportServices.h"
#include "audio/EditingServices.h"
#include "model/ProjectFileServices.h"

namespace {

// A closed disk project takes with it only the sample files it made itself
// (a scratch project, a mixdown thrown away, a processed copy nothing uses).
// A project over files that were there before (a loaded wave file or sample
// project) keeps every file, and a file read through a reader is never its
// own. (Every disk project is saved, and so marked named, just before.)
void DeleteOwnSampleFiles(ProjektInfo* project, bool, const char*)
{
    if (!project->pi_FilesAreNew)
        return;
    const std::string path = JoinPathString(project->pi_DirName, project->pi_FileName);
    if (GetImportFileType(path.c_str(), __FILE__, __LINE__) != IFK_SAMPLE_PROJECT)
        return; // never written as a sample project: nothing of it to delete
    if (!DeleteSampleFiles(path.c_str(), true, nullptr))
        LogPrintf(2, "DeleteProjekt: the sample files of %s are not all deleted\n", path.c_str());
}

} // namespace

void InstallProjectFileServices()
{
    SetSampleProjectFileLoader(LoadSampleProjectWithReader);
    GetProjectFileServices().LoadProjectFileByType = LoadProjectFileByType;
    GetProjectFileServices().ApplyPlaceHolderIniFile = [](ProjektInfo* project, const char*) {
        ApplyPlaceHolderIniFile(project);
    };
    GetImportServices().ExtractAudioToWaveProjekt = ExtractAudioToWaveProjekt;
    // A video's sound extracted beside it into a new wave project: 1 made, 0
    // nothing made; three stereo projects of six-channel sound, or their
    // failure, end the caller's search like any failure.
    GetImportServices().ExtractVideoAudio = [](const char* path, ProjektInfo*, ProjektInfo** out) {
        if (out)
            *out = nullptr;
        ProjektInfo* video = FindLoadedProjectOfFile(path, nullptr, 0);
        if (!video)
            return 0;
        // A free name in the work folder: a file beside the video may be the user's own.
        char target[MAX_PATH] = {};
        ComposeProjectFileName(target, path, 1, IsSixChannelProject(video) ? 1 : 0);
        const int made = target[0] ? ExtractProjectAudio(path, video, out, 0, target) : 0;
        return made == 0 || made == 1 ? made : 2;
    };
    // The model's save of a movie (its mode word is the writer's save flags).
    GetProjectFileServices().SaveProjectChecked = [](ProjektInfo* project, int mode) {
        return SaveProjectChecked(project, static_cast<uint32_t>(mode));
    };
    GetProjectFileServices().ConfirmSaveOverOpenedMovie = ConfirmSaveOverOpenedMovie;
    GetProjectFileServices().ForgetMovieLoads = ForgetMovieLoads;
    GetProjectFileServices().SaveWaveProjektHeaderFile = SaveWaveProjectFile;
    GetProjectFileServices().DeleteSampleFiles = DeleteOwnSampleFiles;
    // A new video project takes what its description file kept: markers,
    // reader state, frame analysis and recorded audio.
    GetProjectFileServices().LoadVideoDescriptionFile = [](ProjektInfo* project) {
        static_cast<void>(LoadVideoDescriptionFile(project, nullptr, nullptr));
    };
    ProjectFileServices& hooks = GetProjectFileServices();
    if (!hooks.LoadPhysicalFiles)
        hooks.LoadPhysicalFiles = LoadMovieMediaFiles;
    hooks.ReadTrackList = LoadTrackList;
    hooks.ReadPlaceHolderList = LoadPlaceHolderList;
    hooks.ReadObjectList = LoadObjectChunks;
    // The objects of the project that share the object's effect link (the
    // object itself among them).
    hooks.FindObjectsWithEffect = [](ProjektInfo* project, PlayListEntry* object, PlayListEntry** out, int32_t max) {
        if (!project || !object || !object->ple_Link || !out)
            return int32_t(0);
        int32_t n = 0;
        for (SampleInfo* t : TracksOf(project))
            for (PlayListEntry* o : ObjectsOf(t))
                if (o->ple_Link == object->ple_Link && n < max)
                    out[n++] = o;
        return n;
    };
    // The disc reader opens its movies in windows; the caller collects the
    // movies it loaded.
    hooks.ReadDiscProject = [](const char* path, HMMIO file, char* answer, DWORD openFlags) -> ProjektInfo* {
        (void)LoadDiscProjectFromOpenFile(path, file, true, openFlags, answer);
        return nullptr;
    };
    hooks.IsStereoPair = IsAlignedStereoPair;
    // An object read from an object file is already on the movie's track.
    hooks.AdaptObjectSampleRate = [](PlayListEntry* object, int32_t headerRate, int32_t position) {
        AdaptObjectToSampleRate(object, headerRate, position, FindVIPOfObject(object));
    };
    // Without a project the description file gives only its reader record.
    hooks.LoadVideoDescription = [](const char* path) -> void* {
        auto* record = new ReaderFrameBuffer{};
        if (LoadVideoDescriptionFile(nullptr, path, record) == DescriptionLoad::Loaded)
            return record;
        DeleteReaderFrameBuffer(&record);
        return nullptr;
    };
    hooks.FreeVideoDescription = [](void* description) {
        auto* record = static_cast<ReaderFrameBuffer*>(description);
        DeleteReaderFrameBuffer(&record);
    };
    FillObjectChunkWriters(&GetDefaultMovieFrameWriters());
    InstallAppliedEffectFileHooks();
    InstallDvdCopies();
}

void RemoveProjectFileServices()
{
    SetSampleProjectFileLoader(nullptr);
    GetProjectFileServices().LoadProjectFileByType = nullptr;
    GetProjectFileServices().ApplyPlaceHolderIniFile = nullptr;
    GetImportServices().ExtractAudioToWaveProjekt = nullptr;
    GetImportServices().ExtractVideoAudio = nullptr;
    GetProjectFileServices().SaveWaveProjektHeaderFile = nullptr;
    GetProjectFileServices().SaveProjectChecked = nullptr;
    GetProjectFileServices().ConfirmSaveOverOpenedMovie = nullptr;
    GetProjectFileServices().ForgetMovieLoads = nullptr;
    GetEditingServices().SaveWaveProjektCopyAs = nullptr;
    GetProjectFileServices().DeleteSampleFiles = nullptr;
    GetProjectFileServices().LoadVideoDescriptionFile = nullptr;
    GetEditingServices().CheckDiskSpaceForNewSample = nullptr;
    GetProjectFileServices().FindObjectsWithEffect = nullptr;
    GetEditingServices().RemoveObjectWithPlaceHolder = nullptr;
    GetProjectFileServices().FreeAppliedEffectFiles = nullptr;
    GetProjectFileServices().CopyAppliedEffectFiles = nullptr;
    ProjectFileServices& hooks = GetProjectFileServices();
    hooks.LoadPhysicalFiles = nullptr;
    hooks.ReadTrackList = nullptr;
    hooks.ReadPlaceHolderList = nullptr;
    hooks.ReadObjectList = nullptr;
    hooks.ReadDiscProject = nullptr;
    hooks.IsStereoPair = nullptr;
    hooks.AdaptObjectSampleRate = nullptr;
    hooks.LoadVideoDescription = nullptr;
    hooks.FreeVideoDescription = nullptr;
    GetDefaultMovieFrameWriters() = MovieFrameWriters{};
    RemoveDvdCopies();
}
