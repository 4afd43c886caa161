// The next start after a crash: the program offers what the crash guard
// left in the crash folder, the crash log (to view it or to send it,
// zipped, to the maker's address from the installation configuration) and
// the newest rescued disc project (to restore it). The offer is made once
// for each new crash: the time of the check is kept in "CrashService.ini".
#pragma once

#include "core/ServiceCall.h"

#include "gui/dialogs/PakoBeautyDialog.h"

#include <cstdint>
#include <span>
#include <string>

struct ProjektInfo;

// Result flags of the crash dialog.
constexpr uint32_t CRASH_LOG_SENT = 0x1;
constexpr uint32_t CRASH_PROJECT_RESTORED = 0x2;

// Once per start: shows the dialog when the crash folder holds something
// newer than the last check; the dialog's result flags, 0 when none was shown.
uint32_t CheckCrashAtStartup();
inline bool WasProjectRestored(uint32_t flags) { return (flags & CRASH_PROJECT_RESTORED) != 0; }
// The usable rescue file created last, or empty.
std::string FindNewestRescueFile();
// The upload address with the program, version, language and crash module.
std::string BuildCrashUploadUrl();
// The program that shows text files (the desktop's opener on the path);
// empty when there is none.
std::string FindTextViewer();

class CCrashServiceDialog : public CZQPako_BeautyDialog {
public:
    CCrashServiceDialog(std::string logPath, std::string rescuePath, CWnd* parent);
    BOOL OnInitDialog() override;
    const char* LayoutFileName() const;
    void OnViewLog();
    void OnSendLog();
    void OnRestoreProject();

    std::string m_LogPath;
    std::string m_RescuePath;
    uint32_t m_Result = 0;

protected:
    void CloseUpGroup(std::span<const int> hidden, int frame, std::span<const int> below);
    DECLARE_MESSAGE_MAP()
};

class CCrashServiceDialogSend : public CZQPako_BeautyDialog {
public:
    CCrashServiceDialogSend(std::string logPath, CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override;
    // Zips the log (and the user's notice when there is one) and uploads it;
    // true when the server took it.
    bool SendReport(const std::string& notice);

    std::string m_LogPath;
    int m_Sent = 0;
};

// Restores a rescued project: opened, renamed to its name before the crash
// in the project folder, and the rescue file deleted. False when it could
// not be opened (nothing is renamed or deleted then). The message that it
// came back is owned by the given window.
bool RestoreRescuedProject(const std::string& rescuePath, CWnd* owner = nullptr);
