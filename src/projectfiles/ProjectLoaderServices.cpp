// Start-up wiring of the project loader: the import layer's sample-project
// loader, the project files opened by their kind, and the readers of
// tracks, objects and media files.
#include "projectfiles/ObjectChunks.h"
#include "projectfiles/ProjectEntryPoints.h"
#include "projectfiles/ProjectLoader.h"
#include "projectfiles/ProjectReader.h"

#include "import/WaveProjects.h"

void InstallProjectLoaderServices()
{
    InstallWaveProjectServices();
    SetSampleProjectFileLoader(LoadSampleProjectWithReader);
    InstallProjectEntryPoints();
    ProjectReaderHooks& hooks = GetProjectReaderHooks();
    if (!hooks.LoadPhysicalFiles)
        hooks.LoadPhysicalFiles = LoadMovieMediaFiles;
    InstallObjectChunkHandlers();
}
