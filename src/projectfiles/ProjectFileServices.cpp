#include "projectfiles/ProjectFileServices.h"

#include "projectfiles/AppliedEffectFiles.h"
#include "projectfiles/DvdCopies.h"
#include "projectfiles/MovieProject.h"
#include "projectfiles/ObjectChunks.h"
#include "projectfiles/ProjectEntryPoints.h"
#include "projectfiles/ProjectLoader.h"
#include "projectfiles/ProjectReader.h"
#include "projectfiles/ProjectWriter.h"
#include "projectfiles/VideoDescription.h"

#include "core/Logger.h"
#include "core/PathNames.h"
#include "import/AudioExtraction.h"
#include "import/FileKinds.h"
#include "import/WaveProjects.h"
#include "model/ModelServices.h"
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
    // The model's save of a movie (its mode word is the writer's save flags).
    GetProjectFileServices().SaveProjectChecked = [](ProjektInfo* project, int mode) {
        return SaveProjectChecked(project, static_cast<uint32_t>(mode));
    };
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
    GetProjectFileServices().SaveWaveProjektHeaderFile = nullptr;
    GetProjectFileServices().SaveProjectChecked = nullptr;
    GetEditingServices().SaveWaveProjektCopyAs = nullptr;
    GetProjectFileServices().DeleteSampleFiles = nullptr;
    GetProjectFileServices().LoadVideoDescriptionFile = nullptr;
    GetEditingServices().CheckDiskSpaceForNewSample = nullptr;
    GetEditingServices().ProposeArrangementName = nullptr;
    GetProjectFileServices().FindObjectsWithEffect = nullptr;
    GetEditingServices().RemoveObjectWithPlaceHolder = nullptr;
    GetProjectFileServices().FreeAppliedEffectFiles = nullptr;
    GetProjectFileServices().CopyAppliedEffectFiles = nullptr;
    ProjectFileServices& hooks = GetProjectFileServices();
    hooks.LoadPhysicalFiles = nullptr;
    hooks.ReadTrackList = nullptr;
    hooks.ReadPlaceHolderList = nullptr;
    GetDefaultMovieFrameWriters() = MovieFrameWriters{};
    RemoveDvdCopies();
}
