#include "projectfiles/ProjectFileServices.h"

#include "projectfiles/MovieProject.h"
#include "projectfiles/ObjectChunks.h"
#include "projectfiles/ProjectEntryPoints.h"
#include "projectfiles/ProjectLoader.h"
#include "projectfiles/ProjectReader.h"

#include "import/WaveProjects.h"
#include "model/ModelServices.h"

void InstallProjectFileServices()
{
    SetSampleProjectFileLoader(LoadSampleProjectWithReader);
    InstallProjectEntryPoints();
    ProjectReaderHooks& hooks = GetProjectReaderHooks();
    if (!hooks.LoadPhysicalFiles)
        hooks.LoadPhysicalFiles = LoadMovieMediaFiles;
    InstallObjectChunkHandlers();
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
}
