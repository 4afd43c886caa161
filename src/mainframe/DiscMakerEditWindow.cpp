/*
 * Hosts the disc maker's edit tab in a skinned dialog that the layout manager can create on
 * demand. RegisterDiscMakerLayoutWindow adds a factory to the manager's creation table,
 * CreateLayoutWindow builds the dialog from a template made in code, and the message handlers then
 * keep the child fitted and report moves.
 */
#include "mainframe/DiscMakerEditWindow.h"

#include "listeners/DiscServices.h"
#include "mainframe/LayoutTypes.h"
#include "mainframe/LayoutWndManager.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MainFrameAccess.h"
#include "mainframe/MainScreenNameTable.h"
#include "platform/mfc/Dialog.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"

CDiscMakerEdit::CDiscMakerEdit() : CZQPako_BeautyDialog(IDD_DISC_MAKER_EDIT) {}

BOOL CDiscMakerEdit::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    (void)LoadDialogLayout("CDiscMakerEdit.ini", false, kMainScreenLayoutFolder, true);
    return TRUE;
}

BOOL CDiscMakerEdit::PreTranslateMessage(MSG* msg)
{
    // The main menu bar sees the editor's messages first, so that a lone Alt
    // reaches the menu buttons before the dialog takes it.
    if (CMainFrame* frame = GetMainFrame(); frame && FilterMenuBarMessage(frame->GetMenuBar(), msg))
        return TRUE;
    // The tab's controls get their keys as they were pressed.
    if (msg->message == WM_KEYDOWN)
        return FALSE;
    return CZQPako_BeautyDialog::PreTranslateMessage(msg);
}

LRESULT CDiscMakerEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE: return 0; // hidden by the program only
    case WM_SIZE:
        // The module's edit tab fills the window.
        if (HWND tab = ::GetWindow(m_hWnd, GW_CHILD))
            ::MoveWindow(tab, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        break;
    case WM_MOVE: {
        // The base class handles the move first, so the disc services hear of it only afterwards.
        const LRESULT result = CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
        GetDiscServices().NotifyDiscMakerMoved();
        return result;
    }
    default: break;
    }
    return CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
}

int CDiscMakerEditLayoutWnd::CreateLayoutWindow(HWND parent, _tLayoutWndID id, const char*)
{
    // The template is made in code and entered under the id that Create is given, so this has to
    // come first; later calls find it and skip the step.
    if (!FindDialogTemplate(IDD_DISC_MAKER_EDIT)) {
        DialogTemplate t;
        t.style = WS_CHILD;
        t.cx = 360;
        t.cy = 240;
        RegisterDialogTemplate(IDD_DISC_MAKER_EDIT, t);
    }
    if (!Create(IDD_DISC_MAKER_EDIT, CWnd::FromHandle(parent)))
        return 0;
    // A window is either popup or child, so one style leaves as the other enters; WS_CLIPCHILDREN
    // keeps the dialog from painting over the tab.
    ModifyStyle(WS_POPUP, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    RegisterLayoutWindow("DiscMaker", id, nullptr);
    return 1;
}

void RegisterDiscMakerLayoutWindow()
{
    // One entry per layout id: a second call finds the burn entry and leaves the table unchanged.
    auto& table = CLayoutWndManager::CreationTable();
    for (const _creationEntry& entry : table)
        if (entry.id == LAYOUT_WINDOW_VISIBLE_BURN)
            return;
    table.push_back({[]() -> CLayoutWnd* { return new CDiscMakerEditLayoutWnd; }, LAYOUT_WINDOW_VISIBLE_BURN, 0});
}
