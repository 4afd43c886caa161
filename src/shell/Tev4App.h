// The application object: brings every part of the program up in a fixed
// order (InitInstance), runs the message loop with the transport's keys
// first, every message dispatched under the crash guard and idle work only
// while the program is quiet, and shuts everything down in order
// (ExitInstance).
#pragma once

#include "core/SpecialFolders.h"
#include "listeners/ListenerInterfaces.h"
#include "platform/mfc/WinApp.h"
#include "shell/StartCommandLine.h"

#include <memory>
#include <string>
#include <unordered_map>

class CSingleInstanceGuard;
class CZQIniFileReader;

// The start stage: where the start-up got to.
constexpr int START_STAGE_CONSTRUCTED = 1;
constexpr int START_STAGE_GUARDED = 2; // the single-instance guard was reached
constexpr int START_STAGE_COMPLETE = 255;

// The name of the instance mark and the message whose answer identifies a
// running instance's main window.
constexpr const char* kInstanceMarkName = "CTev4App-088FA840-B10D-11D3-BC36-006067709674-DISCMAKER";
constexpr const char* kInstanceCheckMessage = "UWM_CHECK_MULTIPLE_INSTANCES2";
// Posted to the UI thread when another start asks this instance to come
// to the front.
constexpr UINT WM_RAISE_MAIN_WINDOW = 0x8000 + 0x3F0;

class CTev4App : public CWinApp, public IApplicationStateListener, public CProgramIniAccess {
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

    // The program ini for the parts below the shell.
    std::string GetProgramIniPath() override { return m_iniPath; }
    void ReadIniText(const char* section, const char* key, const char* defaultText, char* buffer, int size) override;
    bool WriteIniText(const char* section, const char* key, const char* value) override;

    // Application-state event 51: forget the messages hidden by the user.
    void ShowAllMessagesAgain() override;

    // Controls whose display follows the play position.
    void AddPlayPositionWindow(HWND window);
    void RemovePlayPositionWindow(HWND window);
    bool HasPlayPositionWindow(HWND window) const;
    void UpdatePlayPositionControls();

    // The help-request flag: read and cleared by the command that follows.
    bool ConsumeHelpRequest();

    const std::string& ProgramIniPath() const { return m_iniPath; }
    int StartStage() const { return m_startStage; }
    bool IsFirstStart() const { return m_firstStart != 0; }
    // Asks the exit to move the program ini aside (the next start is a first start).
    void RequestSettingsReset() { m_resetSettings |= 1; }

    // The command line as the system gave it (set before InitInstance).
    std::string m_commandLine;

protected:
    // The program ini through the application object.
    CZQIniFileReader& ProgramIni();
    int IniInt(const char* section, const char* key, int defaultValue);
    void WriteIniIntValue(const char* section, const char* key, int value);
    void DeleteIniSection(const char* section);

    void OnWindowNew();
    void OnSystemSettings();

    DECLARE_MESSAGE_MAP()

private:
    bool CheckSingleInstance();
    void FirstStartWork();
    bool CheckScreenRequirements();
    bool CreateMainWindow();
    void OpenProjectToWorkOn();
    void OpenCommandLineFile(bool rescued);
    void CountHelpUse(DWORD helpId);
    bool StartUpFailed();
    void Step(UINT textId, int line, DWORD flags = 0);

    HDC m_screenDC = nullptr;
    std::string m_iniPath;
    std::unordered_map<HWND, HWND> m_playPositionWindows;
    int m_firstStart = 0;
    int m_startStage = START_STAGE_CONSTRUCTED;
    int m_resetSettings = 0;
    bool m_quit = false;
    std::unique_ptr<CZQIniFileReader> m_iniReader;
    int m_lastCheckDay = 0, m_lastCheckMonth = 0, m_lastCheckYear = 0, m_updateNever = 0, m_updateInterval = 1;
    int m_helpRequest = 0;
    StartCommandLine m_startLine;
    std::unique_ptr<CSingleInstanceGuard> m_instanceGuard;
    bool m_mainFrameStandsIn = false;
    std::string m_appName;
};

// The application object of the program, or null.
CTev4App* GetTev4App();

// The UI thread's id, stored by the start-up (0 before).
DWORD GetUiThreadId();
