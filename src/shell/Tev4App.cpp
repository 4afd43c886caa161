#include "shell/Tev4App.h"

#include "audio/DirectSoundOutput.h"
#include "audio/SampleBase.h"
#include "core/ConfigurationManager.h"
#include "core/File.h"
#include "core/IniFile.h"
#include "core/IniFileReader.h"
#include "core/InstallationFiles.h"
#include "core/Logger.h"
#include "core/ProgramVersion.h"
#include "core/Security.h"
#include "core/SpecialFolders.h"
#include "core/StringTable.h"
#include "core/UiSink.h"
#include "diagnostics/DebugDialog.h"
#include "diagnostics/PerformanceDialog.h"
#include "diagnostics/VIPObjectsListDialog.h"
#include "editing/EditingServices.h"
#include "editing/MovieFormat.h"
#include "import/ImportController.h"
#include "listeners/GeneralProgramListenerAccu.h"
#include "listeners/ProgramNotify.h"
#include "model/ModelServices.h"
#include "model/ObjectNumbers.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/user/Clipboard.h"
#include "platform/user/Hooks.h"
#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Paint.h"
#include "platform/user/Window.h"
#include "platform/win32/Sync.h"
#include "platform/win32/VersionInfo.h"
#include "projectfiles/FileTypes.h"
#include "projectfiles/ProjectLoader.h"
#include "shell/AppLinks.h"
#include "shell/MainFrameStandIn.h"
#include "shell/ProgramServices.h"
#include "shell/SingleInstanceGuard.h"

#include <ctime>
#include <filesystem>
#include <sched.h>
#include <unistd.h>

namespace {

CTev4App* g_app = nullptr;
DWORD g_uiThreadId = 0;
HHOOK g_callWndHook = nullptr;
HHOOK g_callWndRetHook = nullptr;

// Where the start-up's steps say they come from.
constexpr const char* kStartSource = "TEV4";
// The splash texts of the steps; the monitor shows its default text for an
// untitled step.
constexpr UINT kDefaultStepText = 7897;
constexpr UINT kUntitledStep = 0;
// Program texts.
constexpr UINT IDS_PROGRAM_CAPTION = 101;
constexpr UINT IDS_ANOTHER_INSTANCE_RUNS = 6513;
constexpr UINT IDS_SCREEN_TOO_SMALL = 1754;
constexpr UINT IDS_COLOUR_DEPTH_TOO_LOW = 1755;
constexpr UINT IDS_BUTTON_IGNORE = 1089;
constexpr UINT IDS_BUTTON_CANCEL = 1583;
// Installation settings of the start monitor: the program ini's [Special].
constexpr DWORD kStartMonitorSettings = 0xC0006;
// The built-in administrators group.
constexpr DWORD kAdministratorsGroup = 544;
constexpr UINT WM_UNINITMENUPOPUP = 0x0125;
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
    Call(GetRecorderLinks().RegisterComponents);
    std::error_code error;
    std::filesystem::create_directories(ProgramFolderFile("VfxPlugins", nullptr), error);
}

void UnregisterSystemComponents()
{
    if (!IsUserInBuiltinGroup(kAdministratorsGroup))
        return;
    Call(GetRecorderLinks().UnregisterComponents);
}

void ResetUserRegistrySettings()
{
    DeleteGlobalLoggerSettings();
    Call(GetRecorderLinks().DeleteCaptureRegistrySettings);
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
            if (Call(GetRecorderLinks().IsRecorderMode, false))
                ::SendMessage(::GetActiveWindow(), call->message == WM_INITMENUPOPUP ? 0x81B : 0x81C, 0, 0);
            break;
        case WM_SETFOCUS: Call(GetMainFrameLinks().NotifyFocus, call->hwnd); break;
        default: break;
        }
        --nesting;
    }
    return CallNextHookEx(g_callWndRetHook, code, wParam, lParam);
}

class CProgramIniReader : public CZQIniFileReader {
public:
    // A missing file gives an empty model that is saved to the file's path.
    void OpenOrStartEmpty(const std::string& path)
    {
        if (Open(path.c_str()) || FileExists(path.c_str()))
            return;
        ParseText("", -1);
        Model->Path = path;
    }
};

} // namespace

CTev4App* GetTev4App() { return g_app; }

DWORD GetUiThreadId() { return g_uiThreadId; }

// ---- construction ------------------------------------------------------------------------------

CTev4App::CTev4App() : CWinApp(nullptr), m_iniReader(std::make_unique<CProgramIniReader>())
{
    m_appName = GetProductName();
    m_pszAppName = m_appName.c_str();
    if (!g_app)
        g_app = this;
    m_startStage = START_STAGE_CONSTRUCTED;
    InitIniFileCache();
    m_screenDC = ::GetDC(nullptr);
    // The hooks belong to the one application object of the program.
    if (g_app == this) {
        g_callWndHook = SetWindowsHookEx(WH_CALLWNDPROC, AppCallWndHook, nullptr, GetCurrentThreadId());
        g_callWndRetHook = SetWindowsHookEx(WH_CALLWNDPROCRET, AppCallWndRetHook, nullptr, GetCurrentThreadId());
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
        g_callWndHook = g_callWndRetHook = nullptr;
        g_app = nullptr;
    }
}

// ---- the program ini -----------------------------------------------------------------------------

CZQIniFileReader& CTev4App::ProgramIni()
{
    if (!m_iniReader->IsLoaded() && !m_iniPath.empty())
        static_cast<CProgramIniReader&>(*m_iniReader).OpenOrStartEmpty(m_iniPath);
    return *m_iniReader;
}

int CTev4App::IniInt(const char* section, const char* key, int defaultValue)
{
    return ProgramIni().GetInt(section, key, defaultValue);
}

void CTev4App::WriteIniIntValue(const char* section, const char* key, int value)
{
    ProgramIni().WriteString(section, key, std::to_string(value).c_str());
}

void CTev4App::DeleteIniSection(const char* section) { ProgramIni().WriteString(section, nullptr, nullptr); }

void CTev4App::ReadIniText(const char* section, const char* key, const char* defaultText, char* buffer, int size)
{
    ProgramIni().GetString(section, key, defaultText, buffer, size);
}

bool CTev4App::WriteIniText(const char* section, const char* key, const char* value)
{
    return ProgramIni().WriteString(section, key, value) != 0;
}

void CTev4App::ShowAllMessagesAgain() { DeleteIniSection("Hidden Dialogs"); }

// ---- start-up ------------------------------------------------------------------------------------

void CTev4App::Step(UINT textId, int line, DWORD flags)
{
    const char* text = StringOr(textId ? textId : kDefaultStepText, "");
    LogPrintf(5, "StartMon: step %s (%s::%d) flags 0x%lx", text, kStartSource, line, static_cast<unsigned long>(flags));
}

bool CTev4App::StartUpFailed()
{
    Call(GetMainFrameLinks().SetLayoutBusy, false);
    LogPrintf(5, "StartMon: Close (start-up ended early)");
    return false;
}

BOOL CTev4App::InitInstance()
{
    // 1. The command line.
    m_startLine = ParseStartCommandLine(m_commandLine);
    const bool registering = m_startLine.registerAgain || m_startLine.unregister;
    if (m_startLine.forgetHidden) {
        m_iniPath = GetConfigurationManager()->GetUserIniPath();
        DeleteIniSection("Hidden Dialogs");
        ProgramIni().Save();
        return FALSE;
    }
    // 3. The program ini and the start line of the log.
    if (!registering) {
        m_iniPath = GetConfigurationManager()->GetUserIniPath().substr(0, MAX_PATH - 1);
        SetProgramIniAccess(this);
        const VersionBlock& version = GetProgramVersionBlock();
        LogPrintfAlways("%s (V%s) started", version.internalName, GetProductVersion().c_str());
        LogPrintfAlways("program ini: %s", m_iniPath.c_str());
    }
    // 5. The start-up monitor.
    const int monitorMode = ReadInstallationInt(kStartMonitorSettings, "Special", "StartMonitor", 0);
    LogPrintf(5, "StartMon: Open (mode %d)", monitorMode);
    // 6.
    g_uiThreadId = GetCurrentThreadId();
    Step(7898, __LINE__);
    // 7.
    if (!CheckSingleInstance())
        return StartUpFailed();
    // 8.
    m_startStage = START_STAGE_GUARDED;
    Step(7899, __LINE__);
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
    // 11. The update check's values.
    std::time_t now = std::time(nullptr);
    std::tm today{};
    gmtime_r(&now, &today);
    m_lastCheckDay = IniInt("Update", "LastCheckDay", today.tm_mday);
    m_lastCheckMonth = IniInt("Update", "LastCheckMonth", today.tm_mon + 1);
    m_lastCheckYear = IniInt("Update", "LastCheckYear", today.tm_year + 1900);
    m_updateNever = IniInt("Update", "UpdateNever", 0);
    m_updateInterval = IniInt("Update", "UpdateInterval", 1);
    Step(7900, __LINE__);
    // 12.
    m_firstStart = !FileExists(m_iniPath.c_str()) || GetFileLength(m_iniPath.c_str()) == 0;
    if (m_firstStart)
        FirstStartWork();
    Call(GetSubsystemLinks().CreateSmartPreviewRange);
    TracePrintf("Tunelo process ID = 0x%08lX\n", static_cast<unsigned long>(getpid()));
    ::RegisterClipboardFormat("FileName");
    Step(7901, __LINE__);
    // 13. OLE has nothing to start here.
    Step(7902, __LINE__);
    LoadDirectSound();
    Step(7903, __LINE__);
    Step(7904, __LINE__);
    Step(7905, __LINE__);
    // 14. The audio engine with the service tables it builds on.
    InstallServiceTables();
    if (InitAudioEngine() != 1)
        return StartUpFailed();
    if (SampleBase && SampleBase->sb_ListenerAccu)
        SampleBase->sb_ListenerAccu->AddApplicationStateListener(this);
    // 15.
    Call(GetSubsystemLinks().MixerInit);
    if (m_startLine.recorder)
        Step(7906, __LINE__);
    Step(kUntitledStep, __LINE__);
    // 16.
    if (CProjectFileName(m_startLine.text.c_str()).IsDipFile() ||
        CProjectFileName(m_startLine.text.c_str()).IsDiscProjectFile(0))
        Call(GetCrashGuardLinks().CountUse, "DIP_ACTIONS", "DoubleClickFromExtern");
    if (m_startLine.recorder)
        Step(7907, __LINE__);
    // 17.
    Call(GetRecorderLinks().CreateProgrammeGuide);
    Step(7908, __LINE__);
    Call(GetMainFrameLinks().CheckDisplayScale);
    // 18.
    Call(GetMainFrameLinks().InitLayoutManager);
    Call(GetMainFrameLinks().SetLayoutBusy, true);
    // 19.
    Step(7910, __LINE__);
    // 20. The main frame.
    if (!CreateMainWindow())
        return StartUpFailed();
    // 21.
    if (IsUserInBuiltinGroup(kAdministratorsGroup)) {
        Step(7911, __LINE__);
        Call(GetRecorderLinks().RegisterComponents);
    }
    Step(7912, __LINE__);
    // 22. The AutoPlay settings are kept as they are.
    WriteIniIntValue("Autoplay", "RegisterServer", IniInt("Autoplay", "RegisterServer", 1));
    WriteIniIntValue("Autoplay", "RegisterHandler", IniInt("Autoplay", "RegisterHandler", 1));
    // 23.
    Step(7913, __LINE__);
    if (!CreateImportController())
        LogPrintfAlways("the import controller could not start");
    TracePrintf("CmOpen\n");
    Call(GetDiscAuthoringLinks().InitBurnerMessages, m_pMainWnd->m_hWnd);
    Step(7914, __LINE__);
    // 24.
    if (!m_startLine.recorder && !CheckScreenRequirements())
        return StartUpFailed();
    // 25.
    Step(7915, __LINE__, 0x20);
    if (!m_mainFrameStandsIn) {
        // The program's main frame draws its own menus.
        ::SetMenu(m_pMainWnd->m_hWnd, nullptr);
        ::DrawMenuBar(m_pMainWnd->m_hWnd);
    }
    // 26.
    Step(kUntitledStep, __LINE__);
    Step(7916, __LINE__);
    Call(GetSubsystemLinks().StartHardwareAcceleration);
    Step(kUntitledStep, __LINE__);
    Step(7925, __LINE__);
    Step(kUntitledStep, __LINE__);
    // 27. The audio output.
    if (SampleBase && (SampleBase->sb_Flags2 & DS_OUTPUT_FLAG))
        SwitchToDirectSoundOutput();
    else
        SwitchToWaveOutOutput();
    WriteIniIntValue("Special", "NormalAbort", 0);
    Step(kUntitledStep, __LINE__);
    // 28. Developer windows, when the debug file beside the program asks for them.
    if (!IsDebugDialogOff(1654))
        TogglePerformanceDialog(m_pMainWnd);
    // 29. The first project and the layout.
    Step(7919, __LINE__);
    OnFileNew();
    Step(kUntitledStep, __LINE__);
    Call(GetMainFrameLinks().SetMainScreenMode);
    Step(7920, __LINE__);
    Call(GetMainFrameLinks().SetStatusText, "");
    Call(GetMainFrameLinks().ApplyActiveLayout, m_startLine.recorder);
    if (m_mainFrameStandsIn)
        m_pMainWnd->ShowWindow(SW_SHOWMAXIMIZED);
    // 30.
    Step(7922, __LINE__, 0x80);
    Step(7921, __LINE__);
    Call(GetDiscAuthoringLinks().InitDiscMaker, HookCurrentProject());
    // 31. - 33. The project to work on.
    OpenProjectToWorkOn();
    // 34.
    m_pMainWnd->SetFocus();
    Step(kUntitledStep, __LINE__);
    Call(GetCrashGuardLinks().StartUsageSession);
    Step(kUntitledStep, __LINE__);
    // 35.
    Call(GetRecorderLinks().CloseTrayServer);
    // 36.
    m_startStage = START_STAGE_COMPLETE;
    if (m_startLine.recorder) {
        Step(7927, __LINE__);
        Call(GetRecorderLinks().SwitchToRecorderMode);
    }
    // 37.
    Step(7928, __LINE__);
    Call(GetMainFrameLinks().RunUpdateCheck);
    Call(GetMainFrameLinks().FocusCurrentLayout);
    LeaveRealtimePriority();
    // 38. - 39.
    Step(kUntitledStep, __LINE__);
    LogPrintf(5, "StartMon: Close");
    Call(GetMainFrameLinks().SetLayoutBusy, false);
    return TRUE;
}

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
        if (Call(GetMainFrameLinks().GetMinimumScreenRect, false, &skin))
            return SIZE{skin.right - skin.left, skin.bottom - skin.top};
        return SIZE{1019, 763};
    }();
    if (::GetSystemMetrics(SM_CXSCREEN) < minimum.cx || ::GetSystemMetrics(SM_CYSCREEN) < minimum.cy) {
        if (const char* text = FindStringTableText(IDS_SCREEN_TOO_SMALL);
            text && !AskTwoButtons(text, IDS_BUTTON_IGNORE, IDS_BUTTON_CANCEL, MB_ICONEXCLAMATION))
            return false;
    }
    if (::GetDeviceCaps(m_screenDC, BITSPIXEL) <= 15) {
        ShowMessageId(IDS_COLOUR_DEPTH_TOO_LOW, MB_OK);
        return false;
    }
    return true;
}

bool CTev4App::CreateMainWindow()
{
    CFrameWnd* frame = Call(GetMainFrameLinks().CreateMainFrame, nullptr);
    m_mainFrameStandsIn = frame == nullptr;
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
        rescued = (Call(GetCrashGuardLinks().RescueCrashProject, 0) & 2) != 0;
    int choice = 1;
    if (m_startLine.text.empty() && !rescued)
        choice = Call(GetSubsystemLinks().ShowNewProjectDefaultsDialog, 1);
    Call(GetMainFrameLinks().CheckRecordFolderSpace);
    Step(7921, __LINE__);
    if (!rescued) {
        ProjektInfo* first = HookCurrentProject();
        if (first)
            SetProjectNamed(first, 0);
        if (choice < 0)
            Call(GetSubsystemLinks().OpenProjectByFileType);
        else if (choice > 0) {
            if (first)
                ApplyDefaultVideoFormat(first);
            Call(GetDiscAuthoringLinks().ApplyNewProjectDefaults);
            Call(GetMainFrameLinks().UpdateDiscFillLevel);
        }
    }
    // 32.
    Step(7924, __LINE__);
    Call(GetSubsystemLinks().InitMidi);
    Step(kUntitledStep, __LINE__);
    // 33.
    OpenCommandLineFile(rescued);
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
    } else if (name.IsMovieFile(0)) {
        if (auto open = GetEditingServices().OpenProjectFromFile)
            open(path.c_str(), true);
        else
            OpenDocumentFile(path.c_str());
    }
}
