/*
 * Keeps a developer window's place and open state across program runs. OnInitDialog restores the
 * saved rectangle, and OnDestroy writes rectangle and status back, both only with the keep flag
 * and a known ini path. OK, cancel and close all run through OnOK, which marks the window as
 * closed by the user; a window destroyed any other way is stored as open, and IsDebugDialogOff
 * reads that at the next start.
 */
#include "diagnostics/DebugDialog.h"

#include "core/SpecialFolders.h"
#include "platform/profile/Profile.h"

#include <cstdio>

namespace {

std::string SectionOf(int dialogNumber)
{
    char section[32];
    std::snprintf(section, sizeof section, "%s%d", "dbgdlg_", dialogNumber);
    return section;
}

} // namespace

bool IsDebugDialogOff(int dialogNumber, const char* iniFileName)
{
    const std::string path = ProgramFilePath(iniFileName ? iniFileName : "");
    return path.empty() || GetPrivateProfileInt(SectionOf(dialogNumber).c_str(), "status", 0, path.c_str()) == 0;
}

BEGIN_MESSAGE_MAP(CZQ_DebugDialog, CZQPako_BeautyDialog)
    ON_WM_CLOSE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CZQ_DebugDialog::CZQ_DebugDialog(int dialogNumber, CWnd* parent, DWORD flags, const char* layoutFile)
    : CZQPako_BeautyDialog(UINT(dialogNumber), parent), m_dialogNumber(dialogNumber), m_debugFlags(flags),
      m_iniPath(ProgramFilePath(kDebugDialogIniFile)), m_layoutFile(layoutFile ? layoutFile : "")
{
}

bool CZQ_DebugDialog::CreateModeless(CWnd* parent) { return Create(UINT(m_dialogNumber), parent) != FALSE; }

BOOL CZQ_DebugDialog::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    // A developer window works without its skin.
    if (!m_layoutFile.empty())
        (void)LoadDialogLayout(m_layoutFile.c_str(), false, kDialogLayoutFolder, true);
    if ((m_debugFlags & DEBUGDLG_KEEP_PLACEMENT) && !m_iniPath.empty()) {
        char text[64] = {};
        GetPrivateProfileString(SectionOf(m_dialogNumber).c_str(), "placement", "", text, sizeof text,
                                m_iniPath.c_str());
        RECT r{};
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        // A missing entry reads as an empty text, which yields fewer than four numbers and leaves
        // the window where it was created.
        if (std::sscanf(text, "%d %d %d %d", &r.left, &r.top, &r.right, &r.bottom) == 4 &&
            ::GetWindowPlacement(m_hWnd, &placement)) {
            // Only the normal rectangle is replaced; the rest of the current placement, such as
            // the show state, goes back as it was read.
            placement.rcNormalPosition = r;
            ::SetWindowPlacement(m_hWnd, &placement);
        }
    }
    return TRUE;
}

void CZQ_DebugDialog::OnOK()
{
    // Must be set before DestroyWindow, which sends WM_DESTROY at once: OnDestroy reads the flag
    // to choose between status 0 and 1.
    m_closedByUser = true;
    DestroyWindow();
}

void CZQ_DebugDialog::OnCancel() { OnOK(); }

void CZQ_DebugDialog::OnClose() { OnOK(); }

void CZQ_DebugDialog::OnDestroy()
{
    if ((m_debugFlags & DEBUGDLG_KEEP_PLACEMENT) && !m_iniPath.empty()) {
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        const std::string section = SectionOf(m_dialogNumber);
        if (::GetWindowPlacement(m_hWnd, &placement)) {
            const RECT& r = placement.rcNormalPosition;
            char text[64];
            std::snprintf(text, sizeof text, "%d %d %d %d", int(r.left), int(r.top), int(r.right), int(r.bottom));
            WritePrivateProfileString(section.c_str(), "placement", text, m_iniPath.c_str());
        }
        WritePrivateProfileString(section.c_str(), "status", m_closedByUser ? "0" : "1", m_iniPath.c_str());
    }
    CZQPako_BeautyDialog::OnDestroy();
}
