/*
 * Routes command state queries to single controls and turns the answers into calls the control's
 * own class understands. UpdateWindowCommandStates wraps a control in a CTev4CmdUI and sends it up
 * the parents; a handler that answers calls Enable or SetCheck on it, which pick the control's
 * type by dynamic_cast and fall back to CCmdUI. The rest swaps a dialog item for an owner-drawn
 * button and paints a stretched bitmap.
 */
#include "editing/CommandStateUI.h"

#include "gui/controls/UniButton.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/Window.h"
#include "transport/controls/OwnerDrawnButtons.h"
#include "transport/controls/SkinnedButton.h"
#include "transport/controls/SkinnedFader.h"

CTev4CmdUI::CTev4CmdUI(CWnd* control)
{
    m_pOther = control;
    m_nID = control ? static_cast<UINT>(control->GetDlgCtrlID()) : 0;
}

void CTev4CmdUI::Enable(BOOL on)
{
    // Comparing with FALSE first makes different nonzero values count as the same state.
    // m_bEnableChanged must be set even though nothing is done, because CCmdUI::DoUpdate reads it
    // to see whether a handler has already decided.
    if (m_pOther && !m_pMenu && (m_pOther->IsWindowEnabled() != FALSE) == (on != FALSE)) {
        m_bEnableChanged = TRUE;
        return;
    }
    if (auto* fader = dynamic_cast<ZJ_Fader*>(m_pOther)) {
        fader->SetEnabled(on);
        m_bEnableChanged = TRUE;
        return;
    }
    CCmdUI::Enable(on);
}

void CTev4CmdUI::SetCheck(int check)
{
    if (auto* button = dynamic_cast<ZJ_UniButton*>(m_pOther)) {
        if (check == 1) {
            button->SetCheck(TRUE);
            return;
        }
        // State 2 leaves the check itself as it was and changes only the face.
        if (check == 0)
            button->SetCheck(FALSE);
        button->ShowAlternate(check == 2);
        button->UpdateWindow();
        return;
    }
    if (auto* button = dynamic_cast<COwnerDrawnButton*>(m_pOther)) {
        button->SetChecked(check);
        return;
    }
    if (auto* button = dynamic_cast<CZQ_UniButton*>(m_pOther)) {
        button->SetCheck(check, true);
        return;
    }
    CCmdUI::SetCheck(check);
}

bool UpdateWindowCommandStates(CWnd* control, bool walkAllParents, bool useMainWindow, bool disableWithoutHandler)
{
    if (!control)
        return false;
    CTev4CmdUI state(control);
    for (CWnd* parent = control->GetParent(); parent; parent = parent->GetParent()) {
        // The query goes straight to OnCmdMsg, so a control that no parent answers for keeps its
        // state unless the main window is asked below.
        if (parent->OnCmdMsg(state.m_nID, CN_UPDATE_COMMAND_UI, &state, nullptr))
            return true;
        if (!walkAllParents)
            break;
    }
    if (!useMainWindow)
        return false;
    return state.DoUpdate(AfxGetMainWnd(), disableWithoutHandler) != FALSE;
}

BOOL ReplaceItemWithTransportButton(CWnd* dialog, COwnerDrawnButton* button, UINT itemId, UINT iconId)
{
    constexpr DWORD kButtonStyle = 0x5000000B; // child, visible, owner-drawn
    CWnd* item = dialog && button ? dialog->GetDlgItem(static_cast<int>(itemId)) : nullptr;
    if (!item)
        return FALSE;
    RECT rect;
    // The rectangle comes in screen coordinates, but a child window is created in those of its
    // parent.
    item->GetWindowRect(&rect);
    dialog->ScreenToClient(&rect);
    button->Create("TransportButton", kButtonStyle, rect, dialog, itemId);
    button->m_style = kOwnerDrawnFrame | kOwnerDrawnIcon;
    // The button draws its icon at 16 x 16 whatever its own size.
    if (HICON icon = LoadIcon(nullptr, MAKEINTRESOURCE(iconId)))
        button->SetIcon(icon);
    // The button is inserted directly behind the item, so the item must still exist here;
    // destroying it afterwards leaves the button in its position.
    button->SetWindowPos(item, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    return item->DestroyWindow();
}

BEGIN_MESSAGE_MAP(CStretchBmpStatic, CStatic)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CStretchBmpStatic::OnEraseBkgnd(CDC* dc)
{
    HBITMAP bitmap = GetBitmap();
    if (!bitmap || !dc)
        return TRUE;
    // The source size is read from the bitmap, so it is stretched to the client area without
    // regard to its proportions.
    BITMAP size{};
    ::GetObject(bitmap, sizeof size, &size);
    CDC memory;
    if (!memory.CreateCompatibleDC(dc))
        return TRUE;
    HGDIOBJ previous = memory.SelectObject(bitmap);
    CRect client;
    GetClientRect(&client);
    const int stretchMode = dc->SetStretchBltMode(HALFTONE);
    // MM_TEXT makes the client size count as pixels; both modes are put back because the DC
    // belongs to the caller.
    const int mapMode = dc->SetMapMode(MM_TEXT);
    dc->StretchBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, size.bmWidth, size.bmHeight, SRCCOPY);
    dc->SetMapMode(mapMode);
    dc->SetStretchBltMode(stretchMode);
    // The bitmap is taken out before the memory DC goes, since it still belongs to the static
    // control.
    memory.SelectObject(previous);
    return TRUE;
}

void CStretchBmpStatic::OnPaint()
{
    CPaintDC dc(this);
    OnEraseBkgnd(&dc);
}
