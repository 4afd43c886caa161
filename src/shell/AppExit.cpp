// The application object's exit: every part shut down in order, every
// worker thread stopped and joined before the program's shared state goes,
// the settings and the program ini saved only after a complete start-up.
#include "shell/Tev4App.h"

#include "audio/DirectSoundOutput.h"
#include "audio/PluginHost.h"
#include "audio/SampleBase.h"
#include "core/Logger.h"
#include "core/Memory.h"
#include "core/SpecialFolders.h"
#include "core/File.h"
#include "diagnostics/DeveloperWindows.h"
#include "editing/OfflinePlugins.h"
#include "export/ModuleHost.h"
#include "import/ImportController.h"
#include "listeners/GeneralProgramListenerAccu.h"
#include "pictures/FrameCache.h"
#include "plugineditor/PluginMenu.h"
#include "platform/user/Paint.h"
#include "shell/AutoPlayServer.h"
#include "shell/KeyboardShortcuts.h"
#include "shell/NewProjectDocument.h"
#include "shell/ProgramServices.h"
#include "shell/ProgressDisplay.h"
#include "shell/RecentFileList.h"
#include "shell/SingleInstanceGuard.h"
#include "shell/StartUpLinks.h"
#include "shell/SystemHelpers.h"
#include "video/FxHostRecord.h"
#include "core/MainFrameServices.h"
#include "listeners/MusicServices.h"
#include "listeners/MixerServices.h"
#include "listeners/VideoServices.h"
#include "listeners/DiscServices.h"
#include "listeners/TvRecorderServices.h"
#include "editing/MaintenanceServices.h"
#include "core/UsageCounterServices.h"

#include <filesystem>

namespace {

// The frame cache's reader thread ends with the cache.
void DeleteFrameCacheReader()
{
    if (CDynamicFrameCache* cache = GetVideoFrameCache()) {
        SetVideoFrameCache(nullptr);
        delete cache;
    }
}

} // namespace

int CTev4App::ExitInstance()
{
    // The register switches and a start that ended before the instance
    // guard touch nothing but the framework.
    if (m_quit || GetStartStage() < START_STAGE_GUARDED) {
        m_instanceGuard.reset();
        return CWinApp::ExitInstance();
    }
    // No other start is answered any more; its thread is joined here.
    if (m_instanceGuard)
        m_instanceGuard->StopAnswering();
    // The run's use is counted up to here.
    GetUsageCounterServices().EndUsageSession();
    RemoveProgressDisplay();
    GetTvRecorderServices().DeleteProgrammeGuide();
    GetMaintenanceServices().DestroyRemoteControlManager();
    GetDiscServices().CloseDiscMakerModule();
    if (m_screenDC) {
        ::ReleaseDC(nullptr, m_screenDC);
        m_screenDC = nullptr;
    }
    GetDiscServices().BroadcastBurnerClose();
    // The loop may end without the main window closing them (a quit from
    // the desktop): documents still open go before the engine that holds
    // their projects.
    CloseAllDocuments(TRUE);
    // The frame cache's reader asks the engines for frames: it stops first.
    DeleteFrameCacheReader();
    DestroyImportController();
    FreeDirectSound();
    // Only after a complete start-up; otherwise every change is dropped.
    SaveAtExit("Font", &GetProgramFont(), &GetProgramFontAtStart());
    if (m_recentFiles)
        m_recentFiles->WriteList();
    FreeRasProxy();
    GetMixerServices().MixerExit();
    (void)FreeDllPool();
    GetVideoServices().StopHardwareAcceleration();
    if (SampleBase && SampleBase->sb_ListenerAccu)
        SampleBase->sb_ListenerAccu->RemoveApplicationStateListener(this);
    // The developer windows go without the user closing them (they open
    // again next time), then the performance timers: before the model the
    // inspector shows is freed with the engine.
    CloseDeveloperWindowsAtExit();
    RemoveDeveloperWindows();
    RemovePluginEditor();
    CloseOfflineChain();
    if (GetDxPluginHost().IsInitialized())
        GetDxPluginHost().Shutdown();
    ExitAudioEngine();
    TracePrintf("Before delete VFX globals:  Memory[MEMTYPE_VFX] = %ld\n",
                long(g_AllocCategoryBytes[VFX_MEMORY_CATEGORY].load()));
    DeleteVideoPluginGlobals();
    TracePrintf("After  delete VFX globals:  Memory[MEMTYPE_VFX] = %ld\n",
                long(g_AllocCategoryBytes[VFX_MEMORY_CATEGORY].load()));
    RemoveStartUpLinks();
    RemoveServiceTables();
    std::error_code error;
    if (char preview[MAX_PATH] = {}; GetProgramFilePath(preview, "preview.avi", sizeof preview) > 0)
        std::filesystem::remove(preview, error);
    GetMusicServices().DeleteSmartPreview();
    const int result = CWinApp::ExitInstance(); // deletes the document templates
    ForgetProjectDocTemplate();
    ClearShortcutTables();
    GetMainFrameServices().DeleteLayoutManager();
    ExitAutoPlay();
    LogPrintfAlways("%s ended", m_appName.c_str());
    CloseGlobalLogger();
    // The program ini reaches the disk only after a complete start-up.
    if (GetStartStage() == START_STAGE_COMPLETE)
        SaveProgramIni();
    else
        ForgetProgramIniChanges();
    if (m_resetSettings & 1) {
        // The next start is a first start; the old settings stay in the ".bak".
        const std::filesystem::path ini = GetProgramIniPath();
        const std::filesystem::path backup = SettingsBackupPath(ini.string());
        std::filesystem::remove(backup, error);
        if (std::filesystem::exists(ini, error))
            std::filesystem::rename(ini, backup, error);
    }
    return result;
}

std::string SettingsBackupPath(const std::string& programIni)
{
    return std::filesystem::path(programIni).replace_extension(".bak").string();
}
