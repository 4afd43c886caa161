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

#include "import/WaveProjects.h"
#include "model/ModelServices.h"

void InstallProjectFileServices()
{
    SetSampleProjectFileLoader(LoadSampleProjectWithReader);
    ProjectLoaderServices& loader = GetProjectLoaderServices();
    loader.LoadProjectFileByType = LoadProjectFileByType;
    loader.ApplyPlaceHolderIniFile = [](ProjektInfo* project, const char*) { ApplyPlaceHolderIniFile(project); };
    // The model's save of a movie (its mode word is the writer's save flags).
    GetProjectFileServices().SaveProjectChecked = [](ProjektInfo* project, int mode) {
        return SaveProjectChecked(project, static_cast<uint32_t>(mode));
    };
    GetProjectFileServices().SaveWaveProjektHeaderFile = SaveWaveProjectFile;
    // A new video project takes what its description file kept: markers,
    // reader state, frame analysis and recorded audio.
    GetProjectFileServices().LoadVideoDescriptionFile = [](ProjektInfo* project) {
        static_cast<void>(LoadVideoDescriptionFile(project, nullptr, nullptr));
    };
    ProjectReaderHooks& hooks = GetProjectReaderHooks();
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
    ProjectLoaderServices& loader = GetProjectLoaderServices();
    loader.LoadProjectFileByType = nullptr;
    loader.ApplyPlaceHolderIniFile = nullptr;
    GetProjectFileServices() = ProjectFileServices{};
    ProjectReaderHooks& hooks = GetProjectReaderHooks();
    hooks.LoadPhysicalFiles = nullptr;
    hooks.ReadTrackList = nullptr;
    hooks.ReadPlaceHolderList = nullptr;
    GetDefaultMovieFrameWriters() = MovieFrameWriters{};
    RemoveDvdCopies();
}
