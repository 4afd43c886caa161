#include "editing/EditingInstall.h"

#include "editing/ObjectColors.h"

#include "projectfiles/ProjectEntryPoints.h"
#include "projectfiles/ProjectLoader.h"

void InstallEditingServices()
{
    ProjectEntryServices& entries = GetProjectEntryServices();
    entries.GetObjectDefaultColors = [](ProjektInfo* media, DWORD* foreground, DWORD* background) {
        return GetObjectDefaultColors(media, foreground, background);
    };
    entries.SetFileNameKey = [](const char* path) { SetLastLoadedFileNameKey(ComputeFileNameKey(path)); };
}

void RemoveEditingServices()
{
    ProjectEntryServices& entries = GetProjectEntryServices();
    entries.GetObjectDefaultColors = nullptr;
    entries.SetFileNameKey = nullptr;
}
