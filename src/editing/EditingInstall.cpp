#include "editing/EditingInstall.h"

#include "editing/PluginChains.h"

#include "editing/AddFile.h"
#include "editing/AlbumImport.h"
#include "editing/EditingServices.h"
#include "editing/EffectFileLoading.h"
#include "editing/ObjectColors.h"
#include "editing/SourceAudio.h"
#include "editing/TemplateSlots.h"

#include "export/BatchExporter.h"
#include "projectfiles/ProjectEntryPoints.h"
#include "projectfiles/ProjectLoader.h"

#include "model/ModelServices.h"

void InstallEditingServices()
{
    InstallPluginChainServices();
    ProjectEntryServices& entries = GetProjectEntryServices();
    entries.GetObjectDefaultColors = [](ProjektInfo* media, DWORD* foreground, DWORD* background) {
        return GetObjectDefaultColors(media, foreground, background);
    };
    entries.SetFileNameKey = [](const char* path) { SetLastLoadedFileNameKey(ComputeFileNameKey(path)); };
    GetProjectFileServices().RemoveObjectWithPlaceHolder = [](ProjektInfo* templ, SampleInfo* track,
                                                              PlayListEntry* object) {
        RemoveObjectWithPlaceHolder(track, object, templ);
    };
    InstallAlbumImport();
    GetEditingServices().LoadEffectFileIntoObject = [](PlayListEntry* object, const char* path) {
        return LoadEffectFileLocked(object, path, true) == 1;
    };
    GetBatchServices().ImportFileIntoProject = [](const char* path, ProjektInfo* project) {
        return AddFileToArrangement(path, path, 0, 0, project, 2, 1, 0, 0, -1) != nullptr;
    };
    GetDocumentServices().RunBlockCommand = [](ProjektInfo* project, int32_t command) {
        ProcessRequest request;
        request.project = project;
        request.command = command;
        return ProcessSelectedObjectsAudio(request, true);
    };
}

void RemoveEditingServices()
{
    RemovePluginChainServices();
    ProjectEntryServices& entries = GetProjectEntryServices();
    entries.GetObjectDefaultColors = nullptr;
    entries.SetFileNameKey = nullptr;
    GetProjectFileServices().RemoveObjectWithPlaceHolder = nullptr;
    RemoveAlbumImport();
    GetEditingServices().LoadEffectFileIntoObject = nullptr;
    GetBatchServices().ImportFileIntoProject = nullptr;
    GetDocumentServices().RunBlockCommand = nullptr;
}
