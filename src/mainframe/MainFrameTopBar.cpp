// The top bar of the main window: the menu buttons and the screen-mode tabs
// on a skinned dialog whose layout follows the main screen mode.
#include "mainframe/MainFrame.h"

#include "mainframe/LayoutSettings.h"
#include "mainframe/LayoutTypes.h"
#include "mainframe/ToolDialogBar.h"
#include "mainframe/ToolDialogs.h"

#include "core/InstallationFiles.h"
#include "core/Logger.h"
#include "platform/mfc/Dialog.h"
#include "shell/Tev4App.h"

#include <filesystem>

namespace {

// The hosted dialog's template: a child the layout sizes.
constexpr UINT IDD_TOP_TOOLBAR = 1468;

// The layout file of a mode as the dialog loads it: a name in the main
// screen's folder, the active design's when it has its own.
std::string TopBarLayoutName(int mode)
{
    return std::filesystem::path(GetTopToolbarSkinFile(mode)).filename().string();
}

void RegisterTopBarTemplate()
{
    if (FindDialogTemplate(IDD_TOP_TOOLBAR))
        return;
    DialogTemplate t;
    t.style = WS_CHILD;
    t.cx = 200;
    t.cy = 20;
    RegisterDialogTemplate(IDD_TOP_TOOLBAR, t);
}

} // namespace

bool CMainFrame::CreateTopBars()
{
    RegisterTopBarTemplate();
    const int startMode = ReadInstallationInt(kLayoutUserStore, "SaveLayout", "initialTab", LAYOUT_NUM_IMPORT);
    auto bar = std::make_unique<CZQGUIToolBar>();
    if (!bar->Create(this, TopBarLayoutName(startMode).c_str(), kToolBarTop, IDD_TOP_TOOLBAR)) {
        TracePrintf("Failed to create the top tool bar\n");
        return false;
    }
    bar->SetDlgCtrlID(static_cast<int>(IDC_TOP_TOOLBAR));
    m_topBar = std::move(bar);
    PlaceTopBar();
    // The frame goes on without news when there is no opener.
    CreateNewsFeed();
    return true;
}

int CMainFrame::GetTopBarHeight() const { return m_topBar && m_topBar->m_hWnd ? m_topBar->GetFixedHeight() : 0; }

void CMainFrame::PlaceTopBar()
{
    if (!m_topBar || !m_topBar->m_hWnd)
        return;
    RECT client{};
    GetClientRect(&client);
    ::MoveWindow(m_topBar->m_hWnd, 0, 0, client.right, GetTopBarHeight(), TRUE);
    RefreshNewsFeedOpener();
}

void CMainFrame::ShowTopBarOfMode(int mode)
{
    if (m_topBar && m_topBar->m_hWnd)
        m_topBar->ChangeSkinFile(TopBarLayoutName(mode).c_str());
}

LRESULT CMDIClientLayoutWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MDISETMENU && ::GetDlgItem(::GetParent(m_hWnd), static_cast<int>(IDC_TOP_TOOLBAR)))
        return CLayoutWndTmpl::WindowProc(message, 0, 0);
    return CLayoutWndTmpl::WindowProc(message, wParam, lParam);
}
