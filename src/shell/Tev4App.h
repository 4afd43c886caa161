// The application object: brings every part of the program up in a fixed
// order (InitInstance), runs the message loop with the transport's keys
// first, every message dispatched under the crash guard and idle work only
// while the program is quiet, and shuts everything down in order
// (ExitInstance).
#pragma once

#include "listeners/ListenerInterfaces.h"
#include "platform/mfc/WinApp.h"
#include "shell/ProgramSettings.h"
#include "shell/StartCommandLine.h"

#include <memory>
#include <string>
#include <unordered_map>

class CSingleInstanceGuard;
class CZQCRecentFileList;

// The name of the instance mark and the message whose answer identifies a
// running instance's main window.
constexpr const char* kInstanceMarkName = "CTev4App-088FA840-B10D-11D3-BC36-006067709674-DISCMAKER";
constexpr const char* kInstanceCheckMessage = "UWM_CHECK_MULTIPLE_INSTANCES2";
// Posted to the UI thread when another start asks this instance to come
// to the front.
constexpr UINT WM_RAISE_MAIN_WINDOW = 0x8000 + 0x3F0;
// The main frame's top tool bar: its buttons are the program's menus.
constexpr UINT IDC_TOP_TOOLBAR = 5818;

// The application owns the program ini and the settings record (its
// CProgramSettings part).
class CTev4App : public CWinApp, public IApplicationStateListener, public CProgramSettings {
public:
    CTev4App();
    ~CTev4App() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    BOOL PumpMessage() override;
    BOOL OnIdle(LONG count) override;
    BOOL IsIdleMessage(MSG* msg) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // Help on a help id; the command argument is not used. Sets the
    // help-request flag for command ids whose handler must only explain.
    virtual void WinHelp(DWORD_PTR helpId, UINT command);

    // Application-state event 51: forget the messages hidden by the user.
    void OnApplicationState() override;

    // Controls whose display follows the play position.
    void AddPlayPositionWindow(HWND window);
    void RemovePlayPositionWindow(HWND window);
    bool HasPlayPositionWindow(HWND window) const;
    void UpdatePlayPositionControls();

    // The help-request flag: read and cleared by the command that follows.
    bool ConsumeHelpRequest();

    // Disc projects join the recent-file list.
    void AddToRecentFileList(const char* path);
    CZQCRecentFileList* RecentFiles() const { return m_recentFiles.get(); }
    // Asks the exit to move the program ini aside (the next start is a first start).
    void RequestSettingsReset() { m_resetSettings |= 1; }
    // A signal asked the program to end before its start-up finished: the
    // start-up ends at its next step.
    void RequestExitInStartUp() { m_exitRequested = true; }
    bool ExitRequestedInStartUp() const { return m_exitRequested; }
    // Every message the UI thread takes from its queue, before it is handled.
    void OnMessageTaken(MSG* msg);
    // The sound devices' thread messages (played buffers back, recorded
    // buffers in) handed to the engine, whichever loop took them; false for
    // any other message.
    static bool DispatchSoundDeviceMessage(const MSG* msg);
    // A main frame with its top tool bar draws its own menus: a platform
    // menu bar put on it (as a new document's frame does) is taken off
    // again. A frame without that bar keeps its menu.
    void RemovePlatformMenuBar();

    // The command line as the system gave it (set before InitInstance).
    std::string m_commandLine;

protected:
    void OnAppAbout();
    void OnWindowNew();
    void OnNewMovieWindow();
    void OnOpenMovie();
    void OnSystemSettings();
    void OnDebugDialog();
    void OnOpenRecentFile(UINT id);

    DECLARE_MESSAGE_MAP()

private:
    bool CheckSingleInstance();
    void BuildMainFrameShortcuts();
    void FirstStartWork();
    bool CheckScreenRequirements();
    bool CreateMainWindow();
    void OpenProjectToWorkOn();
    void OpenCommandLineFile(bool rescued);
    // A disc project of the command line that did not open: the log says
    // why, the user is told.
    void ReportDiscProjectNotOpened(const std::string& path);
    void CountHelpUse(DWORD helpId);
    bool StartUpFailed();
    void ReportUnwiredServices();

    HDC m_screenDC = nullptr;
    std::unordered_map<HWND, HWND> m_playPositionWindows;
    int m_resetSettings = 0;
    bool m_quit = false;
    bool m_exitRequested = false;
    // Set while the program's own loop takes its next message: any other
    // taker is a nested loop.
    bool m_mainLoopTaking = false;
    // Asked to end while a nested loop ran: once back, the program's loop
    // runs the exit command, even when a loop that is no modal one swallowed
    // the quit.
    bool m_exitPending = false;
    std::unique_ptr<CZQCRecentFileList> m_recentFiles;
    int m_lastCheckDay = 0, m_lastCheckMonth = 0, m_lastCheckYear = 0, m_updateNever = 0, m_updateInterval = 1;
    int m_helpRequest = 0;
    StartCommandLine m_startLine;
    std::unique_ptr<CSingleInstanceGuard> m_instanceGuard;
    bool m_mainFrameStandsIn = false;
    std::string m_appName;
};

// The application object of the program, or null.
CTev4App* GetTev4App();
// Where a settings reset moves the program ini at exit: its name with the
// extension ".bak".
std::string SettingsBackupPath(const std::string& programIni);

// The UI thread's id, stored by the start-up (0 before).
DWORD GetUiThreadId();

// The program font: its description loaded with the settings and the copy
// taken then, against which the exit saves it.
LOGFONT& GetProgramFont();
const LOGFONT& GetProgramFontAtStart();
