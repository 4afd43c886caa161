#include "shell/Tev4App.h"

#include "shell/RemoteControlNavigation.h"

#include "audio/DirectSoundOutput.h"
#include "audio/SampleBase.h"
#include "core/ConfigurationManager.h"
#include "core/DateTime.h"
#include "core/File.h"
#include "core/IniFile.h"
#include "core/IniFileReader.h"
#include "core/LogChannels.h"
#include "core/InstallationFiles.h"
#include "core/Logger.h"
#include "core/ProgramVersion.h"
#include "core/Security.h"
#include "core/ServiceCall.h"
#include "core/SpecialFolders.h"
#include "core/StringTable.h"
#include "core/TextFormat.h"
#include "core/UiSink.h"
#include "diagnostics/DeveloperWindows.h"
#include "editing/EditingServices.h"
#include "editing/MovieFormat.h"
#include "export/ExportConfigEasy.h"
#include "export/ExportUtilities.h"
#include "plugineditor/PluginMenu.h"
#include "gui/controls/Menu.h"
#include "gui/core/ProgramFont.h"
#include "gui/controls/SkinnedControlClasses.h"
#include "import/ImportController.h"
#include "listeners/GeneralProgramListenerAccu.h"
#include "listeners/ProgramNotify.h"
#include "model/ModelServices.h"
#include "model/ObjectNumbers.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/user/Clipboard.h"
#include "platform/user/DropFiles.h"
#include "platform/user/Hooks.h"
#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Paint.h"
#include "platform/user/Window.h"
#include "platform/win32/Sync.h"
#include "platform/win32/VersionInfo.h"
#include "projectfiles/FileTypes.h"
#include "projectfiles/ProjectLoader.h"
#include "video/VideoEngine.h"
#include "video/VideoOutput.h"
#include "shell/AutoPlayServer.h"
#include "shell/CommonSkin.h"
#include "shell/MainFrameStandIn.h"
#include "shell/DocTemplate.h"
#include "shell/DocumentLinks.h"
#include "shell/FileRequesters.h"
#include "shell/ExitSignals.h"
#include "shell/Tev4Doc.h"
#include "shell/KeyboardShortcuts.h"
#include "shell/NewProjectDocument.h"
#include "shell/ProcessMonitor.h"
#include "shell/ProgramServices.h"
#include "shell/RequesterQuestions.h"
#include "shell/ProgressDisplay.h"
#include "shell/RecentFileList.h"
#include "shell/SingleInstanceGuard.h"
#include "shell/StartUpLinks.h"
#include "shell/SystemHelpers.h"
#include "listeners/ViewServices.h"
#include "core/MainFrameServices.h"
#include "listeners/MusicServices.h"
#include "audio/ShellServices.h"
#include "listeners/TransportServices.h"
#include "listeners/VideoServices.h"
#include "listeners/DiscServices.h"
#include "core/UsageCounterServices.h"
#include "listeners/TvRecorderServices.h"
#include "audio/TvCaptureServices.h"
#include "video/SettingsDialogServices.h"
#include "listeners/MixerServices.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <sched.h>
#include <unistd.h>

namespace {

CTev4App* g_app = nullptr;
LOGFONT g_programFont{};
LOGFONT g_programFontAtStart{};
DWORD g_uiThreadId = 0;
HHOOK g_callWndHook = nullptr;
HHOOK g_callWndRetHook = nullptr;
HHOOK g_getMessageHook = nullptr;

bool HasDescendant(HWND window, int controlId)
{
    struct Search {
        int id;
        bool found;
    } search{controlId, false};
    ::EnumChildWindows(
        window,
        [](HWND child, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            s->found = ::GetDlgCtrlID(child) == s->id;
            return !s->found;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Where the start-up's steps say they come from.
constexpr const char* kStartSource = "TEV4";
// The splash texts of the steps; the monitor shows its default text for an
// untitled step.
constexpr UINT kDefaultStepText = 7897;
// Program texts.
constexpr UINT IDS_PROGRAM_CAPTION = 101;
constexpr UINT IDS_ANOTHER_INSTANCE_RUNS = 6513;
constexpr UINT IDS_SCREEN_TOO_SMALL = 1754;
constexpr UINT IDS_COLOUR_DEPTH_TOO_LOW = 1755;
constexpr UINT IDS_BUTTON_IGNORE = 1089;
constexpr UINT IDS_BUTTON_CANCEL = 1583;
constexpr UINT IDS_CANNOT_OPEN_FILE = 1485;
constexpr UINT IDS_TWO_GROUPS_FORMAT = 3370; // then three, four and five groups
// Installation settings of the start monitor: the program ini's [Special].
constexpr DWORD kStartMonitorSettings = 0xC0006;
// The built-in administrators group.
constexpr DWORD kAdministratorsGroup = 544;
// How long a running instance may take to answer the check.
constexpr int kInstanceAnswerMs = 200;

const char* StringOr(UINT id, const char* fallback)
{
    const char* text = FindStringTableText(id);
    return text ? text : fallback;
}

void RemoveMatching(const std::filesystem::path& folder, const std::string& prefix, const std::string& suffix)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() >= prefix.size() + suffix.size() && name.rfind(prefix, 0) == 0 &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            std::filesystem::remove(entry.path(), error);
    }
}

std::string ProgramFolderFile(const char* folder, const char* file)
{
    char path[MAX_PATH] = {};
    GetProgramFolderPath(path, folder, file, false);
    return path;
}

// The system registrations act for administrators only; the test fails
// closed on this system, so they only run where someone made it pass.
void RegisterSystemComponents()
{
    if (!IsUserInBuiltinGroup(kAdministratorsGroup))
        return;
    RegisterAutoPlayFromCommandLine();
    GetTvRecorderServices().RegisterRecorderTrayServer();
    std::error_code error;
    std::filesystem::create_directories(ProgramFolderFile("VfxPlugins", nullptr), error);
}

void UnregisterSystemComponents()
{
    if (!IsUserInBuiltinGroup(kAdministratorsGroup))
        return;
    UnregisterAutoPlayFromCommandLine();
    GetTvRecorderServices().UnregisterRecorderTrayServer();
}

void ResetUserRegistrySettings()
{
    (void)DeleteProgramRegistrySettings();
    (void)DeleteExportSettings();
    DeleteLoggingSettings();
    GetTvCaptureServices().DeleteCaptureRegistrySettings();
}

// Numbers group their digits the way the string table's forms do; a form
// that is missing or takes other values keeps the built-in one.
void LoadNumberFormats()
{
    for (int groups = 2; groups <= 5; ++groups)
        if (const char* form = FindStringTableText(IDS_TWO_GROUPS_FORMAT + UINT(groups) - 2))
            (void)SetThousandsFormat(groups, form);
}

// A process started at real-time priority runs on at normal priority.
void LeaveRealtimePriority()
{
    const int policy = sched_getscheduler(0);
    if (policy == SCHED_FIFO || policy == SCHED_RR) {
        sched_param normal{};
        sched_setscheduler(0, SCHED_OTHER, &normal);
    }
}

// The description every skinned menu starts from: the skin's menu colours.
void SetProgramMenuDescription()
{
    tagsZQMenuDescription block;
    block.itemSpacing = 5;
    block.itemIndent = 10;
    block.textHeight = block.selTextHeight = 11;
    block.textColor = GetCommonSkinColor(SKIN_COLOR_MENU_TEXT_NORMAL);
    block.selTextColor = GetCommonSkinColor(SKIN_COLOR_MENU_TEXT_SELECTED);
    block.grayColor = 0x808080;
    block.selBkgColor = GetCommonSkinColor(SKIN_COLOR_MENU_BKG_SELECTED);
    block.bkgColor = GetCommonSkinColor(SKIN_COLOR_MENU_BKG_NORMAL);
    block.headColor = 0x3000;
    block.headTextColor = block.headULColor = block.defaultItemColor = block.selDefaultItemColor = 0;
    block.font = block.fontSelected = block.fontHeadline = block.fontDefault = LOGFONT{};
    block.itemMargins = RECT{};
    SetDefaultMenuDescription(block);
}

LRESULT AppGetMessageHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && (wParam & PM_REMOVE) && g_app)
        g_app->OnMessageTaken(reinterpret_cast<MSG*>(lParam));
    return CallNextHookEx(g_getMessageHook, code, wParam, lParam);
}

LRESULT AppCallWndHook(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && call->message == WM_DESTROY && g_app)
        g_app->RemovePlayPositionWindow(call->hwnd);
    return CallNextHookEx(g_callWndHook, code, wParam, lParam);
}

LRESULT AppCallWndRetHook(int code, WPARAM wParam, LPARAM lParam)
{
    static int nesting = 0;
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && nesting == 0) {
        ++nesting;
        switch (call->message) {
        case WM_INITMENUPOPUP:
        case WM_UNINITMENUPOPUP:
            if (GetTvRecorderServices().IsRecorderMode())
                ::SendMessage(::GetActiveWindow(),
                              call->message == WM_INITMENUPOPUP ? WM_REMOTE_MENU_OPENED : WM_REMOTE_MENU_CLOSED, 0, 0);
            break;
        case WM_SETFOCUS:
            GetMainFrameServices().UpdateFocusArea(call->hwnd);
            GetMainFrameServices().NotifyFocus(call->hwnd);
            break;
        default: break;
        }
        --nesting;
    }
    return CallNextHookEx(g_callWndRetHook, code, wParam, lParam);
}

} // namespace

CTev4App* GetTev4App() { return g_app; }

LOGFONT& GetProgramFont() { return g_programFont; }

const LOGFONT& GetProgramFontAtStart() { return g_programFontAtStart; }

DWORD GetUiThreadId() { return g_uiThreadId; }

// ---- construction ------------------------------------------------------------------------------

CTev4App::CTev4App() : CWinApp(nullptr)
{
    m_appName = GetProductName();
    m_pszAppName = m_appName.c_str();
    if (!g_app)
        g_app = this;
    SetStartStage(START_STAGE_CONSTRUCTED);
    InitIniFileCache();
    // Month and holiday names of the date functions from the string table.
    SetDateNameProvider(ApplicationDateNameProvider);
    m_screenDC = ::GetDC(nullptr);
    // The hooks belong to the one application object of the program.
    if (g_app == this) {
        g_callWndHook = SetWindowsHookEx(WH_CALLWNDPROC, AppCallWndHook, nullptr, GetCurrentThreadId());
        g_callWndRetHook = SetWindowsHookEx(WH_CALLWNDPROCRET, AppCallWndRetHook, nullptr, GetCurrentThreadId());
        g_getMessageHook = SetWindowsHookEx(WH_GETMESSAGE, AppGetMessageHook, nullptr, GetCurrentThreadId());
    }
}

CTev4App::~CTev4App()
{
    m_instanceGuard.reset();
    if (GetProgramIniAccess() == this)
        SetProgramIniAccess(nullptr);
    ShutdownIniFileCache();
    if (m_screenDC)
        ::ReleaseDC(nullptr, m_screenDC);
    if (g_app == this) {
        UnhookWindowsHookEx(g_callWndHook);
        UnhookWindowsHookEx(g_callWndRetHook);
        UnhookWindowsHookEx(g_getMessageHook);
        g_callWndHook = g_callWndRetHook = g_getMessageHook = nullptr;
        g_app = nullptr;
    }
}

// ---- messages taken by other loops -------------------------------------------------------------

// An exit request taken by another loop than the program's own (a requester,
// a dialog or a progress pump, during the start-up or later) would be lost
// there: it ends every nested loop now; once they have, the program's loop
// runs the exit command, with its questions about unsaved movies. A close of
// the main frame that such a loop would hand on is taken the same way, so
// the frame and its documents never go while the code that opened the loop
// still works on them. A nested loop dispatches thread messages to no
// window: the sound devices' would be lost there, and a recording made
// while a dialog runs its loop would stay empty. They are handled here.
void CTev4App::OnMessageTaken(MSG* msg)
{
    const bool nested = !m_mainLoopTaking;
    m_mainLoopTaking = false;
    if (!nested)
        return;
    if (DispatchSoundDeviceMessage(msg)) {
        msg->message = WM_NULL;
        return;
    }
    const bool exitRequest = !msg->hwnd && msg->message == WM_EXIT_REQUEST;
    if (GetStartStage() != START_STAGE_COMPLETE) {
        if (exitRequest && !m_exitRequested) {
            RequestExitInStartUp();
            ::PostQuitMessage(0);
        }
        return;
    }
    const bool frameClosed = msg->message == WM_CLOSE && m_pMainWnd && msg->hwnd && msg->hwnd == m_pMainWnd->m_hWnd;
    if (!exitRequest && !frameClosed)
        return;
    LogPrintfAlways("the program ends: asked to while a dialog was open");
    msg->message = WM_NULL;
    m_exitPending = true;
    ::PostQuitMessage(0);
}

// ---- the program ini -----------------------------------------------------------------------------

void CTev4App::OnApplicationState() { DeleteIniSection("Hidden Dialogs"); }

// ---- start-up ------------------------------------------------------------------------------------

bool CTev4App::StartUpFailed()
{
    if (m_exitRequested)
        LogPrintfAlways("the start-up ends: the program was asked to end");
    GetMainFrameServices().SetLayoutBusy(false);
    ProcessMonitorCloseIfOpen();
    return false;
}

BOOL CTev4App::InitInstance()
{
    // 1. The command line.
    m_startLine = ParseStartCommandLine(m_commandLine);
    const bool registering = m_startLine.registerAgain || m_startLine.unregister;
    if (m_startLine.forgetHidden) {
        SetProgramIniPath(GetConfigurationManager()->GetUserIniPath().c_str());
        DeleteIniSection("Hidden Dialogs");
        SaveProgramIni();
        return FALSE;
    }
    // 3. The program ini and the start line of the log.
    if (!registering) {
        SetProgramIniPath(GetConfigurationManager()->GetUserIniPath().c_str());
        SetProgramIniAccess(this);
        const VersionBlock& version = GetProgramVersionBlock();
        LogPrintfAlways("%s (V%s) started", version.internalName, GetProductVersion().c_str());
        LogPrintfAlways("program ini: %s", GetProgramIniPath().c_str());
    }
    // 5. The start-up monitor.
    const int monitorMode = ReadInstallationInt(kStartMonitorSettings, "Special", "StartMonitor", 0);
    const DWORD splash = registering ? kMonitorNoSplash : m_startLine.recorder ? kMonitorSplashRecorder : 0;
    ProcessMonitorOpen("StartMon", nullptr, StringOr(kDefaultStepText, ""), monitorMode, splash);
    // 6.
    g_uiThreadId = GetCurrentThreadId();
    ProcessMonitorStepId(7898, kStartSource, __LINE__, 0);
    // 7. Its question is the first box the program may show.
    InstallSystemBoxTexts();
    if (!CheckSingleInstance() || m_exitRequested)
        return StartUpFailed();
    // 8.
    SetStartStage(START_STAGE_GUARDED);
    ProcessMonitorStepId(7899, kStartSource, __LINE__, 0);
    // 9. The register switches do their work and end.
    m_quit = false;
    m_resetSettings = 0;
    if (m_startLine.unregister) {
        UnregisterSystemComponents();
        ResetUserRegistrySettings();
        m_quit = true;
        return StartUpFailed();
    }
    if (m_startLine.registerAgain) {
        RegisterSystemComponents();
        m_quit = true;
        return StartUpFailed();
    }
    // 10.
    DisableWindowGhosting();
    // 11. The update check's values.
    std::time_t now = std::time(nullptr);
    std::tm today{};
    gmtime_r(&now, &today);
    m_lastCheckDay = GetIniIntText("Update", "LastCheckDay", today.tm_mday);
    m_lastCheckMonth = GetIniIntText("Update", "LastCheckMonth", today.tm_mon + 1);
    m_lastCheckYear = GetIniIntText("Update", "LastCheckYear", today.tm_year + 1900);
    m_updateNever = GetIniIntText("Update", "UpdateNever", 0);
    m_updateInterval = GetIniInt("Update", "UpdateInterval", 1);
    ProcessMonitorStepId(7900, kStartSource, __LINE__, 0);
    // 12.
    const std::string iniPath = GetProgramIniPath();
    SetFirstStart(!FileExists(iniPath.c_str()) || GetFileLength(iniPath.c_str()) == 0);
    if (IsFirstStart())
        FirstStartWork();
    GetMusicServices().CreateSmartPreviewRange();
    TracePrintf("Tunelo process ID = 0x%08lX\n", static_cast<unsigned long>(getpid()));
    ::RegisterClipboardFormat("FileName");
    ProcessMonitorStepId(7901, kStartSource, __LINE__, 0);
    // 13. OLE has nothing to start here.
    ProcessMonitorStepId(7902, kStartSource, __LINE__, 0);
    LoadDirectSound();
    ProcessMonitorStepId(7903, kStartSource, __LINE__, 0);
    (void)InitRasProxy();
    ProcessMonitorStepId(7904, kStartSource, __LINE__, 0);
    ProcessMonitorStepId(7905, kStartSource, __LINE__, 0);
    // 14. The audio engine with the service tables it builds on.
    InstallServiceTables();
    // The font library answers once its table is filled.
    (void)InitProgramFont();
    // The lower layers ask their questions through the shell's requesters.
    InstallStartUpLinks();
    InstallDeveloperWindows();
    // The mixer's plug-in slots open their property windows.
    InstallPluginEditor();
    if (InitAudioEngine() != 1)
        return StartUpFailed();
    if (SampleBase && SampleBase->sb_ListenerAccu)
        SampleBase->sb_ListenerAccu->AddApplicationStateListener(this);
    // 15.
    GetMixerServices().MixerInit();
    GetPendingNewDocument() = {};
    LoadSettings("Font", &GetProgramFont());
    // The recorder opens on its TV page at every start; its page buttons lead on.
    SaveSampleBase.VidRecMCStartMode = 1;
    LoadVideoEngineSettings(GetProgramIniPath().c_str());
    GetVideoOutputSettings().keepAspectForMonitor = SaveSampleBase.KeepAspRatioForVideoMonitor;
    if (m_startLine.recorder)
        ProcessMonitorStepId(7906, kStartSource, __LINE__, 0);
    ProcessMonitorStep(nullptr, kStartSource, __LINE__, 0);
    // 16.
    if (CProjectFileName(m_startLine.text.c_str()).IsDipFile() ||
        CProjectFileName(m_startLine.text.c_str()).IsDiscProjectFile(0))
        GetUsageCounterServices().CountUse("DoubleClickFromExtern", "DIP_ACTIONS", 0, 1, 1);
    if (m_startLine.recorder)
        ProcessMonitorStepId(7907, kStartSource, __LINE__, 0);
    // 17.
    GetTvRecorderServices().CreateProgrammeGuide();
    g_programFontAtStart = g_programFont;
    ProcessMonitorStepId(7908, kStartSource, __LINE__, 0);
    GetMainFrameServices().CheckDisplayScale();
    // 18.
    m_recentFiles = LoadRecentFileList(std::min<int>(SaveSampleBase.maxMRU, 16));
    GetMainFrameServices().InitLayoutManager();
    GetMainFrameServices().SetLayoutBusy(true);
    // 19. The skinned controls join the dialog designer with the GUI library.
    RegisterProjectDocTemplate(this);
    RegisterSkinnedControlClasses();
    ProcessMonitorStepId(7910, kStartSource, __LINE__, 0);
    // 20. The main frame.
    if (!CreateMainWindow())
        return StartUpFailed();
    (void)AllowDwmNonClientPaint(m_pMainWnd->m_hWnd);
    // Long operations of any thread show their progress over the main window.
    InstallProgressDisplay(m_pMainWnd);
    // 21.
    // (The system's media filters that administrators register again here
    // have no counterpart on this system.)
    if (IsUserInBuiltinGroup(kAdministratorsGroup))
        ProcessMonitorStepId(7911, kStartSource, __LINE__, 0);
    ProcessMonitorStepId(7912, kStartSource, __LINE__, 0);
    // 22. Registered suspended: media events reach the program only once it runs.
    StartAutoPlay();
    // 23.
    ProcessMonitorStepId(7913, kStartSource, __LINE__, 0);
    if (!CreateImportController())
        LogPrintfAlways("the import controller could not start");
    TracePrintf("CmOpen\n");
    GetDiscServices().InitBurnerMessages(m_pMainWnd->m_hWnd);
    ProcessMonitorStepId(7914, kStartSource, __LINE__, 0);
    // 24.
    if ((!m_startLine.recorder && !CheckScreenRequirements()) || m_exitRequested)
        return StartUpFailed();
    // 25.
    ProcessMonitorStepId(7915, kStartSource, __LINE__, 0x20);
    RemovePlatformMenuBar();
    // 26. Files dropped on the main window open as documents.
    ProcessMonitorStep(nullptr, kStartSource, __LINE__, 0);
    ::DragAcceptFiles(m_pMainWnd->m_hWnd, TRUE);
    ProcessMonitorStepId(7916, kStartSource, __LINE__, 0);
    GetVideoServices().StartHardwareAcceleration();
    ProcessMonitorStep(nullptr, kStartSource, __LINE__, 0);
    UpdateProcessorSpeed();
    ProcessMonitorStepId(7925, kStartSource, __LINE__, 0);
    ProcessMonitorStep(nullptr, kStartSource, __LINE__, 0);
    // 27. The audio output.
    if (SampleBase && (SampleBase->sb_Flags2 & DS_OUTPUT_FLAG))
        SwitchToDirectSoundOutput();
    else
        SwitchToWaveOutOutput();
    WriteIniInt("Special", "NormalAbort", 0, nullptr);
    ProcessMonitorStep(nullptr, kStartSource, __LINE__, 0);
    // 28. The permanent performance timers, and the developer windows the
    // debug file beside the program asks for.
    OpenDeveloperWindowsAtStart();
    // 29. The first project and the layout.
    ProcessMonitorStepId(7919, kStartSource, __LINE__, 0);
    CreateNewProjektDocument(nullptr, 4, nullptr);
    ProcessMonitorStep(nullptr, kStartSource, __LINE__, 0);
    GetMainFrameServices().ApplyStartScreenMode();
    ProcessMonitorStepId(7920, kStartSource, __LINE__, 0);
    GetMainFrameServices().SetStatusText("");
    GetMainFrameServices().ApplyActiveLayout(m_startLine.recorder);
    // A frame no layout shows fills the screen.
    if (m_mainFrameStandsIn || !GetMainFrameServices().ApplyActiveLayout)
        m_pMainWnd->ShowWindow(SW_SHOWMAXIMIZED);
    // 30.
    ProcessMonitorStepId(7922, kStartSource, __LINE__, 0x80);
    ProcessMonitorStepId(7921, kStartSource, __LINE__, 0);
    GetDiscServices().InitDiscMaker(HookCurrentProject());
    // 31. - 33. The project to work on.
    OpenProjectToWorkOn();
    if (m_exitRequested)
        return StartUpFailed();
    // 34. The keys of the main frame's table, filtered for the screen mode.
    m_pMainWnd->SetFocus();
    BuildMainFrameShortcuts();
    ProcessMonitorStep(nullptr, kStartSource, __LINE__, 0);
    GetUsageCounterServices().StartUsageSession();
    ProcessMonitorStep(nullptr, kStartSource, __LINE__, 0);
    // 35.
    GetTvRecorderServices().CloseRecorderTrayServer();
    SetProgramMenuDescription();
    // 36.
    if (m_exitRequested)
        return StartUpFailed();
    SetStartStage(START_STAGE_COMPLETE);
    if (m_startLine.recorder) {
        ProcessMonitorStepId(7927, kStartSource, __LINE__, 0);
        if (SampleBase)
            SampleBase->sb_Flags |= SB_FLAG_STARTED_FOR_RECORDER;
        GetTvRecorderServices().SwitchToRecorderMode();
    }
    // 37.
    ProcessMonitorStepId(7928, kStartSource, __LINE__, 0);
    GetMainFrameServices().RunUpdateCheck();
    GetMainFrameServices().FocusCurrentLayout();
    LeaveRealtimePriority();
    // 38. - 39.
    ProcessMonitorStep(nullptr, kStartSource, __LINE__, 0);
    ResumeAutoPlay();
    ProcessMonitorClose(0);
    GetMainFrameServices().SetLayoutBusy(false);
    LogPrintfEx(GetGlobalLogLevel(), LOGF_WRITE_NOW, "start-up complete");
    ReportUnwiredServices();
    return TRUE;
}

// The log counts the service entries that wait for their providers;
// "--unwired" prints them and ends the program the orderly way.
void CTev4App::ReportUnwiredServices()
{
    const std::vector<UnwiredService> unwired = ListUnwiredServices();
    LogPrintfAlways("%zu service entries wait for their providers", unwired.size());
    if (!m_startLine.listUnwired)
        return;
    std::fputs(FormatUnwiredServices(unwired).c_str(), stdout);
    std::fflush(stdout);
    ::PostQuitMessage(0);
}

void CTev4App::BuildMainFrameShortcuts()
{
    auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd);
    if (!frame || !frame->m_hAccelTable)
        return;
    const int count = ::CopyAcceleratorTable(frame->m_hAccelTable, nullptr, 0);
    std::vector<ACCEL> entries(static_cast<size_t>(std::max(count, 0)));
    ::CopyAcceleratorTable(frame->m_hAccelTable, entries.data(), count);
    BuildShortcutMap(count, entries.data());
}

void CTev4App::AddToRecentFileList(const char* path) { ::AddToRecentFileList(m_recentFiles.get(), path); }

void CTev4App::OnOpenRecentFile(UINT id) { OpenRecentFile(m_recentFiles.get(), id); }

bool CTev4App::CheckSingleInstance()
{
    m_instanceGuard = std::make_unique<CSingleInstanceGuard>(DefaultInstanceFolder(), kInstanceMarkName);
    const CSingleInstanceGuard::Mark mark = m_instanceGuard->TakeMark();
    const bool registering = m_startLine.registerAgain || m_startLine.unregister;
    if (mark != CSingleInstanceGuard::Mark::AlreadyExisted || registering || m_startLine.noCheck)
        return true;
    if (auto other = m_instanceGuard->FindOther(kInstanceCheckMessage, ::RegisterWindowMessage(kInstanceCheckMessage),
                                                kInstanceAnswerMs))
        CSingleInstanceGuard::AskAt(*other, "RAISE", kInstanceAnswerMs);
    UiMessageBox box;
    box.kind = UiBoxKind::System;
    box.caption = StringOr(IDS_PROGRAM_CAPTION, "");
    box.text = StringOr(IDS_ANOTHER_INSTANCE_RUNS, "");
    box.type = MB_YESNO | MB_TOPMOST;
    return GetUiSink().ShowBox(box) == IDYES;
}

void CTev4App::FirstStartWork()
{
    UnregisterSystemComponents();
    ResetUserRegistrySettings();
    RegisterSystemComponents();
    const std::filesystem::path epg = ProgramFolderFile("EPG", nullptr);
    RemoveMatching(epg, "EPGtemp", ".ini");
    RemoveMatching(epg, "", ".epg");
    std::error_code error;
    std::filesystem::remove(epg / "EPGChannelTable.ini", error);
    RemoveMatching(ProgramFolderFile("Mediacenter", nullptr), "", "");
}

bool CTev4App::CheckScreenRequirements()
{
    static SIZE minimum = [] {
        RECT skin{};
        if (GetTransportServices().GetMinimumScreenRect(&skin))
            return SIZE{skin.right - skin.left, skin.bottom - skin.top};
        return SIZE{1019, 763};
    }();
    if (::GetSystemMetrics(SM_CXSCREEN) < minimum.cx || ::GetSystemMetrics(SM_CYSCREEN) < minimum.cy) {
        // The user may choose not to be asked again: the start then goes on.
        if (const char* text = FindStringTableText(IDS_SCREEN_TOO_SMALL);
            text && AskFlexTwoButtonsHideKeyed(text, IDS_BUTTON_IGNORE, IDS_BUTTON_CANCEL, 1, kStartSource,
                                               IDS_SCREEN_TOO_SMALL, nullptr, MB_ICONEXCLAMATION) == 2)
            return false;
    }
    if (::GetDeviceCaps(m_screenDC, BITSPIXEL) <= 15) {
        ShowMessageId(IDS_COLOUR_DEPTH_TOO_LOW, MB_OK);
        return false;
    }
    return true;
}

void CTev4App::RemovePlatformMenuBar()
{
    if (!m_pMainWnd || !::GetMenu(m_pMainWnd->m_hWnd) || !HasDescendant(m_pMainWnd->m_hWnd, IDC_TOP_TOOLBAR))
        return;
    ::SetMenu(m_pMainWnd->m_hWnd, nullptr);
    ::DrawMenuBar(m_pMainWnd->m_hWnd);
}

bool CTev4App::CreateMainWindow()
{
    // A main frame that fails to load ends the start-up.
    m_mainFrameStandsIn = !GetMainFrameServices().CreateMainFrame;
    CFrameWnd* frame = m_mainFrameStandsIn ? nullptr : GetMainFrameServices().CreateMainFrame();
    if (!m_mainFrameStandsIn && !frame)
        return false;
    if (!frame) {
        auto* standIn = new CMainFrameStandIn;
        if (!standIn->LoadStandInFrame()) {
            delete standIn;
            return false;
        }
        frame = standIn;
    }
    m_pMainWnd = frame;
    // Another start finds this instance through the main window's answer.
    m_instanceGuard->StartAnswering([frame = frame->m_hWnd](const std::string& request) -> long {
        if (request == "RAISE")
            return ::PostThreadMessage(g_uiThreadId, WM_RAISE_MAIN_WINDOW, 0, 0);
        if (request != kInstanceCheckMessage)
            return 0;
        DWORD_PTR answer = 0;
        const UINT message = ::RegisterWindowMessage(kInstanceCheckMessage);
        if (!::SendMessageTimeout(frame, message, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, kInstanceAnswerMs, &answer))
            return 0;
        return static_cast<long>(answer);
    });
    return true;
}

void CTev4App::OpenProjectToWorkOn()
{
    // 31. A project saved after a crash comes first.
    bool rescued = false;
    if (!m_startLine.recorder)
        rescued = (GetShellServices().RescueCrashProject() & 2) != 0;
    int choice = 1;
    NewProjectRequest request{};
    request.date = kNoProjectDate;
    if (m_startLine.text.empty() && !rescued)
        choice = GetSettingsDialogServices().ShowNewProjectDefaultsDialog(&request);
    GetMainFrameServices().CheckRecordFolderSpace();
    ProcessMonitorStepId(7921, kStartSource, __LINE__, 0);
    if (!rescued) {
        ProjektInfo* first = HookCurrentProject();
        if (first)
            SetProjectNamed(first, 0);
        if (choice < 0)
            GetSettingsDialogServices().OpenProjectByFileType(request.path);
        else if (choice > 0) {
            if (first) {
                ApplyDefaultVideoFormat(first);
                // The event's date is the disc project's, and the first
                // movie's file keeps it.
                first->pi_ProjectDate = request.date;
                if (ProjektInfo* disc = GetDiscServices().GetCurrentDiscProject())
                    disc->pi_ProjectDate = request.date;
            }
            GetDiscServices().ApplyNewProjectDefaults();
            GetMainFrameServices().UpdateDiscFillLevel();
        }
    }
    // 32.
    ProcessMonitorStepId(7924, kStartSource, __LINE__, 0);
    LoadNumberFormats();
    GetMusicServices().InitMidi();
    ProcessMonitorStep(nullptr, kStartSource, __LINE__, 0);
    // 33.
    OpenCommandLineFile(rescued);
}

void CTev4App::ReportDiscProjectNotOpened(const std::string& path)
{
    // The loader says nothing when asked without its error messages.
    LogPrintfAlways("%s could not be opened%s", path.c_str(),
                    GetDiscServices().OpenDiscProject ? "" : ": the disc authoring is not built");
    char text[MAX_PATH + 64];
    std::snprintf(text, sizeof text, StringOr(IDS_CANNOT_OPEN_FILE, "%s"), path.c_str());
    ShowMessageText(text, MB_OK | MB_ICONEXCLAMATION);
}

void CTev4App::OpenCommandLineFile(bool rescued)
{
    const std::string path = CommandLineFile(m_startLine);
    if (path.empty() || rescued)
        return;
    CProjectFileName name(path.c_str());
    if (name.IsDipFile() || name.IsDiscProjectFile(1)) {
        if (ProjektInfo* project = LoadProject(path.c_str(), 1, nullptr, 0, 0, -1, 120.0f, nullptr))
            NotifyProjectEvent(project, nullptr, ProjectEvent::Opened, 0);
        else
            ReportDiscProjectNotOpened(path);
    } else if (name.IsMovieFile(0)) {
        if (auto open = GetViewServices().OpenProjectFromFile)
            open(path.c_str(), true);
        else
            OpenDocumentFile(path.c_str());
    }
}
