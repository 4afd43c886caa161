// The application object's share of the message loop: dispatch under the
// crash guard, idle work, the keys that go first, help requests and the
// program-wide commands.
#include "shell/Tev4App.h"

#include "audio/Playback.h"
#include "audio/PlayUnits.h"
#include "audio/RecordUnit.h"
#include "core/Logger.h"
#include "core/UiSink.h"
#include "core/WinApiErrException.h"
#include "editing/CommandStateUI.h"
#include "export/ExportUtilities.h"
#include "model/records/ModelRecords.h"
#include "platform/mfc/FrameworkIds.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Window.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Time.h"
#include "diagnostics/VIPObjectsListDialog.h"
#include "shell/AboutBundle.h"
#include "shell/DocumentLinks.h"
#include "shell/ExitSignals.h"
#include "shell/IdleGate.h"
#include "shell/NewProjectDocument.h"
#include "shell/SaveSampleBase.h"
#include "core/MainFrameServices.h"
#include "audio/ShellServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/TransportServices.h"
#include "listeners/DiscServices.h"
#include "core/UsageCounterServices.h"
#include "listeners/TvRecorderServices.h"
#include "listeners/ViewServices.h"
#include "video/SettingsDialogServices.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {

constexpr UINT WM_SETCURSOR_MESSAGE = 0x0020;
constexpr UINT WM_NCHITTEST_MESSAGE = 0x0084;
constexpr UINT ID_SYSTEM_SETTINGS = 32980;
constexpr UINT ID_DEBUG_DIALOG = 33073;
constexpr uint32_t kCreationUnlistedWave = 0x10; // npp_CreationFlags
// The key and mouse message ranges as the program has always tested them.
constexpr UINT kLastKeyMessage = 0x0108;
constexpr UINT kLastMouseMessage = 0x0209;

// Command ids whose handler only explains itself after a help request on it.
bool IsHelpCommand(DWORD command)
{
    static constexpr DWORD kRanges[][2] = {
        {482, 491},     {1391, 1394},   {1406, 1406},   {1440, 1445},   {32784, 32784}, {32827, 32827},
        {32983, 32984}, {33060, 33060}, {33070, 33071}, {33114, 33116}, {33120, 33122}, {33169, 33169},
        {33190, 33192}, {33485, 33487}, {34730, 34730}, {52370, 52375},
    };
    return std::any_of(std::begin(kRanges), std::end(kRanges),
                       [command](const DWORD(&range)[2]) { return command >= range[0] && command <= range[1]; });
}

bool IsKeyDown(int key) { return (::GetAsyncKeyState(key) & 0x8000) != 0; }

} // namespace

BEGIN_MESSAGE_MAP(CTev4App, CWinApp)
    ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
    ON_COMMAND(ID_FILE_NEW, OnNewMovieWindow)
    ON_COMMAND(ID_FILE_OPEN, OnOpenMovie)
    ON_COMMAND(ID_WINDOW_NEW, OnWindowNew)
    ON_COMMAND(ID_SYSTEM_SETTINGS, OnSystemSettings)
    ON_COMMAND(ID_DEBUG_DIALOG, OnDebugDialog)
    ON_COMMAND_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE1 + 15, OnOpenRecentFile)
END_MESSAGE_MAP()

bool CTev4App::DispatchSoundDeviceMessage(const MSG* msg)
{
    if (msg->hwnd || (msg->message != WOM_DONE && msg->message != WIM_DATA))
        return false;
    // A message box of the engine runs a loop of its own: the buffers that
    // come meanwhile wait in their queue for the next message, the engine
    // is not entered twice.
    static bool dispatching = false;
    if (dispatching)
        return true;
    dispatching = true;
    if (msg->message == WOM_DONE)
        DispatchWaveOutDoneMessages(0);
    else
        DispatchRecordBuffers(0);
    dispatching = false;
    return true;
}

BOOL CTev4App::PumpMessage()
{
    if (m_exitPending) {
        // The loops that took the exit request have ended; the exit now goes
        // the ordinary way, which asks about unsaved movies first.
        m_exitPending = false;
        MSG quit;
        while (::PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
        OnAppExit();
        return TRUE;
    }
    m_mainLoopTaking = true;
    try {
        const BOOL result = CWinApp::PumpMessage();
        ClearWinApiErrorHistory();
        return result;
    } catch (const std::exception& e) {
        if (!GetShellServices().HandleException(e.what()))
            throw;
        LogPrintfAlways("message handler failed: %s", e.what());
    } catch (...) {
        if (!GetShellServices().HandleException("unknown exception"))
            throw;
        LogPrintfAlways("message handler failed with an unknown exception");
    }
    return TRUE;
}

BOOL CTev4App::IsIdleMessage(MSG* msg)
{
    if (msg->message == WM_TIMER || msg->message == WM_SETCURSOR_MESSAGE || msg->message == WM_NCHITTEST_MESSAGE)
        return FALSE;
    return CWinApp::IsIdleMessage(msg);
}

BOOL CTev4App::OnIdle(LONG count)
{
    const BOOL result = CWinApp::OnIdle(count);
    IdleState state;
    // The arrow keys are read first: they are the cheapest test.
    state.arrowKeyHeld = IsKeyDown(VK_LEFT) || IsKeyDown(VK_RIGHT);
    state.playing = IsPlaying(nullptr, 0);
    state.recording = GetAudioEngineServices().IsAudioRecordingRunning();
    state.exporting = IsExportRunning();
    state.discBusy = GetDiscServices().IsDiscMakerBusy();
    state.recorderMode = GetTvRecorderServices().IsRecorderMode();
    state.idleCount = count;
    if (MainFrameIdleWorkDue(state))
        GetMainFrameServices().DoMainFrameIdleWork();
    // The crash guard's rescue state follows the program about once a minute.
    static DWORD lastRefresh = 0;
    if (const DWORD now = ::GetTickCount(); count == 0 && now - lastRefresh >= 60000) {
        lastRefresh = now;
        GetShellServices().RefreshCrashGuard();
    }
    return result;
}

BOOL CTev4App::PreTranslateMessage(MSG* msg)
{
    if (!msg->hwnd && msg->message == WM_RAISE_MAIN_WINDOW) {
        if (m_pMainWnd && m_pMainWnd->m_hWnd) {
            ::SetForegroundWindow(m_pMainWnd->m_hWnd);
            if (::IsIconic(m_pMainWnd->m_hWnd))
                ::ShowWindow(m_pMainWnd->m_hWnd, SW_RESTORE);
        }
        return TRUE;
    }
    if (!msg->hwnd && msg->message == WM_EXIT_REQUEST) {
        OnAppExit();
        return TRUE;
    }
    if (DispatchSoundDeviceMessage(msg))
        return TRUE;
    if (GetTransportServices().HandleTransportKeys(msg))
        return TRUE;
    if (msg->message >= WM_KEYDOWN && msg->message <= kLastKeyMessage) {
        char className[128] = {};
        ::GetClassName(msg->hwnd, className, sizeof className);
        // The mixer's edit fields get their keys past the program's
        // accelerators; a spin edit among them still steps on its keys.
        if (std::strcmp(className, "MixerEdit") == 0) {
            CWnd* field = CWnd::FromHandlePermanent(msg->hwnd);
            return field && field->PreTranslateMessage(msg);
        }
    }
    if (msg->message == WM_KEYDOWN && GetTvRecorderServices().GetRecorderWindow())
        GetTvRecorderServices().CountKeyPress();
    if (msg->message == WM_LBUTTONDOWN && GetTvRecorderServices().GetRecorderWindow())
        GetTvRecorderServices().CountLeftClick();
    if (GetAudioEngineServices().HandleRecordDialogKeys(msg))
        return TRUE;
    return CWinApp::PreTranslateMessage(msg);
}

void CTev4App::AddPlayPositionWindow(HWND window) { m_playPositionWindows[window] = window; }

void CTev4App::RemovePlayPositionWindow(HWND window) { m_playPositionWindows.erase(window); }

bool CTev4App::HasPlayPositionWindow(HWND window) const { return m_playPositionWindows.count(window) != 0; }

void CTev4App::UpdatePlayPositionControls()
{
    for (const auto& entry : m_playPositionWindows)
        if (CWnd* window = CWnd::FromHandle(entry.second))
            UpdateWindowCommandStates(window, true, true, true);
}

bool CTev4App::ConsumeHelpRequest()
{
    const bool requested = m_helpRequest != 0;
    m_helpRequest = 0;
    return requested;
}

void CTev4App::WinHelp(DWORD_PTR helpId, UINT)
{
    // Wait until the left button is up, letting other messages through.
    MSG message;
    while (IsKeyDown(VK_LBUTTON)) {
        if (::PeekMessage(&message, nullptr, 0, 0, PM_REMOVE) &&
            !(message.message >= WM_MOUSEMOVE && message.message <= kLastMouseMessage))
            ::DispatchMessage(&message);
        ::Sleep(1);
    }
    DWORD id = static_cast<DWORD>(helpId);
    static constexpr DWORD kRecorderTopics[] = {0x2012B, 0x200E8, 0x21B34, 0x21B3A, 0x21B3B, 0x219D2, 0x21B3C, 0x21BAE};
    if (GetTvRecorderServices().IsRecorderMode() &&
        std::find(std::begin(kRecorderTopics), std::end(kRecorderTopics), id) != std::end(kRecorderTopics))
        id = 0x2103A;
    else if (id == 0x40002)
        id = 0x20000 + 101; // the caption of the main window
    else if (id >= 0x18046 && id <= 0x1804F)
        id = 0x18009;
    else if (id == 0x1E132 || id == 0x1E133)
        id = 0x5069C;
    // There is no help viewer here: the request is remembered and counted,
    // and the user is told.
    if (id >= 0x10000 && IsHelpCommand(id - 0x10000))
        m_helpRequest = 1;
    if (id == 33190 || id == 33191 || id == 52370)
        m_helpRequest = 1;
    CountHelpUse(id);
    ShowNotAvailableYet();
}

void CTev4App::CountHelpUse(DWORD helpId)
{
    // A burst of requests counts once.
    static DWORD lastRequest = 0;
    const DWORD now = ::GetTickCount();
    const bool burst = lastRequest != 0 && now - lastRequest <= 1000;
    lastRequest = now;
    if (burst)
        return;
    const unsigned id = helpId & 0xFFFF;
    // The id's symbol names the topic; the main window's help has none.
    const std::string symbol = ResourceNameForId(int(id));
    const std::string suffix = !symbol.empty() ? "_" + symbol : id == 232 ? "_MAINFRAME_HELP" : "";
    char number[16];
    std::snprintf(number, sizeof number, "%05u", id);
    const std::string name = (helpId >= 0x20000 ? "DLG" : "CMD") + std::string(number) + suffix;
    GetUsageCounterServices().CountUse(name.c_str(), "HELP", 0, 1, 1);
}

void CTev4App::OnAppAbout() { ShowAboutBox(); }

void CTev4App::OnWindowNew()
{
    SaveSampleBase.DrawMode = 1;
    // A wave project made unlisted from pending parameters gets no window.
    if (GetPendingNewDocument().parametersPending && GlobalNewProjekt.npp_Kind == PROJEKT_KIND_WAVE &&
        (GlobalNewProjekt.npp_CreationFlags & kCreationUnlistedWave))
        return;
    OnNewMovieWindow();
}

void CTev4App::OnNewMovieWindow()
{
    // A project or parameters made ready by another part go straight to the
    // new document; otherwise the new movie takes the program's defaults.
    const PendingNewDocument& pending = GetPendingNewDocument();
    if (pending.project || pending.parametersPending)
        OnFileNew();
    else
        CreateNewProjektDocument(nullptr, 4, nullptr);
}

// "Carica film...": the views' open command asks for the movie.
void CTev4App::OnOpenMovie() { GetViewServices().OpenProjectCommand(0); }

// The developer's view of the whole model, opened on the project at work.
void CTev4App::OnDebugDialog() { ShowVIPObjectsListDialog(GetActiveDocumentProjekt()); }

void CTev4App::OnSystemSettings() { (void)GetSettingsDialogServices().ShowSystemPropertyDialog(nullptr, 0x1000000u); }
