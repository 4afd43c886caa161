// The base of the developer windows: a modeless skinned dialog whose
// placement, and whether it was still open when it went, are kept in
// "zqdbgdlg.ini" in the program folder (section "dbgdlg_<number>"), so a
// window left open opens again at the next start.
#pragma once

#include "gui/dialogs/PakoBeautyDialog.h"

#include <string>

// Bit 0 of the flags: keep placement and status in the ini file.
constexpr DWORD DEBUGDLG_KEEP_PLACEMENT = 0x1;
constexpr const char* kDebugDialogIniFile = "zqdbgdlg.ini";

// True unless the dialog's "status" in that ini file of the program folder
// is non-zero (a missing file or key counts as off).
bool IsDebugDialogOff(int dialogNumber, const char* iniFileName = kDebugDialogIniFile);

class CZQ_DebugDialog : public CZQPako_BeautyDialog {
public:
    // layoutFile: the dialog's layout in the skin folder (named after the
    // class); a missing layout leaves the plain dialog.
    CZQ_DebugDialog(int dialogNumber, CWnd* parent, DWORD flags, const char* layoutFile);

    // Creates the window from the dialog's template.
    bool CreateModeless(CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    bool IsClosedByUser() const { return m_closedByUser; }
    const std::string& GetIniPath() const { return m_iniPath; }

protected:
    void OnClose();
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

    int m_dialogNumber;
    DWORD m_debugFlags;
    std::string m_iniPath;
    std::string m_layoutFile;
    bool m_closedByUser = false;
};
