/*
 * Connects the editing code with the parts below it by filling slots in the editing, project-file,
 * video, effect and model service tables. Most of the work is adaptation: small lambdas reorder
 * arguments, add fixed ones or turn a result code into a bool, and functions that already fit are
 * entered directly. RemoveEditingServices is the counterpart and empties the slots that
 * InstallEditingServices fills, so the two lists have to be kept in step.
 */
#include "editing/EditingInstall.h"

#include "editing/OfflinePlugins.h"
#include "editing/PluginChains.h"
#include "editing/ProjectPictures.h"

#include "editing/AddFile.h"
#include "editing/AlbumImport.h"
#include "editing/ArrangementProperties.h"
#include "editing/AudioVideoOffset.h"
#include "editing/ObjectVolumeDialog.h"
#include "editing/DiscSplitting.h"
#include "editing/EditingServices.h"
#include "editing/EffectFileCommands.h"
#include "editing/EffectFileLoading.h"
#include "editing/EffectsOntoObjects.h"
#include "editing/ExplorerFiles.h"
#include "editing/GaterDialog.h"
#include "editing/MasterEffects.h"
#include "editing/MovieFormat.h"
#include "editing/MultichannelSplit.h"
#include "editing/ObjectLoops.h"
#include "editing/ObjectColors.h"
#include "editing/ProjectNaming.h"
#include "editing/SceneCuts.h"
#include "editing/SlideshowImport.h"
#include "editing/SourceAudio.h"
#include "editing/SystemHelpers.h"
#include "editing/TemplateSlots.h"
#include "editing/TransitionPresets.h"
#include "editing/WaveProjektObjects.h"
#include "editing/WaveProjektSize.h"

#include "core/TextFormat.h"
#include "export/BatchExporter.h"
#include "import/OggComments.h"
#include "projectfiles/ObjectExtraChunks.h"
#include "projectfiles/ProjectEntryPoints.h"
#include "projectfiles/ProjectLoader.h"
#include "projectfiles/ProjectReader.h"

#include "model/ModelServices.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/SmallRecords.h"
#include "model/ProjectFileServices.h"
#include "audio/EditingServices.h"
#include "audio/EffectServices.h"
#include "audio/SampleBase.h"
#include "listeners/ModelServices.h"
#include "listeners/VideoServices.h"
#include "video/SettingsDialogServices.h"

// A slot added here needs its nullptr line in RemoveEditingServices, or it goes on pointing at
// this code after the removal. Slots are overwritten without looking at what they held before.
void InstallEditingServices()
{
    InstallPluginChainServices();
    InstallOfflinePreview();
    EditingServices& entries = GetEditingServices();
    entries.GetObjectDefaultColors = [](ProjektInfo* media, DWORD* foreground, DWORD* background) {
        return GetObjectDefaultColors(media, foreground, background);
    };
    // The slot takes a path, while the store behind it takes the key, so the key is computed here.
    entries.SetFileNameKey = [](const char* path) { SetLastLoadedFileNameKey(ComputeFileNameKey(path)); };
    // The slot passes the template project first; the function behind it wants it last, after the
    // track and the object.
    GetEditingServices().RemoveObjectWithPlaceHolder = [](ProjektInfo* templ, SampleInfo* track,
                                                          PlayListEntry* object) {
        RemoveObjectWithPlaceHolder(track, object, templ);
    };
    InstallAlbumImport();
    InstallProjectPictures();
    InstallTransitionPresets();
    // The import of a folder's pictures as a slideshow.
    GetProjectFileServices().ImportProjectsDialog = [] { (void)ImportFolderAsSlideshow(); };
    // A wave file of more than two channels loads as its stereo pairs, each
    // a wave project of its own beside the sample project name.
    GetVideoServices().DestroyVideoEffects = DestroyEffectClipboard;
    // Gives back the first pair and writes the number of pairs to `parts`: a file split into three
    // pairs returns the first one and sets 3. The project argument is not used.
    GetEditingServices().LoadMultiChannelWaveProjekt = [](const char* path, const char* name, ProjektInfo*,
                                                          int* parts) -> ProjektInfo* {
        // The split's own result is dropped; whether the list holds a pair decides between success
        // and null.
        std::vector<ProjektInfo*> pairs;
        (void)SplitMultichannelWave(pairs, path, name);
        // The pairs stand for the media file, and a later load finds them
        // again: their files outlive their closing.
        for (ProjektInfo* pair : pairs)
            pair->pi_Flags |= PI_FLAG_KEEP_FILES;
        // `parts` may be null when the caller does not want the count. It is also set to 0 when
        // the split yields no pair.
        if (parts)
            *parts = int(pairs.size());
        return pairs.empty() ? nullptr : pairs.front();
    };
    GetEditingServices().LoadMasterTrackPicture = [] { LoadMasterPicture(); };
    GetEditingServices().ArrangementHasMasterEffects = &ArrangementHasMasterEffects;
    GetEditingServices().ApplyMasterEffects = [](ProjektInfo* movie, BITMAPINFOHEADER* header, uint8_t* bits,
                                                 int32_t position) {
        (void)ApplyMasterEffects(movie, header, bits, position);
    };
    // Only a result of exactly 1 counts as loaded; another code of the loader becomes false.
    GetEditingServices().LoadEffectFileIntoObject = [](PlayListEntry* object, const char* path) {
        return LoadEffectFileLocked(object, path, true) == 1;
    };
    // The caller learns only whether an item came back, not which one.
    GetEditingServices().ImportFileIntoProject = [](const char* path, ProjektInfo* project) {
        return ImportFileAsBatchItem(path, project) != nullptr;
    };
    // Packs the two arguments into a request; its other fields keep the values a new
    // ProcessRequest starts with.
    GetEditingServices().RunBlockCommand = [](ProjektInfo* project, int32_t command) {
        ProcessRequest request;
        request.project = project;
        request.command = command;
        return ProcessSelectedObjectsAudio(request, true);
    };
    GetEditingServices().SaveWaveProjektCopyAs = [](ProjektInfo* p, const char* path) {
        return ::SaveWaveProjektCopyAs(p, path, nullptr) == 1;
    };
    // As with the loader, 1 is the only answer that lets the caller go on.
    GetEditingServices().CheckDiskSpaceForNewSample = [](ProjektInfo* p, const NewProjektParams* params) {
        return CheckDiskSpaceForSample(p, params) == 1;
    };
    GetEditingServices().CheckDiscMovieAspectRatio = &CheckPhotoShowAspectsForDisc;
    // The last two arguments change places: the slot has index before flags, the function flags
    // before index. The answer true means only that there was a path to hand on, since the outcome
    // of the action is not passed back.
    GetEditingServices().HandleExplorerFileAction = [](const char* path, int32_t index, uint32_t flags) {
        if (!path)
            return false;
        ::HandleExplorerFileAction(path, flags, index);
        return true;
    };
    // A copy saved under a new name; the project keeps its own.
    GetEditingServices().ExportMovieFile = &ExportProjektCopy;
    // Splitting a movie asks for no named range in it and no disc hand-off.
    GetEditingServices().SplitMovieAtPosition = [](ProjektInfo* p, int32_t position, int32_t end, int, int) {
        // The slot's last two numbers are ignored, and both options are switched off whatever the
        // caller sends.
        return SplitOffMovie(p, position, end, false, false);
    };
    GetEditingServices().CreateWaveformImages = &CreateMissingOverviews;
    // Placed as the recording places a take, the current wave project kept.
    GetEditingServices().PlaceWaveProjektObject = [](ProjektInfo* arrangement, ProjektInfo* wave, int32_t position,
                                                     int32_t trackIndex, uint32_t flags) -> PlayListEntry* {
        // Without the sample base there is no current wave project to swap, so nothing is placed.
        if (!SampleBase || !wave)
            return nullptr;
        // CreateObjectsFromWaveProjekt has no parameter for the wave; it is handed over as the
        // sample base's current wave project. The old one is remembered for the way back.
        ProjektInfo* current = SampleBase->sb_CurrentWaveProjekt;
        SampleBase->sb_CurrentWaveProjekt = wave;
        WaveObjectStyle style;
        style.flags = flags;
        PlayListEntry* object = CreateObjectsFromWaveProjekt(arrangement, position, trackIndex, style);
        // This has to run on every way out after the swap. A return added between the two would
        // leave `wave` as the current project for the rest of the program.
        SampleBase->sb_CurrentWaveProjekt = current;
        return object;
    };
    // `size` must be the real, positive capacity of `out`: it is cast to size_t, where a negative
    // number would become a huge one. The proposed name is a temporary string that lives until the
    // copy is done.
    GetEditingServices().ProposeArrangementName = [](ProjektInfo* movie, char* out, int size) {
        StrCopySafe(out, ProposeMovieFileName(movie).c_str(), static_cast<size_t>(size));
    };
    // On: the loops cut down to the part of the source in use; off: widened to the whole source.
    GetEditingServices().SwitchSelectedObjectsOption = [](ProjektInfo* p, int on) {
        ApplyLoopCommandToSelection(p, on != 0);
    };
    // The caller redraws and takes the undo snapshot.
    GetEditingServices().RemoveGapsOfSelection = [](ProjektInfo* p) { (void)RippleDeleteSelected(p); };
    GetEditingServices().ShowAudioVideoOffsetDialog = &OpenAudioVideoOffsetDialog;
    GetEditingServices().ShowObjectVolumeDialog = &ShowObjectVolumeDialog;
    GetEffectServices().OpenGaterDialog = &RunGaterCommand;
    // The false limits the load to this one object; with true the command would go through the
    // selected objects instead. The project argument is not needed, as the command looks up the
    // arrangement itself.
    GetEditingServices().LoadObjectVideoEffects = [](ProjektInfo*, PlayListEntry* object) {
        (void)LoadImageEffectsCommand(object, false);
    };
    // The arrangement is looked up from the object. When none is found, the save command gets null
    // and returns without asking for a file.
    GetEditingServices().SaveObjectEffectsAsIfx = [](PlayListEntry* object, int) {
        (void)SaveImageEffectsCommand(FindVIPOfObject(object), object);
    };
    // Model entries whose work needs the editing and import code.
    GetModelServices().MeasureProcessorSpeed = [] { return static_cast<int32_t>(MeasureCpuClockKHz(100)); };
    GetModelServices().AddBeatMarker = [](ProjektInfo* project, DWORD position, const char* statusText) {
        // A marker is created only when there is a project to take it, so a null project ends in
        // false without making one.
        DspMarkerEntry* marker = project ? CreateDspMarkerEntry(__FILE__, __LINE__) : nullptr;
        if (!marker)
            return false;
        marker->dm_Position = position;
        // The text is worked into the status the new marker already has, and the result replaces
        // that status before the marker goes into the list.
        marker->dm_Status = ApplyBeatMarkerStatusText(marker->dm_Status, statusText);
        // Position and status are set before this call because the list is kept sorted; a marker
        // placed first and given its position later could stand in the wrong place.
        return InsertDspMarkerSorted(project, marker) == 1;
    };
}

// Undoes InstallEditingServices slot by slot; the installers of the other modules are matched by
// their own remove functions. Callers that may run after this have to cope with an empty slot.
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
    RemoveTransitionPresets();
    // This slot and the video, effect and model ones further down lie in tables of their own, so
    // clearing the editing table alone would leave them set.
    GetProjectFileServices().ImportProjectsDialog = nullptr;
    GetVideoServices().DestroyVideoEffects = nullptr;
    GetEditingServices().LoadMultiChannelWaveProjekt = nullptr;
    GetEditingServices().LoadEffectFileIntoObject = nullptr;
    GetEditingServices().LoadMasterTrackPicture = nullptr;
    GetEditingServices().ArrangementHasMasterEffects = nullptr;
    GetEditingServices().ApplyMasterEffects = nullptr;
    GetEditingServices().ImportFileIntoProject = nullptr;
    GetEditingServices().RunBlockCommand = nullptr;
    GetEditingServices().SaveWaveProjektCopyAs = nullptr;
    GetEditingServices().CheckDiskSpaceForNewSample = nullptr;
    GetEditingServices().CheckDiscMovieAspectRatio = nullptr;
    GetEditingServices().HandleExplorerFileAction = nullptr;
    GetEditingServices().ExportMovieFile = nullptr;
    GetEditingServices().SplitMovieAtPosition = nullptr;
    GetEditingServices().CreateWaveformImages = nullptr;
    GetEditingServices().PlaceWaveProjektObject = nullptr;
    GetEditingServices().ProposeArrangementName = nullptr;
    GetEditingServices().SwitchSelectedObjectsOption = nullptr;
    GetEditingServices().RemoveGapsOfSelection = nullptr;
    GetEditingServices().ShowAudioVideoOffsetDialog = nullptr;
    GetEditingServices().ShowObjectVolumeDialog = nullptr;
    GetEffectServices().OpenGaterDialog = nullptr;
    GetEditingServices().LoadObjectVideoEffects = nullptr;
    GetEditingServices().SaveObjectEffectsAsIfx = nullptr;
    GetModelServices().MeasureProcessorSpeed = nullptr;
    GetModelServices().AddBeatMarker = nullptr;
}
