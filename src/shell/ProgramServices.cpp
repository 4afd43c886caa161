/*
 * Connects the program's subsystems by filling tables of function pointers, then starts the audio
 * engine and the import controller on top of them. InstallProgramServices fills the tables first,
 * because the engine calls through them while it starts; if a later stage fails, it takes back
 * what was set up and returns 0. RemoveProgramServices undoes the stages in the opposite
 * direction, with the tables last. The entries defined here join subsystems that do not include
 * each other, and the settings entries read the live SaveSampleBase record, the program ini or the
 * settings dialog's working copy. An entry added to an install function needs its reset in the
 * matching remove function.
 */
#include "shell/ProgramServices.h"

#include "shell/CommonSkin.h"
#include "shell/KeyboardShortcuts.h"
#include "shell/SystemHelpers.h"
#include "video/DrawingWorker.h"
#include "shell/DocumentLinks.h"
#include "shell/ExportHostLinks.h"
#include "shell/GlobalUserInterface.h"
#include "shell/PleaseWait.h"
#include "shell/ProcessMonitor.h"
#include "shell/RequesterMessages.h"
#include "shell/Tev4App.h"

#include "audio/MixHooks.h"
#include "audio/MixerChannel.h"
#include "audio/OutputRecording.h"
#include "audio/SampleBase.h"
#include "audio/VPointer.h"
#include "audiofx/AudioFXSlots.h"
#include "audiofx/EffectChunks.h"
#include "core/ConfigurationManager.h"
#include "core/File.h"
#include "core/Memory.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/ProgramOptions.h"
#include "core/SpecialFolders.h"
#include "core/SystemQueries.h"
#include "core/TextFormat.h"
#include "core/UiSink.h"
#include "editing/EditingInstall.h"
#include "editing/EditingServices.h"
#include "editing/ObjectColors.h"
#include "gui/core/ProgramFont.h"
#include "editing/ProjectNaming.h"
#include "export/ExportInstall.h"
#include "pictures/PictureInstall.h"
#include "restoration/RestorationEngines.h"
#include "shell/RestorationServices.h"
#include "tempo/TempoPitchCall.h"
#include "tempo/dialogs/TempoDialogState.h"
#include "titles/TitlesInstall.h"
#include "video/ObjectGeometry.h"
#include "video/SourceFrames.h"
#include "video/VideoAllocator.h"
#include "video/SceneRecognition.h"
#include "video/TransitionServices.h"
#include "video/VideoEffects.h"
#include "video/VfxPluginHost.h"
#include "import/ImportController.h"
#include "import/WaveProjects.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/ProgramNotify.h"
#include "platform/mfc/WinApp.h"
#include "platform/shell/Shell.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Messages.h"
#include "platform/win32/Time.h"
#include "model/ModelServices.h"
#include "model/records/ModelRecords.h"
#include "projectfiles/ObjectExtraChunks.h"
#include "projectfiles/ProjectFileServices.h"
#include "projectfiles/ProjectLoader.h"
#include "projectfiles/ProjectReader.h"
#include "projectfiles/ProjectWriter.h"
#include "recording/RecordingServices.h"
#include "shell/ProgramIni.h"
#include "shell/ProgramSettings.h"
#include "shell/SaveSampleBase.h"
#include "shell/UsageCounters.h"
#include "shell/WorkFolders.h"
#include "transport/controls/SkinValues.h"
#include "audio/ShellServices.h"
#include "audio/EditingServices.h"
#include "audio/RequesterServices.h"
#include "core/SettingsServices.h"
#include "audio/EffectServices.h"
#include "video/SettingsDialogServices.h"

#include <cstdio>
#include <cstring>

namespace {

// Set when every stage has succeeded and cleared after the last removal, so repeated calls of
// either function do nothing.
bool g_servicesInstalled = false;

constexpr UINT kDefaultMovieNameId = 8380;

const SaveSampleBaseInfo& EffectiveSystemSettings()
{
    // Goes through the table entry set in InstallSettingsLinks, so it may be called only while
    // that entry is installed. The result is the dialog's copy or the live record, never a copy
    // made here.
    return *static_cast<const SaveSampleBaseInfo*>(GetSettingsServices().GetEffectiveSystemSettings());
}

// The engine's two work folders, [Paths] VipDirectory and HDDirectory below
// the per-user data folder, read (and created) into the program-wide folder
// settings; false while the program ini or the configuration is unknown.
bool ReadEngineWorkFolder(const char* key, const char*, char* out, int size)
{
    // The buffer is checked first, so a useless call does not go on to create folders.
    if (!out || size <= 0 || !InitWorkFolders(GetConfigurationManager(), GetProgramIniAccess()))
        return false;
    // An unknown key gives an empty text and with it the result false.
    const char* folder = std::strcmp(key, "HDDirectory") == 0    ? GetHDDirectory()
                         : std::strcmp(key, "VipDirectory") == 0 ? GetVipDirectory()
                                                                 : "";
    // A folder longer than the buffer is cut, but the result is always terminated.
    std::snprintf(out, static_cast<size_t>(size), "%s", folder);
    return out[0] != 0;
}

// Entries the shell itself answers: they join subsystems that do not know
// each other.
void InstallShellLinks()
{
    // Opens the stack that RemovePleaseWaitServices clears again.
    InstallPleaseWaitServices();
    // An entry that somebody else has set before is kept.
    if (!GetRequesterServices().ShowMessageText)
        GetRequesterServices().ShowMessageText = [](const char* text) { ShowMessageText(text, MB_OK); };
    if (!GetSettingsServices().GetPathSetting)
        GetSettingsServices().GetPathSetting = &ReadEngineWorkFolder;
    // The program is in front while one of its windows is the active one:
    // Escape stops long work only then.
    SetForegroundQuery([] { return GetForegroundWindow() != nullptr; });
    // The mixer's states of a project and its tracks go with the project,
    // and so do the master's effect slots: they are made only where they
    // are released.
    ShellServices& shell = GetShellServices();
    // This one entry stands for the whole group: if a release is already installed, the three
    // mixing entries below are left alone too, so that states are made and released by the same
    // side.
    if (!shell.ReleaseProjektResources) {
        shell.ReleaseProjektResources = [](ProjektInfo* p) {
            FreeMasterAudioFX(p);
            ReleaseProjectMixing(p);
        };
        AudioEngineServices& mixing = GetAudioEngineServices();
        mixing.InitProjectAudio = &ResetProjectMixSettings;
        // The project argument is dropped; the reset needs just the track.
        mixing.ResetProjectAudioSettings = [](ProjektInfo*, SampleInfo* track) { ResetProjectAudioSettings(track); };
        // A track about to be deleted takes its state along.
        mixing.FreeProjectAudioBuffers = &ReleaseTrackMixing;
    }
    // The effect slots of arrangements and objects.
    EffectServices& effects = GetEffectServices();
    effects.InitMasterAudioFX = &InitMasterAudioFX;
    effects.FreeObjectAudioChain = [](PlayListEntry* o) { FreeObjectAudioChain(o); };
    effects.CloneAudioEffectArray = [](PlayListEntry* target, const PlayListEntry* source) {
        // The pointer is overwritten without a release, so the target must not own an effect array
        // of its own when this is called.
        target->ple_AudioFX = CloneAudioEffectArray(source->ple_AudioFX, source->ple_AudioFXCount, AFX_DUPLICATE_COPY);
        // The count follows the result: if the copy gives null, it becomes 0 and nobody walks
        // slots that are not there.
        target->ple_AudioFXCount = target->ple_AudioFX ? source->ple_AudioFXCount : 0;
    };
    InstallAudioEffectServices();
    InstallOutputRecording();
    InstallRecordingServices();
    // The effect chunks of objects and movies in the project files.
    shell.SaveObjectAudioEffects = [](HMMIO file, PlayListEntry* o) {
        // An object without audio has nothing to write and counts as saved, so the project goes on
        // being written.
        return !ObjectHasAudio(o) || SaveObjectAudioFx(file, o, 0);
    };
    shell.LoadObjectAudioEffects = [](HMMIO file, const MMCKINFO& list, PlayListEntry* o, ProjektInfo* project) {
        return LoadObjectAudioFx(file, list, o, false, project, 0.0);
    };
    shell.LoadOldObjectAudioEffects = &LoadLegacyObjectAudioFx;
    GetShellServices().ReadMasterAudioEffects = [](HMMIO file, const MMCKINFO& ck, ProjektInfo* movie) {
        // The chunk's id tells the two layouts apart: a LIST holds the current one, any other
        // chunk is read by the legacy loader.
        return ck.ckid == FOURCC_LIST ? LoadMovieMasterAudioFx(file, ck, movie)
                                      : LoadLegacyMasterAudioFx(file, ck, movie);
    };
    GetShellServices().WriteMasterAudioEffects = [](HMMIO file, ProjektInfo* movie) {
        // The sense is turned round here: the entry answers 0 for success and 1 for failure, while
        // SaveMasterAudioFx answers true for success.
        return SaveMasterAudioFx(file, movie, 0) ? 0 : 1;
    };
    GetRequesterServices().ShowFilmLoadingHint = &ShowFilmLoadingHint;
    // The object colours come from the skin when the settings are loaded,
    // under the key variant of the main-frame skin in use.
    GetEditingServices().LoadArrangementObjectColors = &LoadObjectColorsFromSkin;
    // Reads the record at each call, so a change of skin is seen without installing the entry
    // again.
    GetSettingsServices().GetCurrentSkinIndex = [] { return SaveSampleBase.MainframeSkinIndex; };
    // The playback's buffer filling shows the program-wide progress: it
    // starts at 0 and each step moves it on by one.
    RequesterServices& progress = GetRequesterServices();
    progress.PlaybackProgressOpen = [](const char* text, int32_t steps) {
        StartGlobalProgress(0, steps, text, 0, 0, 0);
        (void)UpdateProgress(0, false);
    };
    // A position of -1 asks for one step onward, unlike the 0 at opening, which sets the start.
    progress.ProgressStep = [] { (void)UpdateProgress(-1, true); };
    progress.PlaybackProgressClose = [] { EndProgress(); };
    // A saved arrangement joins the recent-file list, a disc menu does not.
    shell.AddToRecentFileList = [](ProjektInfo* p) {
        if (!p || (p->pi_StateFlags & PI_STATE_DISC_MENU))
            return;
        const std::string path = JoinPathString(p->pi_DirName, p->pi_FileName);
        // The file must be on disk under the joined path, so an arrangement that has none yet does
        // not enter the list.
        if (CTev4App* app = GetTev4App(); app && FileExists(path.c_str()))
            app->AddToRecentFileList(path.c_str());
    };
    shell.GetCommonSkinColor = &GetCommonSkinColor;
    shell.GetKeyState = [] {
        uint32_t keys = 0;
        // A key that is held sets the top bit and makes the value negative. The result joins the
        // keys as bits, Shift 1, Ctrl 2 and Alt 4: Shift with Alt gives 5.
        if (::GetKeyState(VK_SHIFT) < 0)
            keys |= 1u;
        if (::GetKeyState(VK_CONTROL) < 0)
            keys |= 2u;
        if (::GetKeyState(VK_MENU) < 0)
            keys |= 4u;
        return keys;
    };
    // 0 means the free space could not be read.
    shell.GetFreeDiskBytes = [](const char* folder) {
        const ULONGLONG bytes = GetDiskFreeBytes(folder);
        // The caller can tell an unknown size by its sign, as a real one is above zero.
        return bytes > 0 ? int64_t(bytes) : int64_t(-1);
    };
    // The entry carries no project: the playing one is meant.
    shell.NotifyPlayStateEvent = [](PlayStateEvent event) {
        ::NotifyPlayStateEvent(GetAudioEngineServices().GetPlayingProject(), event);
    };
    // Flags 0 make it a level 0 step whose text is also displayed. The trace names this place as
    // the source, not the caller of the entry.
    shell.ProcessMonitorStep = [](const char* text) { (void)::ProcessMonitorStep(text, __FILE__, __LINE__, 0); };
    shell.GetProgramFolder = [](char* out, int size) {
        // Without a configuration manager the buffer is not touched, so a caller should fill it
        // beforehand.
        if (CConfigurationManager* manager = GetConfigurationManager(); manager && out && size > 0)
            StrCopySafe(out, WithTrailingSlash(manager->GetProgramFolder()).c_str(), size_t(size));
    };
    // The top bit tells whether the key is down right now, independent of the messages already
    // handled; a long task that does not pump messages can therefore still notice it.
    shell.IsEscapeHeld = [] { return (::GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0; };
    shell.IsProgramInForeground = &IsAppInForeground;
    shell.DispatchPendingCommands = [] {
        MSG msg;
        // The filter leaves waiting mouse, key and paint messages in the queue for the normal
        // message loop.
        while (::PeekMessage(&msg, nullptr, WM_COMMAND, WM_COMMAND, PM_REMOVE))
            ::DispatchMessage(&msg);
    };
    shell.SetWaitCursor = [](bool on) { ::SetCursor(::LoadCursor(nullptr, on ? IDC_WAIT : IDC_ARROW)); };
    // From here on the process monitor reads its counter through these two entries; they lead to
    // the functions it falls back on, so times measured before and after fit together.
    shell.QueryFrequency = &QueryPerformanceFrequency;
    shell.QueryCounter = &QueryPerformanceCounter;
    shell.LoadMenuResource = [](UINT menuId) { return LoadMenu(nullptr, MAKEINTRESOURCE(menuId)); };
    shell.ApplyShortcutText = &AppendShortcutToMenuText;
    shell.GetProgramTitle = &GetProgramTitle;
    shell.GetApplicationName = []() -> const char* {
        CWinApp* app = AfxGetApp();
        // The pointer belongs to the application object and must not be freed or kept beyond it.
        return app && app->m_pszAppName ? app->m_pszAppName : "tev4";
    };
    shell.GetHostText = &GetHostTextGlobal;
}

void RemoveShellLinks()
{
    // Comes first and also closes please-wait windows that are still open.
    RemovePleaseWaitServices();
    GetRequesterServices().ShowMessageText = nullptr;
    GetSettingsServices().GetPathSetting = nullptr;
    SetForegroundQuery(nullptr);
    // Emptying this entry matters for a second installation: the check in InstallShellLinks skips
    // the mixing entries while it is filled.
    GetShellServices().ReleaseProjektResources = nullptr;
    GetAudioEngineServices().InitProjectAudio = nullptr;
    GetAudioEngineServices().ResetProjectAudioSettings = nullptr;
    GetAudioEngineServices().FreeProjectAudioBuffers = nullptr;
    RemoveAudioEffectServices();
    RemoveOutputRecording();
    RemoveRecordingServices();
    EffectServices& effects = GetEffectServices();
    effects.InitMasterAudioFX = nullptr;
    effects.FreeObjectAudioChain = nullptr;
    effects.CloneAudioEffectArray = nullptr;
    ShellServices& shell = GetShellServices();
    shell.SaveObjectAudioEffects = nullptr;
    shell.LoadObjectAudioEffects = nullptr;
    shell.LoadOldObjectAudioEffects = nullptr;
    GetShellServices().ReadMasterAudioEffects = nullptr;
    GetShellServices().WriteMasterAudioEffects = nullptr;
    GetRequesterServices().ShowFilmLoadingHint = nullptr;
    GetEditingServices().LoadArrangementObjectColors = nullptr;
    GetSettingsServices().GetCurrentSkinIndex = nullptr;
    GetRequesterServices().PlaybackProgressOpen = nullptr;
    GetRequesterServices().ProgressStep = nullptr;
    GetRequesterServices().PlaybackProgressClose = nullptr;
    GetShellServices().AddToRecentFileList = nullptr;
    GetShellServices().GetCommonSkinColor = nullptr;
    GetShellServices().GetKeyState = nullptr;
    GetShellServices().GetFreeDiskBytes = nullptr;
    GetShellServices().NotifyPlayStateEvent = nullptr;
    GetShellServices().ProcessMonitorStep = nullptr;
    GetShellServices().GetProgramFolder = nullptr;
    GetShellServices().IsEscapeHeld = nullptr;
    GetShellServices().IsProgramInForeground = nullptr;
    GetShellServices().DispatchPendingCommands = nullptr;
    GetShellServices().SetWaitCursor = nullptr;
    GetShellServices().QueryFrequency = nullptr;
    GetShellServices().QueryCounter = nullptr;
    GetShellServices().LoadMenuResource = nullptr;
    GetShellServices().ApplyShortcutText = nullptr;
    GetShellServices().GetProgramTitle = nullptr;
    GetShellServices().GetApplicationName = nullptr;
    GetShellServices().GetHostText = nullptr;
}

// The model, editing and audio layers read the program settings through
// their tables: the program ini, and the option word of the live settings
// record (saved at exit).
void InstallSettingsLinks()
{
    // Works without an application too, as GetAppIniInt then returns the caller's default.
    GetSettingsServices().GetProgramSetting = &GetAppIniInt;
    GetSettingsServices().SetProgramSettingString = [](const char* section, const char* key, const char* value) {
        // Without a program ini the value is dropped silently. No old value is passed, so the text
        // is written even when it is unchanged.
        if (CProgramIni* ini = GetAppIni())
            ini->WriteIniText(section, key, value, nullptr);
    };
    GetSettingsServices().IsTempoMatchingOff = [] {
        // Tests the live record, whereas GetProgramOptionFlags below follows the working copy of
        // an open settings dialog.
        return (static_cast<uint32_t>(SaveSampleBase.Flags) & 0x8000u) != 0;
    };
    GetEditingServices().GetDefaultTrackCount = [] { return GetDefaultTrackCount(GetDefaultTrackMode()); };
    GetSettingsServices().GetTrackLayoutType = [] { return GetTrackLayoutType(); };
    // A new movie takes the string table's name of a film ("Film").
    GetSettingsServices().GetDefaultProjectName = [](char* out, int size) {
        const char* name = LoadResString(kDefaultMovieNameId);
        // An empty name leaves the buffer as the caller prepared it.
        if (out && size > 0 && name[0])
            StrCopySafe(out, name, size_t(size));
    };
    GetSettingsServices().GetWorkFolder = [](int kind, char* out, int size) {
        (void)GetPathSetting(kind, nullptr, out, size, 0);
    };
    // While the settings dialog is open its working copy is in force.
    GetSettingsServices().GetEffectiveSystemSettings = [] {
        void* copy = GetSettingsDialogServices().GetSystemSettingsWorkingCopy();
        // The caller gets the object itself, so what it points to changes when the dialog opens or
        // closes; it should be asked for anew rather than kept.
        return copy ? copy : static_cast<void*>(&SaveSampleBase);
    };
    GetSettingsServices().GetProgramOptionFlags = [] { return static_cast<uint32_t>(EffectiveSystemSettings().Flags); };
    GetSettingsServices().GetPhotoDisplayTime = [] { return SaveSampleBase.DefaultSlideLength; };
    SettingsServices& settings = GetSettingsServices();
    settings.GetSlideFolder = &GetSlideDirectory;
    settings.GetHardDiskFolder = [](std::string* folder) {
        if (folder)
            (void)GetPathSettingStr(kWorkFolderHardDisk, nullptr, folder, 0);
    };
    // Anti-cropping (effect 84) per kind: 0 pictures, 1 titles, 2 videos.
    settings.GetMediaKindEffectSetting = [](int kind) {
        switch (kind) {
        case 0: return SaveSampleBase.AntiCroppingBmps != 0;
        case 1: return SaveSampleBase.AntiCroppingTitles != 0;
        case 2: return SaveSampleBase.AntiCroppingVideos != 0;
        // Kinds outside 0 to 2 have no setting and get no effect.
        default: return false;
        }
    };
    settings.GetDefaultFilesFolder = [](char* out, int size) {
        if (out && size > 0)
            StrCopySafe(out, SaveSampleBase.DefaultContentDirectory, size_t(size));
    };
    settings.GetProjectFolder = [] {
        std::string folder;
        (void)GetPathSettingStr(kWorkFolderProjects, nullptr, &folder, 0);
        // Without a configured folder the user's video folder is taken. Both ways the result ends
        // in a slash, so a file name can be appended directly.
        return WithTrailingSlash(folder.empty() ? GetSpecialFolderPath(CSIDL_MYVIDEO) : folder);
    };
}

void RemoveSettingsLinks()
{
    GetSettingsServices().GetProgramSetting = nullptr;
    GetSettingsServices().SetProgramSettingString = nullptr;
    GetSettingsServices().IsTempoMatchingOff = nullptr;
    GetEditingServices().GetDefaultTrackCount = nullptr;
    GetSettingsServices().GetTrackLayoutType = nullptr;
    GetSettingsServices().GetDefaultProjectName = nullptr;
    GetSettingsServices().GetWorkFolder = nullptr;
    // EffectiveSystemSettings calls through this entry, so the option flags entry that uses it is
    // emptied right along with it.
    GetSettingsServices().GetEffectiveSystemSettings = nullptr;
    GetSettingsServices().GetProgramOptionFlags = nullptr;
    GetSettingsServices().GetPhotoDisplayTime = nullptr;
    GetSettingsServices().GetSlideFolder = nullptr;
    GetSettingsServices().GetHardDiskFolder = nullptr;
    GetSettingsServices().GetMediaKindEffectSetting = nullptr;
    GetSettingsServices().GetDefaultFilesFolder = nullptr;
    GetSettingsServices().GetProjectFolder = nullptr;
}

} // namespace

// Each providing subsystem fills its entries, in the order the tables depend
// on each other.
void InstallServiceTables()
{
    // The engine's own links first: InitAudioEngine builds the dither
    // table through them.
    InstallAudioEngineLinks();
    InstallModelServices();
    InstallSkinServices();
    InstallGuiServices();
    // Before the project files, which build on the project release.
    InstallShellLinks();
    // Fills the entry that EffectiveSystemSettings depends on, ahead of the subsystems below that
    // may ask for settings.
    InstallSettingsLinks();
    InstallUsageCounterServices();
    InstallPictureServices();
    InstallImportServices();
    InstallVideoSourceServices();
    InstallVideoGeometryServices();
    InstallVideoEffectServices();
    InstallTransitionServices();
    InstallSceneRecognitionServices();
    InstallVfxPluginServices();
    InstallProjectFileServices();
    InstallEditingServices();
    InstallDocumentLinks();
    InstallExportServices();
    InstallExportHostLinks();
    InstallRestorationServices();
    InstallTempoServices();
    InstallTempoDialogServices();
    InstallTitleServices();
    // The memory report's video row counts the frames of every allocator.
    SetMemoryReportSources({GetVideoFrameBytesTotal, GetVideoFrameBytesInUse, nullptr, nullptr});
}

void RemoveServiceTables()
{
    // The report lets go of the video counters before the subsystems behind them are taken down.
    SetMemoryReportSources({});
    RemoveTitleServices();
    RemoveTempoServices();
    RemoveTempoDialogServices();
    RemoveRestorationServices();
    RemoveExportHostLinks();
    RemoveExportServices();
    RemoveDocumentLinks();
    RemoveEditingServices();
    RemoveProjectFileServices();
    RemoveVfxPluginServices();
    RemoveSceneRecognitionServices();
    RemoveTransitionServices();
    RemoveVideoEffectServices();
    RemoveVideoGeometryServices();
    RemoveVideoSourceServices();
    RemoveImportServices();
    RemovePictureServices();
    // After the project files have gone, since they build on the project release that is emptied
    // here.
    RemoveShellLinks();
    RemoveSettingsLinks();
    RemoveUsageCounterServices();
    RemoveGuiServices();
    RemoveSkinServices();
    RemoveModelServices();
    // Installed first and removed last. The audio engine works through these links, so
    // ExitAudioEngine has to run before this function, as all callers here do.
    RemoveAudioEngineLinks();
}

// Returns 1 when the services are in place, also if they were before, and 0 when a stage failed;
// after a failure the tables are empty again and a new attempt may follow.
int InstallProgramServices()
{
    if (g_servicesInstalled)
        return 1;
    InstallServiceTables();
    // Any result other than 1 is a failure. ExitAudioEngine is called even then, to release what
    // the start had already set up, and before the tables it works with are emptied.
    if (InitAudioEngine() != 1) {
        ExitAudioEngine();
        RemoveServiceTables();
        return 0;
    }
    // At this stage the engine is running, so it is shut down before the tables go; the hook has
    // not been installed yet and needs no removal.
    if (!CreateImportController()) {
        ExitAudioEngine();
        RemoveServiceTables();
        return 0;
    }
    // Menu commands of the interface thread wait for a frame the drawing
    // worker is drawing.
    InstallDrawingWorkerHook();
    // Set last, so ProgramServicesInstalled does not answer true during a start that may still
    // fail.
    g_servicesInstalled = true;
    return 1;
}

void RemoveProgramServices()
{
    // Nothing to undo, either because the installation never succeeded and has cleaned up after
    // itself or because the removal has already run.
    if (!g_servicesInstalled)
        return;
    // Stopped ahead of everything else, so that no drawing is under way while the hook, the engine
    // and the tables are taken away.
    CThreadedDRBAA::Instance().Stop();
    RemoveDrawingWorkerHook();
    // The controller was created after the engine and goes before it.
    DestroyImportController();
    ExitAudioEngine();
    // The engine and the controller are gone by now, so neither can call an entry that has just
    // become null.
    RemoveServiceTables();
    g_servicesInstalled = false;
}

bool ProgramServicesInstalled() { return g_servicesInstalled; }
