#include "editing/EditingInstall.h"

#include "editing/OfflinePlugins.h"
#include "editing/PluginChains.h"
#include "editing/ProjectPictures.h"

#include "editing/AddFile.h"
#include "editing/AlbumImport.h"
#include "editing/EditingServices.h"
#include "editing/EffectFileLoading.h"
#include "editing/MasterEffects.h"
#include "editing/MultichannelSplit.h"
#include "editing/ObjectColors.h"
#include "editing/SourceAudio.h"
#include "editing/TemplateSlots.h"

#include "export/BatchExporter.h"
#include "projectfiles/ObjectExtraChunks.h"
#include "projectfiles/ProjectEntryPoints.h"
#include "projectfiles/ProjectLoader.h"
#include "projectfiles/ProjectReader.h"
#include "video/VfxPluginHost.h"

#include "model/ModelServices.h"
#include "audio/EditingServices.h"
#include "listeners/VideoServices.h"

void InstallEditingServices()
{
    InstallPluginChainServices();
    InstallOfflinePreview();
    EditingServices& entries = GetEditingServices();
    entries.GetObjectDefaultColors = [](ProjektInfo* media, DWORD* foreground, DWORD* background) {
        return GetObjectDefaultColors(media, foreground, background);
    };
    entries.SetFileNameKey = [](const char* path) { SetLastLoadedFileNameKey(ComputeFileNameKey(path)); };
    GetEditingServices().RemoveObjectWithPlaceHolder = [](ProjektInfo* templ, SampleInfo* track,
                                                          PlayListEntry* object) {
        RemoveObjectWithPlaceHolder(track, object, templ);
    };
    InstallAlbumImport();
    InstallProjectPictures();
    // A wave file of more than two channels loads as its stereo pairs, each
    // a wave project of its own beside the sample project name.
    // Video effect and 3D transition files load as projects of the video
    // plug-in host.
    GetVideoServices().IsVfxPluginFile = IsVfxPluginFile;
    GetVideoServices().LoadVideoPluginProjekt = [](const char* path, ProjektInfo* parent, double) {
        return CreatePluginSourceProject(path, parent);
    };
    // The settings of plug-in transitions travel in their objects' chunk.
    GetVideoServices().GetVfxPluginData = GetObjectVfxPluginData;
    GetVideoServices().AttachVfxPluginData = AttachObjectVfxPluginData;
    GetEditingServices().LoadMultiChannelWaveProjekt = [](const char* path, const char* name, ProjektInfo*,
                                                          int* parts) -> ProjektInfo* {
        std::vector<ProjektInfo*> pairs;
        (void)SplitMultichannelWave(pairs, path, name);
        // The pairs stand for the media file, and a later load finds them
        // again: their files outlive their closing.
        for (ProjektInfo* pair : pairs)
            pair->pi_Flags |= PI_FLAG_KEEP_FILES;
        if (parts)
            *parts = int(pairs.size());
        return pairs.empty() ? nullptr : pairs.front();
    };
    GetEditingServices().LoadMasterTrackPicture = [] { LoadMasterPicture(); };
    GetEditingServices().LoadEffectFileIntoObject = [](PlayListEntry* object, const char* path) {
        return LoadEffectFileLocked(object, path, true) == 1;
    };
    GetEditingServices().ImportFileIntoProject = [](const char* path, ProjektInfo* project) {
        return AddFileToArrangement(path, path, 0, 0, project, 2, 1, 0, 0, -1) != nullptr;
    };
    GetEditingServices().RunBlockCommand = [](ProjektInfo* project, int32_t command) {
        ProcessRequest request;
        request.project = project;
        request.command = command;
        return ProcessSelectedObjectsAudio(request, true);
    };
}

void RemoveEditingServices()
{
    RemovePluginChainServices();
    RemoveOfflinePreview();
    EditingServices& entries = GetEditingServices();
    entries.GetObjectDefaultColors = nullptr;
    entries.SetFileNameKey = nullptr;
    GetEditingServices().RemoveObjectWithPlaceHolder = nullptr;
    RemoveAlbumImport();
    RemoveProjectPictures();
    GetVideoServices().IsVfxPluginFile = nullptr;
    GetVideoServices().LoadVideoPluginProjekt = nullptr;
    GetVideoServices().GetVfxPluginData = nullptr;
    GetVideoServices().AttachVfxPluginData = nullptr;
    GetEditingServices().LoadMultiChannelWaveProjekt = nullptr;
    GetEditingServices().LoadEffectFileIntoObject = nullptr;
    GetEditingServices().LoadMasterTrackPicture = nullptr;
    GetEditingServices().ImportFileIntoProject = nullptr;
    GetEditingServices().RunBlockCommand = nullptr;
}
